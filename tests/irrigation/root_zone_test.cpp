// The compartment that holds a depth, and the water amounts of the root zone, also when the
// rooting depth lies below the profile.
#include "irrigation/root_zone.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "irrigation_fixture.hpp"

using namespace orvan;
using orvan::testing::IrrigationRun;

TEST(RootZone, LocatesTheCompartmentThatHoldsADepth) {
    struct Case {
        double z;
        int node;
        double fraction;
        bool below;
    };
    // Ten compartments of 5 cm.
    const std::vector<Case> cases = {
        {0.0, 1, 0.0, false},         {-12.0, 3, 0.4, false},  {-10.0, 2, 1.0, false},
        {-10.0000005, 2, 1.0, false}, {-50.0, 10, 1.0, false}, {-80.0, 10, 1.0, true},
    };
    IrrigationRun run;
    for (const Case& c : cases) {
        const irrigation::DepthLocation at = irrigation::locateDepth(run.sim.soil.profile, c.z);
        EXPECT_EQ(at.node, c.node) << c.z;
        EXPECT_NEAR(at.fraction, c.fraction, 1e-6) << c.z;
        EXPECT_EQ(at.belowProfile, c.below) << c.z;
    }
}

TEST(RootZone, WaterAmountsOverTheRootZoneAndTheWholeProfileBelowIt) {
    IrrigationRun run;
    run.heads(-300.0);
    const soil::SoilProfile& p = run.sim.soil.profile;
    const soil::SoilWaterState& s = run.sim.soil.water;
    const double fc = soil::THENODE(p, s, 1, -100.0), wp = soil::THENODE(p, s, 1, -8000.0);
    const double h3 = soil::THENODE(p, s, 1, -600.0), now = soil::THENODE(p, s, 1, -300.0);

    const irrigation::RootZoneWater w = irrigation::rootZoneWater(p, s, -12.0, -800.0, -400.0, -8000.0);
    EXPECT_NEAR(w.AWFC, (fc - wp) * 12.0, 1e-12);
    EXPECT_NEAR(w.AWH3, (h3 - wp) * 12.0, 1e-12);
    EXPECT_NEAR(w.AWACT, (now - wp) * 12.0, 1e-12);
    EXPECT_NEAR(w.DEFFC, (fc - now) * 12.0, 1e-12);
    EXPECT_GT(w.DEFFC, 0.0);

    // Roots at or below the bottom count the 50 cm of the profile, nothing beyond it.
    const irrigation::RootZoneWater whole = irrigation::rootZoneWater(p, s, -50.0, -800.0, -400.0, -8000.0);
    const irrigation::RootZoneWater deeper = irrigation::rootZoneWater(p, s, -80.0, -800.0, -400.0, -8000.0);
    EXPECT_NEAR(whole.AWFC, (fc - wp) * 50.0, 1e-12);
    EXPECT_EQ(deeper.AWFC, whole.AWFC);
    EXPECT_EQ(deeper.DEFFC, whole.DEFFC);
}
