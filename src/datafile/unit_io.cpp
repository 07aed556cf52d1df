// Transfers on open units: text lines, framed binary records, direct-access records and bytes.
#include <array>
#include <bit>
#include <cstring>

#include "datafile/messages.hpp"
#include "datafile/units.hpp"

namespace orvan::datafile {

namespace {

using Transfer = OpenFile::Transfer;

// Does not return. The file name comes from the unit table, so the text in brackets is empty when
// the unit holds no file.
[[noreturn]] void ioFailure(IoState& io, const char* module, int unit, const std::string& what) {
    FATALERR(io, module, what + " on unit " + std::to_string(unit) + " (" + unitFileName(io, unit) + ")");
}

// The open file of a unit that must exist and have the given layout.
OpenFile& fileFor(IoState& io, const char* module, int unit, FileForm form, FileAccess access) {
    // This test must come first: unitOpen also checks the range of the number, and the next line
    // indexes the table and dereferences the entry without looking again.
    if (!unitOpen(io, unit)) FATALERR(io, module, "unit " + std::to_string(unit) + " not open");
    OpenFile& f = *io.units[static_cast<std::size_t>(unit)];
    // The form counts for sequential units only. A direct-access unit passes with any form, since
    // its transfers address whole records by number.
    if (f.access != access || (access == FileAccess::Sequential && f.form != form))
        ioFailure(io, module, unit, "transfer does not match the file type");
    return f;
}

// A stream shares one position between reading and writing; changing direction needs a seek.
void prepare(OpenFile& f, Transfer next) {
    // The first transfer after opening needs no repositioning, nor does one that keeps its
    // direction. In that case the error flags stay as they are too, so a text unit at its end
    // keeps reporting the end.
    if (f.last != Transfer::None && f.last != next) {
        // A read that met the end of the file leaves the stream failed, and tellg or tellp would
        // then return -1 instead of the position. The flags are therefore dropped before the
        // position is carried over to the other direction.
        f.stream.clear();
        if (next == Transfer::Write)
            f.stream.seekp(f.stream.tellg());
        else
            f.stream.seekg(f.stream.tellp());
    }
    f.last = next;
}

// Refuses a read-only unit before the stream is touched. FOPENG sets the flag for status RDO and
// also when an OLD file could be opened for input only.
void prepareWrite(IoState& io, const char* module, int unit, OpenFile& f) {
    if (f.readOnly) ioFailure(io, module, unit, "file opened for reading only");
    prepare(f, Transfer::Write);
}

// Shifts instead of copying memory, so the byte order is the same on every machine: 300 gives the
// bytes 2C 01 00 00 (hex).
std::array<char, 4> lengthWord(std::uint32_t n) {
    return {static_cast<char>(n & 0xFF), static_cast<char>((n >> 8) & 0xFF),
            static_cast<char>((n >> 16) & 0xFF), static_cast<char>((n >> 24) & 0xFF)};
}

// On failure the stream's gcount still holds the 0 to 3 bytes obtained, which readRecord uses to
// tell a proper end of file from a cut frame.
bool readLengthWord(std::fstream& s, std::uint32_t& n) {
    std::array<unsigned char, 4> b{};
    s.read(reinterpret_cast<char*>(b.data()), 4);
    if (s.gcount() != 4) return false;
    // The top byte is widened to unsigned first, because shifting it by 24 as an int would run
    // into the sign bit.
    n = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
    return true;
}

}  // namespace

// Makes the same checks as fileFor and prepareWrite but answers false, without entering the
// failure path that writes messages. True means that the stream accepted the line; it may stay
// buffered until flushUnit or the closing of the unit.
bool tryWriteLine(IoState& io, int unit, std::string_view line) {
    if (!unitOpen(io, unit)) return false;
    OpenFile& f = *io.units[static_cast<std::size_t>(unit)];
    if (f.form != FileForm::Formatted || f.access != FileAccess::Sequential || f.readOnly) return false;
    prepare(f, Transfer::Write);
    // The line and its end go out in one piece, so a line is never split by a later stop; lines
    // of usual length are put together on the stack.
    char buffer[512];
    // The strict comparison keeps one byte for the line feed: 511 characters still fit the buffer,
    // 512 take the heap branch.
    if (line.size() < sizeof buffer) {
        // An empty view may hold a null pointer, which memcpy must not be given even for zero
        // bytes.
        if (!line.empty()) std::memcpy(buffer, line.data(), line.size());
        buffer[line.size()] = '\n';
        f.stream.write(buffer, static_cast<std::streamsize>(line.size() + 1));
    } else {
        std::string whole(line);
        whole += '\n';
        f.stream.write(whole.data(), static_cast<std::streamsize>(whole.size()));
    }
    return static_cast<bool>(f.stream);
}

// The first two calls stop with a precise message for a wrong or read-only unit, so a false from
// tryWriteLine can only mean a failed write. Its own call of prepare then changes nothing, as the
// direction is already set.
void writeLine(IoState& io, int unit, std::string_view line) {
    OpenFile& f = fileFor(io, "writeLine", unit, FileForm::Formatted, FileAccess::Sequential);
    prepareWrite(io, "writeLine", unit, f);
    if (!tryWriteLine(io, unit, line)) ioFailure(io, "writeLine", unit, "system error while writing");
}

bool readLine(IoState& io, int unit, std::string& line) {
    OpenFile& f = fileFor(io, "readLine", unit, FileForm::Formatted, FileAccess::Sequential);
    prepare(f, Transfer::Read);
    line.clear();
    // A last line without a line feed is still delivered; only the next call, which extracts
    // nothing, returns false.
    if (!std::getline(f.stream, line)) {
        if (f.stream.bad()) ioFailure(io, "readLine", unit, "system error while reading");
        return false;
    }
    // FOPENG opens files in binary mode, so the carriage return of a CR LF line end arrives as
    // data. One is removed.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

void flushUnit(IoState& io, int unit) {
    if (unitOpen(io, unit)) io.units[static_cast<std::size_t>(unit)]->stream.flush();
}

// Stores the frame as length, payload, length: 3 bytes of data take 11 bytes in the file, and an
// empty record takes 8. The frame is assembled first and handed to the stream in one write.
void writeRecord(IoState& io, int unit, std::span<const std::uint8_t> bytes) {
    OpenFile& f = fileFor(io, "writeRecord", unit, FileForm::Unformatted, FileAccess::Sequential);
    prepareWrite(io, "writeRecord", unit, f);
    const auto word = lengthWord(static_cast<std::uint32_t>(bytes.size()));
    std::string whole(word.data(), 4);
    whole.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    whole.append(word.data(), 4);
    f.stream.write(whole.data(), static_cast<std::streamsize>(whole.size()));
    if (!f.stream) ioFailure(io, "writeRecord", unit, "system error while writing");
}

bool readRecord(IoState& io, int unit, std::vector<std::uint8_t>& bytes) {
    OpenFile& f = fileFor(io, "readRecord", unit, FileForm::Unformatted, FileAccess::Sequential);
    prepare(f, Transfer::Read);
    bytes.clear();
    std::uint32_t n = 0, tail = 0;
    if (!readLengthWord(f.stream, n)) {
        // No byte at all means that the previous record was the last one. One to three bytes mean
        // a frame cut off in its leading count.
        if (f.stream.gcount() == 0) return false;
        ioFailure(io, "readRecord", unit, "incomplete record");
    }
    bytes.resize(n);
    f.stream.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(n));
    // The order of the tests matters: gcount must be compared before readLengthWord replaces it
    // with its own count. The trailing count must then repeat the leading one.
    if (static_cast<std::uint32_t>(f.stream.gcount()) != n || !readLengthWord(f.stream, tail) || tail != n)
        ioFailure(io, "readRecord", unit, "incomplete record");
    return true;
}

namespace {

void appendLittleEndian(std::vector<std::uint8_t>& bytes, std::uint32_t word) {
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<std::uint8_t>((word >> shift) & 0xFFu));
}

}  // namespace

