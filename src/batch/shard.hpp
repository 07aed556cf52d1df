#pragma once
// Slices of a list for independent jobs: shard K of N runs the K-th of N contiguous slices of
// nearly equal size (they differ by at most one case), so that the N shards together run every
// case exactly once. "slurm" takes K and N from the job array of a Slurm job.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace orvan::batch {

struct Shard {
    int k = 1;  // 1..n
    int n = 1;
};

// Looks up an environment variable; empty when it is not set.
using EnvLookup = std::function<std::optional<std::string>(const std::string&)>;

// The process environment.
std::optional<std::string> processEnv(const std::string& name);

// Parses "K/N" (1 <= K <= N) or "slurm": K from SLURM_ARRAY_TASK_ID counted from
// SLURM_ARRAY_TASK_MIN (0 when unset) in steps of SLURM_ARRAY_TASK_STEP (1 when unset), N from
// SLURM_ARRAY_TASK_COUNT. Throws UsageError with the reason.
Shard parseShard(const std::string& text, const EnvLookup& env);

// The cases [first, last) of shard `s` of a list of `count` cases (0-based positions).
struct SliceRange {
    std::size_t first = 0;
    std::size_t last = 0;
};
SliceRange shardRange(std::size_t count, Shard s);

}  // namespace orvan::batch
