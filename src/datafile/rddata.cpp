// RDDATA, the engine behind the reading calls, and its front ends: RDINIT makes a data file the
// active file, the typed calls deliver one named variable with its range check, RDDTMP removes
// the scratch files at the end of the run.
#include "datafile/rddata.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <vector>

#include "datafile/input_fault.hpp"
#include "datafile/keyword_use.hpp"
#include "datafile/library.hpp"
#include "datafile/messages.hpp"
#include "datafile/overrides.hpp"
#include "datafile/parser.hpp"
#include "datafile/reader_state.hpp"
#include "datafile/record_reader.hpp"
#include "datafile/scratch_file.hpp"
#include "datafile/text_helpers.hpp"
#include "datafile/units.hpp"
#include "datafile/value_lines.hpp"
#include "textfmt/fixed_format.hpp"

namespace orvan::datafile {

namespace {

using textfmt::G;
using textfmt::I;

// Length to which RDINIT cuts the upper-case file name that serves as the key of the file list and
// as the name stored with the index in the scratch file. The data file itself is opened under the
// name as given.
constexpr int kFileNameLength = 80;
constexpr int kBlockWidth = 79;

// One line to the screen (when on) and the log (when on) of the engine, without trailing blanks.
void engineLine(DataFileLibrary& sim, std::string_view line) {
    // The switches come from the reader state, which RDINIT sets before it parses or recovers
    // anything, so a message goes where the latest RDINIT call decided.
    const ReaderState& r = sim.reader;
    const std::string_view text = textfmt::trimRight(line);
    if (r.toScreen) {
        sim.screen() << text << '\n';
        // Screen and log are both flushed after each line, so that a message is out before a fatal
        // stop that may follow directly on it.
        sim.screen().flush();
    }
    // The order of the tests matters: the unit number is used only when logging is on, the line is
    // tried only on an open unit, and the flush follows only a successful write. A log that is not
    // open drops the line silently instead of stopping the run.
    if (r.toLog && unitOpen(sim.io, r.logUnit) && tryWriteLine(sim.io, r.logUnit, text))
        flushUnit(sim.io, r.logUnit);
}

// The log half of engineLine, for lines that should not appear on the screen, such as the progress
// notes of RDINIT and the error block that inputError lays out separately for the screen.
void logLine(DataFileLibrary& sim, std::string_view line) {
    const ReaderState& r = sim.reader;
    if (r.toLog && unitOpen(sim.io, r.logUnit) && tryWriteLine(sim.io, r.logUnit, textfmt::trimRight(line)))
        flushUnit(sim.io, r.logUnit);
}

// Parse messages go where the engine's messages go; the log file "RDINDX.LOG" is created on
// the log unit when that unit is not open at the first message.
class EngineParseMessages : public ParseMessages {
  public:
    // Holds a reference to the library, so the object must not outlive it. It is created anew for
    // each parse, which also keeps the collected faults of one text apart from those of the next.
    explicit EngineParseMessages(DataFileLibrary& sim) : sim_(sim) {}
    void write(std::string_view line) override { engineLine(sim_, line); }
    // The text is copied because the view need not stay valid after the call, while
    // parseIntoScratch reads the list only when the whole file has been parsed.
    void fault(int line, std::string_view text) override { faults_.emplace_back(line, std::string(text)); }
    const std::vector<std::pair<int, std::string>>& faults() const { return faults_; }
    void prepare() override {
        const ReaderState& r = sim_.reader;
        // Has to run before the first write of a parse: engineLine skips a log unit that is not
        // open, so the first messages would otherwise be missing from the log.
        if (r.toLog && !unitOpen(sim_.io, r.logUnit)) FOPNTX(sim_.io, r.logUnit, "RDINDX.LOG", "NEW", "DEL");
    }
    [[noreturn]] void fatal(std::string_view module, std::string_view message) override {
        // FATALERR must not return here, since returning from a noreturn function is undefined
        // behaviour.
        FATALERR(sim_.io, module, message);
    }

