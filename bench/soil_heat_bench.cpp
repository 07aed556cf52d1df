// One step of the numerical soil temperatures on a column of 100 compartments (two layers of
// different composition, water contents changing over the step): the thermal properties of
// every compartment and the tridiagonal solve, as the soil task calls them after every accepted
// water step.
#include <benchmark/benchmark.h>

#include "soil/initsol.hpp"
#include "solute_heat/soiltmp.hpp"

namespace {

using namespace orvan;

void BM_NumericalHeatStep(benchmark::State& state) {
    soil::SoilProfile p;
    soil::SoilWaterState s;
    solute_heat::HeatState heat;
    p.numnod = 100;
    p.numlay = 2;
    p.botcom[1] = 30;
    p.botcom[2] = 100;
    for (int i = 1; i <= 100; ++i) {
        p.dz[i] = i <= 30 ? 1.0 : 2.5;
        const bool top = i <= 30;
        p.fractionSandSilt[i] = top ? 0.52 : 0.60;
        p.fractionClay[i] = top ? 0.03 : 0.04;
        p.fractionOrganic[i] = top ? 0.04 : 0.0;
        s.SATWC[i] = top ? 0.40 : 0.36;
        s.THETA[i] = 0.03 + 0.003 * i;  // dry at the top, through the transition to wet
        s.THPREV[i] = s.THETA[i] + 0.001;
        heat.TSOIL[i] = 4.0 + 0.05 * i;
    }
    soil::computeGeometry(p);
    heat.settings.swshf = 2;
    double air = 15.0;
    for (auto _ : state) {
        air = -air;  // keeps the temperatures moving
        benchmark::DoNotOptimize(solute_heat::numericalTemperatures(p, s, air, 0.05, heat));
        benchmark::DoNotOptimize(heat.TSOIL[50]);
    }
}
BENCHMARK(BM_NumericalHeatStep);

}  // namespace
