#pragma once
// `orvan batch`: many runs from a list of run directories, with a summary of their outcomes.
//   orvan batch [-j N] [--summary FILE] [--shard K/N|slurm] [--timeout SECONDS] LIST
//   orvan batch --merge [--summary FILE] SUMMARY...
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "datafile/overrides.hpp"

namespace orvan::batch {

// Exit status of the batch: every case completed; a case did not; the batch did not start.
enum BatchStatus : int { kBatchAllCompleted = 0, kBatchCaseFailed = 1, kBatchUsage = 2 };

struct BatchArguments {
    bool help = false;
    bool merge = false;
    std::optional<int> jobs;
    std::optional<std::string> summary;
    std::optional<std::string> shard;
    std::optional<double> timeoutSeconds;
    std::vector<std::string> operands;  // the list, or the summaries to merge
    // A table of variants of a template case (--table, --template, --out, --resume).
    std::optional<std::string> table;
    std::optional<std::string> templateDir;
    std::optional<std::string> out;
    bool resume = false;
    // Internal: run one case in the working directory and report to a descriptor (the form in
    // which the batch starts each case).
    std::optional<std::string> runCase;
    int reportFd = -1;
};

// Parses the arguments after "batch"; throws UsageError with the reason.
BatchArguments parseBatchArguments(const std::vector<std::string>& args);

// The usage text.
void batchUsage(std::ostream& out);

// The number of processors this process may run on.
int availableProcessors();

// The sub-command: `args` are the arguments after "batch".
// The problems of values set for a case (a file it does not read, a keyword no reader asks of
// it), each a message; the program passes the check of `orvan check`, which the batch, a command
// of its own, does not reach. Without one the variants of a table are not checked before they run.
using OverrideCheck =
    std::function<std::vector<std::string>(const std::filesystem::path& dir, const std::string& baseName,
                                           const std::vector<datafile::KeywordOverride>& overrides)>;

int batchMain(const std::vector<std::string>& args, const OverrideCheck& checkOverrides = {});

}  // namespace orvan::batch
