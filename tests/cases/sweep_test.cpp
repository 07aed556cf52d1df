// A sweep of twenty variants of the bare-soil example (the saturated conductivity of the top
// layer) run by `orvan --set` and by `orvan batch --table` gives exactly the files of the same
// variants edited by hand; the errors of values set for a run.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "batch/batch_support.hpp"
#include "support/temp_dir.hpp"

namespace fs = std::filesystem;

namespace orvan::testing {
namespace {

// The twenty conductivities, each written in four characters like the example's 15.0.
std::vector<std::string> conductivities() {
    std::vector<std::string> k;
    for (int i = 0; i < 20; ++i) {
        char text[8];
        std::snprintf(text, sizeof text, "%.2f", 2.0 + 0.4 * i);
        k.push_back(text);
    }
    return k;
}

// The output files of a run of the example, and its marker.
const char* const kOutputs[] = {"bare.wba", "bare.inc", "bare.bal", "bare.vap", "hfinal.dat", "orvan.oke"};

void editByHand(const fs::path& dir, const std::string& k) {
    std::string text = readText(dir / "topsoil.sol");
    const std::size_t at = text.find("cofgen3 = 15.0");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 14, "cofgen3 = " + k);
    writeText(dir / "topsoil.sol", text);
}

TEST(Sweep, TwentyVariantsByOverrideAndByTableEqualTheCasesEditedByHand) {
    TempDir tmp;
    const fs::path templateDir = tmp / "template";
    exampleCase(templateDir, shortPeriod());
    const std::vector<std::string> ks = conductivities();
    std::string table = "name,topsoil.sol:cofgen3\n";
    for (std::size_t i = 0; i < ks.size(); ++i) {
        const std::string name = "k" + std::to_string(i);
        table += name + "," + ks[i] + "\n";
        const fs::path hand = tmp / "hand" / name;
        fs::create_directories(hand.parent_path());
        fs::copy(templateDir, hand, fs::copy_options::recursive);
        editByHand(hand, ks[i]);
        ASSERT_EQ(runProgram(hand, ""), 0) << readText(hand / "screen.txt");
        fs::remove(hand / "screen.txt");

        // The same value set on the command line: the outputs are those of the edited case, the
        // input file is left as it was.
        const fs::path set = tmp / "set" / name;
        fs::create_directories(set.parent_path());
        fs::copy(templateDir, set, fs::copy_options::recursive);
        ASSERT_EQ(runProgram(tmp.path(), "-C set/" + name + " --set topsoil.sol:cofgen3=" + ks[i],
                             "set-" + name + ".txt"),
                  0);
        for (const char* out : kOutputs)
            EXPECT_EQ(readText(set / out), readText(hand / out)) << name << " " << out;
        EXPECT_EQ(readText(set / "topsoil.sol"), readText(templateDir / "topsoil.sol"));
        EXPECT_NE(readText(set / "orvan.log").find(" Override of topsoil.sol: cofgen3 = " + ks[i]),
                  std::string::npos);
    }
    // The differences matter: the extremes of the sweep drain differently.
    EXPECT_NE(readText(tmp / "hand" / "k0" / "bare.wba"), readText(tmp / "hand" / "k19" / "bare.wba"));

    // The table: every variant directory holds exactly the files of the case edited by hand.
    writeText(tmp / "variants.csv", table);
    ASSERT_EQ(
        runProgram(tmp.path(), "batch -j 4 --table variants.csv --template template --out out", "batch.txt"),
        0)
        << readText(tmp / "batch.txt");
    const auto rows = summaryRows(tmp / "out" / "batch-summary.csv");
    ASSERT_EQ(rows.size(), ks.size());
    for (std::size_t i = 0; i < ks.size(); ++i) {
        const std::string name = "k" + std::to_string(i);
        SCOPED_TRACE(name);
        EXPECT_EQ(rows.at(static_cast<int>(i) + 1).fields[1], name);
        EXPECT_EQ(rows.at(static_cast<int>(i) + 1).fields[3], "completed");
        expectSameFiles(tmp / "out" / name, tmp / "hand" / name);
    }
}

TEST(Sweep, ResumedTableRunsOnlyTheVariantsThatDidNotComplete) {
    TempDir tmp;
    exampleCase(tmp / "template", shortPeriod());
    // The second variant stops: its conductivity is out of range.
    writeText(tmp / "v.csv", "topsoil.sol:cofgen3,orvan.kfl:esrun\n10.0,\n-1.0,\n20,15-jan-2016\n");
    ASSERT_EQ(runProgram(tmp.path(), "batch -j 2 --table v.csv --template template", "b1.txt"), 1);
    auto rows = summaryRows(tmp / "variants" / "batch-summary.csv");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows.at(1).fields[1], "variant-001");
    EXPECT_EQ(rows.at(2).fields[3], "stopped");
    EXPECT_EQ(rows.at(3).fields[6], "15");  // days of the shorter period
    // Result columns: the balance of the sub-run, empty for the case that stopped.
    const std::vector<std::string>& stopped = rows.at(2).fields;
    ASSERT_EQ(stopped.size(), 20u);
    for (std::size_t k = 12; k < stopped.size(); ++k) EXPECT_EQ(stopped[k], "");
    EXPECT_FALSE(rows.at(1).fields[12].empty());

