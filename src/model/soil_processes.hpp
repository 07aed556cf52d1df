#pragma once
// The processes the soil task reaches through its hooks while it runs: solute, heat, drainage and
// surface water, cracks, root extraction and the output writers. The run composes them; a
// process that is absent keeps the default, which does nothing.
namespace orvan {
class Simulation;
}

namespace orvan::soil {

class SoilProcesses {
  public:
    virtual ~SoilProcesses() = default;

    // --- task 1 ---
    virtual void readSoluteFile(Simulation&) {}
    // The solute state at the start of a sub-run (swsolu = 1), after the initial soil state: the
    // initial amounts for a new soil state, and the start of the solute balance in every sub-run.
    virtual void startSolutes(Simulation&, bool /*newState*/) {}
    virtual void readHeatFile(Simulation&) {}
    virtual void initialTemperatures(Simulation&) {}
    // Basic drainage (swdra = 1) or the surface-water system (swdra = 2); both set
    // sim.soil.task.NRLEVS.
    virtual void readDrainageFiles(Simulation&, int /*swdra*/) {}
    // swdra = 2, after the balance sums are zeroed: the surface-water output starts (its files,
    // headers and initial state).
    virtual void startSurfaceWater(Simulation&) {}
    // Units and opened-flags of the soil output files back to "not open".
    virtual void resetOutputFiles(Simulation&) {}
    // Initial records of the files for external models and of the profile file.
    virtual void writeInitialRecords(Simulation&) {}

    // --- task 2 ---
    // Lateral drainage per level (QDRLEV) with a groundwater level in the profile.
    virtual void drainageFluxes(Simulation&, int /*swdra*/) {}
    // Division of the level fluxes over the compartments (swdivd = 1) into QDRA.
    virtual void DIVDRA(Simulation&) {}
    virtual void CRACK(Simulation&) {}
    // Root water extraction QROOT and QROSUM; off: no extraction.
    virtual void ROOTEX(Simulation&) {}
    virtual void SOILTMP(Simulation&) {}
    virtual void surfaceWaterBalance(Simulation&) {}
    virtual void SOLUTE(Simulation&) {}

    // --- task 3 ---
    virtual void endOfDayOutput(Simulation&) {}  // every day (external-model day counter, irrigation file)
    virtual void outputDay(Simulation&) {}       // output days, before the period sums are zeroed

    // --- task 4 ---
    virtual void writeFinalBalance(Simulation&) {}
    virtual void closeOutputFiles(Simulation&) {}
};

}  // namespace orvan::soil
