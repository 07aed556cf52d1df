#include "run/model_soil_processes.hpp"

#include <algorithm>

#include "drainage/bocodrb.hpp"
#include "drainage/divdra.hpp"
#include "drainage/rddrb.hpp"
#include "run/simulation.hpp"

namespace orvan {

void ModelSoilProcesses::readDrainageFiles(Simulation& sim, int swdra) {
    if (swdra != 1) return;
    const KeySettings& key = sim.run.key;
    const int irun = std::clamp(sim.run.IRUN, 1, kMaxSubRuns);
    const datafile::AgriculturalYear year{sim.run.AGDAYNR > 0 ? sim.run.AGDAYNR : 1, sim.run.AGYEAR,
                                          key.fmay};
    drainage::RDDRB(sim, drainage::basicDrainageFileName(key.path, key.drfil[static_cast<std::size_t>(irun)]),
                    year, sim.soil.profile.swdivd, sim.drainage.basic, sim.drainage.L);
    sim.soil.task.NRLEVS = sim.drainage.basic.NRLEVS;
    sim.drainage.QDRTOT = 0.0;
}

void ModelSoilProcesses::drainageFluxes(Simulation& sim, int swdra) {
    if (swdra != 1) return;
    soil::SoilWaterState& w = sim.soil.water;
    drainage::BOCODRB(sim.drainage.basic, w.GWL, w.POND, sim.run.T, sim.errors, w.QDRLEV);
}

void ModelSoilProcesses::DIVDRA(Simulation& sim) {
    soil::SoilWaterState& w = sim.soil.water;
    drainage::DIVDRA(sim.soil.profile, sim.soil.task.NRLEVS, w.GWL, sim.drainage.L, w.QDRLEV, w.QDRA);
}

}  // namespace orvan
