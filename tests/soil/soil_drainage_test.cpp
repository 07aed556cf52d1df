// How the soil task routine carries the drainage fluxes: the balance sums of each level and
// the end of the step at an error registered by a process.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "model/simulation.hpp"
#include "run/timer.hpp"
#include "soil/initsol.hpp"
#include "soil/soil.hpp"
#include "soil/soil_fixtures.hpp"
#include "support/temp_dir.hpp"

namespace orvan::soil {
namespace {

// Checks how the drainage fluxes enter the balance sums, and that a step of SOIL stops once a
// process has registered a fatal error. The first test calls INTEGRAL directly on hand-set fluxes;
// the second runs SOIL with a stub of the processes that fails at a chosen point and records how
// far the step came.
TEST(SoilDrainageSums, EveryLevelIsSummedAlsoWhenTheTotalIsZero) {
    SoilProfile p;
    testing::setUniformColumn(p, 2, 10.0);
    SoilWaterState s;
    SoilTaskState task;
    // Level 1 drains from compartment 2 what level 2 lets in at compartment 1.
    s.QDRLEV[1] = 0.3;
    s.QDRLEV[2] = -0.3;
    s.QDRAIN = 0.0;
    // The first index is the level, the second the compartment, both counted from 1.
    s.QDRA[1][2] = 0.3;
    s.QDRA[2][1] = -0.3;
    // With a step of 0.5 d, a flux of 0.3 adds 0.3 * 0.5 = 0.15 to its sum.
    INTEGRAL(p, s, task, BalanceSettings{1}, 0.0, 0.5, 0.0);
    const CumulativeWaterSums& c = task.balance.cumulative;
    EXPECT_EQ(c.drainageTotal, 0.0);
    EXPECT_DOUBLE_EQ(c.drainagePerLevel[1], 0.15);
    EXPECT_DOUBLE_EQ(c.drainagePerLevel[2], -0.15);
    // Compartment 1 holds only the inflow of level 2, so its sum is negative although level 1
    // drains.
    EXPECT_DOUBLE_EQ(c.drainagePerCompartment[1], -0.15);
    EXPECT_DOUBLE_EQ(c.drainagePerCompartment[2], 0.15);
    EXPECT_DOUBLE_EQ(task.balance.period.drainage[1][2], 0.15);
    EXPECT_DOUBLE_EQ(task.balance.period.drainage[2][1], -0.15);
}

// Processes of which one registers a fatal error; records which later ones were reached.
class FailingProcesses : public SoilProcesses {
  public:
    enum Where { InDivision, InSoilHeat, InSurfaceWater };
    explicit FailingProcesses(Where where) : where_(where) {}

    void drainageFluxes(Simulation& sim, int) override { sim.soil.water.QDRLEV[1] = 0.1; }
    void DIVDRA(Simulation& sim) override { fail(sim, InDivision); }
    void ROOTEX(Simulation&) override { rootExtraction = true; }
    void SOILTMP(Simulation& sim) override { fail(sim, InSoilHeat); }
    void surfaceWaterBalance(Simulation& sim) override { fail(sim, InSurfaceWater); }
    void SOLUTE(Simulation&) override { solute = true; }

    bool rootExtraction = false, solute = false;

  private:
    // Registers the error and returns normally, with no exception, so ending the step is left to
    // SOIL.
    void fail(Simulation& sim, Where where) {
        if (where == where_) sim.errors.SETFATALERROR(9999, "test failure", "test");
    }
    Where where_;
};

TEST(SoilDrainageSums, StepEndsAtTheErrorOfAProcess) {
    struct Case {
        const char* label;
        FailingProcesses::Where where;
        int swdra;
        bool rootExtraction;  // reached after the failing process?
    };
    // Root extraction comes after the division but before soil heat and surface water, so only the
    // first case expects it not to be reached.
    const Case cases[] = {
        {"division over the compartments", FailingProcesses::InDivision, 1, false},
        {"soil heat", FailingProcesses::InSoilHeat, 1, true},
        {"surface water", FailingProcesses::InSurfaceWater, 2, true},
    };
    for (const Case& c : cases) {
        orvan::testing::TempDir dir;
        std::istringstream in;
        std::ostringstream out;
        // A new simulation per case, so that the error status of one case cannot carry over into
        // the next.
        Simulation sim(dir.path(), in, out);
        SoilProfile& p = sim.soil.profile;
        testing::setUniformColumn(p, 10, 10.0);
        testing::setFunctionLayer(p.layers[1], {0.078, 0.43, 24.96, 0.036, 0.5, 1.56, 0.0});
        p.layers[1].cofani = 1.0;
        p.swdivd = 1;
        p.pondmx = 0.5;
        p.dtmin = 1.0e-5;
        p.dtmax = 0.2;
        p.thetol = 1.0e-4;
        p.gwlconv = 100.0;
        p.msteps = 1000;
        p.swinco = 2;
        // Within the column, which reaches 10 * 10 = 100 cm deep.
        p.gwli = -50.0;
        sim.soil.task.bottom.swbotb = 6;
        RunState& run = sim.run;
        run.key.SSDAY = 1;
        run.key.SSYEAR = 2016;
        run.key.ESDAY = 366;
        run.key.ESYEAR = 2016;
        run.key.fmay = 1;
        run.key.swdra = c.swdra;
        run.key.swhea = 1;
        run.key.swsolu = 1;
        run.IRUN = 1;
        run.IPASS = 2;
        // Called before INITSOL, which is given run.T.
        TIMER(1, sim);
        ASSERT_TRUE(INITSOL(p, sim.soil.water, sim.errors, 6, {}, run.T)) << c.label;
        // Rain that is not zero, so that a balance summed in spite of the error would show in
        // rainNet.
        sim.soil.task.forcing.NETRAIN = 0.5;
        run.FLDAYSTART = 1;
        FailingProcesses processes(c.where);
        SOIL(2, sim, processes);
        EXPECT_NE(sim.errors.GETERRORSTATUS(), 0) << c.label;
        EXPECT_EQ(processes.rootExtraction, c.rootExtraction) << c.label;
        // Solute transport comes after the three failing points, so no case may reach it.
        EXPECT_FALSE(processes.solute) << c.label;
        if (c.where == FailingProcesses::InSoilHeat) {
            // An exact zero: the sum must still be untouched, not merely small.
            EXPECT_EQ(sim.soil.task.balance.cumulative.rainNet, 0.0)
                << c.label << ": balance of a failed step";
        }
    }
}

}  // namespace
}  // namespace orvan::soil
