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
    int filesRead = 0;                 // data files the readers initialised
    CheckStatus status = kCaseStarts;
};

// Checks the case of key file `baseName`.kfl in `dir`.
CheckReport checkCase(const std::filesystem::path& dir, const std::string& baseName);

// The report as the command prints it, ending with the summary line.
void printReport(std::ostream& out, const std::string& baseName, const CheckReport& report);

// `orvan check [NAME]` in the working directory: prints the report, returns the exit status.
int runCheckCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace orvan::check