  private:
    DataFileLibrary& sim_;
    std::vector<std::pair<int, std::string>> faults_;
};

// Builds names with a five-digit, zero-filled number: 12 gives "RD$00012.TMP". claimScratchFile
// takes the number back from characters 3 to 7 of the name, so the two must change together.
std::string scratchNameFor(int n) {
    return "RD$" + I(n, 5, 5) + ".TMP";
}

// Shows only the last 12 characters of a longer name, so "RUNS/CROP01.DAT" appears as
// "S/CROP01.DAT". RDINIT sets its flag before calling this, which limits the notice to one per
// reader state.
void fullListNotice(DataFileLibrary& sim, const std::string& upperName) {
    const std::string tail = upperName.size() > 12 ? upperName.substr(upperName.size() - 12) : upperName;
    const std::vector<std::string> lines = {
        "",
        " MESSAGE from RDDATA: After reading with RDINIT the data",
        " file " + tail,
        " the list of file names appears to be full. Hence, the name",
        " of the analyzed file cannot be included in the list, which",
        " implies that RDINIT will not recover the file contents from",
        " temporary file when you initialize the same file once again.",
        " When you, in a rerun loop for instance, repeatedly use this",
        " file, the data will be parsed again and again. To avoid that,",
        " use RDPARS for files you initialize only once and/or increase",
        " PARAMETER INFDEC in RDDATA.",
        " This message will not be repeated for other files.",
    };
    for (const std::string& l : lines) engineLine(sim, l);
}

// The largest number that fits the five digits of a scratch name.
constexpr int kLastScratchNumber = 99999;

// Whether a scratch name belongs to a scratch file of this simulation other than that of `self`.
bool ownScratchName(const ReaderState& r, const std::string& name, const ParsedFile* self) {
    // An entry counts only while its `own` flag is set. Before that its name is a mere proposal
    // and may still be taken by another file. `self` is left out so that a file can claim its own
    // proposed name again.
    const auto taken = [&](const ParsedFile& f) { return &f != self && f.own && f.scratchName == name; };
    return taken(r.shared) || std::any_of(r.files.begin(), r.files.end(), taken);
}

// Creates the scratch file of `file`: under its name or, when a file of that name exists
// already, under the next free number. The names are taken by exclusive creation, so that two
// simulations in one directory never share a scratch file; a file that exists while this run
// holds the lock of the directory is left from a run that was killed, and is replaced.
void claimScratchFile(DataFileLibrary& sim, ParsedFile& file) {
    IoState& io = sim.io;
    const ReaderState& r = sim.reader;
    // The search starts at the number already in the entry's name and only goes up. If the first
    // data file had to move from 00001 to 00002, the second one, which starts at 00002, finds that
    // name owned and takes 00003.
    for (int number = std::stoi(file.scratchName.substr(3, 5)); number <= kLastScratchNumber; ++number) {
        const std::string candidate = scratchNameFor(number);
        // This test comes before the exclusive creation because a held directory lock allows an
        // existing file to be removed below; without it, that removal could hit the scratch file
        // of another data file of this same simulation.
        if (ownScratchName(r, candidate, &file)) continue;
        const std::filesystem::path path = resolveName(io, candidate);
        // The second attempt serves the case where a leftover was removed after the first. Without
        // the run lock nothing is removed, so both attempts meet the existing file and the search
        // moves on to the next number.
        for (int attempt = 0; attempt < 2; ++attempt) {
            // O_EXCL makes the test for existence and the creation one step, so of two processes
            // trying the same name only one succeeds. The descriptor is closed at once, as the
            // file is reopened through the unit system later.
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) {
                ::close(fd);
                // Name and ownership are recorded together, and only after the creation succeeded.
                // Recovery and clean-up both rely on `own` to mean that the file under this name
                // belongs to this simulation.
                file.scratchName = candidate;
                file.own = true;
                return;
            }
            // Only "exists already" is a reason to try again. Any other error, such as a directory
            // without write permission, would return for every number, so it stops the run at
            // once.
            if (errno != EEXIST) FATALERR(io, "RDINIT", "cannot create scratch file " + candidate);
            std::error_code ec;
            if (attempt == 0 && io.runLock.held()) std::filesystem::remove(path, ec);
        }
    }
    FATALERR(io, "RDINIT", "no free scratch file name");
}

// The values set for this run of the file just parsed: each is parsed as the statement
// "KEYWORD = VALUE" into the file's scratch records after its own values, and its index entry
// replaces that of the file (or is added). A value that is not one statement of that keyword
// stops the run like an error of the file.
void applyOverrides(DataFileLibrary& sim, const std::string& fileName, MemoryScratchRecords& records,
                    ParseResult& result) {
    // The overrides are applied in order, each searching the index as the earlier ones left it.
    // With two values for one keyword the last one therefore holds.
    for (const KeywordOverride& o : sim.reader.overrides) {
        if (!overrideOf(o, sim.io.runDir, fileName)) continue;
        const std::string statement = o.keyword + " = " + o.value;
        const std::string source = "--set " + o.file + ":" + statement;
        RecordReader text = RecordReader::ofText(statement);
        EngineParseMessages messages(sim);
        // Appending starts at the first record after all values so far, so the positions stored in
        // the existing index entries stay valid.
        ParseResult set = RDINDXAppend(text, records, result.nextFreeRecord, source, messages);
        const std::string upper = toUpper(o.keyword);
        // Exactly one entry with the expected name is required. This catches a value that parses
        // without errors but brings in a second variable, or that makes the statement define
        // another name. It also guarantees that front() below has an entry to return.
        if (set.errors == 0 && (set.index.size() != 1 || set.index.front().name != upper)) {
            engineLine(sim, " ERROR in " + source + ": the value must be one value or one list of values");
            set.errors = 1;
        }
        if (set.errors > 0)
            fatalStop(sim.io, "", "", "the value of " + source + " cannot be read (see the log)");
        // Moves the free position past the new values; otherwise the next override, or the index
        // written at the end, would overwrite them.
        result.nextFreeRecord = set.nextFreeRecord;
        IndexEntry entry = set.index.front();
        const auto old = std::find_if(result.index.begin(), result.index.end(),
                                      [&](const IndexEntry& e) { return e.name == upper; });
        const bool replaced = old != result.index.end();
        if (replaced) {
            // The replacement points to the new value records but keeps the line of the keyword in
            // the data file, so that later faults still lead to that line. The old value records
            // stay in the scratch file with no entry pointing to them.
            entry.line = old->line;
            *old = entry;
        } else {
            entry.line = 0;
            result.index.push_back(entry);
        }
        logLine(sim, overrideLogLine(o) + (replaced ? "" : " (added)"));
    }
}

// Parses the data file into a new scratch file of `file` on `unit`; stops the run when it has
// errors. The records are built in `image` and written to the scratch file in one transfer once
// the index is complete.
std::vector<IndexEntry> parseIntoScratch(DataFileLibrary& sim, int unit, const std::string& fileName,
                                         const std::string& upperName, ParsedFile& file,
                                         std::vector<std::uint8_t>& image) {
    IoState& io = sim.io;
    // The data file takes `unit + 1` and the scratch file `unit`, so the caller must leave both
    // numbers free. Only the scratch file stays open after a successful parse.
    FOPENG(io, unit + 1, fileName, "RDO", "BS", 0, "");
    // Must precede the next line: the claim settles the final name and creates the file, which is
    // why the scratch file can then be opened as "OLD".
    claimScratchFile(sim, file);
    FOPENG(io, unit, file.scratchName, "OLD", "UD", kScratchRecordBytes, "");
    RecordReader data([&io, unit](char* buffer, std::size_t size) -> std::size_t {
        const int got =
            readBytes(io, unit + 1, std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(buffer), size));
        // Zero or a negative result is passed on as zero bytes. Converting a negative count
        // directly to the unsigned size would turn it into a huge one.
        return got > 0 ? static_cast<std::size_t>(got) : 0;
    });
    image.clear();
    MemoryScratchRecords records(image);
    EngineParseMessages messages(sim);
    ParseResult result = RDINDX(data, records, fileName, messages);
    closeUnit(io, unit + 1);
    if (result.errors > 0) {
        // The scratch file of a failed parse is deleted and its ownership withdrawn, so a later
        // RDINIT of the same file parses it again instead of trying to recover it.
        closeAndDelete(io, unit);
        file.own = false;
        engineLine(sim, "");
        engineLine(sim, "");
        engineLine(sim, " Number of errors in data file " + upperName + ":" + I(result.errors, 4));
        // Each error in the located form; a check takes them all and the file stays unread.
        std::string first;
        // The first located fault is kept for the stop message, and a fault that is not collected
        // is shown at once. The run stops after the loop in both cases, so a collecting check does
        // not read on past a file that failed to parse.
        for (const auto& [line, text] : messages.faults()) {
            InputFault f;
            f.file = std::string(textfmt::trimRight(fileName));
            f.line = line;
            f.problem = text;
            if (first.empty()) first = faultText(f);
            if (!collectFault(io, f)) showFault(io, "RDINDX", f);
        }
        fatalStop(io, "", "",
                  "Number of errors in data file " + upperName + ":" + std::to_string(result.errors), first);
    }
    // The overrides come after the error check and before the index. The index then covers them,
    // and a later recovery from the scratch file brings back the overridden values without parsing
    // them again.
    applyOverrides(sim, fileName, records, result);
    // The index follows directly on the last value record, including those added by the overrides.
    ScratchWriter appender(records, result.nextFreeRecord);
    appender.writeIndex(upperName, result.index);
    if (appender.failed()) FATALERR(io, "RDTMP1", "cannot write the scratch file");
    // Up to this point the scratch file on disk has no index. If the run stops earlier, a later
    // attempt to recover the file finds no complete index and RDINIT parses again.
    writeDirectRecords(io, unit, 1, image);
    flushUnit(io, unit);
    logLine(sim, " Data file   " + upperName + " with" + I(static_cast<long long>(result.index.size()), 4) +
                     " variables parsed by RDINDX");
    // The explicit move is needed because a member of a local object is not moved automatically on
    // return; without it the whole index would be copied.
    return std::move(result.index);
}

