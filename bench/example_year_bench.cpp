// The bundled examples run by the main program for their first year, 2016: reading the input,
// the soil time steps, time control and the output files. The bare soil (100 compartments in
// two Mualem-Van Genuchten layers over free drainage), the drained field (the same soils over a
// closed bottom, pipe drains by Hooghoudt, drainage divided over the compartments), the field by
// a ditch with a weir (daily output of the surface-water files), the simple crops (the bare
// soil's column under two crops, with root water extraction) and the detailed crop (the same
// column under a potato growing from its assimilation), all on real weather. Reports the wall
// time of the year, the accepted and tried soil time steps per
// simulated day, the steps solved by the Newton iteration and the time per tried step; the bare
// soil also with each choice of the solver (swsolver 1: Newton throughout, 2: the start
// conductivities throughout). The tracer column of the solute example, coarse and fine, with and
// without its tracer.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "example_run_dir.hpp"
#include "run/model_routines.hpp"
#include "core/run_state.hpp"
#include "model/simulation.hpp"
#include "core/task.hpp"
#include "support/unique_directory.hpp"

namespace {

using namespace orvan;
using orvan::bench::ExampleRunDir;

// The model's routines, counting the soil time steps and the simulated days.
class CountingRoutines : public OrvanRoutines {
  public:
    void SOIL(int task, Simulation& sim) override {
        OrvanRoutines::SOIL(task, sim);
        if (task == kRates) {
            ++tried;
            if (sim.run.REDOFLAG == 0 && sim.run.RESTARTFLAG == 0) ++accepted;
        } else if (task == kIntegrate) {
            ++days;
        }
    }
    long tried = 0, accepted = 0, days = 0;
};

// Runs the example in `dir` once per iteration.
void runExample(benchmark::State& state, const ExampleRunDir& dir) {
    if (!dir.ok()) {
        state.SkipWithError("the example's key file lacks the run end or a list of files per sub-run");
        return;
    }
    long tried = 0, accepted = 0, days = 0, newton = 0;
    for (auto _ : state) {
        std::istringstream in;
        std::ostringstream out;
        Simulation sim(dir.path(), in, out);
        CountingRoutines routines;
        if (ORVAN(sim, routines, "orvan") != kRunCompleted) state.SkipWithError("the run did not complete");
        tried += routines.tried;
        accepted += routines.accepted;
        days += routines.days;
        newton += sim.soil.task.solver.newtonSteps;
    }
    if (days > 0) {
        state.counters["simulated_days"] = static_cast<double>(days) / state.iterations();
        state.counters["accepted_steps_per_day"] = static_cast<double>(accepted) / days;
        state.counters["tried_steps_per_day"] = static_cast<double>(tried) / days;
        state.counters["newton_steps_per_day"] = static_cast<double>(newton) / days;
        // Wall time per tried soil step (the reading and the output files included).
        state.counters["time_per_step"] = benchmark::Counter(
            static_cast<double>(tried), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
}
// swsolver: the solver choice written into the profile file, or -1 for the file as bundled.
void runExampleYear(benchmark::State& state, const char* example, const char* profileFile, int swsolver) {
    const ExampleRunDir dir(example, profileFile,
                            swsolver < 0 ? "" : "swsolver = " + std::to_string(swsolver));
    runExample(state, dir);
}

// Argument: the solver choice written into the profile file (swsolver), or -1 for the file as
// it is bundled (no keyword: 0).
void BM_ExampleYear(benchmark::State& state) {
    runExampleYear(state, "bare_soil", "bare.pfd", static_cast<int>(state.range(0)));
}
BENCHMARK(BM_ExampleYear)->ArgName("swsolver")->Arg(-1)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_DrainedFieldYear(benchmark::State& state) {
    runExampleYear(state, "drained_field", "", -1);
}
BENCHMARK(BM_DrainedFieldYear)->Unit(benchmark::kMillisecond);

void BM_DitchWeirYear(benchmark::State& state) {
    runExampleYear(state, "ditch_weir", "", -1);
}
BENCHMARK(BM_DitchWeirYear)->Unit(benchmark::kMillisecond);

void BM_CropExampleYear(benchmark::State& state) {
    runExampleYear(state, "simple_crop", "", -1);
}
BENCHMARK(BM_CropExampleYear)->Unit(benchmark::kMillisecond);

void BM_DetailedCropExampleYear(benchmark::State& state) {
    runExampleYear(state, "detailed_crop", "", -1);
}
BENCHMARK(BM_DetailedCropExampleYear)->Unit(benchmark::kMillisecond);

void BM_GrassExampleYear(benchmark::State& state) {
    runExampleYear(state, "grass", "", -1);
}
BENCHMARK(BM_GrassExampleYear)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The other bundled examples, their first year each.
void BM_OtherExampleYear(benchmark::State& state, const char* example) {
    runExampleYear(state, example, "", -1);
}
BENCHMARK_CAPTURE(BM_OtherExampleYear, cracking_clay, "cracking_clay")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OtherExampleYear, fixed_irrigation, "fixed_irrigation")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OtherExampleYear, scheduled_irrigation, "scheduled_irrigation")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OtherExampleYear, soil_heat, "soil_heat")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OtherExampleYear, solute_tracer, "solute_tracer")->Unit(benchmark::kMillisecond);

