#pragma once
// The processes of the soil time step that are part of the model, bound to their routines: the
// output files and soil heat. Every override only forwards to the routine of its process.
#include "output/soil_output.hpp"

namespace orvan {

class ModelSoilProcesses : public output::SoilOutputProcesses {
  public:
    // Points the output files at the values of the processes of this simulation.
    void bind(Simulation& sim);

    void readHeatFile(Simulation& sim) override;
    void initialTemperatures(Simulation& sim) override;
    void SOILTMP(Simulation& sim) override;
    // Root water extraction of the present crop (none on bare soil).
    void ROOTEX(Simulation& sim) override;
};

}  // namespace orvan
