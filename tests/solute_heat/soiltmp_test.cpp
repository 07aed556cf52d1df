// Soil temperatures on small columns built in memory: the thermal properties against an evaluation
// written out here, the numerical step against hand-solved columns and its heat balance, and the
// analytical wave.
#include "solute_heat/soiltmp.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "soil/initsol.hpp"

namespace orvan::solute_heat {
namespace {

// A composition by volume: sand plus silt, clay, organic matter, water, air.
struct Mix {
    double fq, fc, fo, w, a;
};

// Heat capacity (J/cm3/degree C): density times specific heat of each component.
double capacityOf(const Mix& m) {
    return (2.128e6 * m.fq + 2.385e6 * m.fc + 2.496e6 * m.fo + 4.18e6 * m.w + 1212.0 * m.a) / 1.0e6;
}

// Thermal conductivity (J/cm/degree C/d) as the weighted mean of the components.
double conductivityOf(const Mix& m) {
    const double lambda[5] = {8.8, 2.92, 0.25, 0.57, 0.025};
    const double dry[5] = {0.014463790103937243, 0.6628253686917971, 0.4500000047683716, 0.18264774684418247,
                           1.0};
    const double wet[5] = {0.2473996008780628, 0.7244178344452218, 1.2475610120703535, 1.0,
                           1.590126167238597};
    const auto mean = [&](const double* k, double w) {
        const double f[5] = {m.fq, m.fc, m.fo, w, m.a};
        double num = 0.0, den = 0.0;
        for (int j = 0; j < 5; ++j) {
            num += k[j] * f[j] * lambda[j];
            den += k[j] * f[j];
        }
        return num / den;
    };
    double wm;  // W/m/degree C
    if (m.w <= 0.02) {
        wm = 1.25 * mean(dry, m.w);
    } else if (m.w >= 0.05) {
        wm = mean(wet, m.w);
    } else {
        const double ld = 1.25 * mean(dry, 0.02), lw = mean(wet, 0.05);
        wm = ld + (lw - ld) * (m.w - 0.02) / 0.03;
    }
    return wm * 86400.0 / 100.0;
}

// A column of compartments of the given thicknesses in one layer of saturated water content
// thsat, every compartment with the same solid fractions.
struct Column {
    soil::SoilProfile p;
    soil::SoilWaterState s;
    HeatState heat;

