// Conversions between level and storage, and the q-h table.
#include "drainage/surface_tables.hpp"

#include <gtest/gtest.h>

#include "drainage/surface_water_fixture.hpp"
#include "core/error_registry.hpp"

namespace orvan::drainage {
namespace {

TEST(SurfaceTables, LevelAndStorageConvertBothWays) {
    SurfaceWaterSystem s = testing::oneDitch();
    testing::withStorageTable(s);
    ErrorRegistry errors;
    const StorageTable& t = s.STORTAB;
    // Row 1 holds the table's top at 100 cm and row 2 the soil surface at 0 cm, so this level hits
    // a row exactly.
    EXPECT_DOUBLE_EQ(WSTLEV(0.0, t, errors), t.storage[2]);
    EXPECT_EQ(WSTLEV(-100.0, t, errors), 0.0);
    // Between the rows -50 and -55 the storage is linear in the level.
    const double mid = WSTLEV(-52.5, t, errors);
    // For a trapezoid with a 100 cm bed and 1:1 slopes, the section at 47.5 cm of water is 7006.25
    // cm2, while the mean of those at 45 and 50 cm is 7012.5, so linear interpolation differs from
    // the exact geometry.
    EXPECT_DOUBLE_EQ(mid, 0.5 * (WSTLEV(-50.0, t, errors) + WSTLEV(-55.0, t, errors)));
    for (double z : {-99.0, -73.3, -5.0, 0.0, 42.0, 100.0})
        EXPECT_NEAR(WLEVST(WSTLEV(z, t, errors), t, errors), z, 1e-12);
    // The end levels -100 and 100 count as inside the table; only values beyond them register an
    // error.
    EXPECT_EQ(errors.GETERRORSTATUS(), 0);

    struct Case {
        bool level;
        double value;
        const char* summary;
        const char* source;
    };
    const Case cases[] = {
        {true, -100.001, "surface water level below bottom of table", "WSTLEV"},
        {true, 100.001, "surface water level above bottom of table", "WSTLEV"},
        {false, -1.0e-9, "surface water storage below bottom of table", "WLEVST"},
        {false, t.storage[1] + 1.0e-6, "surface water storage above top of table", "WLEVST"},
    };
    for (const Case& c : cases) {
        // A fresh registry per case keeps the record count at one.
        ErrorRegistry e;
        if (c.level)
            WSTLEV(c.value, t, e);
        else
            WLEVST(c.value, t, e);
        EXPECT_NE(e.GETERRORSTATUS(), 0) << c.summary;
        // Stops here on an empty list, because the next lines index record 0.
        ASSERT_EQ(e.records().size(), 1u);
        EXPECT_EQ(e.records()[0].summary.find(c.summary), 0u);
        EXPECT_EQ(e.records()[0].source.find(c.source), 0u);
    }
}

TEST(SurfaceTables, QhTableInterpolatesAndExtrapolatesAboveItsTop) {
    ManagementPeriod p;
    p.qhCount = 3;
    // Index 0 is unused; rows 1 to 3 run from the highest level down.
    p.qhLevel = {0.0, 100.0, -60.0, -80.0};
    p.qhDischarge = {0.0, 17.0, 1.0, 0.0};
    EXPECT_DOUBLE_EQ(QHTAB(-80.0, p), 0.0);
    EXPECT_DOUBLE_EQ(QHTAB(-70.0, p), 0.5);
    EXPECT_DOUBLE_EQ(QHTAB(-60.0, p), 1.0);
    // Halfway between rows 2 and 1: 1 + 80/160 * 16 = 9.
    EXPECT_DOUBLE_EQ(QHTAB(20.0, p), 9.0);
    EXPECT_DOUBLE_EQ(QHTAB(120.0, p), 19.0);  // along the line of rows 1 and 2
}

TEST(SurfaceTables, SupplyIsGrantedAboveTheDitchBedOnly) {
    SurfaceWaterSystem s = testing::oneDitch();
    ManagementPeriod& p = s.periods[1];
    p.wscap = 0.5;
    p.wldip = 20.0;
    // Supply level -70 - 20 = -90 lies above the bed at -100.
    EXPECT_EQ(grantedSupplyCapacity(s, p, -70.0), 0.5);
    EXPECT_EQ(grantedSupplyCapacity(s, p, -80.0), 0.0);  // the supply level is the ditch bed
    s.nmper = 2;
    s.periods[1].periodEnd = 100;
    s.periods[2].periodEnd = 200;
    EXPECT_EQ(managementPeriod(s, 1), 1);
    EXPECT_EQ(managementPeriod(s, 100), 1);
    EXPECT_EQ(managementPeriod(s, 101), 2);
    // Period ends are inclusive, and 0 means that no period covers the day.
    EXPECT_EQ(managementPeriod(s, 201), 0);
}

}  // namespace
}  // namespace orvan::drainage
