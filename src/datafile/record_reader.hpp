#pragma once
// RECREAD: cuts the byte stream of a data file into records. A record ends at a carriage
// return, at a line feed, or at the pair carriage return + line feed (one record end).
// Trailing blanks are dropped; a record longer than 1023 characters is cut to 1023 and
// flagged; a record that begins with Ctrl-Z ends the input. Memory use is bounded by one
// chunk and one record, whatever the input.
#include <array>
#include <cstddef>
#include <functional>
#include <istream>
#include <string>
#include <string_view>

namespace orvan::datafile {

class RecordReader {
  public:
    static constexpr int kMaxRecord = 1023;
    static constexpr int kChunk = 1024;

    // Fills the buffer with up to `size` bytes of the file; returns the number read (0 at the end).
    using ByteSource = std::function<std::size_t(char* buffer, std::size_t size)>;

    explicit RecordReader(ByteSource source) : source_(std::move(source)) {}
    explicit RecordReader(std::istream& in);
    // The records of a text in memory (which must outlive the reader).
    static RecordReader ofText(std::string_view text);

    // Reads the next record. Returns false at the end of input (the record is then empty).
    bool next(std::string& record, bool& truncated);
    // Number of records delivered so far (comment and empty records included).
    int recordsRead() const { return records_; }

  private:
    bool nextByte(unsigned char& c);
    bool peekByte(unsigned char& c);

    ByteSource source_;
    std::array<char, kChunk> chunk_{};
    std::size_t chunkSize_ = 0;
    std::size_t chunkPos_ = 0;
    bool ended_ = false;
    bool sourceEnded_ = false;
    int records_ = 0;
};

}  // namespace orvan::datafile
