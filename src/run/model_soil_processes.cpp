#include "run/model_soil_processes.hpp"

#include "run/simulation.hpp"
#include "solute_heat/rdslt.hpp"
#include "solute_heat/solute.hpp"

namespace orvan {

void ModelSoilProcesses::readSoluteFile(Simulation& sim) {
    const soil::SoilProfile& p = sim.soil.profile;
    solute_heat::RDSLT(sim, solute_heat::soluteFileName(sim.run.key.path, sim.run.key.project), p.numnod,
                       p.numlay, sim.solute);
    sim.solute.active = true;
}

void ModelSoilProcesses::startSolutes(Simulation& sim, bool newState) {
    const soil::SoilProfile& p = sim.soil.profile;
    if (newState) {
        solute_heat::initialSolutes(p, sim.soil.water, sim.solute);
        sim.solute.DTSOLU = p.dtmax;
        sim.run.clockIn.DTSOLU = p.dtmax;
    }
    solute_heat::startSoluteBalance(p, sim.solute);
}

void ModelSoilProcesses::SOLUTE(Simulation& sim) {
    const soil::DayForcing& day = sim.soil.task.forcing;
    solute_heat::SoluteStepInputs in;
    in.dt = sim.run.DT;
    in.dtmax = sim.soil.profile.dtmax;
    in.NETRAIN = day.NETRAIN;
    in.IRRFLUX = day.IRRFLUX;
    in.heat = sim.heat.active;
    in.TSOIL = sim.heat.TSOIL;
    solute_heat::SOLUTE(sim.soil.profile, sim.soil.water, in, sim.solute);
    solute_heat::SLTBAL(in, sim.solute);
    sim.run.clockIn.DTSOLU = sim.solute.DTSOLU;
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
    extras.solute = &soluteValues_;
}

void ModelSoilProcesses::writeInitialRecords(Simulation& sim) {
    bindSoluteOutput(sim);
    output::SoilOutputProcesses::writeInitialRecords(sim);
}

void ModelSoilProcesses::outputDay(Simulation& sim) {
    bindSoluteOutput(sim);
    output::SoilOutputProcesses::outputDay(sim);
}

void ModelSoilProcesses::writeFinalBalance(Simulation& sim) {
    bindSoluteOutput(sim);
    output::SoilOutputProcesses::writeFinalBalance(sim);
}

}  // namespace orvan