// ---- the engine ----

enum class Request { Character, Double, Integer, Real, Logical, DateTime };
// How many values the caller wants: one (Single), as many as the file holds up to the array length
// (Any), or an exact number (Fixed). It decides which of the count checks in RDDATA apply.
enum class Quantity { Single, Any, Fixed };

// Describes one request of a front end. RDDATA checks the variable against it, and the error
// functions take their wording from it, so the same values steer both the test and its message.
struct ReadCall {
    const char* routine;  // front end, for instance "RDSDOR"
    Request kind;
    Quantity quantity;
    int declaredLength;  // elements of the receiving array (1 for single reads)
    int countRequired;   // fixed-count reads
    int stringLength;    // length of the receiving character variable
};

// One delivered value.
struct Cell {
    // Starts as missing, so cells that RDDATA never reaches, because of a fault or a shorter list
    // on the file, read as missing rather than as zero.
    bool missing = true;
    std::int32_t intValue = 0;
    double doubleValue = 0.0;
    std::string text;
};

// Gives the letter that is compared with the type letter of an index entry. Double and Real both
// fall to 'F', so the file knows a single real type whatever the precision asked for.
char requestLetter(Request k) {
    switch (k) {
        case Request::Character:
            return 'C';
        case Request::Integer:
            return 'I';
        case Request::Logical:
            return 'L';
        case Request::DateTime:
            return 'T';
        default:
            return 'F';
    }
}

const char* kindName(Request k) {
    switch (k) {
        case Request::Character:
            return "CHARACTER";
        case Request::Double:
            return "DOUBLE PRECISION";
        case Request::Integer:
            return "INTEGER";
        case Request::Real:
            return "REAL";
        case Request::Logical:
            return "LOGICAL";
        default:
            return "DATE_TIME";
    }
}

// The codes 1 to 3 concern the call itself, the others what the file holds. The default serves
// code 25, the text that is too long, so a new code needs its own case here or it gets that
// message.
std::string_view codeMessage(int code) {
    switch (code) {
        case 1:
            return "Variable name too long";
        case 2:
            return "Under ITASK=5 declared length should be 1";
        case 3:
            return "Requested number of values not positive";
        case 4:
            return "Variable name not in data file";
        case 5:
            return "On data file this is a CHARACTER string";
        case 6:
            return "On data file this variable is INTEGER";
        case 7:
            return "On data file this variable is REAL";
        case 8:
            return "On data file this variable is LOGICAL";
        case 9:
            return "On data file this is a DATE_TIME";
        case 10:
            return "On data file this variable is an array";
        case 11:
            return "On data file this variable is scalar";
        case 12:
            return "Array on data file not of requested size";
        case 13:
            return "Array on data file too large";
        case 23:
            return "Single precision underflow on data file";
        case 24:
            return "Single precision overflow on data file";
        default:
            return "String(s) on data file too long";
    }
}

// What to write instead, for the mismatches of type and count; empty for the other codes.
std::string whatToWrite(const ReadCall& call, const std::string& name, int code) {
    // Built for every code, but used only for the mismatches of type (5 to 9) and for a list where
    // one value is needed (10). The name arrives in lower case from inputError.
    const std::string example = [&] {
        switch (call.kind) {
            case Request::Character:
                return name + " = 'text'";
            case Request::Integer:
                return name + " = 1";
            case Request::Logical:
                return name + " = .TRUE.";
            case Request::DateTime:
                return name + " = 31-dec-2019";
            default:
                return name + " = 1.5";
        }
    }();
    const char* what = call.kind == Request::Character  ? "a text between single quotes"
                       : call.kind == Request::Integer  ? "a whole number without a decimal point"
                       : call.kind == Request::Logical  ? ".TRUE. or .FALSE."
                       : call.kind == Request::DateTime ? "a date without quotes"
                                                        : "a number";
    if (code >= 5 && code <= 9) return std::string("Write ") + what + ", for instance " + example;
    if (code == 10) return "Write a single value, without a repeat count, for instance " + example;
    const auto values = [](int n) { return std::to_string(n) + (n == 1 ? " value" : " values"); };
    // The count comes from the call, not from the file: a request for 3 values gives "Write
    // exactly 3 values", and one for 1 gives "Write exactly 1 value".
    if (code == 12) return "Write exactly " + values(call.countRequired);
    if (code == 13) return "Write at most " + values(call.declaredLength);
    return "";
}

// The fault of an input error, in the located form: the file, the line of the variable (when
// the file holds it), the keyword, what is wrong and what to write instead.
InputFault inputFault(DataFileLibrary& sim, const ReadCall& call, const std::string& variable, int code,
                      const IndexEntry* e) {
    const ReaderState& r = sim.reader;
    InputFault f;
    f.file = std::string(textfmt::trimRight(r.fileName));
    // Without an index entry the line is 0, which is the case for an absent variable and for
    // faults in the call itself.
    f.line = e ? e->line : 0;
    f.keyword = toLower(variable);
    const std::string count = std::to_string(call.quantity == Quantity::Fixed ? call.countRequired : 1);
    const auto onFile = [](char type) {
        switch (type) {
            case 'C':
                return "a text";
            case 'I':
                return "a whole number";
            case 'F':
                return "a real number";
            case 'L':
                return "a logical value";
            default:
                return "a date";
        }
    };
    const auto howToWrite = [](Request k) {
        switch (k) {
            case Request::Character:
                return "write the text between single quotes ('name')";
            case Request::Integer:
                return "write a whole number, without a decimal point";
            case Request::Logical:
                return "write .TRUE. or .FALSE.";
            case Request::DateTime:
                return "write a date such as 1-jan-2016";
            default:
                return "write a number (5.0)";
        }
    };
    switch (code) {
        case 4: {
            f.problem = "is not in the file";
            f.remedy = "add the line " + f.keyword + " = ...";
            // A name of the file that no reader asks for, close to the absent one, is likely it.
            std::vector<std::string> unasked;
            // The range test on `activeUse` covers the state in which no usage record belongs to
            // the active file. The list then stays empty and the fault goes out without a spelling
            // hint.
            if (r.activeUse >= 0 && r.activeUse < static_cast<int>(r.keywordUse.size()))
                for (const FileKeyword& k : r.keywordUse[static_cast<std::size_t>(r.activeUse)].names)
                    if (!k.asked) unasked.push_back(k.name);
            // Only names not yet asked for are candidates, since a name that some reader has
            // requested is a keyword in its own right and not a misspelling. An empty result means
            // that no name was close enough.
            const std::string close = closestKeyword(variable, unasked);
            for (const IndexEntry& other : r.index)
                if (!close.empty() && other.name == close)
                    f.remedy +=
                        " (line " + std::to_string(other.line) + " has " + toLower(close) + ": misspelt?)";
            break;
        }
        case 5:
        case 6:
        case 7:
        case 8:
        case 9:
            // Both halves use the same wording table. A request for an integer where the file has
            // 2.5 gives "holds a real number, a whole number is needed".
            f.problem = std::string("holds ") + onFile(e ? e->type : 'F') + ", " +
                        onFile(requestLetter(call.kind)) + " is needed";
            f.remedy = howToWrite(call.kind);
            break;
        case 10:
            f.problem =
                "holds a list of " + std::to_string(e ? e->count : 0) + " values, one value is needed";
            f.remedy = "write a single value";
            break;
        case 12:
            f.problem = "holds " + std::to_string(e ? e->count : 0) + " values, " + count + " are needed";
            f.remedy = "write " + count + " values";
            break;
        case 13:
            f.problem = "holds " + std::to_string(e ? e->count : 0) + " values, at most " +
                        std::to_string(call.declaredLength) + " are allowed";
            f.remedy = "write at most " + std::to_string(call.declaredLength) + " values";
            break;
        case 25:
            f.problem = "holds a text longer than " + std::to_string(call.stringLength) + " characters";
            f.remedy = "shorten it to " + std::to_string(call.stringLength) + " characters";
            break;
        // The codes 1 to 3 end here. They have no remedy, because nothing written in the data file
        // would cure them.
        default:
            f.problem = "cannot be read: " + std::string(codeMessage(code));
            break;
    }
    return f;
}

