// Canopy assimilation: the radiation of an instant keeps the day's PAR, and the daily gross
// assimilation of three points over the day and Gaussian depths in the canopy agrees with a fine
// integration of the same leaf model written out here, for a low and a high sun, a thin and a
// dense canopy, an overcast and a clear day.
#include "crop/assimilation.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "core/astro.hpp"

namespace orvan::crop {
namespace {

constexpr double kPi = 3.14159265358979323846;

// The solar constant of the day (W/m2) and the extraterrestrial radiation of the day (J/m2/d),
// integrated here over many instants.
double solarConstant(int day) {
    return 1370.0 * (1.0 + 0.033 * std::cos(2.0 * kPi * day / 365.0));
}
double extraterrestrial(int day, const weather::DayAstronomy& a) {
    const int n = 20000;
    double sum = 0.0;
    for (int k = 0; k < n; ++k) {
        const double hour = 24.0 * (k + 0.5) / n;
        sum += std::max(0.0, a.SINPROD + a.COSPROD * std::cos(2.0 * kPi * (hour + 12.0) / 24.0));
    }
    return solarConstant(day) * sum * 86400.0 / n;
}

// Gross assimilation (kg CO2/ha/h) of a canopy under one instant's light, integrated over `layers`
// layers: in each layer a shaded part absorbs the diffuse light and the scattered direct light,
// a sunlit part in addition the direct beam on leaves of a spherical angle distribution, whose
// absorption is averaged over many leaf inclinations; single leaves follow
// A = AMAX (1 - exp(-EFF I / AMAX)).
double canopyAssimilation(double amax, double eff, double lai, double kdif, const InstantRadiation& r,
                          int layers) {
    if (r.SINELEV <= 0.0) return 0.0;
    const double scatter = 0.2;
    const double sqv = std::sqrt(1.0 - scatter);
    const double refh = (1.0 - sqv) / (1.0 + sqv);
    const double refs = refh * 2.0 / (1.0 + 1.6 * r.SINELEV);
    const double kdirbl = (0.5 / r.SINELEV) * kdif / (0.8 * sqv);
    const double kdirt = kdirbl * sqv;
    const auto single = [&](double absorbed) { return amax * (1.0 - std::exp(-eff * absorbed / amax)); };
    double total = 0.0;
    const int inclinations = 40;
    for (int l = 0; l < layers; ++l) {
        const double depth = lai * (l + 0.5) / layers;
        const double diffuse = (1.0 - refs) * r.PARDIFFUSE * kdif * std::exp(-kdif * depth);
        const double beamTotal = (1.0 - refs) * r.PARBEAM * kdirt * std::exp(-kdirt * depth);
        const double beamDirect = (1.0 - scatter) * r.PARBEAM * kdirbl * std::exp(-kdirbl * depth);
        const double shadedLight = diffuse + beamTotal - beamDirect;
        const double shaded = single(shadedLight);
        // Sunlit leaves: the beam on a leaf is uniformly distributed between 0 and the beam
        // perpendicular to it for a spherical distribution of leaf angles.
        const double perpendicular = (1.0 - scatter) * r.PARBEAM / r.SINELEV;
        double sunlit = 0.0;
        for (int k = 0; k < inclinations; ++k)
            sunlit += single(shadedLight + perpendicular * (k + 0.5) / inclinations);
        sunlit /= inclinations;
        const double sunFraction = std::exp(-kdirbl * depth);
        total += (sunFraction * sunlit + (1.0 - sunFraction) * shaded) * lai / layers;
    }
    return total;
}

// The same integrated over the daylight period at `instants` instants (kg CO2/ha/d).
double dailyAssimilation(int day, const weather::DayAstronomy& a, double radiation, double amax, double eff,
                         double lai, double kdif, int instants) {
    const double sunrise = 12.0 - 0.5 * a.DAYLEN;
    double sum = 0.0;
    for (int k = 0; k < instants; ++k) {
        const double hour = sunrise + a.DAYLEN * (k + 0.5) / instants;
        const InstantRadiation r = RADIAT(day, hour, a.DAYLEN, a.SINPROD, a.COSPROD, radiation);
        sum += canopyAssimilation(amax, eff, lai, kdif, r, 100);
    }
    return sum * a.DAYLEN / instants;
}

TEST(Assimilation, RadiationOfTheInstantsAddsUpToTheDaysPar) {
    // Over the day the PAR of the instants adds up to half the global radiation; the diffuse
    // part follows the transmission of the atmosphere.
    for (const double lat : {0.0, 52.0, 60.0}) {
        for (const int day : {80, 173, 356}) {
            const weather::DayAstronomy a = weather::ASTRO(day, lat);
            const double top = extraterrestrial(day, a);
            for (const double transmission : {0.05, 0.2, 0.5, 0.8}) {
                SCOPED_TRACE(::testing::Message()
                             << "lat " << lat << " day " << day << " transmission " << transmission);
                const double radiation = transmission * top;
                const int n = 4000;
                double par = 0.0, diffuse = 0.0;
                for (int k = 0; k < n; ++k) {
                    const double hour = 24.0 * (k + 0.5) / n;
                    const InstantRadiation r = RADIAT(day, hour, a.DAYLEN, a.SINPROD, a.COSPROD, radiation);
                    EXPECT_GE(r.PARBEAM, 0.0);
                    EXPECT_GE(r.PARDIFFUSE, 0.0);
                    par += (r.PARBEAM + r.PARDIFFUSE) * 86400.0 / n;
                    diffuse += r.PARDIFFUSE * 86400.0 / n;
                }
                EXPECT_NEAR(par / (0.5 * radiation), 1.0, 2e-3);
                if (transmission <= 0.05) {
                    EXPECT_GT(diffuse / par, 0.95);  // overcast: nearly all diffuse
                }
                if (transmission >= 0.8) {
                    EXPECT_LT(diffuse / par, 0.5);  // clear: mostly direct
                }
            }
        }
    }
}

TEST(Assimilation, DailyTotalAgreesWithAFineIntegration) {
    const double amax = 30.0, eff = 0.45, kdif = 1.0;
    for (const double lat : {0.0, 52.0, 60.0}) {
        for (const int day : {173, 356}) {  // 21 June, 21 December
            const weather::DayAstronomy a = weather::ASTRO(day, lat);
            // An overcast and a clear day.
            for (const double transmission : {0.25, 0.7}) {
                const double radiation = transmission * extraterrestrial(day, a);
                for (const double lai : {0.5, 3.0, 6.0}) {
                    SCOPED_TRACE(::testing::Message() << "lat " << lat << " day " << day << " transmission "
                                                      << transmission << " LAI " << lai);
                    const double gauss =
                        TOTASS(day, a.DAYLEN, amax, eff, lai, kdif, radiation, a.SINPROD, a.COSPROD);
                    const double fine = dailyAssimilation(day, a, radiation, amax, eff, lai, kdif, 200);
                    ASSERT_GT(fine, 0.0);
                    EXPECT_NEAR(gauss / fine, 1.0, 0.01) << gauss << " against " << fine;
                }
            }
        }
    }
}

TEST(Assimilation, ThinCanopyTakesTheThreePointRuleOverDepth) {
    // Canopies thin enough for one layer of three Gaussian depths at every instant of the day
    // (the extinction over the canopy stays at most 4): the daily total of the three-point rules
    // over the day and over depth, with the model's constants. Values evaluated from these
    // equations apart from the model.
    struct Case {
        int day;
        double lat, lai, radiation, amax, eff, kdif, expected;
    };
    for (const Case& c : {Case{173, 52.1, 0.5, 22.0e6, 30.0, 0.45, 0.72, 170.77111375804546},
                          Case{120, 0.0, 1.0, 8.0e6, 40.0, 0.5, 0.6, 174.8962259365981},
                          Case{230, 52.1, 0.85, 14.0e6, 25.0, 0.4, 0.8, 183.21991091889788},
                          Case{356, -35.0, 1.2, 27.0e6, 35.0, 0.45, 0.72, 380.4786018851285}}) {
        const weather::DayAstronomy a = weather::ASTRO(c.day, c.lat);
        EXPECT_NEAR(TOTASS(c.day, a.DAYLEN, c.amax, c.eff, c.lai, c.kdif, c.radiation, a.SINPROD, a.COSPROD),
                    c.expected, 1e-9 * c.expected)
            << "day " << c.day << " lat " << c.lat << " LAI " << c.lai;
    }
}

TEST(Assimilation, NoAssimilationWithoutLeavesLightOrCapacity) {
    const weather::DayAstronomy a = weather::ASTRO(173, 52.0);
    const double rad = 20.0e6;
    EXPECT_EQ(TOTASS(173, a.DAYLEN, 30.0, 0.45, 0.0, 1.0, rad, a.SINPROD, a.COSPROD), 0.0);
    EXPECT_EQ(TOTASS(173, a.DAYLEN, 0.99e-10, 0.45, 3.0, 1.0, rad, a.SINPROD, a.COSPROD), 0.0);
    EXPECT_EQ(TOTASS(173, a.DAYLEN, 30.0, 0.45, 3.0, 1.0, 0.0, a.SINPROD, a.COSPROD), 0.0);
    EXPECT_EQ(ASSIM(30.0, 0.45, 3.0, 1.0, 0.0, 100.0, 100.0), 0.0);  // the sun below the horizon
    // More light, more leaves, a higher capacity: more assimilation.
    const double base = TOTASS(173, a.DAYLEN, 30.0, 0.45, 3.0, 1.0, rad, a.SINPROD, a.COSPROD);
    EXPECT_GT(TOTASS(173, a.DAYLEN, 30.0, 0.45, 3.0, 1.0, 1.5 * rad, a.SINPROD, a.COSPROD), base);
    EXPECT_GT(TOTASS(173, a.DAYLEN, 30.0, 0.45, 5.0, 1.0, rad, a.SINPROD, a.COSPROD), base);
    EXPECT_GT(TOTASS(173, a.DAYLEN, 40.0, 0.45, 3.0, 1.0, rad, a.SINPROD, a.COSPROD), base);
}

}  // namespace
}  // namespace orvan::crop
