// The soil time step on what used to break it: a dry sand wetted by rain, the correction of a
// given groundwater level, a trial state without groundwater table, root uptake from a
// compartment that holds little water, and the closing account of a run (steps without
// convergence, balance errors, overflowing fields). The realistic cases are in
// tests/cases/soil_water_cases_test.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "model/hydraulics.hpp"
#include "model/output_files.hpp"
#include "soil/bottom_boundary.hpp"
#include "soil/rootex.hpp"
#include "soil/run_quality.hpp"
#include "soil_column.hpp"

namespace orvan::soil {
namespace {

using testing::ColumnSetup;
using testing::SoilColumn;
using testing::VanGenuchten;

// The Carsel and Parrish (1988) parameters of sand.
VanGenuchten sand() {
    return {0.045, 0.43, 712.8, 0.145, 0.5, 2.68};
}

DayForcing rainDay(double rain, double peva = 0.1) {
    DayForcing f;
    f.GROSSRAIN = f.DAYNETRAIN = rain;
    f.PEVA = peva;
    return f;
}

// After every accepted step: no pond below 0 and the step converged.
void watchSteps(SoilColumn& c, double& lowestPond) {
    lowestPond = 0.0;
    c.onAcceptedStep = [&c, &lowestPond] {
        lowestPond = std::min(lowestPond, c.water().POND);
        EXPECT_EQ(c.task().solver.unconvergedNode, 0) << "step accepted without convergence";
    };
}

TEST(StepRobustness, RainOnAirDrySandConvergesAndKeepsItsWater) {
    // The top of a sand dried to -2e5 .. -5e4 cm (water at its residual content, conductivity
    // at its floor), then rain: the designed iteration cannot converge even at the minimum step
    // (its heads jump to +1e7 cm); the fallback takes the water in.
    ColumnSetup setup;
    setup.numnod = 30;
    setup.dz = 2.0;
    setup.soil = sand();
    setup.gwli = -100.0;
    SoilColumn c(setup);
    ASSERT_TRUE(c.initialise());
    const double dry[] = {-2.3e5, -1.4e5, -5.6e4};
    for (int i = 1; i <= 3; ++i) c.water().H[i] = dry[i - 1];
    ASSERT_TRUE(c.initialise());  // the balance starts from the dried state
    for (int i = 1; i <= 3; ++i) {
        c.water().H[i] = dry[i - 1];
        c.water().THETA[i] = THENODE(c.profile(), c.water(), i, dry[i - 1]);
    }
    WATCON(c.profile(), c.water());
    c.task().balance.storageInitial = c.water().storage;
    double lowestPond = 0.0;
    watchSteps(c, lowestPond);
    ASSERT_TRUE(c.runDays(3, [](int) { return rainDay(0.3, 0.0); }));
    for (int i = 1; i <= setup.numnod; ++i) EXPECT_LT(c.water().H[i], 0.0) << i;
    EXPECT_LT(std::fabs(c.task().balance.balanceError), 1.0e-4);
    EXPECT_EQ(c.task().quality.unconvergedSteps, 0);
}

TEST(StepRobustness, GivenLevelCorrectionMovesAtALimitedRateFromTheAcceptedOne) {
    ColumnSetup setup;
    setup.numnod = 10;
    setup.dz = 10.0;
    setup.swbotb = 1;
    setup.gwli = -50.0;
    SoilColumn c(setup);
    ASSERT_TRUE(c.initialise());
    SoilWaterState& s = c.water();
    const SoilProfile& p = c.profile();
    ASSERT_TRUE(CALCGWL(p, s, c.task(), c.sim().errors, 0.0));
    s.GWL += 20.0;  // the computed level 20 cm above the bottom head's hydrostatic level
    const double hydrostatic = -50.0 - p.Z[10];
    for (double dt : {0.01, 0.1, 10.0}) {
        c.task().bottom.correction = 0.0;
        ASSERT_TRUE(BOCOBOT(p, s, c.task(), c.sim().errors, 0.0, dt, false));
        const double moved = std::min(20.0, 10.0 * dt);
        EXPECT_NEAR(c.task().bottom.correctionStep, moved, 1e-9) << dt;
        EXPECT_NEAR(s.H[10], hydrostatic - moved, 1e-9) << dt;
        s.H[10] = hydrostatic;
    }
}

TEST(StepRobustness, TrialStateWithoutGroundwaterIsNoErrorOfTheRun) {
    ColumnSetup setup;
    setup.numnod = 10;
    setup.dz = 10.0;
    setup.gwli = -150.0;  // below the profile: no groundwater table in the heads
    SoilColumn c(setup);
    ASSERT_TRUE(c.initialise());
    for (int option : {3, 4, 9}) {
        c.task().bottom.swbotb = option;
        EXPECT_FALSE(trialGroundwaterLevel(c.profile(), c.water(), c.task(), 0.0)) << option;
        EXPECT_EQ(c.sim().errors.GETERRORSTATUS(), 0) << option;
    }
}

TEST(StepRobustness, RootUptakeIsLimitedToTheWaterAboveWiltingPoint) {
    // Sand at -700 cm holds about 0.001 cm3/cm3 above its wilting point: a day's step at the
    // potential rate would take several times that.
    SoilProfile p;
    SoilWaterState s;
    testing::setUniformColumn(p, 10, 1.0);
    testing::setFunctionLayer(p.layers[1], sand());
    computeGeometry(p);
    testing::setDryingBranch(p, s);
    for (int i = 1; i <= 10; ++i) {
        s.H[i] = -700.0;
        s.THETA[i] = THENODE(p, s, i, s.H[i]);
    }
    const double rdctb[] = {0.0, 1.0, 1.0, 1.0};
    RootExtractionInput in;
    in.ZROOT = -10.0;
    in.TRPOT = 0.5;
    in.crop.hlim1 = -10.0;
    in.crop.hlim2u = in.crop.hlim2l = -25.0;
    in.crop.hlim3h = in.crop.hlim3l = -1000.0;
    in.crop.hlim4 = -8000.0;
    in.crop.adcrh = 0.5;
    in.crop.adcrl = 0.1;
    in.crop.rdctb = rdctb;
    const double held = (s.THETA[1] - THENODE(p, s, 1, in.crop.hlim4)) * p.dz[1];
    ASSERT_GT(held, 0.0);
    for (double dt : {0.0, 0.01, 1.0}) {
        SCOPED_TRACE(dt);
        in.dt = dt;
        ROOTEX(p, s, in);
        const double unlimited = 0.05;  // 0.5 cm/d over 10 compartments, unstressed at -700 cm
        const double expected = dt > 0.0 ? std::min(unlimited, held / dt) : unlimited;
        for (int i = 1; i <= 10; ++i) EXPECT_NEAR(s.QROOT[i], expected, 1e-12) << i;
    }
}

TEST(StepRobustness, RunsWithLargeBalanceErrorsOrOverflowingFieldsAreNoSuccess) {
    struct Case {
        const char* name;
        double largestError;
        int unconvergedSteps;
        int overflowLines;
        const char* message;  // part of the fatal error; empty: none
    };
    const Case cases[] = {
        {"closed balance", -0.004, 4, 0, ""},
        {"balance error just within 1 cm", 0.99, 0, 0, ""},
        {"balance error beyond 1 cm", -1.36, 4, 0, "Water balance error of -1.36 cm in 2017 exceeds 1 cm"},
        {"balance error after steps accepted without convergence", 0.14, 4, 0,
         "Water balance error of 0.14 cm in 2017 exceeds 0.01 cm with unconverged steps"},
        {"asterisks in the balance file", 0.0, 4, 3,
         "Value too wide for its field in the .wba file on 22/07/2016"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ColumnSetup setup;
        setup.numnod = 5;
        SoilColumn c(setup);
        c.task().quality.largestBalanceError = k.largestError;
        c.task().quality.largestBalanceErrorYear = 2017;
        c.task().quality.unconvergedSteps = k.unconvergedSteps;
        c.task().quality.unconvergedDays = k.unconvergedSteps / 2;
        for (int line = 0; line < k.overflowLines; ++line)
            output::noteOverflow(c.sim().soilOutput.wba, " 22/07/2016 ***** -0.03",
                                 line == 0 ? "22/07/2016" : "x");
        output::noteOverflow(c.sim().soilOutput.wba, " 23/07/2016  0.00", "23/07/2016");  // no asterisk
        reportRunQuality(c.sim());
        const std::string count = std::to_string(k.unconvergedSteps) +
                                  " time steps accepted without convergence (on " +
                                  std::to_string(k.unconvergedSteps / 2) + " days)";
        EXPECT_NE(c.screen().find("Soil: " + count), std::string::npos) << c.screen();
        const std::string summary =
            c.sim().errors.records().empty() ? "" : c.sim().errors.records()[0].summary;
        if (std::string(k.message).empty()) {
            EXPECT_EQ(c.sim().errors.GETERRORSTATUS(), 0);
        } else {
            EXPECT_NE(c.sim().errors.GETERRORSTATUS(), 0);
            EXPECT_NE(summary.find(k.message), std::string::npos) << summary;
        }
    }
}

}  // namespace
}  // namespace orvan::soil
