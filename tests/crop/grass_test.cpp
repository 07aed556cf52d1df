// Grass day by day: its start from the leaf area, the cut at the standing dry matter thresholds
// with the residual sward, the harvest and the rest after it, the exponential phase after every
// cut, death by water stress within the weight present, a whole leap year uncut, the potential
// pass beside the actual one, the output line, and the stop of a failed partitioning.
#include "crop/grass.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "crop/crop_growth.hpp"
#include "crop/crop_output.hpp"
#include "grass_fixture.hpp"

using namespace orvan;
using orvan::testing::CropWeather;
using orvan::testing::GrassLines;
using orvan::testing::GrassRun;
using orvan::testing::stopMessage;

namespace {

// The data lines of the crop file out.cr1 after closing it: the crop day and the four dry matter
// columns PSTDM, STDM, PHADM, HADM.
struct GrassLine {
    int daycrop;
    long pstdm, stdm, phadm, hadm;
};
std::vector<GrassLine> grassLines(GrassRun& run) {
    crop::closeCropOutput(run.sim, false);
    std::vector<GrassLine> out;
    std::istringstream in(run.dir.read("out.cr1"));
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("*")) continue;
        out.push_back({std::stoi(line.substr(15, 4)), std::stol(line.substr(33, 6)),
                       std::stol(line.substr(39, 6)), std::stol(line.substr(45, 6)),
                       std::stol(line.substr(51, 6))});
    }
    return out;
}

// Gives the sward a standing dry matter of leaves + stems + deadLeaves + deadStems (kg/ha), the
// leaves in one class of specific leaf area 0.002 ha/kg.
void setSward(GrassRun& run, double leaves, double stems, double deadLeaves, double deadStems) {
    crop::GrassState& s = run.grass();
    s.leaves.start(leaves, 0.002);
    s.WLEAF = leaves;
    s.LEAFAREA = leaves * 0.002;
    s.WSTEM = stems;
    s.WDLEAF = deadLeaves;
    s.WDSTEM = deadStems;
    s.STDM = leaves + stems + deadLeaves + deadStems;
    run.sim.run.LAI = s.LEAFAREA + 0.0004 * stems;
}

}  // namespace

TEST(Grass, StartsFromItsLeafAreaAndEndsOnItsEndDate) {
    GrassRun run;
    run.sim.soil.profile.rds = 40.0;
    run.crop(1, GrassLines{}, 125, 2016);
    run.start(1, 121);
    const crop::GrassState& s = run.grass();
    const RunState& r = run.sim.run;
    // tdwi 1000: 30 % roots, half the rest stems; the leaves of leaf area 0.8 at 0.002 ha/kg.
    EXPECT_DOUBLE_EQ(s.WROOT, 300.0);
    EXPECT_DOUBLE_EQ(s.WSTEM, 350.0);
    EXPECT_DOUBLE_EQ(s.WLEAF, 400.0);
    EXPECT_EQ(s.leaves.NLC(), 1);
    EXPECT_DOUBLE_EQ(s.STDM, 750.0);
    EXPECT_DOUBLE_EQ(r.LAI, 0.8 + 0.0004 * 350.0);
    EXPECT_EQ(s.LAIEXPON, 0.8);
    EXPECT_EQ(r.RD, 10.0);
    EXPECT_EQ(r.RDMAX, 40.0);  // max(rdi, min(rds, rdc))
    EXPECT_EQ(r.DVS, 0.0);
    EXPECT_EQ(r.CFH, 1.0);
    EXPECT_EQ(run.sim.crop.present.swcf, 1);
    for (int d = 121; d <= 125; ++d) {
        EXPECT_EQ(r.CROPSTATUS, 0) << d;
        run.day(CropWeather{});
    }
    EXPECT_EQ(r.CROPSTATUS, 2);
    EXPECT_EQ(r.CFH, 1.0);
    EXPECT_GT(s.STDM, 750.0);
}

