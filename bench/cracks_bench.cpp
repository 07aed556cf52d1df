// CRACK, the crack terms of one soil time step, on a clay of 100 compartments of 1 cm: the
// cracked zone reaching `dry` compartments deep and water in the cracks filling half of it.
// Reports the cost of one call next to the time of a solver step (soil_column_bench).
#include <benchmark/benchmark.h>

#include <sstream>

#include "datafile/io_state.hpp"
#include "core/error_registry.hpp"
#include "soil/cracks.hpp"
#include "model/hydraulics.hpp"
#include "soil/initsol.hpp"
#include "soil/soil_layers.hpp"

namespace {

using namespace orvan::soil;

void BM_Crack(benchmark::State& state) {
    const int dry = static_cast<int>(state.range(0));
    SoilProfile p;
    p.numnod = 100;
    p.numlay = 1;
    p.botcom[1] = 100;
    for (int i = 1; i <= 100; ++i) p.dz[i] = 1.0;
    SoilLayer& L = p.layers[1];
    L.swphys = 1;
    L.cofgen = {0.0, 0.01, 0.60, 5.0, 0.003, -1.0, 1.12, 0.0, 0.0};
    deriveFunctionLayer(L, false, 1.0);
    L.thetcr = 0.55;
    p.swcrack = 1;
    p.shrina = 0.4;
    p.moisr1 = 1.45;
    p.moisrd = 0.05;
    p.zncrack = -3.0;
    p.geomf = 8.0;
    p.diampol = 40.0;
    p.rapcoef = 1.0;
    p.swinco = 1;
    for (int i = 1; i <= 100; ++i) p.hi[i] = i <= dry ? -3000.0 + 20.0 * i : -5.0;
    SoilWaterState s;
    orvan::ErrorRegistry errors;
    INITSOL(p, s, errors, 7, {}, 0.0);
    double volume = 0.0;
    for (int i = 1; i <= dry; ++i) volume += shrinkageCharacteristic(p, 1, s.THETA[i]).volume * p.dz[i];
    std::istringstream in;
    std::ostringstream out;
    orvan::datafile::IoState io(".", in, out);
    CrackTerms c;
    for (auto _ : state) {
        s.crackStorage = 0.5 * volume;
        CRACK(p, s, c, errors, io, CrackStepInput{0.01, 1.0, 0.0});
        benchmark::DoNotOptimize(c.totalInflow);
    }
}
BENCHMARK(BM_Crack)->Arg(10)->Arg(50)->Arg(100);

}  // namespace
