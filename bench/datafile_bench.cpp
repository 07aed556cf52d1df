// Data-file library: parsing a year of daily weather (366 rows, 11 columns) and reading all its
// columns back, and a second initialisation of the same file, which reads only its index.
#include <benchmark/benchmark.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "datafile/rddata.hpp"
#include "datafile/units.hpp"
#include "model/simulation.hpp"
#include "support/unique_directory.hpp"

namespace {

namespace df = orvan::datafile;

// A run directory holding a copy of the De Bilt 2016 weather file of the test data.
class WeatherRunDir {
  public:
    WeatherRunDir() {
        const auto source =
            std::filesystem::path(__FILE__).parent_path().parent_path() / "tests/datafile/data/real.016";
        std::filesystem::copy_file(source, dir_.path() / "real.016");
    }
    const std::filesystem::path& path() const { return dir_.path(); }

  private:
    orvan::testing::UniqueDirectory dir_{"bench-weather"};
};

void readAllColumns(orvan::Simulation& sim) {
    std::array<std::string, 366> station;
    std::array<int, 366> ints{};
    std::array<double, 366> values{};
    df::RDFCHA(sim, "station", station, 366, 8);
    for (const char* name : {"dd", "mm", "yyyy"}) df::RDFINR(sim, name, 0, 9999, ints, 366);
    for (const char* name : {"rad", "tmin", "tmax", "hum", "wind", "rain", "etref"})
        df::RDFDOR(sim, name, -100.0, 1.0e5, values, 366);
    benchmark::DoNotOptimize(values);
    benchmark::DoNotOptimize(ints);
}

void BM_ParseWeatherFileAndReadAllColumns(benchmark::State& state) {
    WeatherRunDir dir;
    std::istringstream console;
    std::ostringstream screen;
    for (auto _ : state) {
        orvan::Simulation sim(dir.path(), console, screen);  // an empty list of parsed files
        df::RDINIT(sim, 10, 0, "real.016");
        readAllColumns(sim);
        df::closeUnit(sim.io, 10);
    }
}
BENCHMARK(BM_ParseWeatherFileAndReadAllColumns)->Unit(benchmark::kMillisecond);

void BM_SecondInitialisationOfTheWeatherFile(benchmark::State& state) {
    WeatherRunDir dir;
    std::istringstream console;
    std::ostringstream screen;
    orvan::Simulation sim(dir.path(), console, screen);
    df::RDINIT(sim, 10, 0, "real.016");
    df::closeUnit(sim.io, 10);
    for (auto _ : state) {
        df::RDINIT(sim, 10, 0, "real.016");  // recovered from the scratch file
        df::closeUnit(sim.io, 10);
    }
    if (!screen.str().empty()) state.SkipWithError("unexpected messages on the screen");
}
BENCHMARK(BM_SecondInitialisationOfTheWeatherFile)->Unit(benchmark::kMicrosecond);

}  // namespace
