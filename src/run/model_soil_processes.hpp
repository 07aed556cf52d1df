#pragma once
// The processes of the soil time step that are part of the model, bound to the seams of the
// soil task routine: solute transport and the output files (with the solute values). The other
// processes stay switched off until their parts join.
#include "output/balance_output.hpp"
#include "output/soil_output.hpp"

namespace orvan {

class ModelSoilProcesses : public output::SoilOutputProcesses {
  public:
    void readSoluteFile(Simulation& sim) override;
    void startSolutes(Simulation& sim, bool newState) override;
    void SOLUTE(Simulation& sim) override;

    void writeInitialRecords(Simulation& sim) override;
    void outputDay(Simulation& sim) override;
    void writeFinalBalance(Simulation& sim) override;

  private:
    // The solute values of the output files, taken from the solute state before each write.
    void bindSoluteOutput(Simulation& sim);
    output::SoluteBalanceValues soluteValues_;
};

}  // namespace orvan
