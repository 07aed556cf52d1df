#pragma once
// Runs the cases of a batch, each as a child process of its own: the program's own binary,
// started in the case's run directory as `orvan NAME` would be, with standard input from
// /dev/null and its screen output collected by the batch. A process per case keeps every
// case apart from the others: a crash, a hang or the memory of one run cannot touch another,
// and the exit status is exactly that of a single run. Up to `jobs` cases run at the same time;
// two cases in the same directory never do (they would share the log and the marker file).
#include <cstddef>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "batch/case_list.hpp"
#include "batch/summary.hpp"

namespace orvan::batch {

struct RunnerOptions {
    std::filesystem::path program = "/proc/self/exe";  // the orvan binary started for each case
    int jobs = 1;
    std::optional<double> timeoutSeconds;  // a run still going after this is killed
    std::filesystem::path summaryFile;     // kept up to date while the batch runs (none when empty)
    bool terminal = false;                 // progress rewritten in place on standard error
    // Rows of cases not run again (a resumed batch), kept in the summary in case order.
    std::vector<std::vector<std::string>> keptRows;
};

// The outcome of a case from the way its process ended: `exitStatus` when it exited, `signal`
// when it was killed; `report` as the run sent it back (empty when it did not).
struct ProcessEnd {
    std::optional<int> exitStatus;
    std::optional<int> signal;
    std::string report;
    std::string screenTail;  // the last lines the run wrote to the screen
    bool timedOut = false;
    bool cancelled = false;
};
void classifyEnd(const ProcessEnd& end, double timeoutSeconds, CaseResult& result);

// The reason a run directory cannot be used, or nothing when it can.
std::optional<std::string> unusableDirectory(const std::filesystem::path& dir);

// Runs the cases; `log` receives the progress and a line per failed case. The results are in
// the order of `cases`. A SIGINT, SIGTERM or SIGHUP ends the batch: the running cases are
// stopped and they and the cases not started yet are reported as cancelled.
std::vector<CaseResult> runCases(const std::vector<BatchCase>& cases, const RunnerOptions& options,
                                 std::ostream& log);

}  // namespace orvan::batch
