#pragma once
// The scratch file of a parsed data file: fixed records of 132 bytes, 128 bytes of value data
// followed by a 4-byte continuation word, the byte position (record number x 128 + offset - 128)
// where the data continue (0 at the end of a chain). Each variable (each table column) has its
// own chain of records. Items start on 8-byte boundaries: a 4-byte repeat count, then the value
// (a 4-byte integer or logical right after the count, an 8-byte floating or date/time value 8
// bytes after the item start, or the characters of a string packed four to a word, the first
// character in the most significant byte, closed by a zero code); a missing item is the negative
// of its repeat count with no value.
//
// Record 1 is the header: it identifies the file and, once the index has been appended after
// the value records, where that index chain starts, so that a later initialisation of the same
// data file recovers the index without parsing. All words are stored little-endian.
#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvan::datafile {

inline constexpr int kScratchRecordBytes = 132;
inline constexpr int kScratchDataBytes = 128;

using ScratchRecord = std::array<unsigned char, kScratchRecordBytes>;

// The fixed records of a scratch file, numbered from 1: a file unit or a plain stream.
class ScratchRecords {
  public:
    virtual ~ScratchRecords() = default;
    virtual void write(int record, const ScratchRecord& bytes) = 0;
    // False when the record lies beyond the end of the file.
    virtual bool read(int record, ScratchRecord& bytes) = 0;
    virtual bool failed() const { return false; }
};

// Scratch records on a binary stream (record r at byte (r - 1) x 132).
class StreamScratchRecords : public ScratchRecords {
  public:
    explicit StreamScratchRecords(std::iostream& stream) : stream_(&stream) {}
    void write(int record, const ScratchRecord& bytes) override;
    bool read(int record, ScratchRecord& bytes) override;
    bool failed() const override;

  private:
    std::iostream* stream_;
};

// Scratch records held in memory as the bytes of the whole file (record r at (r - 1) x 132), so
// that a scratch file is written and read in one transfer instead of record by record.
class MemoryScratchRecords : public ScratchRecords {
  public:
    explicit MemoryScratchRecords(std::vector<std::uint8_t>& image) : image_(&image) {}
    // Grows the image with zero records up to the record written.
    void write(int record, const ScratchRecord& bytes) override;
    bool read(int record, ScratchRecord& bytes) override;

  private:
    std::vector<std::uint8_t>* image_;
};

// One entry of the index of a parsed file.
struct IndexEntry {
    std::string name;  // upper case, at most 31 characters, no padding
    char type = '-';   // C I F L T, or '-' when all values are missing
    char mark = 's';   // 's' scalar, 'a' array
    int count = 0;     // number of values
    int position = 0;  // position of the first value in the scratch file
    int line = 0;      // line of the name in the data file
};

// One value as read back from the scratch file.
struct ScratchItem {
    std::int32_t repeat = 1;
    bool missing = false;
    std::int32_t intValue = 0;  // integer, logical (0/1)
    double doubleValue = 0.0;   // floating, date/time
    std::string text;           // string
};

// RDTMP1: writes the values of a parsed file.
class ScratchWriter {
  public:
    static constexpr int kMaxColumns = 40;

    // Task 1: the file is new and empty; writes the (not yet valid) header record.
    explicit ScratchWriter(ScratchRecords& file);
    // Continues a file whose records up to firstFreeRecord - 1 are in use (to append the index).
    ScratchWriter(ScratchRecords& file, int firstFreeRecord) : file_(&file), nextRecord_(firstFreeRecord) {}
    int nextFreeRecord() const { return nextRecord_; }

    void beginStatement();  // task 2
    void beginColumn();     // task 4; the columns of a statement are numbered from 0
    int columns() const { return static_cast<int>(columns_.size()); }
    int columnPosition(int column) const { return columns_[static_cast<std::size_t>(column)].start; }
    // Task 6: stores a value of type letter `type` ('-' missing) with its repeat count in a column.
    void store(int column, char type, std::int32_t repeat, std::int32_t intValue, double doubleValue,
               std::string_view text);
    // Task 7: appends a string to the string stored last.
    void appendString(std::string_view text);
    void endStatement();  // task 8: flushes the partial records
    // Appends the index after the value records and completes the header.
    void writeIndex(std::string_view upperFileName, const std::vector<IndexEntry>& index);
    bool failed() const;

  private:
    struct Column {
        int start = 0;   // position of the first value
        int record = 0;  // record being filled
        int fill = 0;    // bytes used in the buffer
        std::array<unsigned char, kScratchDataBytes> buffer{};
    };
    struct Pending {
        bool present = false;
        int column = 0;
        char type = '-';
        std::int32_t repeat = 1;
        std::int32_t intValue = 0;
        double doubleValue = 0.0;
        std::string text;
    };

    int allocateRecord();
    void put(Column& c, const unsigned char* bytes, std::size_t n);
    void writeRecord(int record, const std::array<unsigned char, kScratchDataBytes>& data, int continuation);
    void flushPending();

    ScratchRecords* file_;
    int nextRecord_ = 2;  // record 1 is the header
    std::vector<Column> columns_;
    Pending pending_;
    std::vector<unsigned char> itemBuffer_;  // the bytes of the item being stored
};

// Reads values and the index back from a scratch file, keeping the last record read in
// memory so that consecutive values in one record cost no further reads.
class ScratchReader {
  public:
    explicit ScratchReader(ScratchRecords& file) : file_(&file) {}

    // The index appended by ScratchWriter::writeIndex; nothing when the file has no valid
    // index or belongs to another data file.
    std::optional<std::vector<IndexEntry>> readIndex(std::string_view upperFileName);

    // Positions a cursor at the first value of a variable.
    void seek(int position);
    // The next item of a variable of type letter `type` ('-': all items missing). False when
    // the chain ends before the item is complete.
    bool nextItem(char type, ScratchItem& item);

  private:
    bool readBytes(unsigned char* out, std::size_t n);
    bool loadRecord(int record);
    void align8();

    ScratchRecords* file_;
    int cachedRecord_ = 0;
    ScratchRecord cache_{};
    int record_ = 0;  // cursor: record and offset (0-based) in its data
    int offset_ = 0;
    int consumed_ = 0;  // bytes consumed by the current item
    int hops_ = 0;      // records followed, to refuse looping chains
};

}  // namespace orvan::datafile