TEST(Grass, CutLeavesTheResidualSwardWhichRestsUntilItsRegrowthDay) {
    GrassRun run;
    run.crop(1, GrassLines{});
    run.start(1, 121);
    RunState& r = run.sim.run;
    crop::GrassState& s = run.grass();
    for (int d = 0; d < 5; ++d) run.day(CropWeather{});
    // 4300 kg/ha standing, the roots 0.5 cm above RDMAX (50 cm).
    setSward(run, 2000.0, 1500.0, 500.0, 300.0);
    r.RD = 49.5;
    const double roots = s.WROOT;
    const int cutDay = r.DAYCROP;
    run.day(CropWeather{});
    // 400 kg/ha of leaves (0.8 / 0.002) and as many stems remain; 3500 kg/ha are harvested.
    EXPECT_NEAR(s.WLEAF, 400.0, 1e-9);
    EXPECT_NEAR(s.WSTEM, 400.0, 1e-9);
    EXPECT_EQ(s.WDLEAF, 0.0);
    EXPECT_EQ(s.WDSTEM, 0.0);
    EXPECT_NEAR(s.STDM, 800.0, 1e-9);
    EXPECT_NEAR(s.HADM, 3500.0, 1e-9);
    EXPECT_EQ(s.leaves.NLC(), 1);
    EXPECT_EQ(s.LAIEXPON, 0.8);
    EXPECT_NEAR(r.LAI, 0.8 + 0.0004 * 400.0, 1e-12);
    EXPECT_EQ(s.WROOT, roots);
    EXPECT_EQ(r.RD, 50.0);
    // A delay of 5 days: growth again from the sixth day after the cut.
    EXPECT_EQ(s.REGROWDAY, cutDay + 6);
    for (int d = 1; d <= 5; ++d) {
        run.day(CropWeather{}, 0.4, 0.07 * d);
        EXPECT_NEAR(s.STDM, 800.0, 1e-9) << "rest day " << d;
        EXPECT_EQ(s.leaves.NLC(), 1) << "rest day " << d;
        EXPECT_EQ(s.WROOT, roots) << "rest day " << d;
        // The cut day's increase of the rooting depth no deeper than RDMAX.
        EXPECT_EQ(r.RD, r.RDMAX) << "rest day " << d;
        // Irrigation reads the day's relative transpiration also while the sward rests.
        EXPECT_NEAR(r.TRREL, 0.175 * d, 1e-12) << "rest day " << d;
    }
    EXPECT_NEAR(s.HADM, 3500.0, 1e-9);
    run.day(CropWeather{});
    EXPECT_EQ(r.DAYCROP - 1, cutDay + 6);
    EXPECT_GT(s.STDM, 800.0);
    EXPECT_EQ(s.leaves.NLC(), 2);
    EXPECT_GT(s.WROOT, roots);
}

TEST(Grass, CutsAboveTheThresholdsOfItsCropDay) {
    struct Case {
        int daycrop;
        double stdm;
        bool cut;
    };
    const Case cases[] = {{100, 4200.0, false}, {100, 4201.0, true},  {200, 4000.0, false},
                          {210, 4000.0, false}, {211, 4000.0, true},  {211, 3700.0, false},
                          {211, 3701.0, true},  {300, 3650.0, false}, {300, 5000.0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.daycrop) + " " + std::to_string(c.stdm));
        GrassRun run;
        run.crop(1, GrassLines{});
        run.start(1, 1);
        const double leaves = 0.4 * c.stdm, stems = 0.4 * c.stdm;
        setSward(run, leaves, stems, 0.1 * c.stdm, 0.1 * c.stdm);
        run.sim.run.DAYCROP = c.daycrop;
        run.day(CropWeather{});
        const crop::GrassState& s = run.grass();
        if (c.cut) {
            EXPECT_NEAR(s.HADM, c.stdm - 800.0, 1e-9);
            EXPECT_EQ(s.REGROWDAY, c.daycrop + crop::regrowthDelay(c.stdm - 800.0) + 1);
        } else {
            EXPECT_EQ(s.HADM, 0.0);
            EXPECT_EQ(s.REGROWDAY, 0);
            EXPECT_GT(s.STDM, c.stdm);
        }
    }
}