    Column(const std::vector<double>& dz, double thsat, double fq = 0.5, double fc = 0.08, double fo = 0.02) {
        p.numnod = static_cast<int>(dz.size());
        p.numlay = 1;
        p.botcom[1] = p.numnod;
        p.layers[1].THSAT = thsat;
        for (int i = 1; i <= p.numnod; ++i) {
            p.dz[i] = dz[i - 1];
            p.fractionSandSilt[i] = fq;
            p.fractionClay[i] = fc;
            p.fractionOrganic[i] = fo;
            s.SATWC[i] = thsat;
            s.FMOB[i] = 1.0;
        }
        soil::computeGeometry(p);
        heat.settings.swshf = 2;
    }
    Mix mix(int i) const {
        const double w = 0.5 * (s.THETA[i] + s.THPREV[i]);
        return {p.fractionSandSilt[i], p.fractionClay[i], p.fractionOrganic[i], w, s.SATWC[i] - w};
    }
};

TEST(Devries, CapacityAndConductivityOfDryMoistAndSaturatedSoil) {
    struct Case {
        const char* what;
        Mix m;
    };
    const Case cases[] = {
        {"dry sand", {0.58, 0.02, 0.01, 0.01, 0.37}},
        {"at the dry limit", {0.58, 0.02, 0.01, 0.02, 0.36}},
        {"between dry and wet", {0.55, 0.05, 0.02, 0.035, 0.33}},
        {"at the wet limit", {0.55, 0.05, 0.02, 0.05, 0.31}},
        {"moist loam", {0.40, 0.15, 0.03, 0.25, 0.17}},
        {"saturated clay", {0.20, 0.30, 0.05, 0.45, 0.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> w{0.0, c.m.w}, pores{0.0, c.m.w + c.m.a}, fq{0.0, c.m.fq}, fc{0.0, c.m.fc},
            fo{0.0, c.m.fo}, cap(2), con(2);
        DEVRIES(1, w, pores, cap, con, fq, fc, fo);
        EXPECT_NEAR(cap[1], capacityOf(c.m), 1e-12 * capacityOf(c.m));
        EXPECT_NEAR(con[1], conductivityOf(c.m), 1e-12 * conductivityOf(c.m));
    }
    // A worked value: water 0.3, air 0.15, sand plus silt 0.4, clay 0.15.
    std::vector<double> w{0.0, 0.3}, pores{0.0, 0.45}, fq{0.0, 0.4}, fc{0.0, 0.15}, fo{0.0, 0.0}, cap(2),
        con(2);
    DEVRIES(1, w, pores, cap, con, fq, fc, fo);
    EXPECT_NEAR(cap[1], 2.4631, 5e-5);
}

TEST(Devries, WaterAboveThePoreSpaceLeavesNoAir) {
    std::vector<double> w{0.0, 0.42}, pores{0.0, 0.40}, fq{0.0, 0.5}, fc{0.0, 0.1}, fo{0.0, 0.0}, cap(2),
        con(2);
    DEVRIES(1, w, pores, cap, con, fq, fc, fo);
    const Mix m{0.5, 0.1, 0.0, 0.42, 0.0};
    EXPECT_NEAR(cap[1], capacityOf(m), 1e-12);
    EXPECT_NEAR(con[1], conductivityOf(m), 1e-9);
}

// One step of one and of two compartments, solved by hand from the heat balance of each
// compartment with the surface at the air temperature and an insulated bottom.
TEST(NumericalTemperatures, SmallColumnsMatchTheirHandSolution) {
    const double dt = 0.25, air = 18.0;
    {
        SCOPED_TRACE("one compartment");
        Column c({10.0}, 0.4);
        c.s.THETA[1] = 0.30;
        c.s.THPREV[1] = 0.26;
        c.heat.TSOIL[1] = 6.0;
        ASSERT_EQ(numericalTemperatures(c.p, c.s, air, dt, c.heat), 0);
        const double C = capacityOf(c.mix(1)) * 10.0 / dt, g = conductivityOf(c.mix(1)) / 5.0;
        EXPECT_NEAR(c.heat.TSOIL[1], (C * 6.0 + g * air) / (C + g), 1e-10);
    }
    {
        SCOPED_TRACE("two compartments");
        Column c({4.0, 6.0}, 0.4, 0.5, 0.08, 0.02);
        c.p.fractionClay[2] = 0.2;  // a different second compartment
        c.s.THETA[1] = 0.10, c.s.THPREV[1] = 0.14;
        c.s.THETA[2] = 0.35, c.s.THPREV[2] = 0.33;
        c.heat.TSOIL[1] = 5.0, c.heat.TSOIL[2] = 9.0;
        ASSERT_EQ(numericalTemperatures(c.p, c.s, air, dt, c.heat), 0);
        const double k1 = conductivityOf(c.mix(1)), k2 = conductivityOf(c.mix(2));
        const double top = k1 / 2.0, mid = 0.5 * (k1 + k2) / 5.0;  // conductances (J/cm2/degree C/d)
        const double c1 = capacityOf(c.mix(1)) * 4.0 / dt, c2 = capacityOf(c.mix(2)) * 6.0 / dt;
        // c1 (T1 - 5) = top (air - T1) - mid (T1 - T2);  c2 (T2 - 9) = mid (T1 - T2)
        const double a11 = c1 + top + mid, a12 = -mid, b1 = c1 * 5.0 + top * air;
        const double a21 = -mid, a22 = c2 + mid, b2 = c2 * 9.0;
        const double det = a11 * a22 - a12 * a21;
        EXPECT_NEAR(c.heat.TSOIL[1], (b1 * a22 - a12 * b2) / det, 1e-10);
        EXPECT_NEAR(c.heat.TSOIL[2], (a11 * b2 - a21 * b1) / det, 1e-10);
    }
}

// The heat gained by the column in one step equals the heat that entered through the surface.
TEST(NumericalTemperatures, OneStepConservesHeat) {
    Column c({1.0, 2.0, 3.0, 5.0, 8.0, 10.0, 20.0}, 0.43);
    for (int i = 1; i <= c.p.numnod; ++i) {
        c.s.THETA[i] = 0.05 + 0.05 * i;
        c.s.THPREV[i] = 0.08 + 0.045 * i;
        c.heat.TSOIL[i] = 3.0 + 1.5 * i;
        c.p.fractionClay[i] = 0.02 * i;
    }
    const std::vector<double> before(c.heat.TSOIL);
    const double dt = 0.4, air = 21.0;
    ASSERT_EQ(numericalTemperatures(c.p, c.s, air, dt, c.heat), 0);
    double gained = 0.0, scale = 0.0;
    for (int i = 1; i <= c.p.numnod; ++i) {
        EXPECT_NEAR(c.heat.work.HEATCAP[i], capacityOf(c.mix(i)), 1e-12);
        gained += c.p.dz[i] * c.heat.work.HEATCAP[i] * (c.heat.TSOIL[i] - before[i]);
        scale += c.p.dz[i] * c.heat.work.HEATCAP[i] * std::fabs(c.heat.TSOIL[i] - before[i]);
    }
    const double surface = c.heat.work.HEATCON[1] * (air - c.heat.TSOIL[1]) / c.p.DNODE[1] * dt;
    EXPECT_GT(gained, 0.0);
    EXPECT_NEAR(gained, surface, 1e-12 * scale);
}

TEST(NumericalTemperatures, UniformTemperatureEqualToTheAirStaysUnchanged) {
    Column c({2.0, 2.0, 5.0, 10.0, 10.0}, 0.4);
    for (int i = 1; i <= c.p.numnod; ++i) {
        c.s.THETA[i] = 0.1 + 0.05 * i;  // the water content changes over the step
        c.s.THPREV[i] = 0.3 - 0.02 * i;
        c.heat.TSOIL[i] = 12.5;
    }
    ASSERT_EQ(numericalTemperatures(c.p, c.s, 12.5, 0.5, c.heat), 0);
    for (int i = 1; i <= c.p.numnod; ++i) EXPECT_NEAR(c.heat.TSOIL[i], 12.5, 1e-12) << "compartment " << i;
    EXPECT_EQ(c.heat.TSOIL[c.p.numnod + 1], kNoTemperature);  // below the profile nothing is written
}

// With preferential flow the immobile water counts as water, and the air is what is left of the
// pores of the layer; without it the water is the mean of the step and the air the rest of SATWC.
TEST(NumericalTemperatures, WaterAndAirOfThePropertiesWithAndWithoutImmobileWater) {
    struct Case {
        const char* what;
        int swmobi;
        double theta, thprev, fmob, water, air;
    };
    const Case cases[] = {
        {"no preferential flow", 0, 0.20, 0.24, 1.0, 0.22, 0.45 - 0.22},
        {"mobile and immobile water", 1, 0.20, 0.24, 0.7, 0.22 + 0.3 * 0.08, 0.45 - 0.244},
        {"more water than pores", 1, 0.44, 0.44, 0.7, 0.44 + 0.3 * 0.08, 0.0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Column c({5.0, 5.0}, 0.45);
        c.p.swmobi = k.swmobi;
        c.p.layers[1].thetim = 0.08;
        for (int i = 1; i <= 2; ++i) {
            c.s.THETA[i] = k.theta;
            c.s.THPREV[i] = k.thprev;
            c.s.FMOB[i] = k.fmob;
            c.s.SATWC[i] = k.fmob * 0.45;  // the mobile pores
            if (k.swmobi == 0) c.s.SATWC[i] = 0.45;
            c.heat.TSOIL[i] = 10.0;
        }
        ASSERT_EQ(numericalTemperatures(c.p, c.s, 15.0, 0.1, c.heat), 0);
        const Mix m{0.5, 0.08, 0.02, k.water, k.air};
        EXPECT_NEAR(c.heat.work.HEATCAP[1], capacityOf(m), 1e-12);
        EXPECT_NEAR(c.heat.work.HEATCON[1], conductivityOf(m), 1e-9);
    }
}

TEST(AnalyticalTemperatures, YearlyWaveDampedAndDelayedWithDepth) {
    HeatSettings h;
    h.swshf = 1;
    h.tampli = 8.0;
    h.tmean = 10.0;
    h.ddamp = 100.0;
    h.timref = 200.0;
    // Just below the surface, on day timref, the wave is at its top.
    std::vector<double> Z{0.0, -0.001, -100.0}, T(3);
    analyticalTemperatures(2, Z, h, 200, T);
    EXPECT_NEAR(T[1], 10.0 + 0.99998 * 8.0, 1e-3);

    // At the damping depth: the swing is tampli/e and its top comes one radian (about 58 days) later.
    double top = -1e9, bottom = 1e9, topSurface = -1e9;
    int dayTop = 0, dayTopSurface = 0;
    for (int day = 1; day <= 365; ++day) {
        analyticalTemperatures(2, Z, h, day, T);
        if (T[2] > top) top = T[2], dayTop = day;
        if (T[1] > topSurface) topSurface = T[1], dayTopSurface = day;
        bottom = std::min(bottom, T[2]);
    }
    EXPECT_NEAR(0.5 * (top - bottom), 8.0 / std::numbers::e, 0.01);
    EXPECT_NEAR(dayTop - dayTopSurface, 1.0 / 0.0172, 1.0);
    EXPECT_NEAR(dayTopSurface, 200, 1);

    // SOILTMP gives the same profile for every step of the day, whatever the air temperature.
    soil::SoilProfile p;
    p.numnod = 2;
    p.Z = {0.0, -0.001, -100.0, 0.0};
    soil::SoilWaterState s;
    HeatState heat;
    heat.settings = h;
    ASSERT_EQ(SOILTMP(p, s, -30.0, 120, 0.1, heat), 0);
    analyticalTemperatures(2, Z, h, 120, T);
    EXPECT_DOUBLE_EQ(heat.TSOIL[1], T[1]);
    EXPECT_DOUBLE_EQ(heat.TSOIL[2], T[2]);
}

TEST(InitialTemperatures, FromTheFileOrFromTheWaveOfTheStartDay) {
    soil::SoilProfile p;
    p.numnod = 3;
    p.Z = {0.0, -1.0, -3.0, -10.0, 0.0};
    HeatState heat;
    heat.settings.swshf = 2;
    heat.settings.tempi = {0.0, 4.0, 5.0, 6.5, 99.0};
    initialTemperatures(p, 1, heat);
    EXPECT_EQ(heat.TSOIL[1], 4.0);
    EXPECT_EQ(heat.TSOIL[3], 6.5);
    EXPECT_EQ(heat.TSOIL[4], kNoTemperature);

    heat.settings = HeatSettings{1, 5.0, 11.0, 80.0, 190.0, {}};
    initialTemperatures(p, 32, heat);
    std::vector<double> T(4);
    analyticalTemperatures(3, p.Z, heat.settings, 32, T);
    for (int i = 1; i <= 3; ++i) EXPECT_DOUBLE_EQ(heat.TSOIL[i], T[i]);
}

}  // namespace
}  // namespace orvan::solute_heat