// Reports an input error: the library's block and error line, and the located message. A check
// that collects faults reads on (the values stay missing); otherwise the run stops.
void inputError(DataFileLibrary& sim, const ReadCall& call, const std::string& variable, int code,
                const IndexEntry* entry = nullptr) {
    const InputFault fault = inputFault(sim, call, variable, code, entry);
    // A collected fault leaves no trace on screen or log from this function; everything below
    // belongs to a run that is about to stop. Callers must therefore be ready for this function to
    // return.
    if (collectFault(sim.io, fault, true)) return;
    const bool single = call.quantity == Quantity::Single;
    std::string quantity = "a single value";
    if (call.quantity == Quantity::Any) quantity = "an unspecified number of values";
    if (call.quantity == Quantity::Fixed) quantity = "precisely" + I(call.countRequired, 6) + " values";
    std::vector<std::string> block;
    if (single) block.emplace_back();
    block.push_back(std::string("Routine RDDATA, called by ") + call.routine + ", attempts to read");
    block.push_back(quantity + " from file " + sim.reader.upperName);
    block.push_back(std::string("into ") + kindName(call.kind) + (single ? " variable " : " array ") +
                    variable);
    if (!single) block.push_back("(with declared length" + I(call.declaredLength, 5) + ") :");
    // All lines are brought to one width for the block. The blanks go again when a line is
    // written, as both the log and the screen output trim on the right.
    for (std::string& l : block) l = textfmt::padded(l, kBlockWidth);

    logLine(sim, "");
    logLine(sim, " INPUT ERROR");
    logLine(sim, " ===========");
    for (const std::string& l : block) logLine(sim, " " + l);
    // The screen gets the block directly and not through engineLine, because the log has already
    // received it under its own heading and would otherwise hold it twice.
    if (sim.reader.toScreen) {
        sim.screen() << '\n';
        for (const std::string& l : block) sim.screen() << textfmt::trimRight(" " + l) << '\n';
    }
    engineLine(sim, " ERROR in RDDATA: " + std::string(codeMessage(code)));
    const std::string hint = whatToWrite(call, toLower(variable), code);
    if (!hint.empty()) engineLine(sim, " " + hint);
    showFault(sim.io, call.routine, fault);
    fatalStop(sim.io, "RDDATA", "",
              std::string("RDDATA: ") + std::string(codeMessage(code)) + " (" + variable + ")",
              faultText(fault));
}

// Delivers the values of a variable of the active file into `cells` (already sized to the
// receiving array and set to missing); returns the count on the file. In a check that collects
// faults, an input error delivers no values (count 0) and sets `faulted`.
int RDDATA(DataFileLibrary& sim, const ReadCall& call, std::string_view requested, std::vector<Cell>& cells,
           bool& faulted) {
    ReaderState& r = sim.reader;
    faulted = false;
    // Without an active file the index may still be that of an earlier one, so this test has to
    // come before any look-up.
    if (!r.active) FATALERR(sim.io, "RDDATA", "no data file active");
    const std::size_t firstNonBlank = requested.find_first_not_of(' ');
    std::string_view name =
        firstNonBlank == std::string_view::npos ? std::string_view() : requested.substr(firstNonBlank);
    name = textfmt::trimRight(name);
    // The request is noted before any check, so even a name that turns out to be absent or of the
    // wrong type counts as asked for.
    noteAsked(r, name);
    // Cut to the maximum length only so that the message for an overlong name has a bounded text.
    // The test on the full length follows directly, so a cut name is never looked up.
    const std::string upper = toUpper(name.substr(0, std::min<std::size_t>(name.size(), kMaxNameLength)));
    // Ends the call with a count of 0 when the fault is collected; otherwise inputError does not
    // return. Callers must test `faulted`, because a count of 0 does not by itself tell a fault
    // from an empty result.
    const auto fail = [&](int code, const IndexEntry* e = nullptr) {
        inputError(sim, call, upper, code, e);
        faulted = true;
        return 0;
    };

    // The checks run from the call to the file: name length, declared length and requested count
    // first, then presence, type and size. Only the first failing check is reported, and each
    // relies on the earlier ones, for instance the type test on an entry having been found.
    if (name.size() > static_cast<std::size_t>(kMaxNameLength)) return fail(1);
    if (call.quantity == Quantity::Single && call.declaredLength != 1) return fail(2);
    if (call.quantity == Quantity::Fixed && call.countRequired < 1) return fail(3);
    const auto it =
        std::find_if(r.index.begin(), r.index.end(), [&](const IndexEntry& e) { return e.name == upper; });
    if (it == r.index.end()) return fail(4);
    const IndexEntry& e = *it;
    // An integer literal is taken as a real value: nothing is lost.
    const bool integerAsReal = e.type == 'I' && requestLetter(call.kind) == 'F';
    // An entry of type '-' passes for every kind of request. The conversion from integer goes one
    // way only: 5 may be read as 5.0, but 5.0 is refused where an integer is asked for.
    if (e.type != '-' && e.type != requestLetter(call.kind) && !integerAsReal) {
        const int code = e.type == 'C' ? 5 : e.type == 'I' ? 6 : e.type == 'F' ? 7 : e.type == 'L' ? 8 : 9;
        return fail(code, &e);
    }
    // The mark is tested and not the count, so a value written as an array is refused for a single
    // read even when it has one element.
    if (call.quantity == Quantity::Single && e.mark == 'a') return fail(10, &e);
    // A single value is a list of one.
    if (call.quantity == Quantity::Fixed && e.count != call.countRequired) return fail(12, &e);
    // Also keeps the filling loop inside the receiving cells, provided that `cells` has
    // `declaredLength` elements, as the callers below arrange. A fixed request for more values
    // than the array can hold ends here too, once the file matches the requested count.
    if (e.count > call.declaredLength) return fail(13, &e);

    MemoryScratchRecords records(r.scratchImage);
    ScratchReader reader(records);
    // The reader works on the image in memory, and the position of the entry leads straight to the
    // first record of the variable, so variables can be read in any order.
    reader.seek(e.position);
    int filled = 0;
    bool tooLong = false;
    while (filled < e.count) {
        ScratchItem item;
        if (!reader.nextItem(e.type, item))
            FATALERR(sim.io, "RDDATA", "scratch file damaged: " + r.upperName);
        // Noted and not reported at once, so a list with several long texts gives one fault for
        // the variable. Trailing blanks do not count towards the length.
        if (!item.missing && e.type == 'C' &&
            textfmt::trimRight(item.text).size() > static_cast<std::size_t>(call.stringLength))
            tooLong = true;
        // One stored item can stand for several equal values: an item 1.5 with a repeat of 3 fills
        // three cells. The second condition ends the filling at the count of the index entry even
        // if the repeat would go further.
        for (std::int32_t k = 0; k < item.repeat && filled < e.count; ++k, ++filled) {
            Cell& c = cells[static_cast<std::size_t>(filled)];
            c.missing = item.missing;
            if (!item.missing) {
                c.intValue = item.intValue;
                // For an integer read as a real number the item carries its value in `intValue`,
                // so it has to be converted here.
                c.doubleValue = integerAsReal ? static_cast<double>(item.intValue) : item.doubleValue;
                c.text = item.text;
            }
        }
    }
    // When the fault is collected, the count of the file is still returned after this, with
    // `faulted` set. readStrings tests the flag first and leaves its receiving texts at the
    // missing value.
    if (tooLong) fail(25, &e);
    return e.count;
}