    const std::string firstLog = readText(tmp / "variants" / "variant-001" / "orvan.log");
    writeText(tmp / "v.csv", "topsoil.sol:cofgen3,orvan.kfl:esrun\n10.0,\n12.0,\n20,15-jan-2016\n");
    ASSERT_EQ(runProgram(tmp.path(), "batch -j 2 --table v.csv --template template --resume", "b2.txt"), 0)
        << readText(tmp / "b2.txt");
    rows = summaryRows(tmp / "variants" / "batch-summary.csv");
    ASSERT_EQ(rows.size(), 3u);
    for (const auto& [index, row] : rows) EXPECT_EQ(row.fields[3], "completed") << index;
    EXPECT_EQ(readText(tmp / "variants" / "variant-001" / "orvan.log"), firstLog);  // not run again
}

TEST(Sweep, BadSettingsStopBeforeAnythingRuns) {
    struct Case {
        const char* name;
        const char* args;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {"unknown keyword", "--set topsoil.sol:cofgen33=20.0", 2,
         "no reader asks for cofgen33 in topsoil.sol with the settings of this case; did you mean cofgen3?"},
        {"unknown file", "--set topsoi.sol:cofgen3=20.0", 2,
         "the case reads no file topsoi.sol; did you mean topsoil.sol?"},
        {"keyword of another switch", "--set free.bbc:cofqha=-1.0", 2,
         "no reader asks for cofqha in free.bbc"},
        {"no value", "--set topsoil.sol:cofgen3=", 2, "no value"},
        {"no directory", "-C nowhere", 2, "-C nowhere: no such directory"},
        // The reader's error stops the run; the value set for a file read later is not blamed.
        {"value of the wrong type", "--set bare.pfd:numnod=100.0 --set topsoil.sol:cofgen3=20.0", 2,
         "Write a whole number without a decimal point"},
        {"a list for one value", "--set 'topsoil.sol:cofgen3=1.0 2.0'", 2,
         "On data file this variable is an array"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        exampleCase(tmp / "case", shortPeriod());
        EXPECT_EQ(runProgram(tmp / "case", c.args), c.status);
        // The problems of the settings are on the screen, the readers' errors in the log too.
        const std::string text = readText(tmp / "case" / "screen.txt") + readText(tmp / "case" / "orvan.log");
        EXPECT_NE(text.find(c.message), std::string::npos) << text;
        if (std::string(c.name) != "unknown file") {
            EXPECT_EQ(text.find("the case reads no file"), std::string::npos) << text;
        }
        EXPECT_FALSE(fs::exists(tmp / "case" / "bare.wba"));
    }
}

TEST(Sweep, CheckAndExportTakeTheCaseDirectoryAndTheCheckTheSettings) {
    TempDir tmp;
    exampleCase(tmp / "case", shortPeriod());
    EXPECT_EQ(runProgram(tmp.path(), "check -C case", "check.txt"), 0) << readText(tmp / "check.txt");
    EXPECT_EQ(runProgram(tmp.path(), "check -C case --set topsoil.sol:cofgen3=20 --set bare.pfd:pondmax=1.0",
                         "check2.txt"),
              2);
    EXPECT_NE(readText(tmp / "check2.txt")
                  .find("--set bare.pfd:pondmax: no reader asks for pondmax "
                        "in bare.pfd with the settings of this case; did you mean pondmx?"),
              std::string::npos)
        << readText(tmp / "check2.txt");
    // A value out of range is the reader's error, as in the file.
    EXPECT_EQ(runProgram(tmp.path(), "check -C case --set topsoil.sol:cofgen3=-5.0", "check3.txt"), 2);
    EXPECT_NE(readText(tmp / "check3.txt").find("topsoil.sol:5: cofgen3 = -5.0 is outside 0.01 .. 10000"),
              std::string::npos)
        << readText(tmp / "check3.txt");
    // A switch set alongside makes its keywords asked: a flux from the groundwater level, with
    // the two coefficients the file lacks added.
    EXPECT_EQ(
        runProgram(
            tmp.path(),
            "check -C case --set free.bbc:swbotb=4 --set free.bbc:cofqha=-0.5 --set free.bbc:cofqhb=0.05",
            "check4.txt"),
        0)
        << readText(tmp / "check4.txt");
    ASSERT_EQ(runProgram(tmp.path(), "-C case", "run.txt"), 0);
    EXPECT_EQ(runProgram(tmp.path(), "export --csv -C case", "export.txt"), 0)
        << readText(tmp / "export.txt");
    EXPECT_TRUE(fs::exists(tmp / "case" / "bare_wba.csv"));
}

}  // namespace
}  // namespace orvan::testing
