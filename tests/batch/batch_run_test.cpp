// `orvan batch` as a user runs it: a list of cases that end in every way a run can end, the
// files of each case against those of a single run, slices of a list for independent jobs, and
// bad arguments.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "batch/summary.hpp"
#include "batch_support.hpp"
#include "support/temp_dir.hpp"

namespace fs = std::filesystem;
using namespace orvan::testing;
using orvan::batch::Outcome;

namespace {

// The whitespace-separated fields of the last data line of a .wba file.
std::vector<std::string> lastWbaFields(const fs::path& wba) {
    std::istringstream in(readText(wba));
    std::string last;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '*') last = line;
    std::istringstream fields(last);
    std::vector<std::string> out;
    for (std::string f; fields >> f;) out.push_back(f);
    return out;
}

struct SixCase {
    std::string directory;
    std::string baseName;  // empty: the list gives none
    Outcome outcome;
    std::string exitStatus;
    std::string messagePart;  // in the message; empty: no message
    std::string wba;          // the water balance file, relative to the directory (completed runs)
    std::string days;         // days of the period (completed runs)
};

// Builds the case `c` in `root / c.directory` (nothing for the missing one).
void buildCase(const fs::path& root, const SixCase& c) {
    const fs::path dir = root / c.directory;
    auto settings = shortPeriod();
    if (c.directory == "completed") {
        exampleCase(dir, settings);
    } else if (c.directory == "badkey") {
        settings["lat"] = "99.0";  // outside -60..60
        exampleCase(dir, settings);
    } else if (c.directory == "nonconverging") {
        exampleCase(dir, settings);
        std::string pfd = readText(dir / "bare.pfd");
        const std::string limit = "msteps    = 10000";
        ASSERT_NE(pfd.find(limit), std::string::npos);
        pfd.replace(pfd.find(limit), limit.size(), "msteps    = 3");
        writeText(dir / "bare.pfd", pfd);
    } else if (c.directory == "tworuns") {
        // 20 December 2016 to 10 January 2017 crosses the start of the agricultural year
        // (fmay = 1): two consecutive sub-runs, with the example's two-entry file lists.
        exampleCase(
            dir, {{"ssrun", "20-dec-2016"}, {"esrun", "10-jan-2017"}, {"outdat", "31-dec-2016 10-jan-2017"}});
    } else if (c.directory == "prefixed") {
        // The input files under input/ named by `path`, the key file under another base name.
        settings["path"] = "'input/'";
        exampleCase(dir, settings);
        fs::create_directories(dir / "input");
        for (const auto& name : filesUnder(dir))
            if (name != "orvan.kfl" && name.find('/') == std::string::npos)
                fs::rename(dir / name, dir / "input" / name);
        fs::rename(dir / "orvan.kfl", dir / "field.kfl");
    }
}

const std::vector<SixCase> kSixCases = {
    {"completed", "", Outcome::completed, "0", "", "bare.wba", "20"},
    {"badkey", "", Outcome::stopped, "2", "orvan.kfl:29: lat = 99.0 is outside -60 .. 60", "", ""},
    {"nosuch", "", Outcome::missing, "", "run directory not found", "", ""},
    {"nonconverging", "", Outcome::interrupted, "1", "TIMER 9999: Nr of tsteps for 1day", "", ""},
    {"tworuns", "", Outcome::completed, "0", "", "bare.wba", "22"},  // 12 days of December, 10 of January
    {"prefixed", "field", Outcome::completed, "0", "", "input/bare.wba", "20"},
};

}  // namespace

