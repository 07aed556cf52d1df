// Drainage fluxes of the basic drainage methods, against values worked by hand.
#include "drainage/bocodrb.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/error_registry.hpp"

namespace orvan::drainage {
namespace {

using Fluxes = std::array<double, kMaxLevels + 1>;

double flux(const BasicDrainage& d, double gwl, double pond = 0.0, double t = 0.0) {
    ErrorRegistry errors;
    Fluxes q{};
    q.fill(-999.0);
    EXPECT_TRUE(BOCODRB(d, gwl, pond, t, errors, q));
    EXPECT_EQ(errors.GETERRORSTATUS(), 0);
    return q[1];
}

// One drain at -100 cm on the impervious base, 20 m apart, wet perimeter 30 cm, no entrance
// resistance.
BasicDrainage drain(int ipos) {
    BasicDrainage d;
    d.dramet = 2;
    d.NRLEVS = 1;
    d.ipos = ipos;
    d.spacing = 2000.0;
    d.zbotdr = -100.0;
    d.basegw = -100.0;
    d.wetper = 30.0;
    d.khtop = 10.0;
    return d;
}

TEST(DrainFormula, HooghoudtAndErnstAgainstWorkedValues) {
    struct Case {
        const char* label;
        BasicDrainage d;
        double gwl, pond, expected;
    };
    auto with = [](BasicDrainage d, auto edit) {
        edit(d);
        return d;
    };
    // GWL = -50 cm, so DH = 50 cm, L = 2000 cm, unless stated.
    const Case cases[] = {
        // RES = L^2 / (4 K DH) = 4e6 / (4 * 10 * 50) = 2000 d; Q = 50 / 2000.
        {"ipos 1", drain(1), -50.0, 0.0, 0.025},
        // + entres 10 d: Q = 50 / 2010.
        {"ipos 1 with entrance resistance", with(drain(1), [](BasicDrainage& d) { d.entres = 10.0; }), -50.0,
         0.0, 50.0 / 2010.0},
        // Groundwater at the surface with 2 cm ponding: DH = 102; RES = 4e6 / (40 * 102).
        {"ipos 1 ponded", drain(1), 0.0, 2.0, 102.0 * 102.0 * 40.0 / 4.0e6},
        // basegw -200: DBOT = 100, x = 6.28318 * 100 / 2000 = 0.314159 <= 0.5;
        // F = 9.8695877281 / (4x) + ln(x / 6.28318) + ln(2000 / 30) = 9.057948;
        // DEQ = 3.14159 * 2000 / (8 F) = 86.708106; RES = 4e6 / (8*10*DEQ + 4*10*50) = 447.595091.
        {"ipos 2, x <= 0.5", with(drain(2), [](BasicDrainage& d) { d.basegw = -200.0; }), -50.0, 0.0,
         0.1117081062},
        // basegw -600: ZBASE = max(-600, -100 - 2000/4) = -600, DBOT = 500, x = 1.570795 > 0.5;
        // F = sum_{n=1,3,5} 4 e^(-2nx) / (n (1 - e^(-2nx))) + ln(2000/30) = 4.380476;
        // DEQ = 179.295007 (below DBOT); RES = 4e6 / (8*10*DEQ + 2000) = 244.744111.
        {"ipos 2, x > 0.5", with(drain(2), [](BasicDrainage& d) { d.basegw = -600.0; }), -50.0, 0.0,
         0.2042950074},
        // ipos 3 takes khbot = 20 below the drain: RES = 4e6 / (8*20*86.708106 + 2000) = 251.995537.
        {"ipos 3, x <= 0.5",
         with(drain(3),
              [](BasicDrainage& d) {
                  d.basegw = -200.0;
                  d.khbot = 20.0;
              }),
         -50.0, 0.0, 0.1984162124},
        // RES = 4e6 / (8*20*179.295007 + 2000) = 130.347501.
        {"ipos 3, x > 0.5",
         with(drain(3),
              [](BasicDrainage& d) {
                  d.basegw = -600.0;
                  d.khbot = 20.0;
              }),
         -50.0, 0.0, 0.3835900147},
        // Drain on the base: x = 0 < 1e-6, DEQ = DBOT = 0: the ipos 1 value.
        {"ipos 2 on the base", with(drain(2), [](BasicDrainage& d) { d.basegw = -100.0; }), -50.0, 0.0,
         0.025},
        // basegw -300: DBOT = 200; zintf -60, kvtop 2, kvbot 5, khbot 20:
        // RV = (-50 + 60)/2 + (-60 + 100)/5 = 13; RH = 4e6 / (8*20*200) = 125;
        // RR = 2000 / (3.14159 sqrt(20*5)) ln(200/30) = 120.774511; RES = 258.774511.
        {"ipos 4",
         with(drain(4),
              [](BasicDrainage& d) {
                  d.basegw = -300.0;
                  d.zintf = -60.0;
                  d.khbot = 20.0;
                  d.kvtop = 2.0;
                  d.kvbot = 5.0;
              }),
         -50.0, 0.0, 0.1932184115},
        // zintf -150 below the drain, basegw -300, khbot 20, kvtop 2, geofac 4.8:
        // RV = 50/2 = 25; RH = 4e6 / (8*10*50 + 8*20*150) = 142.857143;
        // RR = 2000 / (3.14159 sqrt(10*2)) ln(4.8*50/30) = 296.013970; RES = 463.871113.
        {"ipos 5",
         with(drain(5),
              [](BasicDrainage& d) {
                  d.basegw = -300.0;
                  d.zintf = -150.0;
                  d.khbot = 20.0;
                  d.kvtop = 2.0;
                  d.geofac = 4.8;
              }),
         -50.0, 0.0, 0.1077885615},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(flux(c.d, c.gwl, c.pond), c.expected, 1e-9 * c.expected) << c.label;
    }
}

TEST(DrainFormula, NoFluxAtOrBelowTheDrainBottom) {
    for (int ipos = 1; ipos <= 5; ++ipos) {
        BasicDrainage d = drain(ipos);
        d.basegw = -300.0;
        d.zintf = ipos == 5 ? -150.0 : -60.0;
        d.khbot = d.kvtop = d.kvbot = 5.0;
        d.geofac = 4.8;
        for (double gwl : {-100.0, -100.0 + 1e-11, -150.0})
            EXPECT_EQ(flux(d, gwl), 0.0) << ipos << " " << gwl;
    }
}

// Where a literal evaluation of the Ernst forms fails, the flux stays finite and never negative.
TEST(DrainFormula, ErnstFormsStaySound) {
    struct Case {
        const char* label;
        BasicDrainage d;
        double expected;
    };
    BasicDrainage onBase = drain(4);  // DBOT = 0: RH = L^2/0 and ln(0) in RR
    onBase.basegw = -100.0;
    onBase.zintf = -60.0;
    onBase.khbot = 20.0;
    onBase.kvtop = 2.0;
    onBase.kvbot = 5.0;
    // DBOT = 300 below a wet perimeter of 1000 cm, L = 1200: RR = 1200 / (3.14159 sqrt(100*10))
    // ln(300/1000) = -14.542813 outweighs RV = 10/10 + 40/10 = 5 and RH = 1.44e6 / (8*100*300) = 6:
    // taken literally RES = -3.54 d and the drain would infiltrate. With RR = 0: Q = 50 / 11.
    BasicDrainage negativeRadial = onBase;
    negativeRadial.spacing = 1200.0;
    negativeRadial.basegw = -400.0;
    negativeRadial.wetper = 1000.0;
    negativeRadial.khbot = 100.0;
    negativeRadial.kvtop = negativeRadial.kvbot = 10.0;
    // L = 100: ZBASE = max(-300, -100 - 25) = -125 lies above zintf = -150, so the bottom layer
    // has no thickness (literally zintf - ZBASE = -25, and with khbot 30 RH = 1e4 / (4000 - 6000)).
    // RH = 1e4 / (8*10*50) = 2.5; RV = 25; RR = 100 / (3.14159 sqrt(20)) ln(8) = 14.800699.
    BasicDrainage thinBottom = drain(5);
    thinBottom.spacing = 100.0;
    thinBottom.basegw = -300.0;
    thinBottom.zintf = -150.0;
    thinBottom.khbot = 30.0;
    thinBottom.kvtop = 2.0;
    thinBottom.geofac = 4.8;
    // ipos 5 with geofac 0: ln(0) in RR, which counts as 0.
    BasicDrainage noGeometry = thinBottom;
    noGeometry.geofac = 0.0;
    const Case cases[] = {
        {"drain on the base under Ernst", onBase, 0.0},
        {"negative radial resistance", negativeRadial, 50.0 / 11.0},
        {"effective base above the interface", thinBottom, 50.0 / 42.300699},
        {"geometry factor 0", noGeometry, 50.0 / 27.5},
    };
    for (const Case& c : cases) {
        const double q = flux(c.d, -50.0);
        EXPECT_TRUE(std::isfinite(q)) << c.label;
        EXPECT_NEAR(q, c.expected, 1e-7 * std::max(1.0, c.expected)) << c.label;
    }
}

TEST(DrainFormula, InconsistentGeometryIsRegisteredAsFatal) {
    struct Case {
        const char* label;
        int ipos;
        double basegw, zintf;
        std::string summary;
    };
    const Case cases[] = {
        {"drain below the base", 2, -90.0, 0.0, "DBOT negative"},
        {"ipos 4 with the drain above the interface", 4, -300.0, -150.0, "check ZINTF and ZBOTDR"},
        {"ipos 5 with the drain below the interface", 5, -300.0, -60.0, "check ZINTF and ZBOTDR"},
    };
    for (const Case& c : cases) {
        BasicDrainage d = drain(c.ipos);
        d.basegw = c.basegw;
        d.zintf = c.zintf;
        d.khbot = d.kvtop = d.kvbot = 5.0;
        ErrorRegistry errors;
        Fluxes q{};
        EXPECT_FALSE(BOCODRB(d, -50.0, 0.0, 0.0, errors, q)) << c.label;
        int code = 0;
        std::string summary, source;
        errors.GETFATALERROR(1, code, summary, source);
        EXPECT_EQ(code, 9999) << c.label;
        EXPECT_EQ(summary.substr(0, c.summary.size()), c.summary) << c.label;
        EXPECT_EQ(source.substr(0, 8), "BOCODRB ") << c.label;
        EXPECT_NE(errors.GETERRORSTATUS(), 0) << c.label;
    }
}

TEST(FluxTable, InterpolatesOnTheGroundwaterDepth) {
    BasicDrainage d;
    d.dramet = 1;
    d.NRLEVS = 1;
    d.fluxTable = {10.0, 1.5, 100.0, 0.0};
    for (auto [gwl, q] : {std::pair{-55.0, 0.75}, {-5.0, 1.5}, {-200.0, 0.0}, {-10.0, 1.5}, {-82.0, 0.3}})
        EXPECT_NEAR(flux(d, gwl), q, 1e-12) << gwl;
}

TEST(ResistanceLevels, DrainageAndInfiltrationAsAllowed) {
    struct Case {
        const char* label;
        int swallo, swdtyp;
        std::vector<double> levels;  // water-level table of open water
        double gwl, pond, t, expected;
    };
    // Drain bottom -100 cm, drainage resistance 100 d, infiltration resistance 50 d.
    const Case cases[] = {
        {"drains above the bottom", 1, 1, {}, -50.0, 0.0, 0.0, 0.5},
        {"pipe infiltrates below its bottom when allowed", 1, 1, {}, -150.0, 0.0, 0.0, -1.0},
        {"infiltration only: no drainage", 2, 1, {}, -50.0, 0.0, 0.0, 0.0},
        {"infiltration only: infiltrates", 2, 1, {}, -150.0, 0.0, 0.0, -1.0},
        {"drainage only: no infiltration", 3, 1, {}, -150.0, 0.0, 0.0, 0.0},
        {"ponded surface adds the ponding", 1, 1, {}, 0.0, 2.0, 0.0, 1.02},
        {"open water drains against its level", 1, 2, {1.0, -80.0, 366.0, -80.0}, -50.0, 0.0, 0.0, 0.3},
        {"open water infiltrates from its level", 1, 2, {1.0, -80.0, 366.0, -80.0}, -90.0, 0.0, 0.0, -0.2},
        {"level interpolated at T + 1", 1, 2, {1.0, -80.0, 11.0, -60.0}, -50.0, 0.0, 4.0, 0.22},
        {"dry water course: no infiltration", 1, 2, {1.0, -100.0, 366.0, -100.0}, -150.0, 0.0, 0.0, 0.0},
        {"dry water course drains against its bottom",
         1,
         2,
         {1.0, -100.0, 366.0, -100.0},
         -50.0,
         0.0,
         0.0,
         0.5},
        {"water above the surface stays above it", 1, 2, {1.0, 5.0, 366.0, 5.0}, -10.0, 0.0, 0.0, -0.3},
    };
    for (const Case& c : cases) {
        BasicDrainage d;
        d.dramet = 3;
        d.NRLEVS = 1;
        ResistanceLevel& lev = d.levels[1];
        lev.drares = 100.0;
        lev.infres = 50.0;
        lev.zbotdr = -100.0;
        lev.swallo = c.swallo;
        lev.swdtyp = c.swdtyp;
        lev.levelTable = c.levels;
        EXPECT_NEAR(flux(d, c.gwl, c.pond, c.t), c.expected, 1e-12) << c.label;
    }
}

TEST(ResistanceLevels, EachLevelOnItsOwn) {
    BasicDrainage d;
    d.dramet = 3;
    d.NRLEVS = 2;
    d.levels[1] = ResistanceLevel{100.0, 50.0, kDrainAndInfiltrate, -100.0, kDrainWithoutLevel, {}};
    d.levels[2] =
        ResistanceLevel{20.0, 10.0, kDrainAndInfiltrate, -60.0, kOpenWater, {1.0, -30.0, 366.0, -30.0}};
    ErrorRegistry errors;
    Fluxes q{};
    q.fill(7.0);
    ASSERT_TRUE(BOCODRB(d, -50.0, 0.0, 0.0, errors, q));
    EXPECT_DOUBLE_EQ(q[1], 0.5);   // (-50 + 100) / 100
    EXPECT_DOUBLE_EQ(q[2], -2.0);  // (-50 + 30) / 10
    EXPECT_EQ(q[3], 7.0);          // levels beyond NRLEVS are left alone
}

}  // namespace
}  // namespace orvan::drainage
