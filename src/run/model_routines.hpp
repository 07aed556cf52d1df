#pragma once
// The model's own task routines behind the seams of the main program. A routine whose
// subsystem is not part of the model yet keeps the do-nothing seam of ModelRoutines.
#include "run/model_soil_processes.hpp"
#include "run/routines.hpp"

namespace orvan {

class OrvanRoutines : public ModelRoutines {
  public:
    void RDKEY(Simulation& sim, const std::string& baseName) override;
    void RDPFD(Simulation& sim) override;
    void TIMER(int task, Simulation& sim) override;
    void SOIL(int task, Simulation& sim) override;
    void IRRIG(int task, Simulation& sim) override;
    void CROPS(int task, Simulation& sim) override;
    void CROPD(int task, Simulation& sim) override;
    void GRASS(int task, Simulation& sim) override;
    void METEO(Simulation& sim) override;
    void endOfRun(Simulation& sim) override;
    void closeOutputFiles(Simulation& sim) override;

  private:
    bool soilStarted_ = false;
    // The processes of the soil time step that are part of the model; the others stay off.
    ModelSoilProcesses soilProcesses_;
};

}  // namespace orvan