TEST(BatchRun, SixCasesEndAsSingleRunsWouldAndTheSummaryTellsHow) {
    TempDir tmp;
    const fs::path batchRoot = tmp / "batch", singleRoot = tmp / "single";
    std::string list = "# six fields\n";
    for (const SixCase& c : kSixCases) {
        buildCase(batchRoot, c);
        buildCase(singleRoot, c);
        list += c.directory + (c.baseName.empty() ? "" : "   " + c.baseName) + "\n";
    }
    writeText(batchRoot / "fields.txt", list);

    ASSERT_EQ(runProgram(tmp.path(), "batch -j 3 batch/fields.txt", "batch.txt"), 1) << tmp.read("batch.txt");
    const auto rows = summaryRows(batchRoot / "batch-summary.csv");
    ASSERT_EQ(rows.size(), kSixCases.size()) << tmp.read("batch.txt");

    for (std::size_t i = 0; i < kSixCases.size(); ++i) {
        const SixCase& c = kSixCases[i];
        SCOPED_TRACE(c.directory);
        const auto& f = rows.at(static_cast<int>(i) + 1).fields;
        // The twelve columns of the case, then the balance of each of the two sub-runs.
        ASSERT_EQ(f.size(), 28u);
        EXPECT_EQ(f[1], c.directory);
        EXPECT_EQ(f[2], c.baseName.empty() ? "orvan" : c.baseName);
        EXPECT_EQ(f[3], orvan::batch::outcomeName(c.outcome));
        EXPECT_EQ(f[4], c.exitStatus);
        if (c.messagePart.empty())
            EXPECT_EQ(f[11], "");
        else
            EXPECT_NE(f[11].find(c.messagePart), std::string::npos) << f[11];
        std::string balances;
        for (std::size_t k = 12; k < f.size(); ++k) balances += f[k];
        // No run, no counts: a case that is missing or stopped on its input has them empty.
        if (c.outcome == Outcome::missing || c.directory == "badkey") {
            EXPECT_EQ(f[6] + f[7] + f[8] + f[9] + f[10] + balances, "");
        }
        if (c.outcome == Outcome::missing) continue;
        if (c.outcome == Outcome::completed) {
            EXPECT_FALSE(f[12].empty()) << "rain of sub-run 1";
        }

        // The same run alone: the same exit status and the same files.
        const fs::path single = singleRoot / c.directory;
        EXPECT_EQ(std::to_string(runProgram(single, c.baseName, "../" + c.directory + ".screen")),
                  c.exitStatus);
        expectSameFiles(batchRoot / c.directory, single);

        if (c.outcome != Outcome::completed) continue;
        // The balance error against the last line of the water balance file, which shows that
        // of the last sub-run with 2 decimals.
        EXPECT_EQ(f[6], c.days);
        EXPECT_GE(std::stoll(f[7]), std::stoll(f[6]));  // at least one time step a day
        const auto wba = lastWbaFields(batchRoot / c.directory / c.wba);
        ASSERT_GE(wba.size(), 3u);
        EXPECT_LE(std::fabs(std::stod(f[8]) - std::stod(wba[wba.size() - 2])), 0.005 + 1e-9);
    }
    EXPECT_NE(readText(batchRoot / "tworuns" / "bare.bal")
                  .find("Period             :  1/01/2017 until  10/01/2017"),
              std::string::npos);
}

TEST(BatchRun, ThreeShardsTogetherRunEveryCaseOnce) {
    TempDir tmp;
    // Directories that do not exist end at once, as "missing": enough to see which shard ran which.
    std::string list;
    for (int i = 1; i <= 7; ++i) list += "absent" + std::to_string(i) + "\n";
    tmp.write("list.txt", list);
    std::string merged = "batch --merge --summary merged.csv";
    for (int k = 1; k <= 3; ++k) {
        const std::string shard = std::to_string(k) + "/3";
        EXPECT_EQ(runProgram(tmp.path(), "batch --shard " + shard + " list.txt"), 1)
            << tmp.read("screen.txt");
        const std::string summary = "batch-summary-" + std::to_string(k) + "-of-3.csv";
        ASSERT_TRUE(tmp.exists(summary)) << tmp.read("screen.txt");
        const auto rows = summaryRows(tmp / summary);
        EXPECT_GE(rows.size(), 2u);  // 7 cases in 3 slices: 2 or 3 each
        EXPECT_LE(rows.size(), 3u);
        for (const auto& [index, row] : rows) EXPECT_EQ(row.fields[1], "absent" + std::to_string(index));
        merged += " " + summary;
    }
    EXPECT_EQ(runProgram(tmp.path(), merged), 1) << tmp.read("screen.txt");
    const auto all = orvan::batch::readSummaryFile(tmp / "merged.csv");
    ASSERT_EQ(all.size(), 7u);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(all[static_cast<std::size_t>(i)].index, i + 1);
    // A shard merged twice is refused.
    EXPECT_EQ(runProgram(tmp.path(), "batch --merge batch-summary-1-of-3.csv batch-summary-1-of-3.csv"), 2);
    EXPECT_NE(tmp.read("screen.txt").find("is in both"), std::string::npos);
}