TEST(Grass, RegrowthDelayGrowsWithTheHarvest) {
    const std::pair<double, int> cases[] = {{0.0, 1},    {1999.9, 1}, {2000.0, 2}, {2499.9, 2},
                                            {2500.0, 3}, {2999.9, 3}, {3000.0, 4}, {3499.9, 4},
                                            {3500.0, 5}, {3999.9, 5}, {4000.0, 6}, {9000.0, 6}};
    for (const auto& [harvest, delay] : cases) EXPECT_EQ(crop::regrowthDelay(harvest), delay) << harvest;
}

TEST(Grass, EveryCutRestartsTheExponentialPhase) {
    GrassRun run;
    // A fast exponential phase, over before the first cut.
    run.crop(1, GrassLines{}.set("rgrlai", "0.03"));
    run.start(1, 91);
    const crop::GrassState& s = run.grass();
    const RunState& r = run.sim.run;
    int cuts = 0;
    double highestPhase = 0.0;
    for (int d = 0; d < 200 && cuts < 2; ++d) {
        const double standing = s.STDM, harvested = s.HADM;
        const int regrowDay = s.REGROWDAY;
        highestPhase = std::max(highestPhase, s.LAIEXPON);
        run.day(CropWeather{18e6, 8.0, 20.0});
        if (s.HADM == harvested) continue;
        ++cuts;
        SCOPED_TRACE("cut " + std::to_string(cuts));
        // The phase had ended before the cut and starts again from laiem.
        EXPECT_GE(highestPhase, crop::kExponentialPhaseEnd);
        EXPECT_EQ(s.LAIEXPON, 0.8);
        EXPECT_GT(s.REGROWDAY, regrowDay);
        EXPECT_NEAR(s.HADM - harvested, standing - s.WLEAF - s.WSTEM, 1e-9);
        // Over the rest the phase stands still; from the regrowth day on it grows again.
        while (r.DAYCROP < s.REGROWDAY) run.day(CropWeather{18e6, 8.0, 20.0});
        EXPECT_EQ(s.LAIEXPON, 0.8);
        run.day(CropWeather{18e6, 8.0, 20.0});
        EXPECT_GT(s.LAIEXPON, 0.8);
        EXPECT_GT(s.LAIEXPONINC, 0.0);
        highestPhase = 0.0;
    }
    EXPECT_EQ(cuts, 2);
}

