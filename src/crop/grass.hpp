#pragma once
// GRASS: a perennial sward that is mown whenever its standing dry matter reaches a threshold.
// It grows from its assimilation like the detailed crop (TOTASS under the day's radiation and
// temperatures, reduced by water stress TRREL = TRACT/TRPOT and by maintenance respiration
// RESPM = (rmr WROOT + rml WLEAF + rms WSTEM) rfsetb q10^((TMEAN - 25)/10), converted into roots,
// leaves and stems), with leaves in age classes; it has no development stage (its tables run
// against the crop day DAYCROP, DVS stays 0) and no storage organs. CFH is a crop factor of 1.0.
//
// The cut: on a day that starts with a standing dry matter STDM = WLEAF + WDLEAF + WSTEM + WDSTEM
// above 4200 kg/ha, or above 3700 kg/ha after crop day 210, the sward is mown down to one class of
// leaves of leaf area laiem, WLEAF = laiem / slatb, and stems WLEAF fstb / fltb (at most the stems
// there were); the dead matter goes with the harvest, HARVEST = STDM - WLEAF - WSTEM. The sward
// then rests for a delay D that grows with the harvest (kg/ha):
//   HARVEST  < 2000  2000  2500  3000  3500  >= 4000
//   D (days)    1     2     3     4     5       6     (each up to the next bound)
// and grows again from crop day REGROWDAY = day of the cut + D + 1, its exponential leaf phase
// starting anew from laiem. On the days between it keeps the rates of the cut day: no growth and
// no death, the rooting depth still deepening by the cut day's increase up to RDMAX.
// The roots do not die and stop growing above 2500 kg/ha; stems die by rdrstb and, like the
// leaves, by water stress (1 - TRREL) perdl.
//
//   task 1  the crop starts: reads its data file (RDGRASS); roots FR tdwi, stems (1 - FR) FS tdwi,
//           the leaves of laiem; RD = rdi, RDMAX = max(rdi, min(rds, rdc)). The potential pass
//           clears the potential dry matter of this crop's place in the calendar.
//   task 2  one day: TRREL (every day, irrigation reads it), rates unless the sward is resting
//           after a cut, the cut, states; the potential pass stores the standing and harvested
//           dry matter of the crop day. CROPSTATUS 2 on the calendar's end date of the crop.
//   task 3  (actual pass) a line of the crop output file on output days and on the crop's last
//           day, with the potential standing and harvested dry matter of the same crop day.
//
// A failed partitioning check or carbon balance stops the run (stopCrop) with the crop file, the
// crop day and the values. A day whose TRPOT is 0 keeps TRREL and CRT0 as they were and kills
// nothing by water stress.
//
// Reads sim.run (IPASS, FLOUTPUT, DAYCROP, DAYNR, IYEAR, T, IRUN, ICROP and its calendar entry,
// TRPOT, TRACT, key path/outfil/sw1fil/lat), sim.meteo.forcing (RADGLOB, TMEAN, TDAYTIME, TMIN7)
// and sim.soil.profile.rds; writes sim.run (DVS, LAI, CFH, RD, RDMAX, TRREL, CROPSTATUS,
// CROPOUTOPEN), sim.crop.present, sim.crop.grass and sim.crop.grassPotential.
#include <string>
#include <vector>

namespace orvan {
class Simulation;
}

namespace orvan::crop {

void GRASS(int task, Simulation& sim);

// The three header lines of the grass crop's output file.
const std::vector<std::string>& grassHeader();

// The regrowth delay (days) after a cut of HARVEST kg/ha.
int regrowthDelay(double HARVEST);

}  // namespace orvan::crop
