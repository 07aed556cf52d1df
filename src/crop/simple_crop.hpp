#pragma once
// CROPS: the simple crop. Leaf area (or soil cover), crop factor (or height) and rooting depth
// follow tables against the development stage DVS, which advances by a fixed number of days
// (idev 1: 2/lcc per day) or by temperature sums (idev 2: max(0, TMEAN - tbase)/tsumea before
// anthesis, /tsumam after; the day that reaches anthesis spends the rest of its sum at the second
// rate, developedStage). The relative yield follows from the transpiration deficit of each
// growth stage of kytb:
//   RELY = product over the stages j so far of min(1, max(0, 1 - KY(j) (1 - TACT(j)/TPOT(j)))).
//
//   task 1  the crop starts: reads its data file (RDCRPS), DVS = 0, the canopy of DVS 0,
//           RDMAX = min(largest depth of rdtb, rds), RD = min(rdtb(0), RDMAX); the transpiration
//           sums are zeroed and the ratios (TRREL, CRT, RELY and the stage ratios) start at 1.
//   task 2  one day: TRREL of the day, development, the canopy and roots of the new DVS, the
//           transpiration sums per crop and per stage, RELY; CROPSTATUS 1 at DVS 2, 2 on the
//           calendar's end date of the crop.
//   task 3  (actual pass) a line of the crop output file on output days and on the crop's
//           last day.
//
// Reads sim.run (IPASS, FLOUTPUT, DAYCROP, DAYNR, IYEAR, T, IRUN, ICROP and its calendar entry,
// TRPOT, TRACT, key path/outfil/sw1fil), sim.meteo.forcing.TMEAN and sim.soil.profile.rds;
// writes sim.run (DVS, LAI, SOILCOVER, CFH, RD, RDMAX, TRREL, CROPSTATUS, CROPOUTOPEN),
// sim.crop.present and sim.crop.simple. A day whose TRPOT is 0 leaves the ratios as they were.
#include <string>
#include <vector>

namespace orvan {
class Simulation;
}

namespace orvan::crop {

void CROPS(int task, Simulation& sim);

// The three header lines of the simple crop's output file.
const std::vector<std::string>& simpleCropHeader();

}  // namespace orvan::crop
