/*
 * Turns the text of the --shard option into a checked pair K of N and then into a range of list
 * positions. parseShard takes both numbers either from "K/N" or, through the given lookup, from
 * the Slurm variables; both ways end in the same bounds, and failures leave as UsageError.
 * shardRange does no checks of its own and relies on 1 <= k <= n.
 */
#include "batch/shard.hpp"

#include <charconv>
#include <cstdlib>

#include "batch/case_list.hpp"

namespace orvan::batch {

namespace {

// A whole number in `text` (all of it), or nothing.
std::optional<long long> wholeNumber(const std::string& text) {
    // from_chars skips no blanks and takes no plus sign, so " 3" and "+3" give nothing; the ptr
    // test rejects trailing characters as in "8x". A minus sign is accepted, which leaves negative
    // numbers to the callers' range tests.
    long long value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

long long slurmValue(const EnvLookup& env, const std::string& name, std::optional<long long> fallback) {
    const auto text = env(name);
    if (!text) {
        if (fallback) return *fallback;
        throw UsageError("--shard slurm: " + name + " is not set (not inside a Slurm job array?)");
    }
    // The fallback stands in only for an unset variable; one that is set to an empty text ends
    // here as an error.
    const auto value = wholeNumber(*text);
    if (!value) throw UsageError("--shard slurm: " + name + " is not a whole number: '" + *text + "'");
    return *value;
}

}  // namespace

std::optional<std::string> processEnv(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

Shard parseShard(const std::string& text, const EnvLookup& env) {
    long long k = 0, n = 0;
    if (text == "slurm") {
        const long long id = slurmValue(env, "SLURM_ARRAY_TASK_ID", std::nullopt);
        n = slurmValue(env, "SLURM_ARRAY_TASK_COUNT", std::nullopt);
        const long long min = slurmValue(env, "SLURM_ARRAY_TASK_MIN", 0);
        const long long step = slurmValue(env, "SLURM_ARRAY_TASK_STEP", 1);
        if (step < 1 || (id - min) % step != 0)
            throw UsageError("--shard slurm: task " + std::to_string(id) + " is not on the array's steps");
        // With MIN 1, STEP 2 and task 5 this gives (5 - 1) / 2 + 1 = 3.
        k = (id - min) / step + 1;
        if (n < 1 || k < 1 || k > n)
            throw UsageError("--shard slurm: task " + std::to_string(id) + " gives shard " +
                             std::to_string(k) + " of " + std::to_string(n));
    } else {
        const auto slash = text.find('/');
        const auto kv = slash == std::string::npos ? std::nullopt : wholeNumber(text.substr(0, slash));
        const auto nv = slash == std::string::npos ? std::nullopt : wholeNumber(text.substr(slash + 1));
        if (!kv || !nv)
            throw UsageError("--shard needs K/N (for example 2/8) or 'slurm', not '" + text + "'");
        k = *kv;
        n = *nv;
        if (n < 1 || k < 1 || k > n)
            throw UsageError("--shard " + text + ": K must be between 1 and N (N at least 1)");
    }
    // Since k <= n holds by now, this bound keeps both casts to int within range.
    if (n > 1000000) throw UsageError("--shard: more than a million shards");
    return Shard{static_cast<int>(k), static_cast<int>(n)};
}

SliceRange shardRange(std::size_t count, Shard s) {
    const auto n = static_cast<std::size_t>(s.n);
    const auto k = static_cast<std::size_t>(s.k);
    // Each slice ends where the next one begins, because both bounds use the same rounded-down
    // division: 10 cases in 3 shards give [0,3), [3,6) and [6,10). With fewer cases than shards
    // some slices are empty.
    return SliceRange{(k - 1) * count / n, k * count / n};
}

}  // namespace orvan::batch
