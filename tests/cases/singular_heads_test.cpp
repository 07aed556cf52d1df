// A step whose heads have no solution (a large upward flux imposed at the bottom of a drying
// profile) ends the run as an interrupted simulation that names the day, not as a stop on the
// input: the input passed its readers.
#include <gtest/gtest.h>

#include <string>

#include "support/program_case.hpp"
#include "support/temp_dir.hpp"

namespace {

using orvan::testing::TempDir;

TEST(SingularHeads, EndTheRunAsAnInterruptedSimulationWithItsDay) {
    TempDir dir;
    orvan::testing::copyExample(dir, "bare_soil");
    orvan::testing::replaceLine(dir, "orvan.kfl", "ssrun", "ssrun   = 1-nov-2016");
    orvan::testing::replaceLine(dir, "orvan.kfl", "esrun", "esrun   = 28-feb-2017");
    orvan::testing::replaceLine(dir, "orvan.kfl", "swrai", "swrai   = 0");
    dir.write("free.bbc", "swbotb = 2\nswc2 = 1\nc2ave = -0.1\nc2amp = -10.0\nc2max = 30.0\n");
    EXPECT_EQ(orvan::testing::runOrvan(dir.path()), 1) << dir.read("screen.txt");
    EXPECT_FALSE(dir.exists("orvan.oke"));
    EXPECT_NE(dir.read("orvan.log").find("Error in HeadCalc: the heads of a step at 02/12/2016 have no solution"),
              std::string::npos)
        << dir.read("orvan.log");
    EXPECT_NE(dir.read("screen.txt").find("simulation interrupted"), std::string::npos);
}

}  // namespace
