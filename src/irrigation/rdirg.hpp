#pragma once
// Reader of the fixed irrigation file (`path` + `irgfil` + ".irg"): up to 10000 events, each a
// date, a depth (mm), the solute concentration of the water (mg/cm3) and the kind (`sua`: 0 over
// the canopy, 1 at the soil surface), in one of two forms chosen by the key file's sw1fil:
//
//   sw1fil = 0  dd_irg, mm_irg: day and month without a year. The event falls in the agricultural
//               year of the present sub-run: in the year in which it began, or in the next
//               calendar year for a month before fmay. So every sub-run of consecutive years
//               gets the events of its own year.
//   sw1fil = 1  date_irg: full dates.
//
// A file in the other form stops with a message that says which form sw1fil asks for. A day that
// does not exist in its month stops (29 February of a common year is read as 1 March, with a log
// line). Two events on one day are allowed: the first in the file counts.
#include <string>

#include "model/irrigation_state.hpp"

namespace orvan {
class Simulation;
}

namespace orvan::irrigation {

// The name of an irrigation file: `path` and the name without trailing blanks, ".irg".
std::string irrigationFileName(const std::string& path, const std::string& irgfil);

// Reads the file into `fixed` (its events in file order). The sub-run's agricultural year
// (AGYEAR) and fmay, sw1fil and the log unit come from the run state.
void RDIRG(Simulation& sim, const std::string& fileName, FixedIrrigation& fixed);

}  // namespace orvan::irrigation
