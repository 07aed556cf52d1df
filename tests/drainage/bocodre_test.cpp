// Exchange of the saturated soil with the drainage levels of the surface-water system.
#include "drainage/bocodre.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "drainage/surface_water_fixture.hpp"
#include "core/error_registry.hpp"

namespace orvan::drainage {
namespace {

using Levels = std::array<double, kMaxSurfaceLevels + 1>;

struct Exchange {
    SurfaceWaterSystem system = testing::oneDitch();
    SurfaceWaterReservoir reservoir;
    ErrorRegistry errors;
    Levels QDRLEV{};
    double QDRTOT = 0.0;
    bool ok = true;

    Exchange() {
        system.swsec = 1;  // the level of the ditch as set by the test
        reservoir.WLS = -50.0;
        reservoir.WST = 10.0;
    }
    double run(double gwl, double pond = 0.0, double pondmx = 0.2, double dt = 1.0, double T = 0.0) {
        ok = BOCODRE(system, testing::spacings(), {gwl, pond, pondmx, dt, T}, reservoir, errors, QDRLEV,
                     QDRTOT);
        return QDRLEV[1];
    }
};

TEST(BOCODRE, OpenDitchDrainsThroughItsResistancesAndWetPerimeter) {
    Exchange x;
    const double wetper = 100.0 + 2.0 * std::sqrt(50.0 * 50.0 + 50.0 * 50.0);
    EXPECT_NEAR(x.run(-30.0), 20.0 / (100.0 + 10000.0 / wetper), 1e-12);
    EXPECT_NEAR(x.run(-30.0), 0.1414, 1e-4);
    EXPECT_NEAR(x.reservoir.WETPER[1], 241.42, 0.01);
    EXPECT_EQ(x.reservoir.exchangeLevel[1], -50.0);
    EXPECT_EQ(x.QDRTOT, x.QDRLEV[1]);
    // Infiltration below gwlinf grows no further.
    x.system.levels[1].gwlinf = -120.0;
    EXPECT_DOUBLE_EQ(x.run(-200.0), -70.0 / (100.0 + 10000.0 / wetper));
    // A dry ditch over groundwater below its bed exchanges nothing.
    x.reservoir.WLS = -100.0;
    EXPECT_EQ(x.run(-150.0), 0.0);
    EXPECT_EQ(x.reservoir.WETPER[1], 0.0);
}

TEST(BOCODRE, TopLevelResistanceFallsWithItsHead) {
    Exchange x;
    x.system.swnrsrf = 1;
    x.system.rsurfdeep = 50.0;
    x.system.rsurfshallow = 5.0;
    x.system.levels[1].rentry = 0.0;
    // Heads of 30 and 60 cm over the ditch water at -50 cm.
    EXPECT_DOUBLE_EQ(x.run(-20.0), 30.0 / 20.0);
    EXPECT_DOUBLE_EQ(x.run(10.0), 60.0 / 5.0);
}

TEST(BOCODRE, WithoutSurfaceWaterLevelsOnlyDrain) {
    Exchange x;
    x.system.swsrf = kNoSurfaceWater;
    EXPECT_EQ(x.run(-150.0), 0.0);  // below the bed: no infiltration
    EXPECT_EQ(x.QDRTOT, 0.0);
    // Waterlogged without surface water: the drains keep draining (the flooded test needs water
    // courses to flood).
    x.system.levels[1].rentry = 0.0;
    EXPECT_DOUBLE_EQ(x.run(0.5, 0.5, 0.0), 100.5 / 100.0);
    // With surface water, a flooded field and ditch exchange nothing.
    Exchange flooded;
    flooded.reservoir.WLS = 0.5;
    EXPECT_EQ(flooded.run(0.5, 0.5, 0.2), 0.0);
}

TEST(BOCODRE, PondingCountsOnceInTheHead) {
    Exchange x;
    x.system.levels[1].rentry = 0.0;
    // Saturated profile under 2 cm of ponding: the groundwater level is the ponding.
    EXPECT_DOUBLE_EQ(x.run(2.0, 2.0), 52.0 / 100.0);
    // Groundwater just below the surface under ponding: the ponding sets the head.
    EXPECT_DOUBLE_EQ(x.run(-0.05, 2.0), 52.0 / 100.0);
    // Groundwater at the surface without ponding: the head is the soil surface.
    EXPECT_DOUBLE_EQ(x.run(-0.05, 0.0), 50.0 / 100.0);
}

TEST(BOCODRE, ChannelWithoutWidthAgainstItsBed) {
    Exchange x;
    x.system.levels[1].widthr = 0.0;
    x.reservoir.WLS = -100.0;  // dry ditch: exchange against the bed, perimeter 0
    x.system.levels[1].rentry = 0.0;
    EXPECT_DOUBLE_EQ(x.run(-60.0), 40.0 / 100.0);
    x.system.levels[1].rentry = 1.0;
    EXPECT_EQ(x.run(-60.0), 0.0);
    EXPECT_FALSE(std::isnan(x.QDRTOT));
}

TEST(BOCODRE, InfiltrationLimitedToStorageAndGrantedSupply) {
    struct Case {
        const char* label;
        double WST, wscap, wldip, expected;
    };
    // The ditch infiltrates -1 cm/d into the field over a step of 1 d.
    const Case cases[] = {
        {"enough water", 2.0, 0.0, 0.0, -1.0},
        {"half the water", 0.5, 0.0, 0.0, -0.5},
        {"storage and supply", 0.5, 0.25, 10.0, -0.75},
        // The supply level (crest -80 minus the dip) lies at the ditch bed: the level balance
        // grants no supply, so the field may draw only the storage.
        {"supply not granted", 0.5, 0.25, 20.0, -0.5},
    };
    for (const Case& c : cases) {
        Exchange x;
        x.system.swsec = 2;
        x.system.periods[1].wscap = c.wscap;
        x.system.periods[1].wldip = c.wldip;
        x.system.levels[1].rexit = 0.0;
        x.reservoir.WST = c.WST;
        x.reservoir.WLS = -50.0;
        // -1 cm/d: a head of -100 cm over 100 d.
        x.run(-150.0);
        EXPECT_TRUE(x.ok) << c.label;
        EXPECT_NEAR(x.QDRTOT, c.expected, 1e-12) << c.label;
        EXPECT_NEAR(x.QDRLEV[1], c.expected, 1e-12) << c.label;
    }
}

TEST(BOCODRE, DayAfterTheLastPeriodStops) {
    Exchange x;
    x.system.swsec = 2;
    x.system.periods[1].periodEnd = 100;
    x.run(-60.0, 0.0, 0.2, 0.5, 99.5);
    EXPECT_TRUE(x.ok);
    x.run(-60.0, 0.0, 0.2, 0.5, 100.0);
    EXPECT_FALSE(x.ok);
    ASSERT_EQ(x.errors.records().size(), 1u);
    EXPECT_EQ(x.errors.records()[0].summary.find("sw-management periods"), 0u);
    EXPECT_EQ(x.errors.records()[0].source.find("Bocodre"), 0u);
}

}  // namespace
}  // namespace orvan::drainage
