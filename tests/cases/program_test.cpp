// The orvan program as a user runs it: the bundled example case, a missing key file, and the
// command-line options.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/temp_dir.hpp"

namespace fs = std::filesystem;

namespace {

int runOrvan(const fs::path& dir, const std::string& args = "") {
    std::string cmd = "cd '" + dir.string() + "' && '" ORVAN_BINARY "' " + args + " > screen.txt 2>&1";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(Program, BundledExampleRunsToTheEnd) {
    orvan::testing::TempDir dir;
    fs::copy(fs::path(ORVAN_SOURCE_DIR) / "examples" / "bare_soil", dir.path(), fs::copy_options::recursive);
    EXPECT_EQ(runOrvan(dir.path()), 0) << dir.read("screen.txt");
    EXPECT_EQ(dir.read("orvan.oke"), "  Orvan version 2.09d : simulation succesfully terminated!\n");
    std::string log = dir.read("orvan.log");
    EXPECT_NE(log.find(" Data file   BARE.PFD with"), std::string::npos);
    EXPECT_NE(log.find(" Data file   REAL.017 with  11 variables parsed by RDINDX"), std::string::npos);
    // Two consecutive agricultural years: the soil files are read once, the bottom boundary file
    // again at the start of the second sub-run (from its scratch file).
    EXPECT_NE(log.find(" Data file   TOPSOIL.SOL with"), std::string::npos);
    EXPECT_EQ(log.find("Contents of TOPSOIL.SOL recovered"), std::string::npos);
    EXPECT_NE(log.find(" Contents of FREE.BBC recovered from TMP file"), std::string::npos);
    // One set of output files for both sub-runs, with a balance report for each year.
    std::string bal = dir.read("bare.bal");
    EXPECT_NE(bal.find("Period             :  1/01/2016 until  31/12/2016"), std::string::npos);
    EXPECT_NE(bal.find("Period             :  1/01/2017 until  31/12/2017"), std::string::npos);
    EXPECT_NE(dir.read("bare.wba").find(" 31/12/2017   731 "), std::string::npos);
    EXPECT_TRUE(dir.exists("bare.inc"));
    EXPECT_TRUE(dir.exists("bare.vap"));
    EXPECT_TRUE(dir.exists("hfinal.dat"));
    // Scratch files of the data-file reader are removed at the end of the run.
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();  // opened in lower case
        EXPECT_NE(name.rfind("rd$", 0), 0u) << entry.path();
        EXPECT_NE(name.rfind("RD$", 0), 0u) << entry.path();
    }
}

TEST(Program, TooManyTimeStepsInADayEndsTheRunThroughTheErrorRegistry) {
    orvan::testing::TempDir dir;
    fs::copy(fs::path(ORVAN_SOURCE_DIR) / "examples" / "bare_soil", dir.path(), fs::copy_options::recursive);
    std::string pfd = dir.read("bare.pfd");
    const std::string limit = "msteps    = 10000";
    ASSERT_NE(pfd.find(limit), std::string::npos);
    pfd.replace(pfd.find(limit), limit.size(), "msteps    = 3    ");
    dir.write("bare.pfd", pfd);
    EXPECT_EQ(runOrvan(dir.path()), 1);
    EXPECT_FALSE(dir.exists("orvan.oke"));
    std::string log = dir.read("orvan.log");
    EXPECT_NE(log.find("9999 TIMER        Nr of tsteps for 1day (MSteps given in .PFD) is exceeded"),
              std::string::npos);
    EXPECT_NE(dir.read("screen.txt").find(" : simulation interrupted, verify log-file !!"),
              std::string::npos);
}

TEST(Program, MissingKeyFileStopsWithNonZeroStatusAndNoMarker) {
    orvan::testing::TempDir dir;
    dir.write("orvan.oke", "from an earlier run\n");
    EXPECT_EQ(runOrvan(dir.path(), "nosuch"), 2);
    EXPECT_FALSE(dir.exists("orvan.oke"));
    EXPECT_NE(dir.read("orvan.log").find("File does not exist"), std::string::npos);
}

TEST(Program, HelpAndVersion) {
    orvan::testing::TempDir dir;
    EXPECT_EQ(runOrvan(dir.path(), "--help"), 0);
    EXPECT_NE(dir.read("screen.txt").find("Usage: orvan [-C dir] [--set file:keyword=value]... [name | name.kfl]"),
              std::string::npos);
    EXPECT_EQ(runOrvan(dir.path(), "--version"), 0);
    EXPECT_NE(dir.read("screen.txt").find("Orvan version 2.09d"), std::string::npos);
    EXPECT_FALSE(dir.exists("orvan.log"));  // options do not start a run
}