std::vector<Cell> cellsFor(std::size_t n) {
    return std::vector<Cell>(n);
}

// The missing marker fitted to the length of the receiving text, with a negative length taken as
// 0. Trailing blanks are removed, in line with the values that readStrings delivers.
std::string missingText(int length) {
    return std::string(textfmt::trimRight(textfmt::padded(kMissingCharacter, std::max(length, 0))));
}

// ---- range checks ----

[[noreturn]] void rangeStop(DataFileLibrary& sim, const std::string& what, const std::string& located) {
    fatalStop(sim.io, "", "", what, located);
}

std::string givenName(std::string_view name) {
    return std::string(textfmt::trimRight(name));
}

// The fixed-width form for the library's own error lines: 8 positions for an integer, 12 with 5
// significant digits for a real. The `if constexpr` compiles only the branch that fits the type.
template <typename T>
std::string rangeNumber(T v) {
    if constexpr (std::is_integral_v<T>) {
        return I(v, 8);
    } else {
        return G(v, 12, 5);
    }
}

// The form for the located messages. `asValue` tells a value from the file (true) from a limit
// (false) and matters for real numbers only.
template <typename T>
std::string shownNumber(T v, bool asValue) {
    if constexpr (std::is_integral_v<T>) {
        return faultNumber(static_cast<long long>(v));
    } else {
        return faultNumber(v, asValue);
    }
}

// The range fault of element `element` (0 for a single value) of the variable `name` of the
// active file.
template <typename T>
InputFault valueRangeFault(DataFileLibrary& sim, std::string_view name, int element, T v, T min, T max,
                           std::string_view what) {
    const ReaderState& r = sim.reader;
    const std::string upper = toUpper(givenName(name));
    // Stays 0 when the index has no such name. The line found here is that of the name and serves
    // single values as it is; for an element it is handed on to valueLine.
    int line = 0;
    for (const IndexEntry& e : r.index)
        if (e.name == upper) line = e.line;
    // The values of a list or a table column may stand on lines after the name.
    if (element > 0) line = valueLine(sim.io, r.fileName, upper, element, line);
    std::string keyword = toLower(givenName(name));
    if (element > 0) keyword += "(" + std::to_string(element) + ")";
    // A reader that gives no description of the quantity has the one of the keyword reference.
    const std::string described = what.empty() ? sim.keywordDescription(r.fileName, name) : std::string(what);
    return rangeFault(std::string(textfmt::trimRight(r.fileName)), line, keyword, shownNumber(v, true),
                      shownNumber(min, false), shownNumber(max, false), described);
}

// A `-` where the reader needs a value: the first missing cell stops the run, naming the file,
// the line and the keyword (with the element for lists and table columns); a check that
// collects faults records each and reads on with the lower bound in its place.
template <typename T>
void refuseMissing(DataFileLibrary& sim, const char* routine, std::string_view name,
                   const std::vector<Cell>& cells, std::span<T> values, bool array, T fill) {
    const ReaderState& r = sim.reader;
    const std::string upper = toUpper(givenName(name));
    // The cells decide, not the numbers, because a number in the file may happen to equal the
    // substitute for a missing value. `cells` must have at least as many elements as `values`.
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!cells[i].missing) continue;
        int line = 0;
        for (const IndexEntry& e : r.index)
            if (e.name == upper) line = e.line;
        // Elements are counted from 1 in messages, and 0 marks a single value. A missing second
        // value of a list is named "name(2)", while a single one is just "name".
        const int element = array ? static_cast<int>(i + 1) : 0;
        if (element > 0) line = valueLine(sim.io, r.fileName, upper, element, line);
        InputFault f;
        f.file = std::string(textfmt::trimRight(r.fileName));
        f.line = line;
        f.keyword = toLower(givenName(name)) + (element > 0 ? "(" + std::to_string(element) + ")" : "");
        f.problem = "missing value";
        f.remedy = "write a value; the missing marker - stands only in the weather columns";
        if (collectFault(sim.io, f, std::is_integral_v<T>)) {
            // The cell itself stays marked as missing, so checkRange passes over this element and
            // the same place does not give a second fault.
            values[i] = fill;
            continue;
        }
        showFault(sim.io, routine, f);
        rangeStop(sim,
                  std::string(routine) + ": " + f.file + ":" + std::to_string(line) + ": " + f.keyword +
                      ": missing value",
                  faultText(f));
    }
}