// The conversion to unsigned keeps the two's complement bits, so -2 is stored as FE FF FF FF. Like
// the other appenders it returns the buffer for chaining, and the order of the calls is the order
// of the bytes.
RecordBuffer& RecordBuffer::int32(std::int32_t value) {
    appendLittleEndian(bytes_, static_cast<std::uint32_t>(value));
    return *this;
}

// Narrows to float before taking the bits: 1.0 becomes 3F800000 and is stored as 00 00 80 3F.
RecordBuffer& RecordBuffer::real32(double value) {
    appendLittleEndian(bytes_, std::bit_cast<std::uint32_t>(static_cast<float>(value)));
    return *this;
}

// Adds neither a length nor a terminator, so a reader of the record has to know the width of the
// text.
RecordBuffer& RecordBuffer::text(std::string_view value) {
    bytes_.insert(bytes_.end(), value.begin(), value.end());
    return *this;
}

void writeDirect(IoState& io, int unit, int record, std::span<const std::uint8_t> bytes) {
    // Tested here as well as in fileFor, because the unit's own form is fetched from the table
    // entry while the arguments of that call are built.
    if (!unitOpen(io, unit)) FATALERR(io, "writeDirect", "unit " + std::to_string(unit) + " not open");
    OpenFile& f =
        fileFor(io, "writeDirect", unit, io.units[static_cast<std::size_t>(unit)]->form, FileAccess::Direct);
    prepareWrite(io, "writeDirect", unit, f);
    if (record < 1) ioFailure(io, "writeDirect", unit, "record number below 1");
    if (static_cast<int>(bytes.size()) > f.recordLength)
        ioFailure(io, "writeDirect", unit, "record too long");
    // Starts as a full record of zero bytes, so data shorter than the record overwrites its front
    // and leaves the padding behind it.
    std::string whole(static_cast<std::size_t>(f.recordLength), '\0');
    if (!bytes.empty()) std::memcpy(whole.data(), bytes.data(), bytes.size());
    f.stream.clear();
    // Record 3 of length 80 starts at byte 160. Widening before the multiplication keeps offsets
    // beyond 2 GB from overflowing an int.
    f.stream.seekp(static_cast<std::streamoff>(record - 1) * f.recordLength);
    f.stream.write(whole.data(), static_cast<std::streamsize>(whole.size()));
    if (!f.stream) ioFailure(io, "writeDirect", unit, "system error while writing");
}

