#pragma once
// File units of the data-file library: free-unit search, the strictly checked open call, the
// transfers on an open unit (text lines, binary records, direct-access records, plain bytes)
// and the small file utilities (delete, copy into a log, change an extension).
//
// Every file name is converted to lower case and resolved against the run directory (io.runDir);
// the run directory itself keeps its letter case.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "datafile/io_state.hpp"

namespace orvan::datafile {

// Unit ranges: the readers of input files take units from kInputUnitFirst to kInputUnitEnd - 1,
// the log and every output file from kOutputUnitFirst to kOutputUnitEnd - 1 (wide enough for
// every output file of every combination of switches to be open at once).
inline constexpr int kInputUnitFirst = 10;
inline constexpr int kInputUnitEnd = 19;
inline constexpr int kOutputUnitFirst = 20;
inline constexpr int kOutputUnitEnd = 99;

// The message about a file that does not exist: the name as given, the name looked for (the
// file name in lower case) and the directory, and a file there that differs only in letter case.
InputFault missingFileFault(const IoState& io, std::string_view name);

// A free unit from first to last-1 (10 <= first <= last <= 99).
int GETUN(IoState& io, int first, int last);
// The first unit u from first to last-1 such that u ... u+count-1 are all free.
int GETUN2(IoState& io, int first, int last, int count);

// Opens a file on a unit after checking every argument.
//   status     "NEW" (created), "OLD" (must exist) or "RDO" (must exist; opened for reading only)
//   type       a form letter F (text), U (binary records) or B (byte stream) and an access letter
//              S (sequential) or D (direct), in either order
//   recordLength  0 for sequential access, the record length in bytes for direct access
//   privilege  with status NEW over an existing file: "DEL" replace it, "NOD" refuse,
//              "UNK" ask on the console; blank with status OLD
// Every failure writes its message and the argument report, then stops the run.
void FOPENG(IoState& io, int unit, const std::string& name, const std::string& status,
            const std::string& type, int recordLength, const std::string& privilege);
// FOPENG of a text file: type "FS", record length 0.
void FOPNTX(IoState& io, int unit, const std::string& name, const std::string& status,
            const std::string& privilege);

// Closes the file on a unit; nothing happens when the unit is not open.
void closeUnit(IoState& io, int unit);
// Closes the file on a unit and deletes it; nothing happens when the unit is not open.
void closeAndDelete(IoState& io, int unit);
bool unitOpen(const IoState& io, int unit);
// Name of the file open on the unit as it was opened (lower case), empty when the unit is free.
std::string unitFileName(const IoState& io, int unit);
// Path of the file open on the unit (resolved against the run directory), empty when free.
std::filesystem::path unitFilePath(const IoState& io, int unit);
// A file name with its last component (after the last '/' or '\\') in lower case; the
// directories before it keep their letter case, so that a `path` prefix such as
// "/data/Field1/" still names an existing directory on a case-sensitive file system.
std::string lowerCaseFileName(std::string_view name);
// A file name, its last component in lower case, resolved against the run directory.
std::filesystem::path resolveName(const IoState& io, std::string_view name);

// Text units. writeLine writes one whole line (a line feed is added); readLine reads the next
// line without its line end and returns false at end of file. Using a unit that is not open,
// not a sequential text unit, or a failing transfer stops the run.
void writeLine(IoState& io, int unit, std::string_view line);
bool readLine(IoState& io, int unit, std::string& line);
// writeLine that reports failure instead of stopping (used for the log itself).
bool tryWriteLine(IoState& io, int unit, std::string_view line);
// Writes what is buffered for the unit to the file.
void flushUnit(IoState& io, int unit);

// Sequential binary-record units (form U, access S): each record is stored as its byte count
// (4 bytes, little-endian), the bytes, and the count again. readRecord returns false at end of
// file; a damaged frame stops the run.
void writeRecord(IoState& io, int unit, std::span<const std::uint8_t> bytes);
bool readRecord(IoState& io, int unit, std::vector<std::uint8_t>& bytes);

// The payload of one binary record, built value by value: integers as 32-bit two's complement,
// reals as IEEE 754 single precision (rounded to nearest from the double), both little-endian
// whatever the machine's byte order; text as one byte per character.
class RecordBuffer {
  public:
    RecordBuffer& int32(std::int32_t value);
    RecordBuffer& real32(double value);
    RecordBuffer& text(std::string_view value);
    void clear() { bytes_.clear(); }
    std::span<const std::uint8_t> bytes() const { return bytes_; }

  private:
    std::vector<std::uint8_t> bytes_;
};

// Direct-access units: fixed records of the unit's record length, numbered from 1. A record
// written shorter than the record length is padded with zero bytes; a longer one stops the run.
// readDirect returns the number of bytes read into `bytes` (resized to that number): the record
// length, fewer for a short last record, 0 beyond the end of the file.
void writeDirect(IoState& io, int unit, int record, std::span<const std::uint8_t> bytes);
int readDirect(IoState& io, int unit, int record, std::vector<std::uint8_t>& bytes);
// Several consecutive records in one transfer: writeDirectRecords writes `bytes` (a whole number
// of records) from record `first` on; readDirectAll reads every record of the file (the bytes
// up to its end).
void writeDirectRecords(IoState& io, int unit, int first, std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> readDirectAll(IoState& io, int unit);

// Byte-stream units (form B, access S): plain bytes without framing. readBytes returns the
// number of bytes read (fewer than asked at end of file).
void writeBytes(IoState& io, int unit, std::span<const std::uint8_t> bytes);
int readBytes(IoState& io, int unit, std::span<std::uint8_t> bytes);

// Deletes a file. A missing file is fatal only with mustExist set.
void DELFIL(IoState& io, const std::string& name, bool mustExist);
// Copies the text file `name` (opened on inUnit, closed afterwards) into the open text unit
// outUnit, optionally after a header block that names the file; nothing when the file is absent.
void COPFL2(IoState& io, int inUnit, const std::string& name, int outUnit, bool header);
// Replaces the extension of a file name (the part after the last '.' of the last path element).
// With check set to 1 an old extension equal to the new one (ignoring case) is an error;
// resultLength is the declared length of the result.
void EXTENS(IoState& io, const std::string& name, const std::string& newExtension, int check,
            std::string& result, int resultLength = 132);

}  // namespace orvan::datafile
