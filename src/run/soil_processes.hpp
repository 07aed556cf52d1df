#pragma once
// The processes of the soil time step that are part of the model, bound to their routines: the
// output files, soil heat and field drainage. Every override only forwards to the routine of its
// process.
#include "output/soil_output.hpp"

namespace orvan {

class ModelSoilProcesses : public output::SoilOutputProcesses {
  public:
    // Points the output files at the values of the processes of this simulation.
    void bind(Simulation& sim);

    void readHeatFile(Simulation& sim) override;
    void initialTemperatures(Simulation& sim) override;
    void SOILTMP(Simulation& sim) override;

    // swdra = 1: the basic drainage file of the sub-run (RDDRB) and its number of levels.
    void readDrainageFiles(Simulation& sim, int swdra) override;
    // swdra = 1: BOCODRB.
    void drainageFluxes(Simulation& sim, int swdra) override;
    void DIVDRA(Simulation& sim) override;
};

}  // namespace orvan
