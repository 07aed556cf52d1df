// The bundled examples run by the main program for their first year, 2016: reading the input,
// the soil time steps, time control and the output files. The bare soil (100 compartments in
// two Mualem-Van Genuchten layers over free drainage), the drained field (the same soils over a
// closed bottom, pipe drains by Hooghoudt, drainage divided over the compartments) and the field
// by a ditch with a weir (daily output of the surface-water files), all on real weather. Reports
// the wall time of the year and the accepted and tried soil time steps per simulated day.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

#include "run/model_routines.hpp"
#include "run/run_state.hpp"
#include "run/simulation.hpp"
#include "run/task.hpp"
#include "support/unique_directory.hpp"

namespace {

using namespace orvan;

// A copy of an example whose run ends on 31 December 2016: one sub-run, so the lists of files per
// sub-run keep their first entry.
class ExampleRunDir {
  public:
    explicit ExampleRunDir(const char* example) {
        const auto source =
            std::filesystem::path(__FILE__).parent_path().parent_path() / "examples" / example;
        std::filesystem::copy(source, dir_.path(), std::filesystem::copy_options::recursive);
        const auto keyFile = dir_.path() / "orvan.kfl";
        std::ostringstream text;
        std::ifstream in(keyFile);
        int edits = 0;
        for (std::string line; std::getline(in, line);) {
            if (line.starts_with("esrun")) {
                line = "esrun = 31-dec-2016";
                ++edits;
            }
            for (const char* list : {"irgfil", "calfil", "drfil", "bbcfil", "outfil"}) {
                const auto open = line.find('\'');
                const auto close = open == std::string::npos ? open : line.find('\'', open + 1);
                if (line.starts_with(list) && close != std::string::npos) {
                    // A one-element list is written with a repeat count.
                    line = line.substr(0, open) + "1*" + line.substr(open, close + 1 - open);
                    ++edits;
                }
            }
            text << line << "\n";
        }
        in.close();
        ok_ = edits == 6;
        std::ofstream(keyFile) << text.str();
    }
    ExampleRunDir(const ExampleRunDir&) = delete;
    ExampleRunDir& operator=(const ExampleRunDir&) = delete;

    const std::filesystem::path& path() const { return dir_.path(); }
    bool ok() const { return ok_; }

  private:
    orvan::testing::UniqueDirectory dir_{"bench-example"};
    bool ok_ = false;
};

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

void runExampleYear(benchmark::State& state, const char* example) {
    const ExampleRunDir dir(example);
    if (!dir.ok()) {
        state.SkipWithError("the example's key file lacks the run end or a list of files per sub-run");
        return;
    }
    long tried = 0, accepted = 0, days = 0;
    for (auto _ : state) {
        std::istringstream in;
        std::ostringstream out;
        Simulation sim(dir.path(), in, out);
        CountingRoutines routines;
        if (ORVAN(sim, routines, "orvan") != kRunCompleted) state.SkipWithError("the run did not complete");
        tried += routines.tried;
        accepted += routines.accepted;
        days += routines.days;
    }
    if (days > 0) {
        state.counters["simulated_days"] = static_cast<double>(days) / state.iterations();
        state.counters["accepted_steps_per_day"] = static_cast<double>(accepted) / days;
        state.counters["tried_steps_per_day"] = static_cast<double>(tried) / days;
    }
}
void BM_ExampleYear(benchmark::State& state) {
    runExampleYear(state, "bare_soil");
}
BENCHMARK(BM_ExampleYear)->Unit(benchmark::kMillisecond);

void BM_DrainedFieldYear(benchmark::State& state) {
    runExampleYear(state, "drained_field");
}
BENCHMARK(BM_DrainedFieldYear)->Unit(benchmark::kMillisecond);

void BM_DitchWeirYear(benchmark::State& state) {
    runExampleYear(state, "ditch_weir");
}
BENCHMARK(BM_DitchWeirYear)->Unit(benchmark::kMillisecond);

}  // namespace
