// Shrinkage cracks: the fit of the shrinkage characteristic and the stops on unsound crack
// parameters, the crack terms of one step (CRACK) on hand-made profiles, and the crack storage.
#include "soil/cracks.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "datafile/messages.hpp"
#include "datafile/reader_stop.hpp"
#include "datafile/units.hpp"
#include "model/simulation.hpp"
#include "core/stop.hpp"
#include "model/hydraulics.hpp"
#include "soil/initsol.hpp"
#include "soil/rdpfd.hpp"
#include "soil_fixtures.hpp"
#include "support/temp_dir.hpp"

namespace orvan::soil {
namespace {

struct CrackParameters {
    double shrina = 0.6, moisr1 = 0.9, moisrd = 0.1, zncrack = -5.0, geomf = 3.0, diampol = 40.0;
};

// A real as the data files write it: always with a decimal point or an exponent.
std::string real(double v) {
    std::ostringstream o;
    o.precision(17);
    o << v;
    std::string t = o.str();
    if (t.find_first_of(".eE") == std::string::npos) t += ".0";
    return t;
}

// A profile file of two layers, 10 cm deep in four compartments (centres at -0.5, -2, -4.5 and
// -8 cm), with the given crack parameters.
std::string profileText(const CrackParameters& c) {
    return "pondmx = 2.0\nswcfbs = 0\nswredu = 0\ndtmin = 1.0e-6\ndtmax = 0.2\nthetol = 0.0001\n"
           "gwlconv = 100.0\nmsteps = 10000\nswbalance = 0\nnumlay = 2\nnumnod = 4\nbotcom = 1 4\n"
           "dz = 1.0 2.0 3.0 4.0\nsolfil = 'topsoil' 'subsoil'\npsand = 0.5 0.6\npsilt = 0.3 0.2\n"
           "pclay = 0.2 0.2\norgmat = 0.05 0.0\nrds = 100.0\nswhyst = 0\nswscal = 0\nswmobi = 0\n"
           "swcrack = 1\nshrina = " +
           real(c.shrina) + "\nmoisr1 = " + real(c.moisr1) + "\nmoisrd = " + real(c.moisrd) +
           "\nzncrack = " + real(c.zncrack) + "\ngeomf = " + real(c.geomf) +
           "\ndiampol = " + real(c.diampol) +
           "\nrapcoef = 0.5\ndifdes = 0.2\nthetcr = 0.3 0.35\nswdivd = 0\nswinco = 2\ngwli = -150.0\n";
}

// The exponential branch of the void ratio at the moisture ratio v.
double voidRatio(double shra, double shrb, double s, double v) {
    return shra * v + s * std::exp(-shrb * v);
}

TEST(CrackParameters, FitConvergesToTheNegativeRootAndUnsoundParametersStop) {
    struct Case {
        const char* label;
        CrackParameters c;
        std::string keyword;  // empty: the parameters are sound
    };
    auto with = [](auto edit) {
        CrackParameters c;
        edit(c);
        return c;
    };
    const Case cases[] = {
        {"sound", CrackParameters{}, ""},
        {"geomf 0", with([](CrackParameters& c) { c.geomf = 0.0; }), "geomf"},
        {"diampol 0", with([](CrackParameters& c) { c.diampol = 0.0; }), "diampol"},
        {"shrina 0", with([](CrackParameters& c) { c.shrina = 0.0; }), "shrina"},
        {"moisr1 0", with([](CrackParameters& c) { c.moisr1 = 0.0; }), "moisr1"},
        {"zncrack below the profile", with([](CrackParameters& c) { c.zncrack = -9.0; }), "zncrack"},
        {"moisrd equal to shrina", with([](CrackParameters& c) { c.moisrd = c.shrina = 0.5; }), "moisrd"},
        {"moisrd above shrina", with([](CrackParameters& c) { c.shrina = 0.2, c.moisrd = 0.5; }), "moisrd"},
        {"iteration runs away",
         with([](CrackParameters& c) { c.shrina = 0.3, c.moisr1 = 0.1, c.moisrd = 0.001; }),
         "shrina, moisr1, moisrd"},
        {"iteration ends on the positive root",
         with([](CrackParameters& c) { c.shrina = 1.0, c.moisr1 = 0.2, c.moisrd = 0.01; }),
         "positive exponent"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        orvan::testing::TempDir dir;
        std::istringstream console;
        std::ostringstream screen;
        Simulation sim(dir.path(), console, screen);
        dir.write("test.pfd", profileText(k.c));
        const std::string file = profileFileName("", "test");
        SoilProfile p;
        if (k.keyword.empty()) {
            ASSERT_NO_THROW(RDPFD(sim, file, p));
            const ShrinkageFit fit = fitShrinkage(p.shrina, p.moisr1, p.moisrd);
            ASSERT_TRUE(fit.ok) << fit.problem;
            // The negative root of the iteration as written: about -1.037 for 0.6, 0.9, 0.1.
            EXPECT_NEAR(fit.SHRB, -1.037, 0.001);
            const double m = p.moisr1, s = p.shrina;
            EXPECT_NEAR(voidRatio(fit.SHRA, fit.SHRB, s, m), m + p.moisrd, 0.01 * (m + p.moisrd));
            const double slope = fit.SHRA - s * fit.SHRB * std::exp(-fit.SHRB * m);
            EXPECT_NEAR(slope, 1.0, 1.0e-12);
            // The initial state takes the same values and the reference compartment.
            computeGeometry(p);
            SoilWaterState w;
            initialCrackState(p, w);
            EXPECT_EQ(p.SHRB, fit.SHRB);
            EXPECT_EQ(p.KCRACK, 4);  // the first centre at or below zncrack = -5 cm
            continue;
        }
        try {
            RDPFD(sim, file, p);
            ADD_FAILURE() << "no stop";
        } catch (const Stop& stop) {
            const std::string what = stop.what();
            EXPECT_NE(what.find(" Fatal error in file: " + datafile::messageFileName(file)),
                      std::string::npos)
                << what;
            EXPECT_NE(what.find(k.keyword), std::string::npos) << what;
        }
    }
}

// The reference compartment is the first whose centre Z, as the profile geometry computes it, lies
// at or below zncrack. A zncrack written as the decimal depth of a centre of thin compartments
// differs from that Z only by rounding, which must decide as it does for Z itself.
TEST(CrackParameters, ReferenceCompartmentFollowsTheCentresOfTheGeometry) {
    struct Case {
        double dz, zncrack;
    };
    const Case cases[] = {{0.1, -0.65}, {0.1, -2.35}, {0.3, -4.35}, {0.7, -10.85}, {2.2, -29.7}, {1.0, -2.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zncrack);
        SoilProfile p;
        testing::setUniformColumn(p, 200, c.dz);
        p.zncrack = c.zncrack;
        computeGeometry(p);
        int expected = 0;
        for (int i = 1; i <= p.numnod && expected == 0; ++i)
            if (p.Z[i] <= p.zncrack) expected = i;
        ASSERT_GT(expected, 0);
        EXPECT_EQ(crackReferenceCompartment(p), expected);
    }
}

// A clay column of ten compartments of 2 cm with the given heads; crack reference at -3 cm
// (compartment 2), cracked zone at or below thetcr = 0.55.
class CrackColumn {
  public:
    explicit CrackColumn(const std::vector<double>& heads, double moisrd = 0.05, double moisr1 = 1.45) {
        testing::setUniformColumn(p, 10, 2.0);
        testing::setFunctionLayer(p.layers[1], {0.01, 0.60, 5.0, 0.003, -1.0, 1.12, 0.0});
        p.layers[1].thetcr = 0.55;
        p.swcrack = 1;
        p.shrina = 0.4;
        p.moisr1 = moisr1;
        p.moisrd = moisrd;
        p.zncrack = -3.0;
        p.geomf = 8.0;
        p.diampol = 40.0;
        p.rapcoef = 1.0;
        p.swinco = 1;
        for (int i = 1; i <= 10; ++i) p.hi[i] = heads[static_cast<std::size_t>(i - 1)];
        EXPECT_TRUE(INITSOL(p, s, errors, 7, {}, 0.0));
    }
    bool step(double dt = 0.1, double rain = 0.0) {
        return CRACK(p, s, c, errors, io, CrackStepInput{dt, rain, 0.0});
    }

    std::istringstream in;
    std::ostringstream screen;
    datafile::IoState io{".", in, screen};
    SoilProfile p;
    SoilWaterState s;
    CrackTerms c;
    ErrorRegistry errors;
};

constexpr double kWet = -5.0;     // swollen: above THSAT - 0.01
constexpr double kDry = -2000.0;  // in the cracked zone

std::vector<double> dryTop(int dry) {
    std::vector<double> h(10, kWet);
    for (int i = 0; i < dry; ++i) h[static_cast<std::size_t>(i)] = kDry + 200.0 * i;
    return h;
}

TEST(Crack, TermsOfOneStep) {
    struct Case {
        const char* label;
        std::vector<double> heads;
        double pond, stored, thetcr;
        bool open;                // crack area above 0
        double toCracks;          // PONDTOCRACK (cm)
        double zcb;               // crack bottom (cm)
        std::vector<int> inflow;  // compartments with lateral infiltration
    };
    const Case cases[] = {
        {"swollen reference, no cracked compartment, wet top",
         std::vector<double>(10, kWet),
         2.0,
         0.5,
         0.55,
         false,
         0.0,
         0.0,
         {}},
        {"open cracks take the whole pond; empty cracks give nothing",
         dryTop(5),
         2.0,
         0.0,
         0.55,
         true,
         2.0,
         -10.0,
         {}},
        {"stored water ends in the lowest cracked compartment",
         dryTop(5),
         0.0,
         0.05,
         0.55,
         true,
         0.0,
         -10.0,
         {5}},
        {"stored water fills the cracked zone to the top",
         dryTop(5),
         0.0,
         5.0,
         0.55,
         true,
         0.0,
         -10.0,
         {1, 2, 3, 4, 5}},
        {"no compartment in the cracked zone, dry top", dryTop(5), 0.0, 5.0, 0.1, true, 0.0, -2.0, {1}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        CrackColumn col(k.heads);
        col.p.layers[1].thetcr = k.thetcr;
        col.s.POND = k.pond;
        col.s.crackStorage = k.stored;
        ASSERT_TRUE(col.step());
        EXPECT_EQ(col.c.areaFraction > 0.0, k.open);
        EXPECT_EQ(col.c.surfaceToCracks, k.toCracks);
        EXPECT_EQ(col.c.crackBottom, k.zcb);
        EXPECT_DOUBLE_EQ(col.c.bypassFlow, col.p.rapcoef * k.stored);
        double total = 0.0;
        for (int i = 1; i <= 10; ++i) {
            const bool expected = std::find(k.inflow.begin(), k.inflow.end(), i) != k.inflow.end();
            EXPECT_EQ(col.s.QCRIN[i] > 0.0, expected) << i;
            if (!expected) {
                EXPECT_EQ(col.s.QCRIN[i], 0.0) << i;
            }
            total += col.s.QCRIN[i];
        }
        EXPECT_DOUBLE_EQ(col.c.totalInflow, total);
        if (k.inflow.size() == 1 && k.inflow.front() == 5) {
            EXPECT_GT(col.c.crackLevel, -10.0);
            EXPECT_LT(col.c.crackLevel, -8.0);
        }
    }
}

// The crack volume of compartment i (cm) at its water content.
double crackVolume(const CrackColumn& col, int i) {
    return shrinkageCharacteristic(col.p, 1, col.s.THETA[i]).volume * col.p.dz[i];
}

TEST(Crack, LateralInfiltrationIsContinuousAsTheCrackWaterPassesACompartmentBoundary) {
    CrackColumn col(dryTop(5));
    // The crack water crosses the boundary between compartments 5 and 4, then 4 and 3.
    double boundary = 0.0;
    for (int i = 5; i >= 3; --i) {
        boundary += crackVolume(col, i);
        if (i == 5) continue;
        double below = 0.0, above = 0.0, levelBelow = 0.0, levelAbove = 0.0;
        for (double f : {1.0 - 1.0e-9, 1.0 + 1.0e-9}) {
            col.s.crackStorage = boundary * f;
            ASSERT_TRUE(col.step());
            (f < 1.0 ? below : above) = col.c.totalInflow;
            (f < 1.0 ? levelBelow : levelAbove) = col.c.crackLevel;
        }
        SCOPED_TRACE(i);
        EXPECT_GT(below, 0.0);
        EXPECT_NEAR(above, below, 1.0e-6 * below);
        EXPECT_NEAR(levelAbove, levelBelow, 1.0e-6);
        EXPECT_NEAR(levelBelow, col.p.Z[i] + 0.5 * col.p.dz[i], 1.0e-6);  // the top of compartment i
    }
}

TEST(Crack, OutflowsAboveTheStoredWaterAreScaledToIt) {
    CrackColumn col(dryTop(5));
    col.p.rapcoef = 10000.0;
    col.s.crackStorage = 0.2;
    const double dt = 0.01, rain = 1.0;
    ASSERT_TRUE(col.step(dt, rain));
    const double held = 0.2 + rain * col.c.areaFraction * dt;
    EXPECT_GT(col.c.totalInflow, 0.0);
    EXPECT_NEAR((col.c.bypassFlow + col.c.totalInflow) * dt, held, 1.0e-15);
    EXPECT_GT(col.c.bypassFlow * dt, 0.9 * held);  // most of it leaves as bypass flow
    updateCrackStorage(col.s, col.c, CrackStepInput{dt, rain, 0.0});
    EXPECT_NEAR(col.s.crackStorage, 0.0, 1.0e-15);
    EXPECT_EQ(col.s.crackStoragePrevious, 0.2);
}

TEST(Crack, CharacteristicOutsideZeroToOneIsLimitedWithOneWarningPerLayer) {
    // moisr1 + moisrd above the moisture ratio of saturation: the constant branch gives a
    // negative volume loss.
    CrackColumn col(std::vector<double>(10, -100.0), 0.35, 1.2);
    ASSERT_LT(shrinkageCharacteristic(col.p, 1, col.s.THETA[2]).volume, -1.0e-3);
    col.s.crackStorage = 0.1;
    ASSERT_TRUE(col.step());
    ASSERT_TRUE(col.step());
    EXPECT_EQ(col.c.areaFraction, 0.0);
    EXPECT_EQ(col.c.totalInflow, 0.0);
    const std::string screen = col.screen.str();
    const std::string warning = "WARNING from Crack: layer 1:";
    const auto first = screen.find(warning);
    EXPECT_NE(first, std::string::npos) << screen;
    EXPECT_EQ(screen.find(warning, first + 1), std::string::npos) << screen;
}

TEST(Crack, MoistureRatiosAboveMoisr1GiveOneCrackVolume) {
    CrackColumn col(std::vector<double>(10, kWet), 0.01);
    const double thsat = col.p.layers[1].THSAT, solid = 1.0 - thsat;
    const CrackFractions at = shrinkageCharacteristic(col.p, 1, col.p.moisr1 * solid + 1.0e-9);
    EXPECT_GT(at.volume, 0.0);
    for (double theta : {col.p.moisr1 * solid + 0.001, 0.5 * (col.p.moisr1 * solid + thsat), thsat - 0.01}) {
        const CrackFractions f = shrinkageCharacteristic(col.p, 1, theta);
        EXPECT_EQ(f.volume, at.volume) << theta;
        EXPECT_EQ(f.area, at.area) << theta;
    }
    EXPECT_GT(shrinkageCharacteristic(col.p, 1, 0.4).volume, at.volume);
}

TEST(Crack, WithPreferentialFlowTheTotalWaterDecides) {
    // The mobile water alone is dry enough to crack; with the immobile water the reference
    // compartment is swollen and the top compartments leave the cracked zone.
    CrackColumn col(dryTop(5));
    col.p.layers[1].thetim = 0.25;
    for (int i = 1; i <= 10; ++i) col.s.FMOB[i] = 0.5;
    ASSERT_LT(col.s.THETA[2], col.p.layers[1].THSAT - 0.01);
    col.s.POND = 1.0;
    col.s.crackStorage = 1.0;
    ASSERT_TRUE(col.step());
    EXPECT_EQ(col.c.areaFraction, 0.0);
    EXPECT_EQ(col.c.surfaceToCracks, 0.0);
    EXPECT_EQ(col.c.crackBottom, 0.0);
    EXPECT_EQ(col.c.totalInflow, 0.0);
}

}  // namespace
}  // namespace orvan::soil
