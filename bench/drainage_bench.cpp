// The division of the level fluxes over the compartments, as every time step of a drained
// column runs it: 100 compartments in two layers, the groundwater at 60 cm, one or five levels.
#include <benchmark/benchmark.h>

#include "drainage/divdra.hpp"

namespace {

using namespace orvan;

void BM_DIVDRA(benchmark::State& state) {
    const int levels = static_cast<int>(state.range(0));
    soil::SoilProfile p;
    p.numnod = 100;
    p.numlay = 2;
    p.layers[1].KSAT = 15.0;
    p.layers[1].cofani = 1.0;
    p.layers[2].KSAT = 8.0;
    p.layers[2].cofani = 0.5;
    for (int i = 1; i <= p.numnod; ++i) {
        p.dz[i] = i <= 20 ? 1.0 : i <= 60 ? 2.0 : 2.5;
        p.LAYER[i] = i <= 30 ? 1 : 2;
    }
    drainage::LevelValues L{}, q{};
    for (int l = 1; l <= levels; ++l) {
        L[l] = 500.0 * (l + 1);
        q[l] = 0.1 * l;
    }
    drainage::CompartmentFluxes qdra;
    for (auto& row : qdra) row.assign(soil::kNodeArraySize, 0.0);
    for (auto _ : state) {
        drainage::DIVDRA(p, levels, -60.0, L, q, qdra);
        benchmark::DoNotOptimize(qdra[1].data());
    }
}
BENCHMARK(BM_DIVDRA)->Arg(1)->Arg(5);

}  // namespace
