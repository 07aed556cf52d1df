// The options of `orvan batch`, and the progress line.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "batch/batch_main.hpp"
#include "batch/case_list.hpp"
#include "batch/progress.hpp"

using namespace orvan::batch;

TEST(BatchArguments, OptionsInTheirSpellings) {
    struct Row {
        std::vector<std::string> args;
        // The comparisons use value_or, so a row cannot tell an absent option from one given as 0
        // or as empty text.
        int jobs;  // 0: not given
        std::string summary, shard;
        std::vector<std::string> operands;
    };
    // Values may be attached or separate, and options may follow the operand. A lone - is an
    // operand, and -- ends the options, so the -j after it is an operand too.
    const std::vector<Row> rows = {
        {{"list.txt"}, 0, "", "", {"list.txt"}},
        {{"-j", "4", "list.txt"}, 4, "", "", {"list.txt"}},
        {{"-j8", "list.txt"}, 8, "", "", {"list.txt"}},
        {{"--jobs=2", "--summary=out.csv", "list.txt"}, 2, "out.csv", "", {"list.txt"}},
        {{"list.txt", "--shard", "2/5", "--summary", "s.csv"}, 0, "s.csv", "2/5", {"list.txt"}},
        {{"--shard=slurm", "-"}, 0, "", "slurm", {"-"}},
        {{"--", "-j"}, 0, "", "", {"-j"}},
    };
    for (const Row& r : rows) {
        const BatchArguments a = parseBatchArguments(r.args);
        EXPECT_EQ(a.jobs.value_or(0), r.jobs);
        EXPECT_EQ(a.summary.value_or(""), r.summary);
        EXPECT_EQ(a.shard.value_or(""), r.shard);
        EXPECT_EQ(a.operands, r.operands);
        EXPECT_FALSE(a.merge);
    }
    EXPECT_TRUE(parseBatchArguments({"--merge", "a.csv", "b.csv"}).merge);
    // Usage errors: a job count together with --merge, a job count of 5000, and an option whose
    // value is missing at the end of the list.
    EXPECT_THROW(parseBatchArguments({"--merge", "-j", "2", "a.csv"}), UsageError);
    EXPECT_THROW(parseBatchArguments({"-j", "5000", "list.txt"}), UsageError);
    EXPECT_THROW(parseBatchArguments({"list.txt", "--summary"}), UsageError);
    EXPECT_GE(availableProcessors(), 1);
}

TEST(BatchProgress, TextAndRateOfPlainLines) {
    EXPECT_EQ(progressText(0, 64, 0, 0.2), "0/64 done, 0 failed, 0:00 elapsed");
    // 16 cases in 30 s leave 48 cases at 1.875 s each, hence 1:30. With nothing done there is no
    // rate, and with all done nothing is left, so the lines before and after carry no estimate.
    EXPECT_EQ(progressText(16, 64, 1, 30.0), "16/64 done, 1 failed, 0:30 elapsed, about 1:30 left");
    EXPECT_EQ(progressText(64, 64, 2, 3725.0), "64/64 done, 2 failed, 1:02:05 elapsed");

    using Clock = Progress::Clock;
    // Times are passed in as offsets from a fixed start, so the test neither sleeps nor depends on
    // the real clock.
    const Clock::time_point t0{};
    auto at = [&](double s) {
        return t0 + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
    };
    std::ostringstream plain;
    Progress p(plain, false, 10, t0);
    // The final true forces the line out at once, although no case is done yet.
    p.update(0, 0, t0, true);
    p.update(1, 0, at(0.5));  // within the second: nothing
    p.update(2, 0, at(1.1));
    p.update(2, 0, at(2.5));  // nothing changed: nothing
    p.note("orvan batch: case 3 (c) stopped");
    // 3.0 s for 4 cases leaves 6 * 0.75 = 4.5 s, shown as 0:05, while the 4.4 s left at 1.1 s
    // shows as 0:04: the estimate is rounded, not cut off.
    p.update(4, 1, at(3.0));
    // The closing line appears although only one second has passed since the last one.
    p.finish(10, 1, at(4.0));
    EXPECT_EQ(plain.str(),
              "orvan batch: 0/10 done, 0 failed, 0:00 elapsed\n"
              "orvan batch: 2/10 done, 0 failed, 0:01 elapsed, about 0:04 left\n"
              "orvan batch: case 3 (c) stopped\n"
              "orvan batch: 4/10 done, 1 failed, 0:03 elapsed, about 0:05 left\n"
              "orvan batch: 10/10 done, 1 failed, 0:04 elapsed\n");

    std::ostringstream terminal;
    Progress q(terminal, true, 2, t0);
    q.update(0, 0, t0, true);
    // On a terminal the note first erases the status line, then prints its own line and redraws
    // the last status beneath it; the status gets its newline only from finish.
    q.note("failed line");
    q.finish(2, 1, at(1.0));
    EXPECT_EQ(terminal.str(),
              "\rorvan batch: 0/2 done, 0 failed, 0:00 elapsed\033[K"
              "\r\033[Kfailed line\norvan batch: 0/2 done, 0 failed, 0:00 elapsed"
              "\rorvan batch: 2/2 done, 1 failed, 0:01 elapsed\033[K\n");
}
