// Slices of a list: every case in exactly one shard, slices of nearly equal size, and the shard
// of a Slurm array task.
#include "batch/shard.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "batch/case_list.hpp"

using namespace orvan::batch;

TEST(Shard, SlicesCoverTheListOnceAndDifferByAtMostOneCase) {
    // The counts include an empty list, lists shorter than the number of shards, and exact and
    // inexact divisions. For 1001 cases in 16 shards, 1001 = 16 * 62 + 9 gives nine slices of 63
    // and seven of 62.
    for (std::size_t count : {0u, 1u, 2u, 5u, 6u, 7u, 64u, 1001u}) {
        for (int n : {1, 2, 3, 4, 7, 16}) {
            SCOPED_TRACE(std::to_string(count) + " cases in " + std::to_string(n));
            // `smallest` starts at the largest possible size and `largest` at the lowest, so the
            // first slice sets both.
            std::size_t next = 0, smallest = count, largest = 0;
            for (int k = 1; k <= n; ++k) {
                const SliceRange r = shardRange(count, Shard{k, n});
                EXPECT_EQ(r.first, next);  // contiguous, in order, no gap, no overlap
                // Fatal, because the sizes below are unsigned and would wrap if last were before
                // first. Equal values are allowed: 2 cases in 7 shards leave five slices empty.
                ASSERT_LE(r.first, r.last);
                next = r.last;
                smallest = std::min(smallest, r.last - r.first);
                largest = std::max(largest, r.last - r.first);
            }
            // Together with the check that each slice starts where the one before ended, this
            // shows that the slices cover the list exactly.
            EXPECT_EQ(next, count);
            EXPECT_LE(largest - smallest, 1u);
        }
    }
}

TEST(Shard, ParsesKOfNAndTheSlurmArray) {
    using Env = std::map<std::string, std::string>;
    struct Row {
        std::string text;
        Env env;
        int k, n;  // 0: refused, with `message`
        std::string message;
    };
    // For "slurm" the shard is (id - min) / step + 1: id 16 with min 1 gives 16, and id 6 with min
    // 0 and step 2 gives 4. Without min and step, id 3 gives shard 4, as with min 0 and step 1. Id
    // 4 of 4 would be shard 5 and is refused.
    const std::vector<Row> rows = {
        {"1/1", {}, 1, 1, ""},
        {"3/8", {}, 3, 8, ""},
        {"8/8", {}, 8, 8, ""},
        {"4/3", {}, 0, 0, "K must be between 1 and N"},
        {"0/3", {}, 0, 0, "K must be between 1 and N"},
        {"1/0", {}, 0, 0, "K must be between 1 and N"},
        {"2", {}, 0, 0, "--shard needs K/N"},
        {"a/b", {}, 0, 0, "--shard needs K/N"},
        {"1/3/4", {}, 0, 0, "--shard needs K/N"},
        {" 1/3", {}, 0, 0, "--shard needs K/N"},
        // --array=0-15: ids from 0; --array=1-16: ids from 1; --array=0-30:2: every other id.
        {"slurm",
         {{"SLURM_ARRAY_TASK_ID", "0"}, {"SLURM_ARRAY_TASK_COUNT", "16"}, {"SLURM_ARRAY_TASK_MIN", "0"}},
         1,
         16,
         ""},
        {"slurm",
         {{"SLURM_ARRAY_TASK_ID", "16"}, {"SLURM_ARRAY_TASK_COUNT", "16"}, {"SLURM_ARRAY_TASK_MIN", "1"}},
         16,
         16,
         ""},
        {"slurm",
         {{"SLURM_ARRAY_TASK_ID", "6"},
          {"SLURM_ARRAY_TASK_COUNT", "16"},
          {"SLURM_ARRAY_TASK_MIN", "0"},
          {"SLURM_ARRAY_TASK_STEP", "2"}},
         4,
         16,
         ""},
        {"slurm", {{"SLURM_ARRAY_TASK_ID", "3"}, {"SLURM_ARRAY_TASK_COUNT", "4"}}, 4, 4, ""},
        {"slurm", {{"SLURM_ARRAY_TASK_COUNT", "4"}}, 0, 0, "SLURM_ARRAY_TASK_ID is not set"},
        {"slurm",
         {{"SLURM_ARRAY_TASK_ID", "4"}, {"SLURM_ARRAY_TASK_COUNT", "4"}},
         0,
         0,
         "gives shard 5 of 4"},
        {"slurm",
         {{"SLURM_ARRAY_TASK_ID", "x"}, {"SLURM_ARRAY_TASK_COUNT", "4"}},
         0,
         0,
         "not a whole number"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text + " " + std::to_string(r.env.size()));
        // Stands in for the process environment, so the result does not depend on whether the
        // tests themselves run inside a Slurm job. A name that is not in the row is reported as
        // unset, not as an empty text.
        const EnvLookup env = [&](const std::string& name) -> std::optional<std::string> {
            auto it = r.env.find(name);
            if (it == r.env.end()) return std::nullopt;
            return it->second;
        };
        try {
            const Shard s = parseShard(r.text, env);
            // This also catches a bad text that is accepted: its row has k = 0, while shards count
            // from 1.
            EXPECT_EQ(s.k, r.k);
            EXPECT_EQ(s.n, r.n);
        } catch (const UsageError& e) {
            // Needed beside the message check: a row that should be accepted has an empty message,
            // which find() locates in any text, so only its nonzero k makes an unexpected refusal
            // fail.
            EXPECT_EQ(r.k, 0) << e.what();
            EXPECT_NE(std::string(e.what()).find(r.message), std::string::npos) << e.what();
        }
    }
}
