// No value that is not a finite number reaches an output file: the soil task ends the run
// through the error registry instead.
#include "soil/finite_output.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "output/soil_output.hpp"
#include "soil_column.hpp"
#include "textfmt/fixed_format.hpp"

namespace orvan::soil::testing {
namespace {

// Every case runs twice, once for each task, and must give the same stop: a fatal error in the
// registry and none of the four files on disk.
TEST(FiniteOutput, ANonFiniteValueStopsTheRunBeforeAnyFileIsWritten) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::string what;  // as the error summary names it
        std::function<void(Simulation&)> spoil;
    };
    // Quiet NaN and infinities of both signs are used, so a check for NaN alone would let some
    // cases through. The index in the name is the array index itself: with ten compartments,
    // QFLUX(11) is the entry at numnod + 1.
    const Case cases[] = {
        {"H(3)", [&](Simulation& sim) { sim.soil.water.H[3] = nan; }},
        {"QFLUX(11)", [&](Simulation& sim) { sim.soil.water.QFLUX[11] = -inf; }},
        {"POND", [&](Simulation& sim) { sim.soil.water.POND = inf; }},
        {"cumulative balance term(1)",
         [&](Simulation& sim) { sim.soil.task.balance.cumulative.rainNet = nan; }},
        {"period flux of interface(1)",
         [&](Simulation& sim) { sim.soil.task.balance.period.interfaceFlux[1] = nan; }},
        {"TSOIL(2)",
         [&](Simulation& sim) {
             sim.heat.active = true;
             sim.heat.TSOIL[2] = nan;
         }},
    };
    // At the end of an output day (task 3) and at the end of the sub-run (task 4).
    for (const Case& c : cases) {
        // A new column is built for each task, because the spoiled value and the registered error
        // would otherwise carry over into the next call.
        for (int task : {3, 4}) {
            SCOPED_TRACE(c.what + " task " + std::to_string(task));
            ColumnSetup setup;
            setup.numnod = 10;
            setup.dz = 10.0;
            SoilColumn column(setup);
            ASSERT_TRUE(column.initialise());
            Simulation& sim = column.sim();
            sim.run.key.outfil[1] = "column";
            ASSERT_TRUE(column.runDays(1, syntheticDay));
            // The value is spoiled after the simulated day, so the day's computation can neither
            // fail on it nor overwrite it.
            c.spoil(sim);
            output::SoilOutputProcesses files;
            // FiniteValuesPass sets the same flag and does get its files, so their absence here
            // comes from the stop and not from a missing output request.
            sim.run.FLOUTPUT = 1;
            SOIL(task, sim, files);
            EXPECT_EQ(sim.errors.GETERRORSTATUS(), 100);
            int code = 0;
            std::string summary, source;
            sim.errors.GETFATALERROR(1, code, summary, source);
            EXPECT_EQ(code, 9999);
            EXPECT_EQ(std::string(textfmt::trimRight(summary)),
                      "Value to be written is not a finite number: " + c.what);
            EXPECT_EQ(std::string(textfmt::trimRight(source)), "Soil");
            for (const char* name : {"column.wba", "column.inc", "column.bal", "hfinal.dat"})
                EXPECT_FALSE(std::filesystem::exists(column.dir() / name)) << name;
        }
    }
}

// Counterpart of the test above: with sound values the same two tasks write the same four files
// and leave the error status at 0.
TEST(FiniteOutput, FiniteValuesPass) {
    ColumnSetup setup;
    setup.numnod = 10;
    setup.dz = 10.0;
    SoilColumn column(setup);
    ASSERT_TRUE(column.initialise());
    Simulation& sim = column.sim();
    sim.run.key.outfil[1] = "column";
    ASSERT_TRUE(column.runDays(2, syntheticDay));
    EXPECT_TRUE(requireFiniteOutput(sim));
    output::SoilOutputProcesses files;
    sim.run.FLOUTPUT = 1;
    SOIL(3, sim, files);
    SOIL(4, sim, files);
    EXPECT_EQ(sim.errors.GETERRORSTATUS(), 0);
    for (const char* name : {"column.wba", "column.inc", "column.bal", "hfinal.dat"})
        EXPECT_TRUE(std::filesystem::exists(column.dir() / name)) << name;
}

}  // namespace
}  // namespace orvan::soil::testing
