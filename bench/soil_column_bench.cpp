// A bare soil column of 100 compartments (two Mualem-Van Genuchten layers over free drainage)
// through one year of hand-made daily weather with rainy and dry periods: the soil task routine
// and time control, as the main program drives them. Reports the time per simulated year and
// the accepted and tried time steps per simulated day.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>

#include "model/simulation.hpp"
#include "run/timer.hpp"
#include "soil/initsol.hpp"
#include "soil/soil.hpp"
#include "soil/soil_layers.hpp"
#include "support/unique_directory.hpp"

namespace {

using namespace orvan;
using namespace orvan::soil;

// The six values fill slots 1 to 6 of cofgen, with slot 0 left at 0.0. deriveFunctionLayer comes
// last because it works from the coefficients and the swphys choice just stored, so a later change
// to either needs another call.
void setLayer(SoilLayer& L, double res, double sat, double ksat, double alpha, double l, double n) {
    L.swphys = 1;
    L.cofgen = {0.0, res, sat, ksat, alpha, l, n, 0.0, 0.0};
    deriveFunctionLayer(L, false, 1.0);
}

// Fills a fresh Simulation directly, without input files. The order matters: geometry and layers
// first, then INITSOL for the starting water state, then the balance and run period taken from
// them, and TIMER(1, sim) last.
void buildColumn(Simulation& sim) {
    SoilProfile& p = sim.soil.profile;
    p.numnod = 100;
    p.numlay = 2;
    p.botcom[1] = 30;
    p.botcom[2] = 100;
    // The column is 30 * 1.0 + 70 * 2.5 = 205 cm deep, so the starting groundwater level of -150
    // cm lies inside it.
    for (int i = 1; i <= 100; ++i) p.dz[i] = i <= 30 ? 1.0 : 2.5;  // 30 cm topsoil, 175 cm subsoil
    setLayer(p.layers[1], 0.02, 0.40, 15.0, 0.03, 0.5, 1.4);       // humous sandy topsoil
    setLayer(p.layers[2], 0.01, 0.36, 25.0, 0.025, 0.5, 2.0);      // sandy subsoil
    p.pondmx = 0.2;
    p.dtmin = 1.0e-5;
    p.dtmax = 0.2;
    p.thetol = 0.0002;
    p.gwlconv = 100.0;
    p.msteps = 1000000;
    p.swinco = 2;
    p.gwli = -150.0;
    SoilTaskState& task = sim.soil.task;
    task.bottom.swbotb = 7;
    INITSOL(p, sim.soil.water, sim.errors, 7, task.bottom.gwlTable, 0.0);
    // One past the last compartment (101 here), so the index points at no compartment of the
    // column.
    task.groundwater.saturatedIndex = p.numnod + 1;
    // The starting point of the water balance, taken after INITSOL has set the water state and
    // including water ponded on the surface.
    task.balance.storageInitial = sim.soil.water.storage + sim.soil.water.POND;
    task.newStateFirstDay = 1;

    RunState& run = sim.run;
    // Days 1 to 366, since 2016 is a leap year. The day loop of the benchmark makes the same 366
    // turns, so the two must change together.
    run.key.SSDAY = 1;
    run.key.SSYEAR = 2016;
    run.key.ESDAY = 366;
    run.key.ESYEAR = 2016;
    run.key.fmay = 1;
    run.IRUN = 1;
    run.IPASS = 2;
    TIMER(1, sim);
}

// Depends on d alone, counted from 0, so each iteration and each solver choice gets the same
// weather.
DayForcing weatherOfDay(int d) {
    DayForcing f;
    // Runs from 0 at d = 15 to about 1 near d = 197, which takes PEVA from 0.03 to about 0.43.
    const double season = 0.5 - 0.5 * std::cos(2.0 * 3.141592653589793 * (d - 15) / 365.0);
    f.PEVA = 0.03 + 0.4 * season;
    const bool dry = (d > 120 && d < 170) || (d > 200 && d < 230);
    // The remainder is 0 to 4, giving 0.1 to 1.1 of rain: d = 2 gives 14 % 5 = 4 and so 1.1, d = 3
    // gives 21 % 5 = 1 and so 0.35.
    if (!dry && (d % 2 == 0 || d % 7 == 3)) f.GROSSRAIN = 0.1 + 0.25 * ((d * 7) % 5);
    // Replaces the amount above instead of adding to it, and ignores the dry periods: d = 165 and
    // d = 210 get this shower in the middle of them.
    if (d % 45 == 30) f.GROSSRAIN = 4.0;
    f.DAYNETRAIN = f.GROSSRAIN;
    return f;
}

// Each iteration simulates one year on a new Simulation, while the step and day totals run on over
// the iterations, so the per-day figures are averages over them all.
void BM_SoilColumnYear(benchmark::State& state) {
    const int swsolver = static_cast<int>(state.range(0));
    const orvan::testing::UniqueDirectory runDir("bench-soil-column");
    const std::filesystem::path& dir = runDir.path();
    long tried = 0, accepted = 0, newton = 0;
    int days = 0;
    for (auto _ : state) {
        // Building the column is kept out of the measured time.
        state.PauseTiming();
        std::istringstream in;
        std::ostringstream out;
        Simulation sim(dir, in, out);
        buildColumn(sim);
        sim.soil.profile.swsolver = swsolver;
        state.ResumeTiming();
        for (int d = 0; d < 366; ++d) {
            sim.soil.task.forcing = weatherOfDay(d);
            // weatherOfDay leaves NETRAIN unset, so the day's value is copied here before the
            // first step.
            sim.soil.task.forcing.NETRAIN = sim.soil.task.forcing.DAYNETRAIN;
            sim.run.FLDAYSTART = 1;
            // Nothing in this loop writes FLDAYEND: it relies on the calls inside to raise it at
            // the end of the day, and on its being 0 again when the next day starts.
            while (sim.run.FLDAYEND == 0) {
                SOIL(2, sim);
                ++tried;
                // The flags are read before TIMER(2, sim) so that they still describe the step
                // just tried.
                if (sim.run.REDOFLAG == 0 && sim.run.RESTARTFLAG == 0) ++accepted;
                TIMER(2, sim);
            }
            SOIL(3, sim);
            TIMER(3, sim);
            ++days;
        }
        if (sim.errors.GETERRORSTATUS() != 0) state.SkipWithError("the run stopped");
        benchmark::DoNotOptimize(sim.soil.water.H[1]);
        // Overwritten by each iteration, so the report shows the balance error of the last year
        // run.
        state.counters["balance_error_cm"] = sim.soil.task.balance.balanceError;
        newton += sim.soil.task.solver.newtonSteps;
    }
    state.counters["accepted_steps_per_day"] = static_cast<double>(accepted) / days;
    state.counters["tried_steps_per_day"] = static_cast<double>(tried) / days;
    state.counters["newton_steps_per_day"] = static_cast<double>(newton) / days;
    // Rate and invert together give time divided by steps: 2 s over 40000 tried steps reports 50
    // microseconds. Steps that were not accepted count too.
    state.counters["time_per_step"] = benchmark::Counter(
        static_cast<double>(tried), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SoilColumnYear)->ArgName("swsolver")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// 50 cm of clay (n = 1.1, steep conductivity near saturation) over 150 cm of sand in 1 cm
// compartments, free drainage, 0.5 cm/d of rain for a year from hydrostatic equilibrium over a
// groundwater level at the bottom; dtmax 0.2 d. The start conductivities are unstable in the
// clay at its steady head (limit 4.4e-4 d). Argument: swsolver (0 Newton where the limit is
// exceeded, 1 Newton throughout, 2 start conductivities throughout).
void buildClayOverSand(Simulation& sim, int swsolver) {
    SoilProfile& p = sim.soil.profile;
    p.numnod = 200;
    p.numlay = 2;
    p.botcom[1] = 50;
    p.botcom[2] = 200;
    for (int i = 1; i <= 200; ++i) p.dz[i] = 1.0;
    setLayer(p.layers[1], 0.10, 0.40, 10.0, 0.01, 0.5, 1.1);     // clay
    setLayer(p.layers[2], 0.045, 0.43, 1000.0, 0.15, 0.5, 3.0);  // sand
    p.pondmx = 0.0;
    p.dtmin = 1.0e-5;
    p.dtmax = 0.2;
    p.thetol = 0.0001;
    p.gwlconv = 100.0;
    p.msteps = 1000000;
    p.swinco = 2;
    // Equal to the depth of the column, 200 compartments of 1 cm.
    p.gwli = -200.0;
    p.swsolver = swsolver;
    SoilTaskState& task = sim.soil.task;
    task.bottom.swbotb = 7;
    INITSOL(p, sim.soil.water, sim.errors, 7, task.bottom.gwlTable, 0.0);
    task.groundwater.saturatedIndex = p.numnod + 1;
    task.balance.storageInitial = sim.soil.water.storage + sim.soil.water.POND;
    task.newStateFirstDay = 1;

    RunState& run = sim.run;
    run.key.SSDAY = 1;
    run.key.SSYEAR = 2016;
    run.key.ESDAY = 366;
    run.key.ESYEAR = 2016;
    run.key.fmay = 1;
    run.IRUN = 1;
    run.IPASS = 2;
    TIMER(1, sim);
}

// Drives the year with the same call order as BM_SoilColumnYear, but under constant rain, and also
// totals the solver's passes.
void BM_ClayOverSandYear(benchmark::State& state) {
    const int swsolver = static_cast<int>(state.range(0));
    const orvan::testing::UniqueDirectory runDir("bench-clay-over-sand");
    const std::filesystem::path& dir = runDir.path();
    long tried = 0, accepted = 0, newton = 0, iterations = 0;
    int days = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::istringstream in;
        std::ostringstream out;
        Simulation sim(dir, in, out);
        buildClayOverSand(sim, swsolver);
        state.ResumeTiming();
        for (int d = 0; d < 366; ++d) {
            DayForcing f;
            // Gross and net rain are equal, 183 cm over the 366 days. The other fields keep the
            // defaults of DayForcing.
            f.GROSSRAIN = f.DAYNETRAIN = f.NETRAIN = 0.5;
            sim.soil.task.forcing = f;
            sim.run.FLDAYSTART = 1;
            while (sim.run.FLDAYEND == 0) {
                SOIL(2, sim);
                ++tried;
                // Added for each tried step, accepted or not, which is why passes_per_step divides
                // by tried.
                iterations += sim.run.ITERNO;
                if (sim.run.REDOFLAG == 0 && sim.run.RESTARTFLAG == 0) ++accepted;
                TIMER(2, sim);
            }
            SOIL(3, sim);
            TIMER(3, sim);
            ++days;
        }
        if (sim.errors.GETERRORSTATUS() != 0) state.SkipWithError("the run stopped");
        newton += sim.soil.task.solver.newtonSteps;
        benchmark::DoNotOptimize(sim.soil.water.H[1]);
    }
    state.counters["accepted_steps_per_day"] = static_cast<double>(accepted) / days;
    state.counters["tried_steps_per_day"] = static_cast<double>(tried) / days;
    state.counters["newton_steps_per_day"] = static_cast<double>(newton) / days;
    state.counters["passes_per_step"] = static_cast<double>(iterations) / tried;
    state.counters["time_per_step"] = benchmark::Counter(
        static_cast<double>(tried), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ClayOverSandYear)->ArgName("swsolver")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
