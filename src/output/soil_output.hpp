#pragma once
// The balance and profile files as the soil task routine writes them: what SOIL's output
// seams do, taking the values from the simulation (key settings, clock, profile, water state
// and balance sums of the soil part).
//
//   task 1  resetSoilOutput          units and flags cleared (new state, or sw1fil = 0)
//           writeInitialSoilOutput   the initial profile of ".vap" (swvap = 1)
//   task 3  writeSoilOutputDay       ".wba", ".inc", and ".tep" (swhea = 1), ".vap" (swvap = 1),
//                                    ".sba" (swsolu = 1), on output days, before ZEROINTR
//   task 4  writeSoilFinalBalance    ".bal"
//           closeSoilOutput          the files left open (sw1fil = 0)
//
// The files for external models (external_model_output.hpp) share the same seams.
//
// The solute and heat parts supply their values through SoilOutputExtras; without them the
// files carry the values of a switched-off process (concentrations and solute terms 0,
// temperatures -99.9).
#include <span>

#include "output/balance_output.hpp"
#include "output/external_model_output.hpp"
#include "model/soil_processes.hpp"

namespace orvan {
class Simulation;
}

namespace orvan::output {

// Values of the solute and heat parts, indexed 1..numnod; empty when the part is not there.
struct SoilOutputExtras {
    std::span<double> temperature;                // soil temperature (degrees C)
    std::span<const double> concentration;        // solute concentration (mg/cm3)
    const SoluteBalanceValues* solute = nullptr;  // cumulative solute terms
};

void resetSoilOutput(Simulation& sim);
void writeInitialSoilOutput(Simulation& sim, const SoilOutputExtras& extras = {});
void writeSoilOutputDay(Simulation& sim, const SoilOutputExtras& extras = {});
void writeSoilFinalBalance(Simulation& sim, const SoilOutputExtras& extras = {});
void closeSoilOutput(Simulation& sim);

// The output seams of SOIL bound to the writers above and to the files for external models
// (which stay open over the sub-runs; the main program closes them); the other processes stay switched off
// (a full set of processes derives from this class and overrides the rest).
class SoilOutputProcesses : public soil::SoilProcesses {
  public:
    void resetOutputFiles(Simulation& sim) override { resetSoilOutput(sim); }
    void writeInitialRecords(Simulation& sim) override {
        writeInitialExternalOutput(sim);
        writeInitialSoilOutput(sim, extras);
    }
    void endOfDayOutput(Simulation& sim) override { externalEndOfDay(sim); }
    void outputDay(Simulation& sim) override {
        writeSoilOutputDay(sim, extras);
        writeExternalOutputDay(sim);
    }
    void writeFinalBalance(Simulation& sim) override { writeSoilFinalBalance(sim, extras); }
    void closeOutputFiles(Simulation& sim) override { closeSoilOutput(sim); }

    SoilOutputExtras extras;
};

}  // namespace orvan::output
