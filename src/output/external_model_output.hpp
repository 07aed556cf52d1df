#pragma once
// The files for external models as the soil task routine writes them, taking the values from
// the simulation (key settings, clock, profile, water state and balance sums of the soil part,
// crop values of the run state, the day's mean air temperature, soil temperatures):
//
//   task 1, new soil state  writeInitialExternalOutput  initial temperatures kept; initial
//                                                       blocks of ".afo"/".pfo" (swafo > 0) and
//                                                       ".aun"/".pun" (swaun > 0)
//   task 3, every day       externalEndOfDay            the day's share of the period sums;
//                                                       ".air" on a day with irrigation (swair = 1)
//   task 3, output days     writeExternalOutputDay      ".ate" (swate = 1), daily blocks of the
//                                                       state and flux files
//   end of the program      closeExternalOutput         the four files
//
// Values of parts that are not simulated are written as their switched-off values: soil
// temperatures -99.9.
namespace orvan {
class Simulation;
}

namespace orvan::output {

void writeInitialExternalOutput(Simulation& sim);
void externalEndOfDay(Simulation& sim);
void writeExternalOutputDay(Simulation& sim);
void closeExternalOutput(Simulation& sim);

}  // namespace orvan::output
