/*
 * Links the soil task to the routines for cracks, heat, drainage, solutes, root uptake and output
 * by picking the parts of the Simulation that each one works on. The process state stays in the
 * Simulation, so one process hands its results to the next through it: crack terms go from CRACK
 * to SOLUTE, level fluxes from drainageFluxes to DIVDRA. The object itself keeps a set of solute
 * values for the output files, refreshed ahead of the initial records, the daily output and the
 * final balance.
 */
#include "run/model_soil_processes.hpp"

#include <algorithm>

#include "datafile/messages.hpp"
#include "drainage/bocodrb.hpp"
#include "drainage/divdra.hpp"
#include "drainage/rddrb.hpp"
#include "drainage/surface_water_task.hpp"
#include "run/crop_binding.hpp"
#include "model/simulation.hpp"
#include "soil/cracks.hpp"
#include "soil/rdpfd.hpp"
#include "solute_heat/rdhea.hpp"
#include "solute_heat/rdslt.hpp"
#include "solute_heat/soiltmp.hpp"
#include "solute_heat/solute.hpp"

namespace orvan {

void ModelSoilProcesses::bind(Simulation& sim) {
    // The span only views heat.TSOIL, so bind has to run again after anything that moves the
    // storage of that array. With swhea other than 1 the span is empty.
    extras.temperature = sim.run.key.swhea == 1 ? std::span<double>(sim.heat.TSOIL) : std::span<double>();
}

void ModelSoilProcesses::CRACK(Simulation& sim) {
    const soil::DayForcing& day = sim.soil.task.forcing;
    // The crack terms stay in soil.task.cracks, where SOLUTE picks them up, so CRACK has to run
    // before it in a time step.
    soil::CRACK(sim.soil.profile, sim.soil.water, sim.soil.task.cracks, sim.errors, sim.io,
                soil::CrackStepInput{sim.run.DT, day.NETRAIN, day.IRRFLUX});
}

void ModelSoilProcesses::readHeatFile(Simulation& sim) {
    const KeySettings& key = sim.run.key;
    solute_heat::RDHEA(sim, solute_heat::heatFileName(key.path, key.project), sim.soil.profile.numnod,
                       sim.heat.settings);
    solute_heat::warnSolidFractions(sim, sim.soil.profile, soil::profileFileName(key.path, key.project));
    // Set only after the file has been read; SOLUTE passes this flag on as in.heat.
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

void ModelSoilProcesses::readDrainageFiles(Simulation& sim, int swdra) {
    if (swdra == 2) drainage::readSurfaceWater(sim);
    if (swdra != 1) return;
    const KeySettings& key = sim.run.key;
    // Keeps the index within 1..subRunSlots(): a run counter still at 0 takes the drainage file of
    // sub-run 1.
    const int irun = std::clamp(sim.run.IRUN, 1, sim.run.subRunSlots());
    // A day number of 0 or less falls back to day 1, while the year is passed as it stands.
    const datafile::AgriculturalYear year{sim.run.AGDAYNR > 0 ? sim.run.AGDAYNR : 1, sim.run.AGYEAR,
                                          key.fmay};
    drainage::RDDRB(sim, drainage::basicDrainageFileName(key.path, key.drfil[static_cast<std::size_t>(irun)]),
                    year, sim.soil.profile.swdivd, sim.drainage.basic, sim.drainage.L);
    // DIVDRA takes the number of levels from the task state, not from the basic drainage settings,
    // so the two must agree after each read.
    sim.soil.task.NRLEVS = sim.drainage.basic.NRLEVS;
    sim.drainage.QDRTOT = 0.0;
}

void ModelSoilProcesses::drainageFluxes(Simulation& sim, int swdra) {
    if (swdra == 2) drainage::surfaceWaterExchange(sim);
    if (swdra != 1) return;
    soil::SoilWaterState& w = sim.soil.water;
    drainage::BOCODRB(sim.drainage.basic, w.GWL, w.POND, sim.run.T, sim.errors, w.QDRLEV);
}

void ModelSoilProcesses::DIVDRA(Simulation& sim) {
    soil::SoilWaterState& w = sim.soil.water;
    // Works on w.QDRLEV, the same level fluxes that BOCODRB is given, so drainageFluxes has to run
    // first in a step.
    drainage::DIVDRA(sim.soil.profile, sim.soil.task.NRLEVS, w.GWL, sim.drainage.L, w.QDRLEV, w.QDRA);
}

void ModelSoilProcesses::startSurfaceWater(Simulation& sim) {
    drainage::startSurfaceWaterOutput(sim);
}

void ModelSoilProcesses::surfaceWaterBalance(Simulation& sim) {
    drainage::surfaceWaterStep(sim);
}

void ModelSoilProcesses::ROOTEX(Simulation& sim) {
    rootExtraction(sim);
}

void ModelSoilProcesses::readSoluteFile(Simulation& sim) {
    const soil::SoilProfile& p = sim.soil.profile;
    solute_heat::RDSLT(sim, solute_heat::soluteFileName(sim.run.key.path, sim.run.key.project), p.numnod,
                       p.numlay, sim.solute);
    sim.solute.active = true;
}

void ModelSoilProcesses::startSolutes(Simulation& sim, bool newState) {
    const soil::SoilProfile& p = sim.soil.profile;
    // With newState false, sim.solute keeps its concentrations and DTSOLU. The balance is started
    // in both cases, and after the initial solutes, so that it begins from them.
    if (newState) {
        solute_heat::initialSolutes(p, sim.soil.water, sim.solute);
        sim.solute.DTSOLU = p.dtmax;
    }
    solute_heat::startSoluteBalance(p, sim.solute);
}

void ModelSoilProcesses::SOLUTE(Simulation& sim) {
    const soil::DayForcing& day = sim.soil.task.forcing;
    solute_heat::SoluteStepInputs in;
    in.dt = sim.run.DT;
    // The step needs the water contents from before the water flow as well as the present ones, so
    // THPREV must not be overwritten with the new contents before this call.
    in.thetaStart = sim.soil.water.THPREV;
    in.drainage = sim.run.key.swdra > 0;
    in.dtmax = sim.soil.profile.dtmax;
    in.NETRAIN = day.NETRAIN;
    in.IRRFLUX = day.IRRFLUX;
    in.heat = sim.heat.active;
    in.TSOIL = sim.heat.TSOIL;
    in.cracks = sim.soil.profile.swcrack == 1;
    // Without cracks, in.crack keeps its default values and in.cracks is false.
    if (in.cracks) {
        const soil::CrackTerms& c = sim.soil.task.cracks;
        const soil::SoilWaterState& w = sim.soil.water;
        in.crack = solute_heat::CrackStep{c.areaFraction, c.surfaceToCracks,      c.totalInflow, c.bypassFlow,
                                          w.crackStorage, w.crackStoragePrevious, c.crackBottom};
    }
    solute_heat::SOLUTE(sim.soil.profile, sim.soil.water, in, sim.solute);
    // The balance takes the same inputs and the state that the transport step has just updated, so
    // it has to follow that step.
    solute_heat::SLTBAL(in, sim.solute);
}

void ModelSoilProcesses::bindSoluteOutput(Simulation& sim) {
    const solute_heat::SoluteState& s = sim.solute;
    extras.concentration = s.CML;
    soluteValues_.rain = s.SQRAIN;
    soluteValues_.irrigation = s.SQIRR;
    soluteValues_.decomposition = s.DECTOT;
    soluteValues_.rootUptake = s.ROTTOT;
    soluteValues_.profile = s.SAMPRO;
    soluteValues_.cracks = s.SAMCRA;
    soluteValues_.bottom = s.SQBOT;
    soluteValues_.drainage = s.SQDRA;
    soluteValues_.rapidDrainage = s.SQRAP;
    soluteValues_.aquifer = s.SAMAQ;
    soluteValues_.surfaceWater = s.SQSUR;
    soluteValues_.initial = s.SOLSTART;
    // The pointer leads to a member of this object, so a plain copy of the object would still
    // point at the values of the original until its own bindSoluteOutput runs.
    extras.solute = &soluteValues_;
}

void ModelSoilProcesses::writeInitialRecords(Simulation& sim) {
    bindSoluteOutput(sim);
    output::SoilOutputProcesses::writeInitialRecords(sim);
}

void ModelSoilProcesses::outputDay(Simulation& sim) {
    bindSoluteOutput(sim);
    output::SoilOutputProcesses::outputDay(sim);
    // The surface-water records have their own daily output, written after the soil output and
    // only with swdra = 2.
    if (sim.run.key.swdra == 2) drainage::surfaceWaterOutputDay(sim);
}

void ModelSoilProcesses::writeFinalBalance(Simulation& sim) {
    bindSoluteOutput(sim);
    output::SoilOutputProcesses::writeFinalBalance(sim);
}

void ModelSoilProcesses::resetOutputFiles(Simulation& sim) {
    output::SoilOutputProcesses::resetOutputFiles(sim);
    drainage::resetSurfaceWaterOutput(sim);
}

void ModelSoilProcesses::closeOutputFiles(Simulation& sim) {
    output::SoilOutputProcesses::closeOutputFiles(sim);
    drainage::closeSurfaceWaterOutput(sim);
}

}  // namespace orvan
