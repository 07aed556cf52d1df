/*
 * Connects the soil time step to the heat and root routines by passing them the parts of the
 * simulation they work on. The heat file has to be read before temperatures are initialised or
 * advanced, since both use the heat state it fills.
 */
#include "run/soil_processes.hpp"

#include "datafile/messages.hpp"
#include "run/crop_binding.hpp"
#include "run/simulation.hpp"
#include "soil/rdpfd.hpp"
#include "solute_heat/rdhea.hpp"
#include "solute_heat/soiltmp.hpp"

namespace orvan {

void ModelSoilProcesses::bind(Simulation& sim) {
    // The span refers to TSOIL itself, so later temperatures show through it; it is empty unless
    // swhea is 1.
    extras.temperature = sim.run.key.swhea == 1 ? std::span<double>(sim.heat.TSOIL) : std::span<double>();
}

void ModelSoilProcesses::readHeatFile(Simulation& sim) {
    const KeySettings& key = sim.run.key;
    solute_heat::RDHEA(sim, solute_heat::heatFileName(key.path, key.project), sim.soil.profile.numnod,
                       sim.heat.settings);
    solute_heat::warnSolidFractions(sim, sim.soil.profile, soil::profileFileName(key.path, key.project));
    // Set last, so a stop while reading leaves heat inactive.
    sim.heat.active = true;
}

void ModelSoilProcesses::initialTemperatures(Simulation& sim) {
    solute_heat::initialTemperatures(sim.soil.profile, sim.run.DAYNR, sim.heat);
}

void ModelSoilProcesses::SOILTMP(Simulation& sim) {
    const int err = solute_heat::SOILTMP(sim.soil.profile, sim.soil.water, sim.meteo.forcing.TMEAN,
                                         sim.run.DAYNR, sim.run.DT, sim.heat);
    if (err != 0) datafile::FATALERR(sim.io, "Soil", "Error SoilTmp/Tridag");
}

void ModelSoilProcesses::ROOTEX(Simulation& sim) {
    rootExtraction(sim);
}

}  // namespace orvan
