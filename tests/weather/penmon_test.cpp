// Day length and Penman-Monteith rates against values worked out independently, step by step,
// from the equations in the doc comments (intermediate values quoted per case).
#include "weather/penmon.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "core/astro.hpp"

namespace orvan::weather {
namespace {

TEST(AstroTest, DayLengthAndSolarProducts) {
    struct Case {
        int day;
        double lat, DAYLEN, DAYLENP, SINPROD, COSPROD;
    };
    const Case cases[] = {
        {1, 0.0, 12.0, 12.57950516298291, 0.0, 0.9204605236142693},  // equator: always 12 h
        {172, 0.0, 12.0, 12.581433228644073, 0.0, 0.9174140907809542},
        {172, 52.1, 16.51483797072156, 17.72253306341456, 0.3140032979750574, 0.5635539179391852},
        {355, 52.1, 7.484936418736269, 8.575290634909704, -0.3140149295099926, 0.563549990233775},
        {80, -30.0, 12.03776673840514, 12.653927571523589, 0.0042811559670094465, 0.8659936654591187},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "day " << c.day << " lat " << c.lat);
        const DayAstronomy a = ASTRO(c.day, c.lat);
        EXPECT_NEAR(a.DAYLEN, c.DAYLEN, 1e-12);
        EXPECT_NEAR(a.DAYLENP, c.DAYLENP, 1e-12);
        EXPECT_NEAR(a.SINPROD, c.SINPROD, 1e-14);
        EXPECT_NEAR(a.COSPROD, c.COSPROD, 1e-14);
    }
}

TEST(AstroTest, HemispheresMirrorEachOther) {
    for (int day : {1, 100, 200, 300, 366}) {
        const DayAstronomy north = ASTRO(day, 45.0), south = ASTRO(day, -45.0);
        EXPECT_NEAR(north.DAYLEN + south.DAYLEN, 24.0, 1e-12) << "day " << day;
    }
}

struct PenmonCase {
    const char* what;
    int day;
    double lat, alt, RADGLOB, TMEAN, hum, wind, rsc;
    int swcf;
    double CFH;
    int CROPFLAG;
    double ETSOIL, ETDRY, ETWET;
};

// Angstrom coefficients as the weather part derives them from the latitude.
double angstromA(double lat) {
    return 0.4885 - 0.005200000014156103 * lat;
}
double angstromB(double lat) {
    return 0.1563 + 0.007400000002235174 * lat;
}

TEST(PenmonTest, RatesAgainstHandComputedDays) {
    const PenmonCase cases[] = {
        // Ra = 41805282 J/m2/d, (a + b) Ra = 31747767 < RADGLOB: n/N = 1; es = 2.064665, vpd = 0.864665,
        // h = 50 cm: ra_soil = 208.1491, ra_crop = 33.0551 s/m, Rnl = 6.557939 MJ/m2/d.
        {"bright summer day", 172, 52.1, 1.9, 33.0e6, 18.0, 1.2, 2.5, 70.0, 2, 50.0, 2, 6.669291407837589,
         6.254138663667167, 10.769334245975323},
        // es = 0.758014 < hum: ea = es, vpd = 0, so only the radiation term remains; n/N = 0.200452.
        {"humid winter day", 15, 52.1, 1.9, 2.5e6, 3.0, 1.0, 3.0, 70.0, 1, 1.1, 2, 0.06939358049015222,
         0.019195657303908074, 0.03343921182754061},
        // wind 0: u = 0.0001, ra_soil = 6920956.7 and ra_crop = 1242208.9 s/m (h = 40 cm): the
        // aerodynamic terms nearly vanish, the radiation terms remain.
        {"calm spring day", 120, 52.1, 1.9, 15.0e6, 12.0, 0.9, 0.0, 70.0, 2, 40.0, 2, 2.272836936333894,
         1.9910006999285468, 1.9910477287774127},
        // no crop: the canopy rates use the 12 cm reference height whatever CFH holds.
        {"bare soil", 120, 52.1, 1.9, 15.0e6, 12.0, 0.9, 2.0, 70.0, 2, 40.0, 1, 2.803723913874835,
         2.7331424722918314, 3.76045204906901},
        // very dark day: n/N = 0; Rnl = 0.675596 exceeds Rns of the soil, ETSOIL is held at 0.
        {"dark frosty day", 355, 52.1, 1.9, 0.2e6, -4.0, 0.3, 0.5, 70.0, 1, 1.0, 2, 0.0, 0.13522573684572148,
         0.1551655783732021},
    };
    for (const PenmonCase& c : cases) {
        SCOPED_TRACE(c.what);
        const PotentialRates r = PENMON(c.day, c.lat, c.alt, angstromA(c.lat), angstromB(c.lat), 0.15, 0.23,
                                        c.RADGLOB, c.TMEAN, c.hum, c.wind, c.rsc, c.swcf, c.CFH, c.CROPFLAG);
        EXPECT_NEAR(r.ETSOIL, c.ETSOIL, 1e-11);
        EXPECT_NEAR(r.ETDRY, c.ETDRY, 1e-11);
        EXPECT_NEAR(r.ETWET, c.ETWET, 1e-11);
        double s = -1, d = -1, w = -1;
        PENMON(c.day, c.lat, c.alt, angstromA(c.lat), angstromB(c.lat), 0.15, 0.23, c.RADGLOB, c.TMEAN, c.hum,
               c.wind, c.rsc, s, d, w, c.swcf, c.CFH, c.CROPFLAG);
        EXPECT_EQ(s, r.ETSOIL);
        EXPECT_EQ(d, r.ETDRY);
        EXPECT_EQ(w, r.ETWET);
    }
}

TEST(PenmonTest, CropHeightIsCappedAt295cm) {
    const double a = angstromA(52.1), b = angstromB(52.1);
    const PotentialRates tall = PENMON(172, 52.1, 0.0, a, b, 0.15, 0.23, 25e6, 18, 1.2, 2.5, 70, 2, 400.0, 2);
    const PotentialRates cap = PENMON(172, 52.1, 0.0, a, b, 0.15, 0.23, 25e6, 18, 1.2, 2.5, 70, 2, 295.0, 2);
    const PotentialRates lower =
        PENMON(172, 52.1, 0.0, a, b, 0.15, 0.23, 25e6, 18, 1.2, 2.5, 70, 2, 290.0, 2);
    EXPECT_EQ(tall.ETDRY, cap.ETDRY);
    EXPECT_EQ(tall.ETWET, cap.ETWET);
    EXPECT_NE(lower.ETWET, cap.ETWET);
}

}  // namespace
}  // namespace orvan::weather
