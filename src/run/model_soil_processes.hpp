#pragma once
// The processes of the soil time step that are part of the model, bound to the seams of the
// soil task routine: shrinkage cracks, soil heat, field drainage and the surface-water system, solute
// transport, root water extraction and the output files (with the temperatures and the solute values).
// Every override only forwards to the routine of its process; the processes not bound here stay switched off.
#include "output/balance_output.hpp"
#include "output/soil_output.hpp"

namespace orvan {

class ModelSoilProcesses : public output::SoilOutputProcesses {
  public:
    // Points the output files at the values of the processes of this simulation.
    void bind(Simulation& sim);

    // --- shrinkage cracks ---
    void CRACK(Simulation& sim) override;

    // --- soil heat ---
    void readHeatFile(Simulation& sim) override;
    void initialTemperatures(Simulation& sim) override;
    void SOILTMP(Simulation& sim) override;

    // --- field drainage ---
    // swdra = 1: the basic drainage file of the sub-run (RDDRB) and its number of levels;
    // swdra = 2: the surface-water file (RDDRE), its levels and the reservoir's starting state.
    void readDrainageFiles(Simulation& sim, int swdra) override;
    // swdra = 1: BOCODRB; swdra = 2: BOCODRE.
    void drainageFluxes(Simulation& sim, int swdra) override;
    void DIVDRA(Simulation& sim) override;
    // swdra = 2: the surface-water output of the sub-run starts, and the level balance of a step.
    void startSurfaceWater(Simulation& sim) override;
    void surfaceWaterBalance(Simulation& sim) override;

    // --- solute transport ---
    void readSoluteFile(Simulation& sim) override;
    void startSolutes(Simulation& sim, bool newState) override;
    void SOLUTE(Simulation& sim) override;

    // --- root water extraction ---
    // The present crop's uptake (none on bare soil).
    void ROOTEX(Simulation& sim) override;

    // --- output files ---
    void writeInitialRecords(Simulation& sim) override;
    void outputDay(Simulation& sim) override;
    void writeFinalBalance(Simulation& sim) override;
    void resetOutputFiles(Simulation& sim) override;
    void closeOutputFiles(Simulation& sim) override;

  private:
    // The solute values of the output files, taken from the solute state before each write.
    void bindSoluteOutput(Simulation& sim);
    output::SoluteBalanceValues soluteValues_;
};

}  // namespace orvan