// Checks the values against [min, max]. A check that collects faults records each value
// outside and brings it to the nearest bound, so that what is read next stays within the
// reader's limits; otherwise the first value outside stops the run.
template <typename T>
void checkRange(DataFileLibrary& sim, const char* routine, std::string_view name, T min, T max,
                std::span<T> values, const std::vector<Cell>& cells, bool array, std::string_view what) {
    if (array && values.empty()) return;
    const std::string id = givenName(name);
    // Limits in the wrong order are a fault of the limits and not of the values, so they are
    // reported once. When that fault is collected the values are left unchecked, since no value
    // could satisfy such a range.
    if (min > max) {
        engineLine(sim, std::string(" ERROR in ") + routine + ": Range not valid of identifier '" + id + "'");
        InputFault f;
        f.file = std::string(textfmt::trimRight(sim.reader.fileName));
        f.keyword = toLower(id);
        f.problem = "has no valid range: its lower limit " + shownNumber(min, false) +
                    " lies above its upper limit " + shownNumber(max, false);
        f.remedy = "correct the values that set these limits";
        if (collectFault(sim.io, f)) return;
        showFault(sim.io, routine, f);
        rangeStop(sim, std::string(routine) + ": Range not valid of identifier '" + id + "'", faultText(f));
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        // A reference, so that the correction below reaches the caller's array.
        T& v = values[i];
        // Only a `-` escapes the check; a number written as the substitute is checked.
        if (cells[i].missing || (v >= min && v <= max)) continue;
        const InputFault f =
            valueRangeFault(sim, name, array ? static_cast<int>(i + 1) : 0, v, min, max, what);
        if (collectFault(sim.io, f, std::is_integral_v<T>)) {
            // With the range [0, 10] a value of 12 becomes 10 and one of -3 becomes 0. The fault
            // was built before this line and therefore still shows the value of the file.
            v = v < min ? min : max;
            continue;
        }
        // The library's own line pads the element number to three places, as in "NAME(  2)",
        // whereas the located form writes "name(2)".
        const std::string label = array ? id + "(" + I(static_cast<long long>(i + 1), 3) + ")" : id;
        engineLine(sim, std::string(" ERROR in ") + routine + ": Range error of identifier '" + label + "',");
        engineLine(sim, std::string(18, ' ') + "value =" + rangeNumber(v) + ", range = [" + rangeNumber(min) +
                            "," + rangeNumber(max) + "]");
        showFault(sim.io, routine, f);
        rangeStop(sim, std::string(routine) + ": Range error of identifier '" + label + "'", faultText(f));
    }
}

// Chooses the member of the cell that fits the receiving type. Dates are received as double and so
// also come from `doubleValue`.
template <typename T>
T numberOf(const Cell& c, T missing) {
    if (c.missing) return missing;
    if constexpr (std::is_integral_v<T>) {
        return c.intValue;
    } else {
        return c.doubleValue;
    }
}

ReadCall call(const char* routine, Request kind, Quantity q, int declared, int required = 0,
              int stringLength = 0) {
    return ReadCall{routine, kind, q, declared, required, stringLength};
}

// The common path of the numeric and date readers: preset the result, note the request, fetch the
// cells with RDDATA, convert them, refuse missing values where asked, and check the range last.
template <typename T>
void readNumbers(DataFileLibrary& sim, const char* routine, Request kind, Quantity q, std::string_view name,
                 T min, T max, std::span<T> values, int required, int* countFound, T missing,
                 bool rangeChecked, std::string_view what, MissingValues allowMissing) {
    // The whole array is preset, so elements beyond the count on the file hold the missing value
    // and nothing is left over from an earlier read.
    std::fill(values.begin(), values.end(), missing);
    if (countFound) *countFound = 0;
    // Noted before the read, so the request is on record even when the read fails. Limits of 0
    // stand in when the call has no range check.
    noteRequest(sim.reader,
                {toUpper(textfmt::trimRight(name)), routine, rangeChecked ? static_cast<double>(min) : 0.0,
                 rangeChecked ? static_cast<double>(max) : 0.0, required});
    std::vector<Cell> cells = cellsFor(values.size());
    bool faulted = false;
    const int count =
        RDDATA(sim, call(routine, kind, q, static_cast<int>(values.size()), required), name, cells, faulted);
    if (faulted) {
        // A check reads on past the fault with values the reader can work with: the lower
        // bound where the file gave none.
        if (rangeChecked && min <= max) {
            // A fixed request for 3 values into an array of 5 with a lower bound of 0 gives three
            // zeros and leaves the last two missing. With an unspecified number nothing is filled
            // and the count stays 0, so the reader sees an empty list.
            const std::size_t n = q == Quantity::Fixed    ? static_cast<std::size_t>(std::max(required, 0))
                                  : q == Quantity::Single ? 1
                                                          : 0;
            for (std::size_t i = 0; i < n && i < values.size(); ++i) values[i] = min;
        }
        return;
    }
    for (int i = 0; i < count; ++i)
        values[static_cast<std::size_t>(i)] = numberOf(cells[static_cast<std::size_t>(i)], missing);
    if (countFound) *countFound = count;
    // The later checks see only the elements that the file supplied. Otherwise the preset rest of
    // a larger array would be refused as missing.
    const std::span<T> read = values.first(static_cast<std::size_t>(count));
    // Comes before the range check. The replacement is the lower bound when the range is usable,
    // and the missing value when there is no range or its limits are reversed; in the latter case
    // checkRange then reports the limits.
    if (allowMissing == MissingValues::Refused)
        refuseMissing<T>(sim, routine, name, cells, read, q != Quantity::Single,
                         rangeChecked && min <= max ? min : missing);
    if (rangeChecked) checkRange<T>(sim, routine, name, min, max, read, cells, q != Quantity::Single, what);
}

// The counterpart of readNumbers for texts. There is no range, and a `-` is not refused: it
// reaches the caller as the missing text, which the caller has to recognise itself.
void readStrings(DataFileLibrary& sim, const char* routine, Quantity q, std::string_view name,
                 std::span<std::string> values, int required, int* countFound, int stringLength) {
    const std::string missing = missingText(stringLength);
    std::fill(values.begin(), values.end(), missing);
    if (countFound) *countFound = 0;
    noteRequest(sim.reader, {toUpper(textfmt::trimRight(name)), routine, 0.0, 0.0, required});
    std::vector<Cell> cells = cellsFor(values.size());
    bool faulted = false;
    const int count = RDDATA(
        sim, call(routine, Request::Character, q, static_cast<int>(values.size()), required, stringLength),
        name, cells, faulted);
    // After a collected fault the texts stay at the missing value and the count at 0, also when
    // RDDATA had already filled the cells before it found a text too long.
    if (faulted) return;
    for (int i = 0; i < count; ++i) {
        const Cell& c = cells[static_cast<std::size_t>(i)];
        values[static_cast<std::size_t>(i)] = c.missing ? missing : std::string(textfmt::trimRight(c.text));
    }
    if (countFound) *countFound = count;
}

}  // namespace

