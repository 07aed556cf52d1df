#pragma once
// RDINDX and its parts: the statement parser (RDSCTB), the error reporter (RDERR) and the
// driver that parses a whole data file, writes its values to the scratch file (RDTMP1) and
// builds the index of named, typed values.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "datafile/record_reader.hpp"
#include "datafile/scratch_file.hpp"

namespace orvan::datafile {

inline constexpr int ILNDAT = 400;  // names per file
inline constexpr int NCOLMX = 40;   // names per statement (table columns)
inline constexpr int kMaxNameLength = 31;

// Where the messages of a parse go. write() sends one line to the screen (when on) and to
// the log (when on); prepare() is called once per file just before its first message (it
// creates "RDINDX.LOG" when the log unit is not open); fatal() is the fatal stop and must
// not return (it throws orvan::Stop).
class ParseMessages {
  public:
    virtual ~ParseMessages() = default;
    virtual void write(std::string_view line) = 0;
    virtual void prepare() {}
    // Every error of the file with its line and text (after its lines in the report).
    virtual void fault(int /*line*/, std::string_view /*text*/) {}
    [[noreturn]] virtual void fatal(std::string_view module, std::string_view message) = 0;
};

struct ParseResult {
    std::vector<IndexEntry> index;
    int errors = 0;
    int warnings = 0;
    int nextFreeRecord = 0;  // first scratch record after the value records
    // With value lines asked for: per index entry, the (first element, line) of every record
    // that holds values of it, in order; the line of element n is that of the last pair whose
    // first element is n or less.
    std::vector<std::vector<std::pair<int, int>>> valueLines;
};

// RDINDX: parses the data file whose records come from `data`, writing the values to the new, empty
// scratch file `scratch`. `fileName` is the name as given (used in the report heading).
// Returns the index and the error count (0: the file is usable; warnings do not count).
ParseResult RDINDX(RecordReader& data, ScratchRecords& scratch, std::string_view fileName,
                   ParseMessages& messages, int maxNames = ILNDAT, int declaredNameLength = kMaxNameLength,
                   bool valueLines = false);
// The same, appending the values to a scratch file whose records below `firstFreeRecord` are in
// use (the header included): for values parsed from another text into the scratch file of a
// data file, such as the values set for a run.
ParseResult RDINDXAppend(RecordReader& data, ScratchRecords& scratch, int firstFreeRecord,
                         std::string_view fileName, ParseMessages& messages);

}  // namespace orvan::datafile
