// The runner with stand-in programs (shell scripts in place of orvan): what each case gets
// (its directory, its arguments, standard input from /dev/null), cases of one directory never
// at the same time, and runs that crash, hang or end without a report.
#include "batch/runner.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "batch_support.hpp"
#include "support/temp_dir.hpp"

namespace fs = std::filesystem;
using namespace orvan::batch;
using orvan::testing::readText;
using orvan::testing::writeText;

namespace {

// A stand-in program: a shell script that reports like a finished run unless it ends before.
fs::path script(const orvan::testing::TempDir& tmp, const std::string& name, const std::string& body) {
    const fs::path file = tmp / name;
    // The closing printf sends the report to descriptor 3, the one named by --report-fd. A body
    // that exits, kills its shell or replaces it with exec never gets there, and so leaves no
    // report. writeText has closed the file when it returns, which matters because Linux refuses
    // to execute a file still open for writing.
    writeText(file, "#!/bin/sh\n" + body + "\nprintf 'orvan-case-report 1\\n1\\n2\\n\\n\\n0\\n\\n' >&3\n");
    ::chmod(file.c_str(), 0755);
    return file;
}

std::vector<BatchCase> casesIn(const orvan::testing::TempDir& tmp, const std::vector<std::string>& dirs) {
    std::vector<BatchCase> cases;
    for (const auto& d : dirs) {
        BatchCase c;
        // The size before the insertion plus one, so cases are numbered from 1 in the order of
        // `dirs`.
        c.index = static_cast<int>(cases.size()) + 1;
        // The text stays as given while the path is built from it: "d" and "./d" are different
        // texts for one directory.
        c.directoryText = d;
        c.directory = tmp / d;
        cases.push_back(c);
    }
    return cases;
}

}  // namespace

TEST(BatchRunner, EachCaseStartsInItsDirectoryWithItsNameAndNoInput) {
    orvan::testing::TempDir tmp;
    fs::create_directories(tmp / "a");
    fs::create_directories(tmp / "b");
    RunnerOptions options;
    // The body writes to a relative path, so `seen` lands in whatever directory the run was
    // started in. $$ is the shell's own process number, and its descriptor 0 under /proc shows
    // where standard input comes from.
    options.program = script(tmp, "fake", "pwd > seen; echo \"$@\" >> seen; readlink /proc/$$/fd/0 >> seen");
    options.jobs = 2;
    auto cases = casesIn(tmp, {"a", "b"});
    // The first case keeps its default base name, which the expected arguments show to be orvan.
    cases[1].baseName = "wet";
    std::ostringstream log;
    const auto results = runCases(cases, options, log);
    ASSERT_EQ(results.size(), 2u);
    for (const auto& r : results) EXPECT_EQ(r.outcome, Outcome::completed) << r.message;
    // The expected path is canonical, so symbolic links in the path of the temporary directory are
    // resolved before it is compared with what pwd printed.
    EXPECT_EQ(readText(tmp / "a" / "seen"),
              fs::canonical(tmp / "a").string() + "\nbatch --run-case orvan --report-fd 3\n/dev/null\n");
    EXPECT_EQ(readText(tmp / "b" / "seen"),
              fs::canonical(tmp / "b").string() + "\nbatch --run-case wet --report-fd 3\n/dev/null\n");
}

TEST(BatchRunner, CasesOfOneDirectoryNeverRunTogether) {
    orvan::testing::TempDir tmp;
    fs::create_directories(tmp / "d");
    fs::create_directories(tmp / "e");
    RunnerOptions options;
    // Each run marks the directory busy for a while; a second run that finds the mark records it.
    options.program =
        script(tmp, "fake", "[ -e busy ] && echo overlap >> overlaps\ntouch busy\nsleep 0.2\nrm busy");
    // As many jobs as cases, so the job limit does not keep the runs apart by itself.
    options.jobs = 4;
    std::ostringstream log;
    // Three of the four texts name the directory d, so comparing the texts would not be enough to
    // find the cases that must wait for one another.
    const auto results = runCases(casesIn(tmp, {"d", "./d", "e", "d/../d"}), options, log);
    // Without this, runs that never started would also leave no `overlaps` file and the test would
    // pass.
    for (const auto& r : results) EXPECT_EQ(r.outcome, Outcome::completed) << r.message;
    EXPECT_FALSE(fs::exists(tmp / "d" / "overlaps"));
}

TEST(BatchRunner, CrashesHangsAndSilentEndsAreFailures) {
    struct Row {
        std::string body;
        Outcome outcome;
        int exitStatus;
        std::string messagePart;
    };
    // A run ended by a signal has 128 plus the signal number as its exit status, for instance 128
    // + 9 = 137 after SIGKILL. With exec the sleep takes the place of the shell, so the kill
    // reaches the sleeping process itself.
    const std::vector<Row> rows = {
        {"echo 'day 12'; kill -SEGV $$", Outcome::crashed, 128 + SIGSEGV, "last screen line: day 12"},
        {"exec sleep 30", Outcome::timeout, 128 + SIGKILL, "time limit of 2 s"},
        {"exit 0", Outcome::stopped, 0, "the run ended without reporting"},
        {"echo ' ERROR: disk full' >&2; exit 2", Outcome::stopped, 2, "ERROR: disk full"},
    };
    orvan::testing::TempDir tmp;
    std::vector<BatchCase> cases;
    RunnerOptions options;
    options.jobs = 4;
    options.timeoutSeconds = 2.0;
    std::string dispatch;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string dir = "c" + std::to_string(i);
        fs::create_directories(tmp / dir);
        // All cases share one program, so the script picks its body by the name of the working
        // directory. In c1 the guard for c0 fails, the script goes on to the next line and runs
        // the sleep. Each body ends the process, so the report at the end of the script is not
        // reached.
        dispatch += "[ \"$(basename \"$PWD\")\" = " + dir + " ] && { " + rows[i].body + "; }\n";
    }
    options.program = script(tmp, "fake", dispatch);
    options.summaryFile = tmp / "summary.csv";
    std::vector<std::string> dirs;
    for (std::size_t i = 0; i < rows.size(); ++i) dirs.push_back("c" + std::to_string(i));
    std::ostringstream log;
    const auto start = std::chrono::steady_clock::now();
    const auto results = runCases(casesIn(tmp, dirs), options, log);
    // Left alone, the sleep would take 30 s. The bound leaves ample room above the limit of 2 s
    // for a slow machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));  // the hang was cut
    ASSERT_EQ(results.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].body);
        EXPECT_EQ(results[i].outcome, rows[i].outcome);
        EXPECT_EQ(results[i].exitStatus, rows[i].exitStatus);
        EXPECT_NE(results[i].message.find(rows[i].messagePart), std::string::npos) << results[i].message;
        // Case numbers count from 1 and the directories from 0, so the second row is looked up as
        // "case 2 (c1) ".
        EXPECT_NE(log.str().find("case " + std::to_string(i + 1) + " (c" + std::to_string(i) + ") " +
                                 outcomeName(rows[i].outcome)),
                  std::string::npos)
            << log.str();
    }
    // Failed cases get a row in the summary too.
    EXPECT_EQ(readSummaryFile(tmp / "summary.csv").size(), rows.size());
}
