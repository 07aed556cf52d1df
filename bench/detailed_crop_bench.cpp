// One day of the detailed crop (CROPD task 2: day length, the canopy's daily assimilation at
// three instants of the day, respiration, partitioning, the leaf classes), on the potato of the
// bundled example under a summer's weather, the crop started anew whenever it ends. Compare it
// with the soil time steps of a day (BM_DetailedCropExampleYear: steps per day and time per
// step of the same crop through the whole program).
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <sstream>

#include "crop/detailed_crop.hpp"
#include "datafile/messages.hpp"
#include "datafile/units.hpp"
#include "model/simulation.hpp"
#include "core/task.hpp"
#include "support/unique_directory.hpp"

namespace {

using namespace orvan;

void BM_DetailedCropDay(benchmark::State& state) {
    orvan::testing::UniqueDirectory dir("bench-detailed-crop");
    const auto example =
        std::filesystem::path(__FILE__).parent_path().parent_path() / "examples" / "detailed_crop";
    std::filesystem::copy_file(example / "potato.crp", dir.path() / "potato.crp");
    std::istringstream in;
    std::ostringstream out;
    Simulation sim(dir.path(), in, out);
    RunState& r = sim.run;
    r.logUnit = datafile::GETUN(sim.io, 20, 30);
    datafile::FOPNTX(sim.io, r.logUnit, "orvan.log", "new", "del");
    datafile::MESSINI(sim.io, false, true, r.logUnit);
    r.key.lat = 52.1;
    r.IRUN = 1;
    r.ICROP = 1;
    r.IYEAR = 2016;
    r.IPASS = 1;
    r.CROPTYPE[1][1] = 2;
    r.calendar.NCROP[1] = 1;
    r.calendar.crops[1][1].cropFile = "potato";
    r.calendar.crops[1][1].type = 2;
    r.calendar.crops[1][1].end = {274, 2016};
    sim.soil.profile.rds = 100.0;
    const auto startCrop = [&] {
        r.DAYNR = 122;
        r.DAYCROP = 1;
        r.CROPSTATUS = 0;
        crop::CROPD(kInitialise, sim);
    };
    startCrop();
    weather::DailyForcing& f = sim.meteo.forcing;
    long days = 0;
    for (auto _ : state) {
        const double phase = 0.37 * static_cast<double>(days++);
        f.RADGLOB = (10.0 + 10.0 * std::abs(std::sin(phase))) * 1e6;
        f.TMEAN = 15.0 + 3.0 * std::sin(phase);
        f.TDAYTIME = f.TMEAN + 3.0;
        f.TMIN7 = 10.0;
        r.TRPOT = 0.3;
        r.TRACT = 0.3;
        crop::CROPD(kRates, sim);
        ++r.DAYNR;
        ++r.DAYCROP;
        if (r.CROPSTATUS > 0) startCrop();
        benchmark::DoNotOptimize(sim.crop.detailed.WTOTAL);
    }
    datafile::closeUnit(sim.io, r.logUnit);
}
BENCHMARK(BM_DetailedCropDay)->Unit(benchmark::kMicrosecond);

}  // namespace
