// The day's forcing from the day's weather: file names, interception, potential rates, their
// partition and the sub-day rainfall periods.
#include "weather/daily_forcing.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace orvan::weather {
namespace {

TEST(WeatherFileNameTest, YearInThreeDigitsAfterPathAndName) {
    struct Case {
        const char *path, *metfil;
        int year;
        const char *separator, *expected;
    };
    // The year gives its last three digits with leading zeros kept, so 2016 becomes 016. Blanks at
    // the end of path and name are dropped, and the separator brings its own point, which lets
    // "R." put a letter before it.
    const Case cases[] = {
        {"", "weather", 1990, ".", "weather.990"},   {"", "weather", 2000, ".", "weather.000"},
        {"", "weather", 2001, ".", "weather.001"},   {"data/   ", "real    ", 2016, ".", "data/real.016"},
        {"", "weather", 1990, "R.", "weatherR.990"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(weatherFileName(c.path, c.metfil, c.year, c.separator), c.expected) << c.expected;
}

TEST(InterceptionTest, RainAndIrrigationOnTheCanopy) {
    // Rain goes in as mm, but irrigation and the three expected amounts are in cm: a case with
    // rain 10 and irrigation 2 wets the canopy with 30 mm.
    struct Case {
        const char* what;
        double rainMm, irrigation;
        int kind;
        double LAI, cofab;
        double INTERC, DAYNETRAIN, IRRFLUX;
    };
    // 0.075 (1 - 1/(1 + 10/0.75)) = 0.075 * 40/43; with 20 mm sprinkled: 0.075 * 40/41.
    const double i10 = 0.075 * 40.0 / 43.0, i30 = 0.075 * 120.0 / 123.0;
    // The most a canopy can hold here is cofab * LAI, 0.25 * 3 = 0.75 mm or 0.075 cm. Sprinkled
    // water counts as rain on the canopy and bears its share of the loss: 1 cm of rain and 2 cm of
    // sprinkling take 1/3 and 2/3 of i30. Surface irrigation passes below the canopy, so i10 comes
    // from the rain alone.
    const Case cases[] = {
        {"bare soil", 10, 0, kSprinkling, 0.0, 0.25, 0.0, 1.0, 0.0},
        {"LAI 3, 10 mm rain", 10, 0, kSprinkling, 3.0, 0.25, i10, 1.0 - i10, 0.0},
        // b = 0.5: 0.0375 (1 - 1/(1 + 0.5 * 10/0.375)) = 0.0375 * 40/43
        {"LAI 1.5 intercepts with b = 0.5", 10, 0, kSprinkling, 1.5, 0.25, 0.0375 * 40.0 / 43.0,
         1.0 - 0.0375 * 40.0 / 43.0, 0.0},
        {"no interception coefficient", 10, 0, kSprinkling, 3.0, 0.0, 0.0, 1.0, 0.0},
        {"sprinkling shares the interception", 10, 2, kSprinkling, 3.0, 0.25, i30, 1.0 - i30 / 3,
         2.0 - 2 * i30 / 3},
        {"surface irrigation is not intercepted", 10, 2, kSurfaceIrrigation, 3.0, 0.25, i10, 1.0 - i10, 2.0},
        {"dry day with sprinkling", 0, 1, kSprinkling, 3.0, 0.25, 0.075 * (1 - 1 / (1 + 10 / 0.75)), 0.0,
         1.0 - 0.075 * (1 - 1 / (1 + 10 / 0.75))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RainSplit s = splitRainfall(c.rainMm, c.irrigation, c.kind, c.LAI, c.cofab);
        EXPECT_DOUBLE_EQ(s.GROSSRAIN, c.rainMm / 10);
        EXPECT_NEAR(s.INTERC, c.INTERC, 1e-15);
        EXPECT_NEAR(s.DAYNETRAIN, c.DAYNETRAIN, 1e-15);
        EXPECT_NEAR(s.IRRFLUX, c.IRRFLUX, 1e-15);
    }
    // A plain decimal value, independent of the fractions used in the table: 0.075 * 40/43 =
    // 0.069767.
    EXPECT_NEAR(splitRainfall(10, 0, kSprinkling, 3.0, 0.25).INTERC, 0.06977, 5e-6);
}

TEST(InterceptionTest, SharesOfAGivenInterception) {
    double net = 0, irr = 0;
    // The loss is split in proportion to the amounts: 0.3 over 1.0 and 2.0 takes 0.1 from the rain
    // and 0.2 from the sprinkling. With surface irrigation the rain bears all 0.3.
    shareInterception(0.3, 1.0, 2.0, kSprinkling, net, irr);
    EXPECT_NEAR(net, 0.9, 1e-15);
    EXPECT_NEAR(irr, 1.8, 1e-15);
    shareInterception(0.3, 1.0, 2.0, kSurfaceIrrigation, net, irr);
    EXPECT_NEAR(net, 0.7, 1e-15);
    EXPECT_EQ(irr, 2.0);
    // Below 0.001 cm nothing is taken off.
    shareInterception(0.0009, 1.0, 2.0, kSprinkling, net, irr);
    // net still held 0.7 from the call before, so this also shows that the outputs are written
    // when nothing is taken off.
    EXPECT_EQ(net, 1.0);
    EXPECT_EQ(irr, 2.0);
}

TEST(PotentialRatesTest, ReferenceEvapotranspirationFromTheFile) {
    struct Case {
        const char* what;
        int CROPFLAG, swcf, swcfbs;
        double CFH, ETSOIL, ETDRY;
    };
    const double etref = 3.0;
    // The crop factor multiplies the reference value for the crop, 1.2 * 3.0 = 3.6, and the soil
    // coefficient multiplies the same unadjusted value for the soil, 0.8 * 3.0 = 2.4, with or
    // without a crop. With swcf = 2, CFH is a height, so 80 must not act as a factor.
    const Case cases[] = {
        {"bare soil", 1, 1, 0, 1.3, 3.0, 0.0},
        {"crop factor", 2, 1, 0, 1.2, 3.0, 3.6},
        {"crop height is not used", 2, 2, 0, 80.0, 3.0, 3.0},
        {"soil coefficient, bare soil", 1, 1, 1, 0.0, 2.4, 0.0},
        {"soil coefficient under a crop", 2, 1, 1, 1.2, 2.4, 3.6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MeteoSettings s;
        s.swetr = 1;
        s.swcfbs = c.swcfbs;
        s.cfbs = 0.8;
        s.crop.swcf = c.swcf;
        const PotentialRates r = potentialRates(s, WeatherDay{100, 1e7, 10, 1, 2, etref}, c.CROPFLAG, c.CFH);
        EXPECT_NEAR(r.ETSOIL, c.ETSOIL, 1e-15);
        EXPECT_NEAR(r.ETDRY, c.ETDRY, 1e-15);
        // The file has a single reference value, so the wet and the dry canopy get the same rate.
        EXPECT_EQ(r.ETWET, r.ETDRY);
    }
}

TEST(PotentialRatesTest, PenmanMonteithAdjustedForCropAndSoil) {
    MeteoSettings s;
    s.swetr = 0;
    s.lat = 52.1;
    s.alt = 1.9;
    s.crop.rsc = 70;
    const WeatherDay day{120, 15e6, 12.0, 0.9, 2.0, -99.99};  // etref missing: not used
    // The expected rates come from PENMON itself, so this test covers the adjustments made
    // afterwards and not PENMON's own numbers. The arguments must stay equal to those in s and day
    // and to the constants potentialRates passes.
    const auto pm = [&](int cropflag, int swcf, double cfh) {
        return PENMON(120, 52.1, 1.9, angstromA(52.1), angstromB(52.1), 0.15, 0.23, 15e6, 12.0, 0.9, 2.0, 70,
                      swcf, cfh, cropflag);
    };
    struct Case {
        const char* what;
        int CROPFLAG, swcf, swcfbs;
        double CFH, ETSOIL, ETDRY, ETWET;
    };
    const PotentialRates bare = pm(1, 1, 0), factor = pm(2, 1, 1.2), height = pm(2, 2, 40);
    // Under a crop the soil coefficient multiplies the dry-canopy rate after the crop factor, 0.8
    // * 1.2 * ETDRY, unlike the case with a reference value from the file, where the crop factor
    // does not enter the soil rate.
    const Case cases[] = {
        {"bare soil", 1, 1, 0, 0.0, bare.ETSOIL, 0.0, 0.0},
        {"bare soil with soil coefficient", 1, 1, 1, 0.0, 0.8 * bare.ETSOIL, 0.0, 0.0},
        {"crop factor", 2, 1, 0, 1.2, factor.ETSOIL, 1.2 * factor.ETDRY, 1.2 * factor.ETWET},
        {"crop factor with soil coefficient", 2, 1, 1, 1.2, 0.8 * 1.2 * factor.ETDRY, 1.2 * factor.ETDRY,
         1.2 * factor.ETWET},
        {"crop height", 2, 2, 0, 40, height.ETSOIL, height.ETDRY, height.ETWET},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s.swcfbs = c.swcfbs;
        s.cfbs = 0.8;
        s.crop.swcf = c.swcf;
        const PotentialRates r = potentialRates(s, day, c.CROPFLAG, c.CFH);
        EXPECT_NEAR(r.ETSOIL, c.ETSOIL, 1e-14);
        EXPECT_NEAR(r.ETDRY, c.ETDRY, 1e-14);
        EXPECT_NEAR(r.ETWET, c.ETWET, 1e-14);
    }
    // Rates of zero would satisfy every product in the table, and equal crop rates would hide a
    // mix-up of factor and height, so both are ruled out here.
    EXPECT_GT(bare.ETSOIL, 0.0);
    EXPECT_NE(factor.ETDRY, height.ETDRY);
}

TEST(PartitionTest, SoilEvaporationAndTranspiration) {
    struct Case {
        const char* what;
        PotentialRates rates;
        double INTERC, LAI;
        bool soilCover;
        double SOILCOVER;
        double WETFRAC, PEVA, TRPOT;
    };
    // The share of the soil rate left under the canopy at LAI 2: exp(-0.9), about 0.41.
    const double shade = std::exp(-0.75 * 0.6 * 2.0);
    // Rates are in mm/d, results in cm/d. The wet fraction is capped at 1 (10 * 1.0 / 5 would be
    // 2) and is 0 when ETWET is too small to divide by; transpiration that would not be positive
    // becomes 1e-10. With a given soil cover LAI plays no part, and the wet fraction also reduces
    // soil evaporation: 0.8 * 0.6 * 3 / 10 = 0.144.
    const Case cases[] = {
        {"bare soil", {3, 0, 0}, 0.0, 0.0, false, 0.0, 0.0, 0.3, 1e-10},
        {"dry canopy", {3, 4, 5}, 0.0, 2.0, false, 0.0, 0.0, 0.3 * shade, (4 - 3 * shade) / 10},
        // 10 INTERC/ETWET = 0.2 of the day the canopy is wet
        {"wet canopy", {3, 4, 5}, 0.1, 2.0, false, 0.0, 0.2, 0.3 * shade, (0.8 * 4 - 3 * shade) / 10},
        {"canopy wet all day", {3, 4, 5}, 1.0, 2.0, false, 0.0, 1.0, 0.3 * shade, 1e-10},
        {"no wet-canopy rate", {3, 4, 0.00005}, 0.1, 2.0, false, 0.0, 0.0, 0.3 * shade, (4 - 3 * shade) / 10},
        {"soil cover given", {3, 4, 5}, 0.1, 1.2, true, 0.4, 0.2, 0.8 * 0.6 * 3 / 10, 0.8 * 0.4 * 4 / 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const EvaporationSplit s =
            partitionEvapotranspiration(c.rates, c.INTERC, c.LAI, 0.75, 0.6, c.soilCover, c.SOILCOVER);
        EXPECT_DOUBLE_EQ(s.ETPOT, c.rates.ETDRY / 10);
        EXPECT_NEAR(s.WETFRAC, c.WETFRAC, 1e-15);
        EXPECT_NEAR(s.PEVA, c.PEVA, 1e-15);
        EXPECT_NEAR(s.TRPOT, c.TRPOT, 1e-15);
    }
}

TEST(SubDayRecordTest, ParsesBlankOrCommaSeparatedRecords) {
    SubDayRecord r;
    // The quoted station name holds a blank and must still count as one field, or the date would
    // shift by one.
    ASSERT_TRUE(parseSubDayRecord("  'De Bilt'  12  3 2016  6 30  1.5", r));
    EXPECT_EQ(r.day, 12);
    EXPECT_EQ(r.month, 3);
    EXPECT_EQ(r.year, 2016);
    EXPECT_EQ(r.hour, 6);
    EXPECT_EQ(r.minute, 30);
    EXPECT_EQ(r.amount, 1.5);
    ASSERT_TRUE(parseSubDayRecord("DeBilt,1,1,2016,18,0,12.25", r));
    EXPECT_EQ(r.hour, 18);
    EXPECT_EQ(r.amount, 12.25);
    // One bad record for each way to fail: a missing field, an hour that is not whole, a day that
    // is not a number and an amount that is not a number.
    for (const char* bad : {"DeBilt 1 1 2016 18 0", "DeBilt 1 1 2016 6.5 0 1.0", "DeBilt x 1 2016 6 0 1",
                            "DeBilt 1 1 2016 6 0 wet"})
        EXPECT_FALSE(parseSubDayRecord(bad, r)) << bad;
}

TEST(RainPeriodsTest, PeriodsOfTheDay) {
    struct Period {
        double start, rate;
    };
    struct Case {
        const char* what;
        std::vector<SubDayRecord> records;
        double GROSSRAIN, DAYNETRAIN;
        std::vector<Period> periods;
    };
    // The amount is the running total of the day in mm, not the rain since the last record: totals
    // of 2, 5 and 6 mm at 6:00, 12:00 and 18:00 mean 2, 3 and 1 mm, hence 0.8, 1.2 and 0.4 cm/d.
    const auto rec = [](int hour, int minute, double amount) {
        return SubDayRecord{5, 1, 2016, hour, minute, amount};
    };
    // 2 mm in 6 h = 2/0.25 mm/d = 0.8 cm/d.
    const Case cases[] = {
        {"records ending at 18:00",
         {rec(6, 0, 2), rec(12, 0, 5), rec(18, 0, 6)},
         0.6,
         0.6,
         {{0.0, 0.8}, {0.25, 1.2}, {0.5, 0.4}, {0.75, 0.0}}},
        {"second record at the same time is skipped",
         {rec(6, 0, 2), rec(6, 0, 3), rec(12, 0, 5)},
         0.5,
         0.5,
         {{0.0, 0.8}, {0.25, 1.2}, {0.5, 0.0}}},
        {"record at midnight ends the day",
         {rec(0, 0, 0), rec(12, 0, 4), rec(24, 0, 4)},
         0.4,
         0.4,
         {{0.0, 0.8}, {0.5, 0.0}}},
        {"rates follow the net rain",
         {rec(6, 0, 2), rec(24, 0, 6)},
         0.6,
         0.3,
         {{0.0, 0.4}, {0.25, 4 / 0.75 * 0.5 / 10}}},
        {"no rain in the daily file", {rec(6, 0, 2), rec(24, 0, 6)}, 0.0, 0.0, {{0.0, 0.0}, {0.25, 0.0}}},
        {"quarter past", {rec(0, 15, 1)}, 0.1, 0.1, {{0.0, 1.0 / (15.0 / 1440) / 10}, {15.0 / 1440, 0.0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DailyForcing f;
        // Filling with -1 first makes an entry that buildRainPeriods does not write show up below.
        f.RAINTIME.fill(-1);
        f.RAINFLUX.fill(-1);
        buildRainPeriods(c.records, c.GROSSRAIN, c.DAYNETRAIN, f);
        EXPECT_EQ(f.SUBDAYRAIN, 1);
        // Periods count from 1 in the forcing arrays and from 0 in the table. Each starts where
        // the one before ends, and a dry one follows if the last record comes before midnight.
        for (std::size_t k = 1; k <= c.periods.size(); ++k) {
            EXPECT_NEAR(f.RAINTIME[k], c.periods[k - 1].start, 1e-12) << "period " << k;
            EXPECT_NEAR(f.RAINFLUX[k], c.periods[k - 1].rate, 1e-12) << "period " << k;
        }
        // Unused entries start at 2.0, past the end of the day at 1.0, so their time does not come
        // within the day.
        for (std::size_t k = c.periods.size() + 1; k < f.RAINTIME.size(); ++k) {
            EXPECT_EQ(f.RAINTIME[k], 2.0) << "period " << k;
            EXPECT_EQ(f.RAINFLUX[k], 0.0) << "period " << k;
        }
    }
}

TEST(RainPeriodsTest, NoRecordsLeaveNoPeriods) {
    DailyForcing f;
    // Left-over values as from a day with records: they must be cleared even though the daily rain
    // is not zero.
    f.SUBDAYRAIN = 1;
    f.RAINFLUX[1] = 3.0;
    buildRainPeriods({}, 1.0, 1.0, f);
    EXPECT_EQ(f.SUBDAYRAIN, 0);
    EXPECT_EQ(f.RAINFLUX[1], 0.0);
    EXPECT_EQ(f.RAINTIME[1], 2.0);
}

TEST(RainPeriodsTest, NinetyNineRecordsFitWithTheDryRest) {
    std::vector<SubDayRecord> records;
    // Records ten minutes apart, the 99th at 16:30, each adding 0.1 mm to the running total. Every
    // record closes one period, so the dry rest needs one more entry than there are records, and
    // the array must hold a further unused one behind it.
    for (int i = 1; i <= kMaxSubDayRecords; ++i)
        records.push_back({5, 1, 2016, i / 6, (i % 6) * 10, 0.1 * i});
    DailyForcing f;
    buildRainPeriods(records, 9.9, 9.9, f);
    EXPECT_NEAR(f.RAINTIME[kRainPeriods], 99.0 / 144, 1e-12);  // the dry period after 16:30
    EXPECT_EQ(f.RAINFLUX[kRainPeriods], 0.0);
    // 0.1 mm in ten minutes is 14.4 mm/d or 1.44 cm/d; the wider tolerance allows for the rounding
    // in differences of running totals.
    EXPECT_NEAR(f.RAINFLUX[kRainPeriods - 1], 0.1 / (10.0 / 1440) / 10, 1e-9);
    EXPECT_EQ(f.RAINTIME[kRainPeriods + 1], 2.0);
}

}  // namespace
}  // namespace orvan::weather
