// Solute transport: the balance of whole runs through the soil task routine, the stability of
// the explicit scheme under fast convection, the Freundlich isotherm with large exponents, and
// the decomposition factors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "soil/initsol.hpp"
#include "solute_column.hpp"

namespace orvan::solute_heat::testing {
namespace {

// A day of the hand-made weather, with a cloudburst that ponds the surface on `pondDay`.
soil::DayForcing weather(int d, int pondDay) {
    soil::DayForcing f = soil::testing::syntheticDay(d);
    if (d == pondDay) f.GROSSRAIN = f.DAYNETRAIN = 40.0;
    return f;
}

double massScale(const SoluteState& s) {
    return std::max({s.SOLSTART, s.SAMPRO, s.SQRAIN + s.SQIRR, s.DECTOT, -s.SQBOT});
}

TEST(SoluteBalanceTest, ClosesOverRunsWithRainOutflowAdsorptionDecompositionAndChainedSubRuns) {
    struct Case {
        const char* name;
        SoluteFile file;
        int subRuns;
    };
    SoluteFile rain;
    rain.cpre = 0.5;
    rain.cmli = 0.2;
    rain.ldis = 2.0;
    rain.ddif = 1.0;
    SoluteFile freundlich = rain;
    freundlich.swsp = 1;
    freundlich.kf = 0.5;
    freundlich.frexp = 0.8;
    SoluteFile decay = rain;
    decay.swdc = 1;
    decay.decpot = 0.02;
    const Case cases[] = {
        {"rain solute and outflow", rain, 1},
        {"Freundlich exponent 0.8", freundlich, 1},
        {"decomposition", decay, 1},
        {"chained sub-runs, pond on the last day", rain, 2},
    };
    for (const auto& [c, scheme] : {std::pair{cases[0], -1},
                                    {cases[1], -1},
                                    {cases[2], -1},
                                    {cases[3], -1},
                                    {cases[1], 1},
                                    {cases[2], 1},
                                    {cases[3], 1}}) {
        SCOPED_TRACE(::testing::Message() << c.name << (scheme == 1 ? ", implicit" : ", explicit"));
        SoluteColumnSetup setup;
        setup.solute = c.file;
        setup.solute.swsolscheme = scheme;
        SoluteColumn col(setup);
        ASSERT_TRUE(col.startSubRun(1));
        const int days = 60;
        ASSERT_TRUE(col.runDays(days, [&](int d) { return weather(d, days - 1); }));
        const SoluteState& s = col.solute();
        EXPECT_GT(s.SQRAIN, 0.0);
        EXPECT_LT(s.SQBOT, 0.0);  // solute left through the bottom
        if (c.file.swdc == 1) {
            EXPECT_GT(s.DECTOT, 0.0);
        }
        EXPECT_LT(std::fabs(soluteBalance(s)), 1.0e-9 * massScale(s));
        if (c.subRuns == 2) {
            // The cloudburst of the last day leaves a pond with solute for the next sub-run.
            ASSERT_GT(col.water().POND, 0.0);
            const double pondSolute = s.PONDSOL;
            ASSERT_GT(pondSolute, 0.0);
            ASSERT_TRUE(col.startSubRun(2));
            EXPECT_EQ(s.PONDSOL, pondSolute);
            EXPECT_EQ(s.SQRAIN, 0.0);
            ASSERT_TRUE(col.runDays(30, [&](int d) { return weather(d, -1); }));
            EXPECT_GT(s.SQRAIN, 0.0);
            EXPECT_LT(std::fabs(soluteBalance(s)), 1.0e-9 * massScale(s));
        }
    }
}

// A column of 5 cm compartments with a dispersion length of 0.5 cm under a steady downward flux
// of 6 cm/d at a water content of 0.4, the water state prescribed.
struct FastFlow {
    soil::SoilProfile p;
    soil::SoilWaterState w;
    SoluteState s;

