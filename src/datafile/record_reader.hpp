#pragma once
// RECREAD: cuts the byte stream of a data file into records. A record ends at a carriage
// return, at a line feed, or at the pair carriage return + line feed (one record end).
// Trailing blanks are dropped; a record longer than 1023 characters is cut to 1023 and
// flagged; a record that begins with Ctrl-Z ends the input. Memory use is bounded by one
// chunk and one record, whatever the input.
#include <array>
#include <istream>
#include <string>

namespace orvan::datafile {

class RecordReader {
  public:
    static constexpr int kMaxRecord = 1023;
    static constexpr int kChunk = 1024;

    explicit RecordReader(std::istream& in) : in_(&in) {}

    // Reads the next record. Returns false at the end of input (the record is then empty).
    bool next(std::string& record, bool& truncated);
    // Number of records delivered so far (comment and empty records included).
    int recordsRead() const { return records_; }

  private:
    bool nextByte(unsigned char& c);
    bool peekByte(unsigned char& c);

    std::istream* in_;
    std::array<char, kChunk> chunk_{};
    std::size_t chunkSize_ = 0;
    std::size_t chunkPos_ = 0;
    bool ended_ = false;
    int records_ = 0;
};

}  // namespace orvan::datafile