// With records of 100 bytes in a file of 250, record 3 returns 50 and record 4 returns 0; neither
// stops the run.
int readDirect(IoState& io, int unit, int record, std::vector<std::uint8_t>& bytes) {
    if (!unitOpen(io, unit)) FATALERR(io, "readDirect", "unit " + std::to_string(unit) + " not open");
    OpenFile& f =
        fileFor(io, "readDirect", unit, io.units[static_cast<std::size_t>(unit)]->form, FileAccess::Direct);
    prepare(f, Transfer::Read);
    if (record < 1) ioFailure(io, "readDirect", unit, "record number below 1");
    bytes.assign(static_cast<std::size_t>(f.recordLength), 0);
    f.stream.clear();
    f.stream.seekg(static_cast<std::streamoff>(record - 1) * f.recordLength);
    f.stream.read(reinterpret_cast<char*>(bytes.data()), f.recordLength);
    const auto got = static_cast<int>(f.stream.gcount());
    if (f.stream.bad()) ioFailure(io, "readDirect", unit, "system error while reading");
    // A short read sets the end and fail flags. They are dropped here because a short or absent
    // record is a normal result, which the returned count reports.
    f.stream.clear();
    bytes.resize(static_cast<std::size_t>(got));
    return got;
}

void writeDirectRecords(IoState& io, int unit, int first, std::span<const std::uint8_t> bytes) {
    if (!unitOpen(io, unit)) FATALERR(io, "writeDirect", "unit " + std::to_string(unit) + " not open");
    OpenFile& f =
        fileFor(io, "writeDirect", unit, io.units[static_cast<std::size_t>(unit)]->form, FileAccess::Direct);
    prepareWrite(io, "writeDirect", unit, f);
    if (first < 1) ioFailure(io, "writeDirect", unit, "record number below 1");
    // The length is tested first, as a zero would be an invalid divisor. With length 80, 240 bytes
    // from record 5 on fill records 5 to 7, starting at byte 320.
    if (f.recordLength <= 0 || bytes.size() % static_cast<std::size_t>(f.recordLength) != 0)
        ioFailure(io, "writeDirect", unit, "not a whole number of records");
    f.stream.clear();
    f.stream.seekp(static_cast<std::streamoff>(first - 1) * f.recordLength);
    f.stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!f.stream) ioFailure(io, "writeDirect", unit, "system error while writing");
}

// Takes the size from the end position and ignores record borders, so a short last record is
// included. The position left behind does not matter, since the other direct transfers seek before
// they start.
std::vector<std::uint8_t> readDirectAll(IoState& io, int unit) {
    if (!unitOpen(io, unit)) FATALERR(io, "readDirect", "unit " + std::to_string(unit) + " not open");
    OpenFile& f =
        fileFor(io, "readDirect", unit, io.units[static_cast<std::size_t>(unit)]->form, FileAccess::Direct);
    prepare(f, Transfer::Read);
    f.stream.clear();
    f.stream.seekg(0, std::ios::end);
    const std::streamoff size = f.stream.tellg();
    // A failed tellg gives -1, which leads to an empty result instead of a huge allocation.
    std::vector<std::uint8_t> bytes(size > 0 ? static_cast<std::size_t>(size) : 0u);
    f.stream.seekg(0);
    f.stream.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (f.stream.bad()) ioFailure(io, "readDirect", unit, "system error while reading");
    bytes.resize(static_cast<std::size_t>(f.stream.gcount()));
    f.stream.clear();
    return bytes;
}

void writeBytes(IoState& io, int unit, std::span<const std::uint8_t> bytes) {
    OpenFile& f = fileFor(io, "writeBytes", unit, FileForm::Binary, FileAccess::Sequential);
    prepareWrite(io, "writeBytes", unit, f);
    f.stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!f.stream) ioFailure(io, "writeBytes", unit, "system error while writing");
}

// The caller fixes the amount through the size of the span. Beyond the returned count the span
// keeps its old contents.
int readBytes(IoState& io, int unit, std::span<std::uint8_t> bytes) {
    OpenFile& f = fileFor(io, "readBytes", unit, FileForm::Binary, FileAccess::Sequential);
    prepare(f, Transfer::Read);
    f.stream.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const auto got = static_cast<int>(f.stream.gcount());
    if (f.stream.bad()) ioFailure(io, "readBytes", unit, "system error while reading");
    // The end of the file is not kept as an error: the next call tries again and returns 0 if
    // nothing has been added.
    f.stream.clear();
    return got;
}

}  // namespace orvan::datafile