TEST(Grass, CutKeepsNoMoreStemsThanThereWere) {
    struct Case {
        const char* what;
        const char* fltb;
        const char* fstb;
        double stems;  // after the cut (kg/ha); 1500 before
    };
    const Case cases[] = {
        {"equal leaf and stem fractions", "0.0 0.5 366.0 0.5", "0.0 0.5 366.0 0.5", 400.0},
        {"the residual's stems more than the sward has", "0.0 0.1 366.0 0.1", "0.0 0.9 366.0 0.9", 1500.0},
        {"no leaf growth on the day of the cut", "0.0 0.5 100.0 0.5 101.0 0.0 366.0 0.0",
         "0.0 0.5 100.0 0.5 101.0 1.0 366.0 1.0", 1500.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GrassRun run;
        run.crop(1, GrassLines{}.set("fltb", c.fltb).set("fstb", c.fstb));
        run.start(1, 121);
        setSward(run, 2000.0, 1500.0, 500.0, 300.0);
        run.sim.run.DAYCROP = 150;
        run.day(CropWeather{});
        const crop::GrassState& s = run.grass();
        EXPECT_NEAR(s.WLEAF, 400.0, 1e-9);
        EXPECT_NEAR(s.WSTEM, c.stems, 1e-9);
        EXPECT_NEAR(s.HADM, 4300.0 - 400.0 - c.stems, 1e-9);
        EXPECT_NEAR(s.STDM, 400.0 + c.stems, 1e-9);
        EXPECT_TRUE(std::isfinite(run.sim.run.LAI));
        // The sward grows on afterwards.
        for (int d = 0; d < 10; ++d) run.day(CropWeather{});
        EXPECT_TRUE(std::isfinite(s.STDM));
        EXPECT_GT(s.STDM, 400.0 + c.stems);
    }
}

TEST(Grass, WaterStressKillsLeavesAndStemsWithinTheirWeight) {
    struct Case {
        const char* perdl;
        double trrel;     // TRACT / TRPOT
        double minDeath;  // relative death of leaves and of stems of the day, at least
    };
    for (const Case& c : {Case{"0.2", 0.5, 0.1}, Case{"3.0", 0.0, 1.0}, Case{"0.05", 1.0, 0.0}}) {
        SCOPED_TRACE(c.perdl);
        GrassRun run;
        run.crop(1, GrassLines{}.set("perdl", c.perdl));
        run.start(1, 121);
        setSward(run, 1500.0, 1000.0, 0.0, 0.0);
        const crop::GrassState& s = run.grass();
        run.day(CropWeather{}, 0.4, 0.4 * c.trrel);
        EXPECT_GE(s.WDLEAF, c.minDeath * 1500.0 - 1e-9);
        EXPECT_GE(s.WDSTEM, c.minDeath * 1000.0 - 1e-9);
        EXPECT_LE(s.WDLEAF, 1500.0 + 1e-9);
        EXPECT_LE(s.WDSTEM, 1000.0 + 1e-9);
        EXPECT_GE(s.WLEAF, 0.0);
        EXPECT_GE(s.WSTEM, 0.0);
        EXPECT_EQ(run.sim.run.TRREL, c.trrel);
    }
}

TEST(Grass, HeavyRootsStopGrowingAndStillRootDeeper) {
    GrassRun run;
    run.crop(1, GrassLines{});
    run.start(1, 121);
    crop::GrassState& s = run.grass();
    s.WROOT = 2600.0;
    run.day(CropWeather{});
    EXPECT_EQ(s.WROOT, 2600.0);
    EXPECT_NEAR(run.sim.run.RD, 11.2, 1e-12);
    s.WROOT = 2400.0;
    run.day(CropWeather{});
    EXPECT_GT(s.WROOT, 2400.0);
}

TEST(Grass, UncutSwardLivesAWholeLeapYearInALeafClassADay) {
    // Too little assimilation to reach a threshold; leaves live all year.
    GrassRun run;
    run.crop(1, GrassLines{}.set("amaxtb", "0.0 1.0 366.0 1.0").set("span", "366.0"), 366, 2016);
    run.start(1, 1);
    int days = 0;
    while (run.sim.run.CROPSTATUS == 0) {
        run.day(CropWeather{12e6, 5.0, 15.0}, 0.2, 0.2, 0);
        ++days;
    }
    const crop::GrassState& s = run.grass();
    EXPECT_EQ(days, 366);
    EXPECT_EQ(s.HADM, 0.0);
    EXPECT_EQ(s.leaves.NLC(), crop::kMaxLeafClasses);
    EXPECT_NEAR(s.WLEAF, s.leaves.weight(), 1e-9);
}

TEST(Grass, PotentialOfEachSubRunComesFromItsOwnPotentialPass) {
    // A first sub-run's potential pass of 60 days with a productive sward cut within 30 days,
    // then a second sub-run with a poorer one whose potential pass ends after 30 days uncut: its
    // actual pass of 40 days shows its own potential, and its day 30 on days 31 to 40.
    GrassRun run;
    run.crop(1, GrassLines{});
    run.start(1, 121, 1);
    for (int d = 0; d < 60; ++d) run.day(CropWeather{20e6, 10.0, 20.0});
    const crop::PotentialGrass& p = run.sim.crop.grassPotential;
    ASSERT_GT(p.PHADM.at(1, 30), 0.0);
    run.crop(1, GrassLines{}.set("amaxtb", "0.0 10.0 366.0 10.0"));
    run.start(1, 121, 1);
    for (int d = 0; d < 30; ++d) run.day(CropWeather{20e6, 10.0, 20.0});
    ASSERT_EQ(run.grass().HADM, 0.0);
    const long standing30 = std::lround(run.grass().STDM);
    run.start(1, 121, 2);
    for (int d = 0; d < 40; ++d) run.day(CropWeather{20e6, 10.0, 20.0});
    const std::vector<GrassLine> out = grassLines(run);
    ASSERT_EQ(out.size(), 40u);
    for (const GrassLine& l : out) {
        SCOPED_TRACE(l.daycrop);
        if (l.daycrop <= 30) {
            EXPECT_EQ(l.pstdm, l.stdm);
            EXPECT_EQ(l.phadm, l.hadm);
        } else {
            EXPECT_EQ(l.pstdm, standing30);
            EXPECT_EQ(l.phadm, 0);
        }
    }
}

TEST(Grass, OutputLinesInFixedColumns) {
    GrassRun run;
    run.crop(1, GrassLines{});
    run.start(1, 130, 2);
    RunState& r = run.sim.run;
    crop::GrassState& s = run.grass();
    r.T = 129.6;
    r.DAYCROP = 9;
    r.LAI = 12.3456;
    r.RD = 49.5;
    s.CRT0 = 0.987;
    s.STDM = 1234567.0;
    s.HADM = 3500.4;
    run.sim.crop.grassPotential.PSTDM.store(1, 9, 4300.5);
    run.sim.crop.grassPotential.PHADM.store(1, 9, 0.4);
    r.FLOUTPUT = 1;
    crop::GRASS(kIntegrate, run.sim);
    crop::closeCropOutput(run.sim, false);
    const std::string expected =
        "*DATE       DAY ID LAI  RD  CRT0 PSTDM STDM  PHADM HADM *\n"
        "*dd/mm/yyyy  nr         cm       kg/ha kg/ha kg/ha kg/ha*\n"
        "*<============><==><===><==><===><====><====><====><====>\n"
        "  9/05/2016 130   912.35  50 0.99  4301******     0  3500\n";
    std::string text = run.dir.read("out.cr1");
    std::erase(text, '\r');
    EXPECT_EQ(text, expected);
}

// The sums are tested over the crop days when the file is read, between the tables' x values
// too: a leaf share that falls early and a stem share that rises late leave too little between.
TEST(Grass, PartitioningThatDoesNotAddUpStopsTheReading) {
    struct Case {
        const char* what;
        const char* fltb;
        const char* fstb;
        std::string message;  // empty: read
    };
    const Case cases[] = {
        {"too much to stems", "0.0 0.5 366.0 0.5", "0.0 0.6 366.0 0.6",
         "the partitioning does not add up to 1 at crop day 0: frtb + (fltb + fstb)(1 - frtb) = 1.07"},
        {"too little between the x values", "0.0 0.5 100.0 0.3 366.0 0.3", "0.0 0.5 300.0 0.7 366.0 0.7",
         "the partitioning does not add up to 1 at crop day 100"},
        {"sums of 1 everywhere", "0.0 0.5 100.0 0.3 366.0 0.3", "0.0 0.5 100.0 0.7 366.0 0.7", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GrassRun run;
        run.crop(1, GrassLines{}.set("fltb", c.fltb).set("fstb", c.fstb));
        const std::string message = stopMessage([&] { run.start(1, 121); });
        if (c.message.empty()) {
            EXPECT_EQ(message, "");
            continue;
        }
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        EXPECT_NE(run.log().find("the partitioning does not add up to 1"), std::string::npos);
    }
}