void RDINIT(DataFileLibrary& sim, int unit, int logUnit, const std::string& fileName) {
    ReaderState& r = sim.reader;
    IoState& io = sim.io;
    // One scratch file stays open between calls, that of the active data file. It is closed first
    // so that its unit can be used again for the new file.
    if (r.active && unitOpen(io, r.unit)) closeUnit(io, r.unit);
    // Cleared until the very end of the function. If opening or parsing stops the run, the reader
    // is left without an active file and the reading calls refuse to work on the old index.
    r.active = false;
    r.scratchImage.clear();

    bool screen = true, log = false;
    int messageLog = 0;
    MESSTA(io, screen, log, messageLog);
    r.toScreen = screen;
    // A log set through MESSTA takes precedence over the `logUnit` argument. Without one, an
    // argument of 1 or more switches the log on at that unit, and 0 or less leaves it off.
    if (log) {
        r.toLog = true;
        r.logUnit = messageLog;
    } else {
        r.toLog = logUnit >= 1;
        r.logUnit = logUnit;
    }

    std::string upper = toUpper(textfmt::trimRight(fileName));
    if (upper.size() > static_cast<std::size_t>(kFileNameLength)) upper.resize(kFileNameLength);
    // The scratch file of the data file: that of its entry in the list, of a new entry, or the
    // one shared by the files beyond a full list (parsed again at every initialisation).
    const auto found = std::find_if(r.files.begin(), r.files.end(),
                                    [&](const ParsedFile& f) { return f.upperName == upper; });
    ParsedFile* file = nullptr;
    bool mustParse = true;
    if (found != r.files.end()) {
        file = &*found;
        // Recovery needs both: ownership, which is withdrawn after a failed parse or after RDDTMP,
        // and the file itself still on disk. A file of the same name that this simulation does not
        // own is not read.
        mustParse = !(file->own && std::filesystem::exists(resolveName(io, file->scratchName)));
    } else if (static_cast<int>(r.files.size()) < INFDEC) {
        // The number proposed is the position in the list counted from 1, so the first file gets
        // "RD$00001.TMP". Number 0 is kept for the shared file. `own` starts as false because
        // nothing has been created yet.
        r.files.push_back({upper, scratchNameFor(static_cast<int>(r.files.size()) + 1), false});
        file = &r.files.back();
    } else {
        file = &r.shared;
        if (file->scratchName.empty()) file->scratchName = scratchNameFor(0);
        if (!r.fullListNoticeGiven) {
            r.fullListNoticeGiven = true;
            fullListNotice(sim, upper);
        }
    }

    std::vector<IndexEntry> index;
    std::vector<std::uint8_t> image;
    if (!mustParse) {
        FOPENG(io, unit, file->scratchName, "OLD", "UD", kScratchRecordBytes, "");
        // From here on the values are served from this copy in memory, as they are after a fresh
        // parse, so both ways leave the reader in the same state.
        image = readDirectAll(io, unit);
        MemoryScratchRecords records(image);
        ScratchReader reader(records);
        // The name is passed along because the index was stored under it; an empty result covers
        // the case that no index for this data file can be read.
        std::optional<std::vector<IndexEntry>> recovered = reader.readIndex(upper);
        if (recovered) {
            index = std::move(*recovered);
            logLine(sim, " Contents of " + upper + " recovered from TMP file");
        } else {
            // A scratch file without a complete index (a run stopped while parsing): parse again.
            closeUnit(io, unit);
            mustParse = true;
        }
    }
    if (mustParse) {
        // This simulation's own scratch file of the data file is written anew.
        if (file->own) {
            std::error_code ec;
            std::filesystem::remove(resolveName(io, file->scratchName), ec);
            file->own = false;
        }
        index = parseIntoScratch(sim, unit, fileName, upper, *file, image);
    }

    // The new state is installed only when index and image are both complete. They must come from
    // the same parse, because the positions in the index refer to records of this image.
    r.active = true;
    r.unit = unit;
    r.fileName = fileName;
    r.upperName = upper;
    r.index = std::move(index);
    r.scratchImage = std::move(image);
    noteFileNames(r, fileName, upper);
}

// The single value is handed over as a span of one element, which gives the declared length of 1
// that RDDATA demands for single reads.
void RDSINR(DataFileLibrary& sim, std::string_view name, int min, int max, int& value, std::string_view what,
            MissingValues missing) {
    readNumbers<int>(sim, "RDSINR", Request::Integer, Quantity::Single, name, min, max,
                     std::span<int>(&value, 1), 0, nullptr, kMissingInteger, true, what, missing);
}

// The length of `values` is the upper limit for the list on the file; a longer list is an input
// error and is not cut off. Elements from `countFound` on hold the missing integer.
void RDAINR(DataFileLibrary& sim, std::string_view name, int min, int max, std::span<int> values,
            int& countFound, std::string_view what, MissingValues missing) {
    readNumbers<int>(sim, "RDAINR", Request::Integer, Quantity::Any, name, min, max, values, 0, &countFound,
                     kMissingInteger, true, what, missing);
}

// `values` may be longer than `countRequired`; the elements after the required ones then hold the
// missing value. The file must have exactly the required number.
void RDFINR(DataFileLibrary& sim, std::string_view name, int min, int max, std::span<int> values,
            int countRequired, std::string_view what, MissingValues missing) {
    readNumbers<int>(sim, "RDFINR", Request::Integer, Quantity::Fixed, name, min, max, values, countRequired,
                     nullptr, kMissingInteger, true, what, missing);
}

// Accepts whole numbers as well as reals on the file, unlike the integer readers, which take only
// whole numbers.
void RDSDOR(DataFileLibrary& sim, std::string_view name, double min, double max, double& value,
            std::string_view what, MissingValues missing) {
    readNumbers<double>(sim, "RDSDOR", Request::Double, Quantity::Single, name, min, max,
                        std::span<double>(&value, 1), 0, nullptr, kMissingDouble, true, what, missing);
}

void RDADOR(DataFileLibrary& sim, std::string_view name, double min, double max, std::span<double> values,
            int& countFound, std::string_view what, MissingValues missing) {
    readNumbers<double>(sim, "RDADOR", Request::Double, Quantity::Any, name, min, max, values, 0, &countFound,
                        kMissingDouble, true, what, missing);
}

void RDFDOR(DataFileLibrary& sim, std::string_view name, double min, double max, std::span<double> values,
            int countRequired, std::string_view what, MissingValues missing) {
    readNumbers<double>(sim, "RDFDOR", Request::Double, Quantity::Fixed, name, min, max, values,
                        countRequired, nullptr, kMissingDouble, true, what, missing);
}

