#pragma once
// Reading of the crop calendar files of the sub-runs into sim.run.calendar.
#include "model/simulation.hpp"

namespace orvan {

// Reads the calendar of every sub-run (only sub-run 1 with scaling, which is then copied to all
// realisations together with its irrigation, bottom boundary and drainage names and a numbered
// output name). Calendar years follow from AGYEAR of the first sub-run. Sets NCROP and CROPTYPE.
void RDCAL(Simulation& sim);

}  // namespace orvan