// The bare-soil column in 1000 compartments, each compartment of the example split into ten,
// through the year 2016.
void BM_BareSoil1000Year(benchmark::State& state) {
    ExampleRunDir dir("bare_soil");
    dir.replaceRecord("bare.pfd", "numnod", "numnod = 1000");
    dir.replaceRecord("bare.pfd", "botcom", "botcom = 300 1000");
    dir.replaceRecord("bare.pfd", "dz", "dz = 200*0.1 400*0.2 400*0.5");
    runExample(state, dir);
}
BENCHMARK(BM_BareSoil1000Year)->Unit(benchmark::kMillisecond);

// A run of one day (1 January 2016) of the bare-soil example: mostly start-up, reading the
// input files and opening the output files.
void BM_BareSoilOneDay(benchmark::State& state) {
    const ExampleRunDir dir("bare_soil", "", "", "1-jan-2016");
    runExample(state, dir);
}
BENCHMARK(BM_BareSoilOneDay)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The tracer example's column (its two soils over free drainage, 300 cm) in 100 compartments
// of 3 cm or 1000 of 0.3 cm through 2016, without solute transport and with a conservative
// tracer at concentration 1 in the top 21 cm (20.1 cm in the fine column): dispersion length
// 5 cm, no diffusion, adsorption or decomposition, rain without solute. Arguments: the number
// of compartments; 0 without solute, 1 explicit sub-steps, 2 the implicit scheme.
void BM_TracerColumnYear(benchmark::State& state) {
    const bool fine = state.range(0) == 1000;
    const int solute = static_cast<int>(state.range(1));
    ExampleRunDir dir("solute_tracer");
    dir.replaceRecord("tracer.pfd", "numnod", fine ? "numnod = 1000" : "numnod = 100");
    dir.replaceRecord("tracer.pfd", "botcom", fine ? "botcom = 100 1000" : "botcom = 10 100");
    dir.replaceRecord("tracer.pfd", "dz", fine ? "dz = 1000*0.3" : "dz = 100*3.0");
    dir.replaceRecord("tracer.slt", "cpre", "cpre = 0.0");
    dir.replaceRecord("tracer.slt", "cmli", fine ? "cmli = 67*1.0 933*0.0" : "cmli = 7*1.0 93*0.0");
    if (solute == 0) dir.replaceRecord("orvan.kfl", "swsolu", "swsolu = 0");
    if (solute == 2) dir.replaceRecord("tracer.slt", "swsolscheme", "swsolscheme = 1");
    runExample(state, dir);
}
BENCHMARK(BM_TracerColumnYear)
    ->ArgNames({"compartments", "solute"})
    ->ArgsProduct({{100, 1000}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
