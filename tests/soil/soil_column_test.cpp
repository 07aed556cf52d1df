// Whole-column checks of the soil water flow: mass conservation over a year, hydrostatic
// equilibrium, steady infiltration against Darcy's law, deep ponding and repeated steps.
#include "soil_column.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "soil/headcalc.hpp"
#include "model/hydraulics.hpp"
#include "textfmt/fixed_format.hpp"

namespace orvan::soil::testing {
namespace {

TEST(SoilColumnTest, YearWithRainEvaporationPondingAndRunoffConservesMass) {
    for (int swbotb : {7, 1}) {
        SCOPED_TRACE(swbotb);
        ColumnSetup setup;
        setup.numnod = 60;
        setup.dz = 2.5;
        setup.swbotb = swbotb;
        setup.gwli = -120.0;
        SoilColumn c(setup);
        ASSERT_TRUE(c.initialise());
        ASSERT_TRUE(c.runDays(365, syntheticDay));
        const auto& cum = c.task().balance.cumulative;
        EXPECT_GT(cum.runoff, 0.0);
        EXPECT_GT(cum.evaporationActual, 10.0);
        EXPECT_LT(cum.evaporationActual, cum.evaporationPotential);
        EXPECT_LT(cum.bottomFlux, 0.0);
        EXPECT_LT(std::fabs(c.task().balance.balanceError), 0.01);
        // The interface fluxes close the balance of the top: cumulative flux at the surface
        // equals the cumulative top flux of the solver steps within rounding.
        const double storageChange = c.water().storage + c.water().POND - c.task().balance.storageInitial;
        const double net = cum.rainNet + cum.bottomFlux - cum.runoff - cum.evaporationActual;
        EXPECT_NEAR(storageChange, net, 0.01);
    }
}

TEST(SoilColumnTest, HydrostaticProfileStaysAtEquilibriumInOneIteration) {
    for (int swbotb : {1, 6}) {
        SCOPED_TRACE(swbotb);
        ColumnSetup setup;
        setup.numnod = 40;
        setup.dz = 5.0;
        setup.swbotb = swbotb;
        setup.gwli = -150.0;
        SoilColumn c(setup);
        ASSERT_TRUE(c.initialise());
        const std::vector<double> h0(c.water().H.begin(), c.water().H.begin() + 41);
        int maxIter = 0;
        const auto calm = [](int) { return DayForcing{}; };
        for (int d = 0; d < 3; ++d) {
            ASSERT_TRUE(c.runDays(1, calm));
            maxIter = std::max(maxIter, c.sim().run.ITERNO);
        }
        EXPECT_EQ(maxIter, 1);
        for (int i = 1; i <= 40; ++i) EXPECT_NEAR(c.water().H[i], h0[i], 1.0e-6) << i;
        EXPECT_NEAR(c.task().balance.cumulative.bottomFlux, 0.0, 1.0e-9);
        EXPECT_NEAR(c.task().balance.balanceError, 0.0, 1.0e-9);
    }
}

// Conductivity of the loam at head h, directly from the Mualem-Van Genuchten relations.
double loamConductivity(double h) {
    const VanGenuchten v = loam();
    if (h >= 0.0) return v.ksat;
    const double m = 1.0 - 1.0 / v.n;
    const double se = std::pow(1.0 + std::pow(v.alpha * -h, v.n), -m);
    const double term = 1.0 - std::pow(1.0 - std::pow(se, 1.0 / m), m);
    return v.ksat * std::pow(se, v.l) * term * term;
}

// Steady head profile above a water table at zwt for a constant flux q (positive upward):
// dh/dz = -(1 + q/K(h)), integrated upward with fourth-order Runge-Kutta steps.
double darcyHead(double zwt, double q, double z) {
    const int steps = 20000;
    const double dz = (z - zwt) / steps;
    double h = 0.0;
    const auto f = [&](double hh) { return -(1.0 + q / loamConductivity(hh)); };
    for (int k = 0; k < steps; ++k) {
        const double k1 = f(h), k2 = f(h + 0.5 * dz * k1), k3 = f(h + 0.5 * dz * k2), k4 = f(h + dz * k3);
        h += dz * (k1 + 2.0 * k2 + 2.0 * k3 + k4) / 6.0;
    }
    return h;
}

TEST(SoilColumnTest, SteadyInfiltrationMatchesDarcyIntegration) {
    ColumnSetup setup;
    setup.numnod = 100;
    setup.dz = 1.0;
    setup.swbotb = 1;
    setup.gwli = -100.0;
    setup.pondmx = 0.0;
    SoilColumn c(setup);
    ASSERT_TRUE(c.initialise());
    const auto rain = [](int) {
        DayForcing f;
        f.GROSSRAIN = f.DAYNETRAIN = 0.5;
        return f;
    };
    ASSERT_TRUE(c.runDays(200, rain));
    EXPECT_NEAR(c.water().QTOP, -0.5, 1.0e-3);
    EXPECT_NEAR(c.water().QBOT, -0.5, 1.0e-3);
    const double zwt = c.water().GWL;
    EXPECT_NEAR(zwt, -100.0, 0.5);
    for (int i = 1; i <= 100; ++i) {
        const double z = c.profile().Z[i];
        if (z < zwt) continue;
        const double expected = darcyHead(-100.0, -0.5, z);
        EXPECT_NEAR(c.water().H[i], expected, std::max(0.01 * std::fabs(expected), 0.5)) << "z = " << z;
    }
}

TEST(SoilColumnTest, DeepPondingForcesMinimumStepAndWarnsOnce) {
    // Zero flux, and a given level far below the saturated bottom compartment: the given level
    // moves the bottom head, and a repeated step must not move it twice. Both iterations
    // (swsolver 1 Newton, 2 start conductivities) repeat and accept steps alike.
    const std::pair<int, int> cases[] = {{6, 1}, {6, 2}, {1, 1}, {1, 2}};
    for (const auto& [swbotb, swsolver] : cases) {
        SCOPED_TRACE(std::to_string(swbotb) + " swsolver " + std::to_string(swsolver));
        ColumnSetup setup;
        setup.numnod = 20;
        setup.dz = 1.0;
        setup.swbotb = swbotb;
        setup.pondmx = 200.0;
        setup.dtmin = 1.0e-3;
        setup.soil.ksat = 1.0;  // slow enough for the dry profile to hold the infiltration of a step
        SoilColumn c(setup);
        // A saturated top compartment over dry soil under a pond of 100 cm: the head of the top
        // compartment follows the pond.
        c.profile().swinco = 1;
        c.profile().hi[1] = 0.0;
        for (int i = 2; i <= 19; ++i) c.profile().hi[i] = -1000.0;
        c.profile().hi[20] = 5.0;
        c.profile().swsolver = swsolver;
        ASSERT_TRUE(c.initialise());
        c.water().POND = 100.0;
        // H(1) above 50 cm never passes the convergence test.
        Simulation& sim = c.sim();
        sim.run.FLDAYSTART = 1;
        const std::vector<double> h0(c.water().H.begin(), c.water().H.begin() + 21);
        const std::vector<double> kmean0(c.water().KMEAN.begin(), c.water().KMEAN.begin() + 22);
        const std::vector<double> cap0(c.water().CAP.begin(), c.water().CAP.begin() + 21);
        const double pond0 = c.water().POND;
        SOIL(2, sim);
        ASSERT_EQ(sim.run.REDOFLAG, 1);
        // The repeated step leaves the state and the sums as they were.
        for (int i = 1; i <= 20; ++i) {
            EXPECT_EQ(c.water().H[i], h0[i]) << i;
            EXPECT_EQ(c.water().CAP[i], cap0[i]) << i;
            EXPECT_EQ(c.water().KMEAN[i + 1], kmean0[i + 1]) << i;
        }
        EXPECT_EQ(c.water().POND, pond0);
        EXPECT_EQ(c.task().balance.cumulative.rainNet, 0.0);
        EXPECT_EQ(c.task().balance.cumulative.bottomFlux, 0.0);
        int redo = 0;
        while (sim.run.REDOFLAG == 1 && redo < 20) {
            ++redo;
            TIMER(2, sim);
            SOIL(2, sim);
        }
        EXPECT_EQ(sim.run.REDOFLAG, 0);
        EXPECT_EQ(sim.run.DTMINFLAG, 1);
        EXPECT_DOUBLE_EQ(sim.run.DT, setup.dtmin);
        EXPECT_TRUE(sim.errors.HASWARNINGS());
        int code = 0;
        std::string summary, source;
        sim.errors.GETWARNING(1, code, summary, source);
        EXPECT_EQ(code, 5010);
        EXPECT_EQ(std::string(textfmt::trimRight(source)), "HeadCalc");
        // Later failures of the run register no further warning.
        TIMER(2, sim);
        sim.run.DT = setup.dtmin;
        sim.run.DTMINFLAG = 1;
        SOIL(2, sim);
        SOIL(2, sim);
        sim.errors.GETWARNING(2, code, summary, source);
        EXPECT_EQ(code, -1);
    }
}

TEST(SoilColumnTest, SeepageFaceFixesZeroHeadAtTheBottom) {
    ColumnSetup setup;
    setup.numnod = 20;
    setup.dz = 5.0;
    setup.swbotb = 8;
    setup.gwli = -20.0;  // bottom compartment saturated
    SoilColumn c(setup);
    ASSERT_TRUE(c.initialise());
    const auto rain = [](int) {
        DayForcing f;
        f.GROSSRAIN = f.DAYNETRAIN = 2.0;
        return f;
    };
    ASSERT_TRUE(c.runDays(5, rain));
    EXPECT_NEAR(c.water().H[20], -c.profile().DNODE[21], 1.0e-9);
    EXPECT_LT(c.water().QBOT, 0.0);  // outflow through the seepage face
    EXPECT_LT(std::fabs(c.task().balance.balanceError), 1.0e-3);
}

TEST(SoilColumnTest, SuddenRainOnDrySurfaceAsksForMinimumStep) {
    ColumnSetup setup;
    setup.numnod = 20;
    setup.dz = 5.0;
    setup.gwli = -300.0;
    SoilColumn c(setup);
    ASSERT_TRUE(c.initialise());
    Simulation& sim = c.sim();
    c.water().QTOP = 0.2;  // evaporation in the previous step
    c.task().forcing.DAYNETRAIN = 5.0;
    c.task().forcing.NETRAIN = 5.0;
    sim.run.FLDAYSTART = 1;
    sim.run.DT = 0.01;
    SOIL(2, sim);
    EXPECT_EQ(sim.run.RESTARTFLAG, 1);
    EXPECT_EQ(c.water().QTOP, 0.2);  // the step is repeated from its start
    TIMER(2, sim);
    EXPECT_DOUBLE_EQ(sim.run.DT, setup.dtmin);
    SOIL(2, sim);
    EXPECT_EQ(sim.run.RESTARTFLAG, 0);
    EXPECT_LT(c.water().QTOP, -1.0);
}

TEST(SoilColumnTest, BalanceErrorGoesIntoPondThenIntoCorrectionRate) {
    // A step from t = 0.25 to 0.35 without any flux; the balance error is set through the
    // initial storage. The rest goes into a rate over the day from t: 1 - 0.25 = 0.75 d.
    struct Case {
        double pond, missing;          // ponding before the step, water missing from storage (cm)
        double pondAfter, errorAfter;  // cm
    };
    const Case cases[] = {
        {0.0, 0.3, 0.0, 0.3},    // no pond: the error stays
        {0.1, 0.3, 0.4, 0.0},    // pond takes the error
        {0.1, 0.6, 0.5, 0.2},    // pond full at pondmx 0.5: the error keeps the rest
        {0.1, -0.3, 0.0, -0.2},  // negative sum: the pond empties, the error keeps the rest
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.missing);
        ColumnSetup setup;
        setup.numnod = 10;
        setup.dz = 10.0;
        setup.swbalance = 1;
        SoilColumn c(setup);
        ASSERT_TRUE(c.initialise());
        SoilWaterState& s = c.water();
        s.QTOP = s.QBOT = s.QROSUM = 0.0;
        s.actualEvaporation = 0.0;
        s.POND = k.pond;
        c.task().balance.storageInitial = s.storage + k.pond + k.missing;
        INTEGRAL(c.profile(), s, c.task(), BalanceSettings{}, 0.25, 0.1, 0.0);
        EXPECT_NEAR(s.POND, k.pondAfter, 1e-12);
        EXPECT_NEAR(c.task().balance.balanceError, k.errorAfter, 1e-12);
        EXPECT_NEAR(c.task().top.correctionRate, -k.errorAfter / 0.75, 1e-12);
    }
}

TEST(SoilColumnTest, DrainageSumsPerLevelWheneverAnyLevelDrains) {
    // Level 1 drains 0.2 cm/d from compartment 10 while the total drainage flux QDRAIN is 0
    // (as when levels of opposite sign cancel): the level's sums do not depend on the total.
    ColumnSetup setup;
    setup.numnod = 10;
    setup.dz = 10.0;
    SoilColumn c(setup);
    ASSERT_TRUE(c.initialise());
    SoilWaterState& s = c.water();
    s.QDRA[1][10] = 0.2;
    s.QDRLEV[1] = 0.2;
    s.QDRAIN = 0.0;
    INTEGRAL(c.profile(), s, c.task(), BalanceSettings{}, 0.0, 0.5, 0.0);
    const WaterBalanceSums& b = c.task().balance;
    EXPECT_DOUBLE_EQ(b.period.drainage[1][10], 0.1);
    EXPECT_DOUBLE_EQ(b.cumulative.drainagePerLevel[1], 0.1);
    EXPECT_DOUBLE_EQ(b.cumulative.drainagePerCompartment[10], 0.1);
}

// Counts the calls of the task-1 processes.
class CountingProcesses : public SoilProcesses {
  public:
    void readSoluteFile(Simulation&) override { ++soluteFile; }
    void readHeatFile(Simulation&) override { ++heatFile; }
    void initialTemperatures(Simulation&) override { ++temperatures; }
    int soluteFile = 0, heatFile = 0, temperatures = 0;
};

TEST(SoilColumnTest, ContinuingSubRunKeepsSoilStateAndTemperatures) {
    ColumnSetup setup;
    setup.numnod = 10;
    setup.dz = 10.0;
    SoilColumn c(setup);
    ASSERT_TRUE(c.initialise());
    Simulation& sim = c.sim();
    for (int i = 1; i <= 10; ++i) c.water().H[i] = -33.0 - i;  // the state the first sub-run left
    const std::vector<double> h(c.water().H.begin(), c.water().H.begin() + 11);
    // The second sub-run reads its bottom boundary file, and no soil hydraulic file (there is none).
    std::ofstream(c.dir() / "second.bbc") << "swbotb = 6\n";
    sim.run.IRUN = 2;
    sim.run.key.FLCONSEC = 1;
    sim.run.key.bbcfil[2] = "second";
    sim.run.key.swhea = 1;
    sim.run.key.swsolu = 1;
    CountingProcesses counting;
    SOIL(1, sim, counting);
    EXPECT_EQ(c.task().bottom.swbotb, 6);
    EXPECT_EQ(counting.soluteFile, 0);
    EXPECT_EQ(counting.heatFile, 0);
    EXPECT_EQ(counting.temperatures, 0);
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(c.water().H[i], h[i]);
}

}  // namespace
}  // namespace orvan::soil::testing