// `declaredLength` is the limit on the characters of the text, not on the number of values. A
// longer text is an input error and is not shortened.
void RDSCHA(DataFileLibrary& sim, std::string_view name, std::string& value, int declaredLength) {
    readStrings(sim, "RDSCHA", Quantity::Single, name, std::span<std::string>(&value, 1), 0, nullptr,
                declaredLength);
}

void RDACHA(DataFileLibrary& sim, std::string_view name, std::span<std::string> values, int& countFound,
            int declaredLength) {
    readStrings(sim, "RDACHA", Quantity::Any, name, values, 0, &countFound, declaredLength);
}

void RDFCHA(DataFileLibrary& sim, std::string_view name, std::span<std::string> values, int countRequired,
            int declaredLength) {
    readStrings(sim, "RDFCHA", Quantity::Fixed, name, values, countRequired, nullptr, declaredLength);
}

// Dates have no range check, so the two zeros are placeholders and not limits. A `-` is refused;
// if that fault is collected, the value stays at the missing date, as there is no lower bound to
// put in its place.
void RDSTIM(DataFileLibrary& sim, std::string_view name, double& value) {
    readNumbers<double>(sim, "RDSTIM", Request::DateTime, Quantity::Single, name, 0.0, 0.0,
                        std::span<double>(&value, 1), 0, nullptr, kMissingDateTime, false, {},
                        MissingValues::Refused);
}

void RDATIM(DataFileLibrary& sim, std::string_view name, std::span<double> values, int& countFound) {
    readNumbers<double>(sim, "RDATIM", Request::DateTime, Quantity::Any, name, 0.0, 0.0, values, 0,
                        &countFound, kMissingDateTime, false, {}, MissingValues::Refused);
}

// Asking whether a keyword is there counts as asking for it, so an optional keyword that a reader
// tests for is not treated as unused. An absent name gives false and no input error, but a file
// must be active.
bool keywordPresent(DataFileLibrary& sim, std::string_view name) {
    ReaderState& r = sim.reader;
    if (!r.active) FATALERR(sim.io, "RDDATA", "no data file active");
    const std::size_t firstNonBlank = name.find_first_not_of(' ');
    if (firstNonBlank == std::string_view::npos) return false;
    noteAsked(r, name);
    const std::string upper = toUpper(textfmt::trimRight(name.substr(firstNonBlank)));
    return std::any_of(r.index.begin(), r.index.end(), [&](const IndexEntry& e) { return e.name == upper; });
}

int keywordLine(const DataFileLibrary& sim, std::string_view name) {
    const ReaderState& r = sim.reader;
    const std::string upper = toUpper(textfmt::trimRight(name));
    // The test on `active` is needed because RDINIT clears that flag at its start but replaces the
    // index only at its end; in between, the lines would be those of the previous file.
    for (const IndexEntry& e : r.index)
        if (r.active && e.name == upper) return e.line;
    return 0;
}

// For callers that find a fault in a value after reading it. It only builds the fault; showing or
// collecting it is left to the caller. The keyword keeps the letters it was given in, and an
// element above 0 adds its number and looks up its own line.
InputFault keywordFault(const DataFileLibrary& sim, std::string_view keyword, std::string_view problem,
                        std::string_view remedy, int element) {
    InputFault f;
    f.file = std::string(textfmt::trimRight(sim.reader.fileName));
    f.line = keywordLine(sim, keyword);
    f.keyword = std::string(keyword);
    if (element > 0) {
        f.line =
            valueLine(sim.io, sim.reader.fileName, toUpper(textfmt::trimRight(keyword)), element, f.line);
        f.keyword += "(" + std::to_string(element) + ")";
    }
    f.problem = std::string(problem);
    f.remedy = std::string(remedy);
    return f;
}

// Gives the number of values without checking their type, so a reader can size its array before
// the read. A blank or absent name gives 0. Unlike keywordPresent it does not mark the name as
// asked for.
int valueCount(DataFileLibrary& sim, std::string_view name) {
    const ReaderState& r = sim.reader;
    if (!r.active) FATALERR(sim.io, "RDDATA", "no data file active");
    const std::size_t firstNonBlank = name.find_first_not_of(' ');
    if (firstNonBlank == std::string_view::npos) return 0;
    const std::string upper = toUpper(textfmt::trimRight(name.substr(firstNonBlank)));
    const auto it =
        std::find_if(r.index.begin(), r.index.end(), [&](const IndexEntry& e) { return e.name == upper; });
    return it == r.index.end() ? 0 : it->count;
}

// The clean-up for the end of a run that may have been stopped midway. It must not throw, because
// it can run while a stop is being handled, so it closes and removes by path and ignores failures
// to remove.
void removeScratchFiles(DataFileLibrary& sim) noexcept {
    ReaderState& r = sim.reader;
    IoState& io = sim.io;
    try {
        if (r.active) closeUnit(io, r.unit);
        for (ParsedFile& f : r.files) {
            if (!f.own) continue;
            // A stop while a file was parsed leaves its scratch file open on a unit.
            const std::filesystem::path path = resolveName(io, f.scratchName);
            // `active` is false during a parse, so the close above does not reach that scratch
            // file. Comparing the paths of the open units finds it whatever its unit number is.
            for (int u = kFirstUnit; u <= kLastUnit; ++u)
                if (unitOpen(io, u) && unitFilePath(io, u) == path) closeUnit(io, u);
            std::error_code ec;
            std::filesystem::remove(path, ec);
            // A second call, or a later RDDTMP, then passes over this file.
            f.own = false;
        }
    } catch (...) {
        // Clean-up after a stop must not hide the stop itself.
    }
    r.active = false;
    r.index.clear();
}

void RDDTMP(DataFileLibrary& sim, int unit) {
    ReaderState& r = sim.reader;
    IoState& io = sim.io;
    // Comes before the loop because the active scratch file is among those deleted below, and
    // because `unit` may be the very number it was open on.
    if (r.active && unitOpen(io, r.unit)) closeUnit(io, r.unit);
    for (ParsedFile& f : r.files) {
        // A file that is no longer on disk is passed over, since opening it as "OLD" requires that
        // it exists.
        if (!f.own || !std::filesystem::exists(resolveName(io, f.scratchName))) continue;
        FOPENG(io, unit, f.scratchName, "OLD", "UD", kScratchRecordBytes, "");
        closeAndDelete(io, unit);
        // The entry stays in the list with its name but without ownership, so a later RDINIT of
        // the same data file finds it and parses the file again.
        f.own = false;
        logLine(sim, " Temporary file " + f.scratchName + " deleted by RDDTMP");
    }
    r.active = false;
    // Image and index go together with the files: no variable can be read any more until RDINIT
    // makes a file active again.
    r.scratchImage.clear();
    r.index.clear();
}

}  // namespace orvan::datafile
