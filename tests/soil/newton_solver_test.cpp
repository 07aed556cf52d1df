// The two iterations of the water flow solver: layered columns under steady rain against the
// steady state of the discrete equations, the waves of the iteration with the start
// conductivities where it is unstable, a transient wetting front, and the two iterations side
// by side where both are stable.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "model/hydraulics.hpp"
#include "soil_column.hpp"

namespace orvan::soil::testing {
namespace {

const VanGenuchten kClay{0.10, 0.40, 10.0, 0.01, 0.5, 1.1};
const VanGenuchten kLoam{0.08, 0.43, 50.0, 0.04, 0.5, 1.6};
const VanGenuchten kSand{0.045, 0.43, 1000.0, 0.15, 0.5, 3.0};

constexpr int kNewton = 1;
constexpr int kStartConductivities = 2;

DayForcing rainOf(double rate) {
    DayForcing f;
    f.GROSSRAIN = f.DAYNETRAIN = rate;
    return f;
}

// Conductivity of compartment i at head h, through the node functions of the scheme.
double conductivityAt(SoilColumn& c, int i, double h) {
    return HCONODE(c.profile(), c.water(), c.sim().errors, i, THENODE(c.profile(), c.water(), i, h));
}

// Root of the increasing function f between lo (f < 0) and hi (f > 0), by bisection.
template <class F>
double bisect(F f, double lo, double hi) {
    for (int k = 0; k < 200 && hi - lo > 1.0e-13 * std::max(1.0, std::fabs(lo)); ++k) {
        const double mid = 0.5 * (lo + hi);
        (f(mid) < 0.0 ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

// The steady state of the discrete equations with a flux q downward through every interface and
// free drainage: K(H(n)) = q at the bottom, then upward for each interface j the head H(j-1) that
// carries q, (K(j-1) + K(j))/2 ((H(j-1) - H(j))/DNODE(j) + 1) = q. Above H(j) - DNODE(j) the
// left side rises from 0 with H(j-1), so the root there is unique.
std::vector<double> discreteSteadyState(SoilColumn& c, double q) {
    const SoilProfile& p = c.profile();
    const int n = p.numnod;
    std::vector<double> h(n + 1, 0.0);
    h[n] = bisect([&](double x) { return conductivityAt(c, n, x) - q; }, -1.0e5, 0.0);
    for (int j = n; j >= 2; --j) {
        const double kj = conductivityAt(c, j, h[j]);
        const auto f = [&](double x) {
            return 0.5 * (conductivityAt(c, j - 1, x) + kj) * ((x - h[j]) / p.DNODE[j] + 1.0) - q;
        };
        const double lo = h[j] - p.DNODE[j];
        double hi = h[j] + 1.0;
        while (f(hi) <= 0.0) hi += 2.0 * (hi - lo);
        h[j - 1] = bisect(f, lo, hi);
    }
    return h;
}

// 50 cm of the top soil over 150 cm of the bottom soil in 1 cm compartments, free drainage,
// starting hydrostatic over a groundwater level at the bottom of the profile.
ColumnSetup layeredSetup() {
    ColumnSetup setup;
    setup.numnod = 200;
    setup.dz = 1.0;
    setup.gwli = -200.0;
    setup.pondmx = 0.0;
    return setup;
}

void setLayers(SoilColumn& c, const VanGenuchten& top, const VanGenuchten& bottom) {
    SoilProfile& p = c.profile();
    p.numlay = 2;
    p.botcom[1] = 50;
    p.botcom[2] = 200;
    setFunctionLayer(p.layers[1], top);
    setFunctionLayer(p.layers[2], bottom);
}

TEST(NewtonSolver, LayeredColumnsReachTheSteadyStateOfTheDiscreteEquations) {
    constexpr double kRain = 0.5;  // cm/d, for a year
    struct Case {
        const char* name;
        VanGenuchten top, bottom;
        bool startConductivitiesStable;  // the iteration with the start conductivities settles too
    };
    const Case cases[] = {
        {"clay over sand", kClay, kSand, false},
        {"loam over sand", kLoam, kSand, true},
        {"sand over loam", kSand, kLoam, true},
    };
    for (const Case& k : cases) {
        for (int swsolver : {0, kNewton, kStartConductivities}) {
            SCOPED_TRACE(std::string(k.name) + ", swsolver " + std::to_string(swsolver));
            SoilColumn c(layeredSetup());
            setLayers(c, k.top, k.bottom);
            c.profile().swsolver = swsolver;
            ASSERT_TRUE(c.initialise());
            const auto rain = [](int) { return rainOf(kRain); };
            ASSERT_TRUE(c.runDays(364, rain));
            // The largest change of a head from one step to the next on the last day.
            double stepChange = 0.0;
            c.onAcceptedStep = [&] {
                for (int i = 1; i <= 200; ++i)
                    stepChange = std::max(stepChange, std::fabs(c.water().H[i] - c.water().HPREV[i]));
            };
            ASSERT_TRUE(c.runDays(1, rain));
            const std::vector<double> steady = discreteSteadyState(c, kRain);
            double worst = 0.0;  // largest relative deviation from the steady state
            for (int i = 1; i <= 200; ++i)
                worst = std::max(worst, std::fabs(c.water().H[i] - steady[i]) / std::fabs(steady[i]));
            if (swsolver == kStartConductivities && !k.startConductivitiesStable) {
                // The gravity term of the start conductivities is explicit in time: in this clay
                // its stability limit lies far below the step, and the heads keep travelling in
                // waves of several cm around the steady state.
                EXPECT_GT(worst, 0.01);
                EXPECT_GT(stepChange, 0.5);
                EXPECT_GT(c.task().solver.startConductivitySteps, 0);
                continue;
            }
            if (swsolver != kStartConductivities) {
                EXPECT_LT(worst, 1.0e-4);
                EXPECT_LT(stepChange, 1.0e-6);
                EXPECT_NEAR(c.water().QBOT, -kRain, 1.0e-4);
            } else {
                // Where they are stable the start conductivities still leave the heads moving
                // around the steady state by some 1e-4 of their value (2e-4 to 7e-4 after one to
                // four years, whichever way the step's water content is taken).
                EXPECT_LT(worst, 1.0e-3);
                EXPECT_NEAR(c.water().QBOT, -kRain, 1.0e-3);
            }
        }
    }
}

TEST(NewtonSolver, ZeroSwitchesToNewtonExactlyWhereTheLimitIsExceeded) {
    // The clay's limit 2 K C/(dK/dh)^2 lies far below dtmax: the steps there are Newton steps.
    // A loam column draining from hydrostatic equilibrium stays within it at dtmax 0.01 d.
    struct Case {
        const char* name;
        VanGenuchten soil;
        double dtmax;
        bool newtonExpected;
    };
    const Case cases[] = {{"clay", kClay, 0.2, true}, {"loam", kLoam, 0.01, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ColumnSetup setup;
        setup.numnod = 40;
        setup.dz = 2.5;
        setup.soil = k.soil;
        setup.gwli = -100.0;
        setup.dtmax = k.dtmax;
        SoilColumn c(setup);
        ASSERT_TRUE(c.initialise());
        ASSERT_TRUE(c.runDays(5, [](int) { return rainOf(0.3); }));
        const SolverWork& w = c.task().solver;
        EXPECT_EQ(w.newtonSteps > 0, k.newtonExpected);
        EXPECT_EQ(w.stabilityReported, k.newtonExpected);
        if (k.newtonExpected) {
            EXPECT_LT(w.unstableLimit, k.dtmax);
            // Reported once, as a note that the Newton iteration takes over.
            const std::string screen = c.screen();
            EXPECT_NE(screen.find("such steps are solved by the Newton iteration"), std::string::npos)
                << screen;
            EXPECT_EQ(screen.find("HeadCalc"), screen.rfind("HeadCalc")) << screen;
        } else {
            EXPECT_EQ(c.screen().find("HeadCalc"), std::string::npos);
        }
    }
}

// Depth (cm, negative) at which the heads cross h, linear between the compartment centres.
double depthOfHead(SoilColumn& c, double h) {
    const SoilProfile& p = c.profile();
    for (int i = 2; i <= p.numnod; ++i) {
        const double a = c.water().H[i - 1], b = c.water().H[i];
        if ((a - h) * (b - h) <= 0.0 && a != b) return p.Z[i - 1] + (h - a) / (b - a) * (p.Z[i] - p.Z[i - 1]);
    }
    return 0.0;
}

TEST(NewtonSolver, WettingFrontMatchesAConvergedSolution) {
    // 1 cm/d of rain onto a loam at -200 cm, 100 compartments of 1 cm, free drainage: after 10
    // days the head of -100 cm lies at -80.57 cm in a solution converged at 0.1 cm compartments
    // and tight tolerances.
    ColumnSetup setup;
    setup.numnod = 100;
    setup.dz = 1.0;
    setup.soil = kLoam;
    setup.pondmx = 0.0;
    SoilColumn c(setup);
    c.profile().swinco = 1;
    for (int i = 1; i <= 100; ++i) c.profile().hi[i] = -200.0;
    c.profile().swsolver = kNewton;
    ASSERT_TRUE(c.initialise());
    ASSERT_TRUE(c.runDays(10, [](int) { return rainOf(1.0); }));
    EXPECT_NEAR(depthOfHead(c, -100.0), -80.57, 0.2);
    EXPECT_LT(std::fabs(c.task().balance.balanceError), 1.0e-3);
    EXPECT_EQ(c.task().solver.startConductivitySteps, 0);
}

TEST(NewtonSolver, SolvesTheEquationsOfTheStartConductivities) {
    // Rain, evaporation and a cloudburst with ponding and runoff over a loam, with each kind of
    // bottom boundary, a table layer, preferential flow and hysteresis, at steps short enough
    // for the start conductivities to be accurate: both iterations give the same water.
    struct Case {
        const char* name;
        int swbotb;
        int swhyst, swmobi;
        bool table;
    };
    const Case cases[] = {
        {"free drainage", 7, 0, 0, false}, {"given level", 1, 0, 0, false},
        {"no flux", 6, 0, 0, false},       {"seepage face", 8, 0, 0, false},
        {"table layer", 7, 0, 0, true},    {"preferential flow", 7, 0, 1, false},
        {"hysteresis", 7, 1, 0, false},
    };
    constexpr int kDays = 25;  // the cloudburst falls on day 21
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CumulativeWaterSums sums[2];
        double balanceError[2];
        std::vector<double> heads[2];
        for (int run = 0; run < 2; ++run) {
            ColumnSetup setup;
            setup.numnod = 40;
            setup.dz = 2.5;
            setup.swbotb = k.swbotb;
            setup.gwli = k.swbotb == 8 ? -95.0 : -120.0;
            setup.dtmax = 0.002;
            setup.soil.alphaWet = 0.06;
            SoilColumn c(setup);
            SoilProfile& p = c.profile();
            if (k.table) setTableLayer(p.layers[1]);
            p.swhyst = k.swhyst;
            p.tau = 0.2;
            p.swmobi = k.swmobi;
            if (k.swmobi == 1) {
                SoilLayer& L = p.layers[1];
                L.pf1 = 1.0, L.fm1 = 1.0, L.pf2 = 3.0, L.fm2 = 0.6, L.thetim = 0.1;
            }
            p.swsolver = run == 0 ? kNewton : kStartConductivities;
            ASSERT_TRUE(c.initialise());
            ASSERT_TRUE(c.runDays(kDays, syntheticDay));
            EXPECT_EQ(run == 0 ? c.task().solver.startConductivitySteps : c.task().solver.newtonSteps, 0);
            balanceError[run] = c.task().balance.balanceError;
            sums[run] = c.task().balance.cumulative;
            heads[run].assign(c.water().H.begin() + 1, c.water().H.begin() + 41);
        }
        EXPECT_LT(std::fabs(balanceError[0]), std::fabs(balanceError[1]) + 0.01);
        EXPECT_GT(sums[1].runoff, 1.0);
        EXPECT_NEAR(sums[0].bottomFlux, sums[1].bottomFlux, 0.005 * std::fabs(sums[1].bottomFlux) + 0.01);
        EXPECT_NEAR(sums[0].evaporationActual, sums[1].evaporationActual, 0.005 * sums[1].evaporationActual);
        // Even at 0.002 d the start conductivities let a little more of the cloudburst run off.
        EXPECT_NEAR(sums[0].runoff, sums[1].runoff, 0.02 * sums[1].runoff);
        for (std::size_t i = 0; i < heads[0].size(); ++i)
            EXPECT_NEAR(heads[0][i], heads[1][i], 0.005 * std::fabs(heads[1][i]) + 0.05)
                << "compartment " << i + 1;
    }
}

}  // namespace
}  // namespace orvan::soil::testing