TEST(BatchRun, ListFromStandardInputIsRelativeToTheWorkingDirectory) {
    TempDir tmp;
    exampleCase(tmp / "field", shortPeriod());
    const std::string cmd = "cd '" + tmp.path().string() +
                            "' && printf 'field\\n' | '" ORVAN_BINARY "' batch -j 1 - > screen.txt 2>&1";
    const int status = std::system(cmd.c_str());
    ASSERT_EQ(WEXITSTATUS(status), 0) << tmp.read("screen.txt");
    const auto rows = summaryRows(tmp / "batch-summary.csv");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.at(1).fields[3], "completed");
    EXPECT_TRUE(tmp.exists("field/orvan.oke"));
}

TEST(BatchRun, BadArgumentsStopTheBatchWithAClearMessage) {
    struct Row {
        std::string args;
        std::string message;
    };
    const std::vector<Row> rows = {
        {"batch -j 0 list.txt", "-j needs a whole number of workers from 1 to"},
        {"batch -j two list.txt", "not 'two'"},
        {"batch --shard 4/3 list.txt", "K must be between 1 and N"},
        {"batch --shard 3 list.txt", "--shard needs K/N"},
        {"batch nosuch.txt", "cannot read the list nosuch.txt: No such file or directory"},
        {"batch", "no list of run directories given"},
        {"batch list.txt other.txt", "one list of run directories, not 2"},
        {"batch --frobnicate list.txt", "unknown option --frobnicate"},
        {"batch --timeout -1 list.txt", "--timeout needs a number of seconds above 0"},
        {"batch bad.txt", "bad.txt:2: a double quote is not closed"},
    };
    TempDir tmp;
    tmp.write("list.txt", "somewhere\n");
    tmp.write("bad.txt", "fine\n\"open quote\n");
    for (const Row& r : rows) {
        SCOPED_TRACE(r.args);
        EXPECT_EQ(runProgram(tmp.path(), r.args), 2);
        const std::string screen = tmp.read("screen.txt");
        EXPECT_TRUE(screen.starts_with("orvan batch: ")) << screen;
        EXPECT_NE(screen.find(r.message), std::string::npos) << screen;
        EXPECT_NE(screen.find("orvan batch --help"), std::string::npos);
        EXPECT_FALSE(tmp.exists("batch-summary.csv"));
    }
}

TEST(BatchRun, KeyFileNamedBatchIsStillReachable) {
    TempDir tmp;
    exampleCase(tmp.path(), shortPeriod());
    fs::rename(tmp / "orvan.kfl", tmp / "batch.kfl");
    EXPECT_EQ(runProgram(tmp.path(), "./batch"), 0) << tmp.read("screen.txt");
    EXPECT_TRUE(tmp.exists("orvan.oke"));
}

TEST(BatchRun, EveryBundledExampleGivesTheFilesOfItsSingleRun) {
    TempDir tmp;
    std::string list;
    std::vector<std::string> names;
    fs::create_directories(tmp / "batch");
    fs::create_directories(tmp / "single");
    for (const auto& e : fs::directory_iterator(fs::path(ORVAN_SOURCE_DIR) / "examples")) {
        if (!fs::exists(e.path() / "orvan.kfl")) continue;
        const std::string name = e.path().filename().string();
        fs::copy(e.path(), tmp / "batch" / name, fs::copy_options::recursive);
        fs::copy(e.path(), tmp / "single" / name, fs::copy_options::recursive);
        list += "batch/" + name + "\n";
        names.push_back(name);
    }
    ASSERT_FALSE(names.empty());
    tmp.write("examples.txt", list);
    ASSERT_EQ(runProgram(tmp.path(), "batch -j 4 examples.txt", "batch.txt"), 0) << tmp.read("batch.txt");
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(runProgram(tmp / "single" / name, "", "../" + name + ".screen"), 0);
        expectSameFiles(tmp / "batch" / name, tmp / "single" / name);
    }
}
