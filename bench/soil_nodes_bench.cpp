// Node update of a 100-compartment profile: water content and capacity of every compartment
// at its head (what the solver does after every tridiagonal solve), and the conductivities
// with the interface means (once per accepted step), without and with the terms the node update
// keeps for them.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "model/hydraulics.hpp"
#include "soil/initsol.hpp"
#include "soil/soil_layers.hpp"

namespace {

using namespace orvan;
using namespace orvan::soil;

struct Column {
    SoilProfile p;
    SoilWaterState s;
    ErrorRegistry errors;

    explicit Column(bool table) {
        p.numnod = 100;
        p.numlay = 2;
        p.botcom[1] = 40;
        p.botcom[2] = 100;
        for (int i = 1; i <= 100; ++i) p.dz[i] = 2.0;
        for (int lay = 1; lay <= 2; ++lay) {
            SoilLayer& L = p.layers[lay];
            if (table) {
                std::vector<double> thetb, hbuf, kbuf;
                for (int k = 5; k <= 45; ++k) {
                    const double frac = (45 - k) / 40.0;
                    thetb.push_back(k / 100.0);
                    hbuf.push_back(k == 45 ? 0.0 : -std::pow(10.0, 6.0 * frac));
                    kbuf.push_back(10.0 * std::pow(1.0e-7, frac));
                }
                L.swphys = 0;
                deriveTableLayer(L, thetb, hbuf, kbuf);
            } else {
                L.swphys = 1;
                L.cofgen = {0.0, 0.02 * lay, 0.43, 5.0 * lay, 0.015, 0.5, 1.4 + 0.3 * lay, 0.0, 0.0};
                deriveFunctionLayer(L, false, 1.0);
            }
        }
        p.swinco = 1;
        // A wetting front over a dry profile: heads from -5 cm to -3000 cm and back to -50 cm.
        for (int i = 1; i <= 100; ++i) p.hi[i] = i < 30 ? -5.0 - 100.0 * i : -50.0 - 10.0 * (100 - i);
        INITSOL(p, s, errors, 6, {}, 0.0);
    }
};

void BM_NodeWaterAndCapacity(benchmark::State& state) {
    Column c(state.range(0) == 1);
    for (auto _ : state) {
        updateNodeWater(c.p, c.s);
        benchmark::DoNotOptimize(c.s.CAP.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_NodeWaterAndCapacity)->Arg(0)->Arg(1)->ArgName("table");

// The same with the two separate functions, for comparison with the combined call.
void BM_NodeWaterAndCapacitySeparate(benchmark::State& state) {
    Column c(state.range(0) == 1);
    for (auto _ : state) {
        for (int i = 1; i <= 100; ++i) {
            c.s.THETA[i] = THENODE(c.p, c.s, i, c.s.H[i]);
            c.s.CAP[i] = DMCNODE(c.p, c.s, i, c.s.H[i]);
        }
        benchmark::DoNotOptimize(c.s.CAP.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_NodeWaterAndCapacitySeparate)->Arg(0)->Arg(1)->ArgName("table");

void BM_Conductivities(benchmark::State& state) {
    Column c(state.range(0) == 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(updateConductivities(c.p, c.s, c.errors));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_Conductivities)->Arg(0)->Arg(1)->ArgName("table");

// The conductivities of the solver's accepted step: with the Mualem terms of the node update.
void BM_ConductivitiesWithNodeTerms(benchmark::State& state) {
    Column c(state.range(0) == 1);
    std::vector<double> terms(kNodeArraySize, -1.0);
    updateNodeWater(c.p, c.s, terms);
    for (auto _ : state) {
        benchmark::DoNotOptimize(updateConductivities(c.p, c.s, c.errors, terms));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_ConductivitiesWithNodeTerms)->Arg(0)->Arg(1)->ArgName("table");

}  // namespace
