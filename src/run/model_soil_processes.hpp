#pragma once
// The processes of the soil time step that are part of the model, bound to their routines:
// the output files (SoilOutputProcesses) and field drainage. Each override only forwards.
#include "output/soil_output.hpp"

namespace orvan {

class ModelSoilProcesses : public output::SoilOutputProcesses {
  public:
    // swdra = 1: the basic drainage file of the sub-run (RDDRB) and its number of levels.
    void readDrainageFiles(Simulation& sim, int swdra) override;
    // swdra = 1: BOCODRB.
    void drainageFluxes(Simulation& sim, int swdra) override;
    void DIVDRA(Simulation& sim) override;
};

}  // namespace orvan
