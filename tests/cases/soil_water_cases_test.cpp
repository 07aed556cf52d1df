// Realistic cases of the soil water that used to stop, end with garbage or lose water, each made
// from a bundled example by changing the soil, the bottom boundary or the crop: every one
// completes, every line of its .wba closes the balance within 0.01 cm without a field of
// asterisks, and no step is accepted without convergence.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "support/program_case.hpp"

namespace orvan {
namespace {

using testing::TempDir;

struct SoilWaterCase {
    const char* name;
    const char* example;      // bundled example it is made from
    const char* soil;         // cofgen1..6 of one soil layer of 200 cm; empty: the example's soil
    const char* bottom;       // the bottom boundary file; empty: the example's
    const char* gwli;         // initial groundwater level; empty: the example's
    bool grass;               // the grass of examples/grass over both years
    const char* pfdOverride;  // start of one more line of the profile file to replace; empty: none
    const char* pfdLine;      // its replacement
};

constexpr const char* kFree = "swbotb = 7\n";
constexpr const char* kSeasonal =
    "swbotb = 1\ndate_bbc1 = 2016-01-01 2016-05-14 2016-05-15 2016-09-15 2016-09-16 2017-01-01 "
    "2017-05-14 2017-05-15 2017-09-15 2017-09-16 2017-12-31\n"
    "gwlevel = -60.0 -60.0 -140.0 -140.0 -60.0 -60.0 -60.0 -140.0 -140.0 -60.0 -60.0\n";
constexpr const char* kAquifer =
    "swbotb = 3\nshape = 1.0\nhdrain = -100.0\nrimlay = 200.0\naqave = -140.0\naqamp = 20.0\naqtamx = 45\n"
    "aqper = 365.0\n";

std::string level(double cm) {
    const std::string v = std::to_string(cm);
    return "swbotb = 1\ndate_bbc1 = 2016-01-01 2017-12-31\ngwlevel = " + v + " " + v + "\n";
}

// theta_r theta_s Ks alpha l n of the texture classes (Carsel and Parrish, 1988).
constexpr const char* kSand = "0.045 0.43 712.8 0.145 0.5 2.68";
constexpr const char* kSilt = "0.034 0.46 6.0 0.016 0.5 1.37";
constexpr const char* kSiltyClay = "0.070 0.36 0.48 0.005 0.5 1.09";
constexpr const char* kClay = "0.068 0.38 4.8 0.008 0.5 1.09";

void writeSoil(const TempDir& dir, const std::string& parameters) {
    std::istringstream in(parameters);
    std::string text = "SWPHYS = 1\n";
    for (int k = 1; k <= 6; ++k) {
        std::string v;
        in >> v;
        text += "cofgen" + std::to_string(k) + " = " + v + "\n";
    }
    dir.write("soil.sol", text);
    for (const auto& [start, line] :
         std::vector<std::pair<std::string, std::string>>{{"numlay", "numlay = 1"},
                                                          {"numnod", "numnod = 80"},
                                                          {"botcom", "botcom = 1*80"},
                                                          {"dz ", "dz = 20*1.0 40*2.0 20*5.0"},
                                                          {"solfil", "solfil = 1*'soil'"},
                                                          {"psand", "psand = 1*0.80"},
                                                          {"psilt", "psilt = 1*0.15"},
                                                          {"pclay", "pclay = 1*0.05"},
                                                          {"orgmat", "orgmat = 1*0.04"}})
        testing::replaceLine(dir, "bare.pfd", start, line);
}

// Every line of a .wba file closes the balance within 0.01 cm and has no field of asterisks;
// returns the number of lines.
int expectClosedBalance(const std::string& wba) {
    int lines = 0;
    for (const std::string& line : testing::textLines(wba)) {
        if (line.empty() || line[0] == '*') continue;
        ++lines;
        EXPECT_EQ(line.find('*'), std::string::npos) << line;
        std::istringstream fields(line);
        std::vector<std::string> f;
        for (std::string v; fields >> v;) f.push_back(v);
        if (f.size() < 2) continue;
        EXPECT_LE(std::fabs(std::stod(f[f.size() - 2])), 0.01) << line;
    }
    return lines;
}

// A soil hydraulic table made from Mualem-Van Genuchten parameters, water contents in steps of
// 0.01 from just above the residual one to saturation.
std::string tableSoil(double res, double sat, double ksat, double alpha, double l, double n) {
    const double m = 1.0 - 1.0 / n;
    std::ostringstream thetb, hbuf, kbuf;
    thetb.precision(10);
    hbuf.precision(10);
    kbuf.precision(10);
    const int lo = static_cast<int>(std::round(res * 100)) + 1, hi = static_cast<int>(std::round(sat * 100));
    for (int k = lo; k <= hi; ++k) {
        const double se = std::min(1.0, (k / 100.0 - res) / (sat - res));
        double h = k == hi ? 0.0 : -std::pow(std::pow(se, -1.0 / m) - 1.0, 1.0 / n) / alpha;
        if (k == lo) h = std::min(h, -1.0e6);
        const double term = 1.0 - std::pow(1.0 - std::pow(se, 1.0 / m), m);
        thetb << ' ' << std::fixed << k / 100.0;
        hbuf << ' ' << std::scientific << h;
        kbuf << ' ' << std::scientific << std::max(ksat * std::pow(se, l) * term * term, 1.0e-12);
    }
    return "SWPHYS = 0\nthetb =" + thetb.str() + "\nhbuf =" + hbuf.str() + "\nkbuf =" + kbuf.str() + "\n";
}

// The bare-soil example from November 2016 to February 2017.
void shortenToWinter(const TempDir& dir) {
    testing::replaceLine(dir, "orvan.kfl", "ssrun", "ssrun = 1-nov-2016");
    testing::replaceLine(dir, "orvan.kfl", "esrun", "esrun = 28-feb-2017");
    testing::replaceLine(dir, "orvan.kfl", "outdat", "outdat = 31-dec-2016 28-feb-2017");
}

TEST(SoilWaterCases, ConvergedStepsKeepTheirWater) {
    // Steps that converged lost water: where the retention curve bends within a step's last
    // correction the water content of the solved head and the storage of the solved equations
    // differed (0.02 to 0.05 cm in a few months), and under a deep pond the flux of the surface
    // missed the storage of saturated compartments (0.46 cm).
    struct Case {
        const char* name;
        const char* example;
        const char* wba;
        void (*change)(const TempDir&);
    };
    const Case cases[] = {
        {"alpha of 1 1/cm in the subsoil above the ditch's water table", "ditch_weir", "ditch.wba",
         [](const TempDir& dir) { testing::replaceLine(dir, "subsoil.sol", "cofgen4", "cofgen4 = 1.0"); }},
        {"preferential flow in the bare soil over two years", "bare_soil", "bare.wba",
         [](const TempDir& dir) {
             testing::replaceLine(dir, "bare.pfd", "swmobi",
                                  "swmobi = 1\npf1 = 1.0 1.0\nfm1 = 0.9 0.8\npf2 = 3.0 4.0\nfm2 = 0.4 0.5\n"
                                  "thetim = 0.05 0.04");
         }},
        {"hysteresis with the loosest thetol over a winter", "bare_soil", "bare.wba",
         [](const TempDir& dir) {
             shortenToWinter(dir);
             testing::replaceLine(dir, "bare.pfd", "thetol", "thetol = 0.01");
             testing::replaceLine(dir, "bare.pfd", "swhyst", "swhyst = 1\ntau = 0.2");
             testing::replaceLine(dir, "subsoil.sol", "cofgen6", "cofgen6 = 3.361604\ncofgen8 = 0.036");
             testing::replaceLine(dir, "topsoil.sol", "cofgen6", "cofgen6 = 1.7\ncofgen8 = 0.05");
         }},
        {"table layer under a deep pond over a wet start", "bare_soil", "bare.wba",
         [](const TempDir& dir) {
             dir.write("subsoil.sol", tableSoil(0.03, 0.38, 8.0, 0.018, 0.5, 1.5));
             shortenToWinter(dir);
             testing::replaceLine(dir, "bare.pfd", "pondmx", "pondmx = 1000.0");
             testing::replaceLine(dir, "bare.pfd", "gwli", "gwli = 100.0");
         }},
        // The drain level of the bottom's drainage resistance far below the aquifer's head: water
        // seeps up at 6 cm/d under a pond of 5 m, and the Darcy flux of the surface missed the
        // storage the solver's capacity of saturated soil gave to heads of several metres.
        {"deep pond over upward seepage from an aquifer", "bare_soil", "bare.wba",
         [](const TempDir& dir) {
             dir.write("free.bbc",
                       "swbotb = 9\nshape_9 = 0.8\nhdrain_9 = -5383.86\ndate_bb9a = 1-nov-2016 28-feb-2017\n"
                       "HeadAqAve = -140.0 -130.0\nrecires = 0.01\ndate_bb9b = 1-nov-2016 28-feb-2017\n"
                       "Qbot = 0.0 -0.05\n");
             shortenToWinter(dir);
             testing::replaceLine(dir, "bare.pfd", "pondmx", "pondmx = 1000.0");
             testing::replaceLine(dir, "bare.pfd", "gwli", "gwli = -150.0");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        testing::copyExample(dir, c.example);
        c.change(dir);
        ASSERT_EQ(testing::runOrvan(dir.path()), 0) << dir.read("screen.txt");
        EXPECT_GT(expectClosedBalance(dir.read(c.wba)), 10);
        EXPECT_NE(dir.read("orvan.log").find("Soil: 0 time steps accepted without convergence"),
                  std::string::npos);
    }
}

// A cloudburst of 1000 mm on a table layer under a deep pond: the steps of that day fail at the
// minimum step one after the other (193,773 were accepted without convergence in three days,
// 85 s for a winter). After 1000 in a day the run ends as interrupted, naming the day.
TEST(SoilWaterCases, ADayOfStepsWithoutConvergenceEndsTheRun) {
    TempDir dir;
    testing::copyExample(dir, "bare_soil");
    dir.write("subsoil.sol", tableSoil(0.03, 0.38, 8.0, 0.018, 0.5, 1.5));
    shortenToWinter(dir);
    testing::replaceLine(dir, "bare.pfd", "pondmx", "pondmx = 500.0");
    testing::replaceLine(dir, "bare.pfd", "msteps", "msteps = 650000");
    testing::replaceLine(dir, "real.016", "'DeBilt'    2   12  2016",
                         "'DeBilt'    2   12  2016   1720.0   -2.5    9.4   0.682   1.50 1000.0   0.44");
    EXPECT_EQ(testing::runOrvan(dir.path()), 1) << dir.read("screen.txt");
    EXPECT_FALSE(dir.exists("orvan.oke"));
    const std::string log = dir.read("orvan.log");
    EXPECT_NE(log.find("No convergence at 02/12/2016: more than 1000 steps at the minimum step"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Soil: 1001 time steps accepted without convergence (on 1 days)"), std::string::npos);
}

// An upward flux of 10 cm/d into a subsoil of 0.2 cm/d builds heads of 30 m at the bottom. The
// 1 % head test let the last correction of such heads move centimetres of them, whose storage the
// solver's capacity of saturated soil kept: the run completed with 0.02 cm lost. Held to 1 cm,
// those steps fail at the minimum step, and the run ends as interrupted, not as a success.
TEST(SoilWaterCases, HeadsOfMetresInSaturatedSoilAreNoSuccessWithAnOpenBalance) {
    TempDir dir;
    testing::copyExample(dir, "bare_soil");
    dir.write("free.bbc", "swbotb = 2\nswc2 = 1\nc2ave = 10.0\nc2amp = 0.05\nc2max = 30.0\n");
    testing::replaceLine(dir, "subsoil.sol", "cofgen3", "cofgen3 = 0.203845909");
    shortenToWinter(dir);
    EXPECT_EQ(testing::runOrvan(dir.path()), 1) << dir.read("screen.txt");
    EXPECT_FALSE(dir.exists("orvan.oke"));
}

TEST(SoilWaterCases, CompleteWithAClosedBalance) {
    const std::string held10 = level(-10.0), held30 = level(-30.0), held80 = level(-80.0);
    const SoilWaterCase cases[] = {
        // Root uptake dried the sand's top to -2.5e5 cm; the next rain gave heads of +1e9 cm.
        {"sand under grass, free drainage", "bare_soil", kSand, kFree, "-250.0", true, "", ""},
        {"sand under grass, deep aquifer", "bare_soil", kSand, kAquifer, "-120.0", true, "", ""},
        // The given level's correction jumped with the computed level.
        {"silty clay, seasonal level", "bare_soil", kSiltyClay, kSeasonal, "-60.0", false, "", ""},
        {"silt, level held at -30 cm", "bare_soil", kSilt, held30.c_str(), "-30.0", false, "", ""},
        // An iterate without groundwater table stopped the run.
        {"clay, deep aquifer", "bare_soil", kClay, kAquifer, "-120.0", false, "", ""},
        // A ponding head took in more than the rain; the negative pond was clipped.
        {"clay, free drainage", "bare_soil", kClay, kFree, "-250.0", false, "", ""},
        // The given-level ponding rule lost water, or stopped the run.
        {"bare soil, level at -10 cm", "bare_soil", "", held10.c_str(), "-10.0", false, "", ""},
        {"cracking clay, level at -80 cm", "cracking_clay", "", held80.c_str(), "", false, "", ""},
        {"clay without cracks, level at -80 cm", "cracking_clay", "", held80.c_str(), "", false, "swcrack",
         "swcrack = 0"},
    };
    for (const SoilWaterCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        testing::copyExample(dir, c.example);
        const std::string pfd = std::string(c.example) == "bare_soil" ? "bare.pfd" : "clay.pfd";
        if (*c.soil) writeSoil(dir, c.soil);
        if (*c.bottom) dir.write("free.bbc", c.bottom);
        if (*c.gwli) testing::replaceLine(dir, pfd, "gwli", std::string("gwli = ") + c.gwli);
        if (*c.pfdOverride) testing::replaceLine(dir, pfd, c.pfdOverride, c.pfdLine);
        if (c.grass) {
            const std::filesystem::path grass =
                std::filesystem::path(ORVAN_SOURCE_DIR) / "examples" / "grass";
            for (const char* f : {"grass.crp", "field.cal"}) std::filesystem::copy(grass / f, dir / f);
            testing::replaceLine(dir, "orvan.kfl", "calfil", "calfil = 'field' 'field'");
        }
        const int status = testing::runOrvan(dir.path());
        EXPECT_EQ(status, 0) << dir.read("screen.txt");
        if (status != 0) continue;
        const std::string outfil = std::string(c.example) == "bare_soil" ? "bare.wba" : "clay.wba";
        EXPECT_GT(expectClosedBalance(dir.read(outfil)), 70);
        EXPECT_NE(dir.read("orvan.log").find("Soil: 0 time steps accepted without convergence"),
                  std::string::npos);
    }
}

}  // namespace
}  // namespace orvan