    FastFlow() {
        soil::testing::setUniformColumn(p, 40, 5.0);
        soil::testing::setFunctionLayer(p.layers[1], soil::testing::loam());
        soil::computeGeometry(p);
        p.layers[1].dryBulkDensity = 1.5;
        for (int i = 1; i <= p.numnod; ++i) {
            w.THETA[i] = 0.4;
            w.FMOB[i] = 1.0;
        }
        for (int i = 1; i <= p.numnod + 1; ++i) w.QFLUX[i] = -6.0;
        w.QTOP = w.QBOT = -6.0;
        s.par.ldis = 0.5;
    }
};

TEST(SoluteStepTest, UnitPulseUnderFastConvectionStaysBetweenZeroAndOne) {
    FastFlow f;
    f.s.CML[3] = 1.0;
    f.s.SOLAMT[3] = 0.4;
    SoluteStepInputs in;
    in.dt = 0.5;  // time control's step, longer than the stable step
    in.dtmax = 0.5;
    double lowest = 0.0, highest = 0.0;
    for (int step = 0; step < 6; ++step) {
        SOLUTE(f.p, f.w, in, f.s);
        for (int i = 1; i <= f.p.numnod; ++i) {
            lowest = std::min(lowest, f.s.CML[i]);
            highest = std::max(highest, f.s.CML[i]);
        }
    }
    EXPECT_GT(f.s.substeps, 1);
    EXPECT_LT(f.s.DTSOLU, in.dt);
    EXPECT_GE(lowest, -1.0e-3);
    EXPECT_LE(highest, 1.0 + 1.0e-3);
    // The pulse has moved about 45 cm down, 9 compartments, and spread.
    const auto peak = std::max_element(f.s.CML.begin() + 1, f.s.CML.begin() + f.p.numnod + 1);
    EXPECT_NEAR(static_cast<double>(peak - f.s.CML.begin()), 3 + 9, 1.0);
}

TEST(SoluteStepTest, TinyAmountsMoveAsLargeOnesDo) {
    // A pulse of 1 and one of 1e-6 mg/cm3 (an amount of 4e-7 mg/cm3 of soil) pass the column
    // and leave through its bottom: transport is linear, so every amount and the mass that left
    // scale by 1e-6, and both balances close; no amount is discarded for being small.
    for (const int scheme : {0, 1}) {
        SCOPED_TRACE(scheme);
        std::vector<double> left, profile;
        for (const double c0 : {1.0, 1.0e-6}) {
            FastFlow f;
            f.s.par.swsolscheme = scheme;
            f.s.CML[3] = c0;
            f.s.SOLAMT[3] = 0.4 * c0;
            startSoluteBalance(f.p, f.s);
            SoluteStepInputs in;
            in.dt = 0.5;
            in.dtmax = 0.5;
            for (int step = 0; step < 26; ++step) {
                SOLUTE(f.p, f.w, in, f.s);
                SLTBAL(in, f.s);
            }
            EXPECT_LT(std::fabs(soluteBalance(f.s)), 1.0e-9 * f.s.SOLSTART);
            left.push_back(-f.s.SQBOT);
            profile.push_back(f.s.SAMPRO);
        }
        ASSERT_GT(left[0], 0.5 * 0.4 * 5.0);  // most of the pulse has left
        EXPECT_NEAR(left[1] / left[0], 1.0e-6, 1.0e-15);
        EXPECT_NEAR(profile[1] / profile[0], 1.0e-6, 1.0e-12);
    }
}

TEST(SoluteStepTest, StableStepBoundsConvectionAndDispersion) {
    FastFlow f;
    // V = 15 cm/d, D = ldis V = 7.5 cm2/d, dz = 5 cm: (-D + sqrt(D^2 + V^2 dz^2)) / V^2.
    const double convection = (std::sqrt(7.5 * 7.5 + 225.0 * 25.0) - 7.5) / 225.0;
    EXPECT_NEAR(stableSoluteStep(f.p, f.w, f.s), convection, 1.0e-12);
    // Without flow only the dispersion bound 0.5 dz^2 THETA / D remains, D at least 1e-8;
    // the step for time control is then dtmax.
    for (int i = 1; i <= f.p.numnod + 1; ++i) f.w.QFLUX[i] = 0.0;
    f.w.QTOP = f.w.QBOT = 0.0;
    EXPECT_NEAR(stableSoluteStep(f.p, f.w, f.s), 0.5 * 25.0 * 0.4 / 1.0e-8, 1.0);
    SoluteStepInputs in;
    in.dt = 0.2;
    in.dtmax = 0.3;
    SOLUTE(f.p, f.w, in, f.s);
    EXPECT_EQ(f.s.DTSOLU, 0.3);
    EXPECT_EQ(f.s.substeps, 1);
}

TEST(SoluteStepTest, BottomFluxIsBookedAsAppliedWhileAFrontLeaves) {
    FastFlow f;
    // A front at the bottom: the last compartments hold solute that leaves in this step.
    for (int i = 1; i <= f.p.numnod; ++i) {
        f.s.CML[i] = i > 30 ? 1.0 : 0.5;
        f.s.SOLAMT[i] = 0.4 * f.s.CML[i];
    }
    f.s.CML[f.p.numnod] = 2.0;
    f.s.SOLAMT[f.p.numnod] = 0.8;
    f.s.par.cpre = 0.5;  // the rain feeds the top at the concentration it has
    startSoluteBalance(f.p, f.s);
    SoluteStepInputs in;
    in.dt = 0.1;
    in.dtmax = 0.5;
    in.NETRAIN = 6.0;
    for (int step = 0; step < 5; ++step) {
        SOLUTE(f.p, f.w, in, f.s);
        SLTBAL(in, f.s);
    }
    EXPECT_LT(f.s.SQBOT, 0.0);
    EXPECT_LT(std::fabs(soluteBalance(f.s)), 1.0e-12 * f.s.SOLSTART);
}

TEST(SoluteStepTest, DecompositionFollowsSoilTemperatureAndMoisture) {
    FastFlow f;
    for (int i = 1; i <= f.p.numnod + 1; ++i) f.w.QFLUX[i] = 0.0;
    f.w.QTOP = f.w.QBOT = 0.0;
    SoluteParameters& par = f.s.par;
    par.decpot = 0.1;
    par.gampar = 0.08;
    par.rtheta = 0.8;  // twice the water content: moisture factor 0.5 with bexp = 1
    par.bexp = 1.0;
    par.fdepth[1] = 1.0;
    for (int i = 1; i <= f.p.numnod; ++i) {
        f.s.CML[i] = 1.0;
        f.s.SOLAMT[i] = 0.4;
    }
    std::vector<double> tsoil(soil::kNodeArraySize, 30.0);
    SoluteStepInputs in;
    in.dt = 0.01;
    in.heat = true;
    in.TSOIL = tsoil;
    SOLUTE(f.p, f.w, in, f.s);
    // KD THETA c dt dz in every compartment, with KD = exp(0.08 (30 - 20)) 0.1 0.5.
    const double kd = std::exp(0.8) * 0.1 * 0.5;
    EXPECT_NEAR(f.s.DECTOT, kd * 0.4 * 1.0 * 0.01 * 5.0 * f.p.numnod, 1.0e-14);
    EXPECT_NEAR(f.s.CML[7], 1.0 - kd * 0.01, 1.0e-12);
}

TEST(SoluteStepTest, MobileWaterExchangesWithImmobileWaterAndTheBalanceCloses) {
    FastFlow f;
    f.p.swmobi = 1;
    f.p.layers[1].thetim = 0.1;
    SoluteParameters& par = f.s.par;
    par.kmobil = 0.5;
    par.kf = 0.2;  // linear adsorption in both regions
    par.decpot = 0.05;
    par.rtheta = 0.3;
    par.bexp = 1.0;
    par.fdepth[1] = 1.0;
    par.cpre = 1.0;
    for (int i = 1; i <= f.p.numnod; ++i) {
        f.w.FMOB[i] = 0.8;
        par.cmli[i] = 0.5;
    }
    initialSolutes(f.p, f.w, f.s);
    for (int i = 1; i <= f.p.numnod; ++i) {
        // The mobile water carries a higher concentration than the immobile water.
        f.s.CML[i] = 1.0;
        f.s.SOLAMT[i] = 0.4 + 0.8 * 1.5 * 0.2;
    }
    startSoluteBalance(f.p, f.s);
    SoluteStepInputs in;
    in.dt = 0.05;
    in.NETRAIN = 6.0;
    for (int step = 0; step < 20; ++step) {
        SOLUTE(f.p, f.w, in, f.s);
        SLTBAL(in, f.s);
    }
    EXPECT_GT(f.s.CIM[20], 0.5);
    EXPECT_LT(f.s.CIM[20], f.s.CML[20]);
    EXPECT_GT(f.s.DECTOT, 0.0);
    EXPECT_LT(std::fabs(soluteBalance(f.s)), 1.0e-12 * f.s.SAMPRO);
}

TEST(IsothermTest, ConcentrationMeetsTheMassEquation) {
    struct Case {
        double amount, water, sorption, cref, frexp, start;
    };
    const Case cases[] = {
        {0.3, 0.3, 0.0, 1.0, 1.0, 0.0},    // no adsorption: amount / THETA
        {0.3, 0.3, 0.75, 1.0, 1.0, 0.5},   // linear
        {0.3, 0.3, 0.75, 1.0, 0.8, 0.5},   // Freundlich below 1
        {5.0, 0.3, 50.0, 1.0, 3.0, 0.01},  // strong adsorption, exponent 3: the substitution oscillates
        {2.0, 0.25, 80.0, 0.5, 2.5, 1.0}, {50.0, 0.2, 100.0, 2.0, 6.0, 1.0e-7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frexp);
        const double conc = isothermConcentration(c.amount, c.water, c.sorption, c.cref, c.frexp, c.start);
        ASSERT_TRUE(std::isfinite(conc));
        ASSERT_GT(conc, 0.0);
        const double mass = c.water * conc + c.sorption * c.cref * std::pow(conc / c.cref, c.frexp);
        // A relative error of 0.001 in the concentration moves the mass by at most frexp times that.
        EXPECT_NEAR(mass, c.amount, 0.001 * std::max(1.0, c.frexp) * c.amount);
    }
}

TEST(DecompositionFactorsTest, TemperatureAndMoisture) {
    const double g = 0.08;
    EXPECT_DOUBLE_EQ(temperatureFactor(g, 20.0), 1.0);
    EXPECT_DOUBLE_EQ(temperatureFactor(g, 10.0), std::exp(-0.8));
    EXPECT_DOUBLE_EQ(temperatureFactor(g, 40.0), temperatureFactor(g, 35.0));
    EXPECT_DOUBLE_EQ(temperatureFactor(g, 35.0), std::exp(15.0 * g));
    EXPECT_DOUBLE_EQ(moistureFactor(0.2, 0.4, 1.0), 0.5);
    EXPECT_DOUBLE_EQ(moistureFactor(0.45, 0.4, 1.0), 1.0);
    EXPECT_DOUBLE_EQ(moistureFactor(0.1, 0.0, 1.0), 1.0);
}

}  // namespace
}  // namespace orvan::solute_heat::testing
