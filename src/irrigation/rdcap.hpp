#pragma once
// Reader of a crop's irrigation scheduling file (`path` + `capfil` + ".cap"): the kind (`isuas`)
// and solute concentration (`cirrs`) of scheduled irrigation water, the switches of the five
// timing criteria (`tcs1` .. `tcs5`, at most one on) and of the two depth criteria (`DCS1`,
// `DCS2`, at most one on), and for each criterion that is on its stage table: the development
// stages at which the stages start (`dvs_tc1` .. `dvs_tc5`, `dvs_dc1`, `dvs_dc2`; at most 7,
// within 0..2, not falling) and one value per stage (`Trel`, `raw`, `taw`, `dwa`, `value_tc5`,
// `dI`), as many as the stage starts. Criterion 5 also reads `phormc` (0 heads, 1 water
// contents) and the sensor depth `dcrit`.
//
// Every inconsistency stops the run with its message in the log and on the screen: two timing or
// two depth criteria on, a value table of another length than its stage starts, falling stage
// starts, and with phormc = 1 a water content that does not lie strictly between the residual
// and the saturated water content of the sensor compartment (at saturation or at residual water
// content the critical head would be meaningless).
#include <string>

#include "model/irrigation_state.hpp"

namespace orvan {
class Simulation;
}

namespace orvan::irrigation {

// The name of a scheduling file: `path` and the name without trailing blanks, ".cap".
std::string scheduleFileName(const std::string& path, const std::string& capfil);

// Reads the file into `schedule`. The sensor compartment of criterion 5 is located in the soil
// profile of the simulation, whose water state must be initialised.
void RDCAP(Simulation& sim, const std::string& fileName, IrrigationSchedule& schedule);

}  // namespace orvan::irrigation
