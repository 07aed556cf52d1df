#pragma once
// The check of a case before it runs: the key file and every input file it names are read
// with the model's own readers, in the order of a run (key file, profile, then per sub-run the
// crop calendar, the bottom boundary, the soil hydraulic, heat, solute and drainage files and
// the initial state, then the weather file of every year of the period), without simulating a
// day and without writing an output file. The report lists the files that are missing, the
// readers' own messages on values out of range and inconsistent settings, every name of a data
// file that no reader asks for (with its line and the closest name the readers ask of that
// file) and a one-line summary.
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "datafile/overrides.hpp"
#include "datafile/reader_state.hpp"

namespace orvan::check {

// Exit status of the check: the case would start; only unused names were found; a file is
// missing or a reader stopped.
enum CheckStatus : int { kCaseStarts = 0, kUnusedNamesOnly = 1, kCaseFails = 2 };

// The log of the check, written in the case directory (the run's own log stays as it is).
inline constexpr const char* kCheckLog = "orvan_check.log";

struct CheckReport {
    std::vector<std::string> missing;  // files that do not exist: the name looked for and its directory
    // Each error as printed: a located message ("topsoil.sol:5: cofgen3 = ..."), or "error in "
    // what was read, then the readers' message lines.
    std::vector<std::string> errors;
    std::vector<std::string> unused;   // messages of the names no reader asks for
    // Values set for the run that name a file the case does not read or a keyword no reader
    // asks of that file, each with the closest name; counted with the errors.
    std::vector<std::string> overrides;
    int filesRead = 0;                             // data files the readers initialised
    std::vector<std::string> files;                // those files, as their readers named them
    std::vector<datafile::KeywordUse> keywordUse;  // what the readers asked of each file
    bool directoryBusy = false;                    // a run holds the directory: nothing was read
    CheckStatus status = kCaseStarts;
};

struct CheckOptions {
    std::vector<datafile::KeywordOverride> overrides;  // values set for the run, applied as in a run
    std::string logName = kCheckLog;
};

// Checks the case of key file `baseName`.kfl in `dir`.
CheckReport checkCase(const std::filesystem::path& dir, const std::string& baseName,
                      const CheckOptions& options = {});

// The problems of values set for a run of the case, found by reading it as the check does
// (without leaving a log of the check): a file the case does not read, a keyword no reader asks
// of its file with the case's switches (settings set alongside count), each with the closest
// name. Empty when every value is read, and when a run holds the directory (the run says so).
std::vector<std::string> overrideProblems(const std::filesystem::path& dir, const std::string& baseName,
                                          const std::vector<datafile::KeywordOverride>& overrides);

// The report as the command prints it, ending with the summary line.
void printReport(std::ostream& out, const std::string& baseName, const CheckReport& report);

// `orvan check [NAME]` in `dir` (the working directory or that of -C), with the values set by
// --set: prints the report, returns the exit status.
int runCheckCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                    const std::filesystem::path& dir = std::filesystem::current_path(),
                    const std::vector<datafile::KeywordOverride>& overrides = {});

}  // namespace orvan::check
