// The bundled tracer case run by the program: a tracer in the topsoil over two years of real
// weather, its solute balance and profiles.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "support/temp_dir.hpp"

namespace fs = std::filesystem;

namespace {

int runOrvanIn(const fs::path& dir) {
    const std::string cmd = "cd '" + dir.string() + "' && '" ORVAN_BINARY "' > screen.txt 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Program, TracerExampleKeepsItsSoluteBalance) {
    orvan::testing::TempDir dir;
    fs::copy(fs::path(ORVAN_SOURCE_DIR) / "examples" / "solute_tracer", dir.path(),
             fs::copy_options::recursive);
    ASSERT_EQ(runOrvanIn(dir.path()), 0) << dir.read("screen.txt");
    ASSERT_TRUE(dir.exists("orvan.oke"));

    // Every output day of both years: the balance closes to rounding and the tracer stays in the
    // profile or has left through the bottom.
    std::istringstream sba(dir.read("tracer.sba"));
    std::string line;
    int days = 0;
    double lastBottom = 0.0;
    while (std::getline(sba, line)) {
        if (line.empty() || line[0] == '*') continue;
        ++days;
        const double samp = std::stod(line.substr(15 + 3 * 12, 12));
        const double sqbot = std::stod(line.substr(15 + 5 * 12, 12));
        const double solbal = std::stod(line.substr(15 + 10 * 12, 11));
        EXPECT_LT(std::fabs(solbal), 1.0e-9) << line;
        EXPECT_GT(samp, 0.0) << line;
        lastBottom = sqbot;
    }
    EXPECT_EQ(days, 75);
    EXPECT_LT(lastBottom, -1.0);  // most of the tracer has left by the end of 2017

    // The initial profile carries the tracer of the topsoil; the balance report has a solute block
    // for each year.
    const std::string vap = dir.read("tracer.vap");
    EXPECT_NE(vap.find("* 1/01/2016   0    -0.5  0.124   -249.500  0.100E+01"), std::string::npos);
    const std::string bal = dir.read("tracer.bal");
    const auto first = bal.find("Solute balance components (mg/cm2)");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(bal.find("Solute balance components (mg/cm2)", first + 1), std::string::npos);
    EXPECT_NE(bal.find("Initial :        81.13 cm       0.2606E+01 mg/cm2"), std::string::npos);
}

}  // namespace
