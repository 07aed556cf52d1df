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
    // Scratch files of the data-file reader are removed at the end of the run.
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_NE(entry.path().filename().string().rfind("RD$", 0), 0u) << entry.path();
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
    EXPECT_NE(dir.read("screen.txt").find("Usage: orvan [name]"), std::string::npos);
    EXPECT_EQ(runOrvan(dir.path(), "--version"), 0);
    EXPECT_NE(dir.read("screen.txt").find("Orvan version 2.09d"), std::string::npos);
    EXPECT_FALSE(dir.exists("orvan.log"));  // options do not start a run
}
