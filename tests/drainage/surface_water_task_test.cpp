// The surface-water system as the soil time step runs it: the inflow of the reservoir follows
// the level fluxes the soil part ended the step with.
#include "drainage/surface_water_task.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "drainage/surface_water_fixture.hpp"
#include "model/simulation.hpp"
#include "support/temp_dir.hpp"

namespace orvan::drainage {
namespace {

TEST(SurfaceWaterStep, InflowIsTheSecondaryLevelsAsTheSoilLeftThem) {
    orvan::testing::TempDir dir;
    std::istringstream in;
    std::ostringstream screen;
    Simulation sim(dir.path(), in, screen);
    sim.drainage.surface = testing::oneDitch(kPrimaryAndSecondary);
    SurfaceWaterSystem& s = sim.drainage.surface;
    s.nrsrf = 2;
    s.NRPRI = 1;
    s.levels[2] = s.levels[1];
    s.levels[1].zbotdr = -150.0;
    s.WLPTAB = {1.0, -120.0, 366.0, -120.0};
    testing::withStorageTable(s);
    sim.soil.profile.numnod = 1;
    sim.soil.profile.dz[1] = 100.0;
    sim.drainage.reservoir.WLS = sim.drainage.reservoir.WLST = -90.0;
    sim.drainage.reservoir.WST = WSTLEV(-90.0, s.STORTAB, sim.errors);
    sim.run.T = 10.0;
    sim.run.DT = 0.5;
    struct Case {
        double primary, secondary;  // the level fluxes after the bottom boundary (cm/d)
        double staleInflow;         // what the exchange had computed before
    };
    // The bottom boundary scaled the secondary flux from 0.4 to 0.1; a step without groundwater
    // left every level at 0.
    for (const Case c : {Case{0.3, 0.1, 0.4}, Case{0.0, 0.0, 0.4}}) {
        sim.soil.water.QDRLEV = {0.0, c.primary, c.secondary, 0.0, 0.0, 0.0};
        sim.drainage.QDRTOT = c.staleInflow;
        const double before = sim.drainage.reservoir.CQDRD;
        surfaceWaterStep(sim);
        EXPECT_EQ(sim.drainage.QDRTOT, c.secondary);
        EXPECT_DOUBLE_EQ(sim.drainage.reservoir.CQDRD - before, c.secondary * 0.5);
        EXPECT_EQ(sim.run.clockIn.WLS, sim.drainage.reservoir.WLS);
        EXPECT_EQ(sim.drainage.reservoir.WLPRI, -120.0);  // for the next step
    }
    EXPECT_EQ(sim.errors.GETERRORSTATUS(), 0);
}

}  // namespace
}  // namespace orvan::drainage
