#pragma once
// The options a run, `orvan check` and `orvan export` share: `-C DIR` (the case directory:
// key file, inputs and outputs there) and `--set FILE:KEYWORD=VALUE` (a value of an input
// file set for this run only).
#include <filesystem>
#include <string>
#include <vector>

#include "datafile/overrides.hpp"

namespace orvan {

struct RunOptions {
    std::filesystem::path dir;  // empty: the working directory
    std::vector<datafile::KeywordOverride> overrides;
    std::vector<std::string> rest;  // the other arguments, in order
};

// Takes `-C DIR` (also `-CDIR`) and `--set FILE:KEYWORD=VALUE` (also `--set=...`) out of the
// arguments; the others stay in `rest`. Throws std::invalid_argument for an option without its
// value or a malformed setting. A second -C is relative to the first, as in make and git.
RunOptions takeRunOptions(const std::vector<std::string>& args);

}  // namespace orvan
