#pragma once
// CROPD: the detailed crop. Each day the canopy's gross CO2 assimilation (TOTASS) under the
// day's radiation and temperatures is reduced by water stress (TRREL = TRACT/TRPOT) and by
// maintenance respiration,
//   RESPM = (rml WLEAF + rmr WROOT + rms WSTEM + rmo WSTORE) rfsetb(DVS) q10^((TMEAN - 25)/10),
// and the rest (kg CH2O/ha) is converted into dry matter of roots, leaves, stems and storage
// organs by the partitioning tables and the conversion efficiencies. The leaves live in age
// classes (LeafClasses) and die of water stress, self-shading and age; roots and stems die by
// the death-rate tables. Development runs on the temperature sum (dtsmtb of TMEAN), before
// anthesis also slowed by short days (idsl 1, 2); the day that reaches anthesis develops at the
// rate after anthesis for the rest of its temperature sum (developedStage).
//
//   task 1  the crop starts: reads its data file (RDCRPD); DVS 0, the initial weights from
//           tdwi split by the partitioning of DVS 0, one leaf class, LAI, RD = rdi,
//           RDMAX = max(rdi, min(rds, rdc)). The potential pass clears the potential dry matter
//           of this crop's place in the calendar.
//   task 2  one day: rates and states; the potential pass stores the total above-ground and
//           storage dry matter of the crop day. CROPSTATUS 1 at DVS >= dvsend, 2 on the
//           calendar's end date of the crop, 3 when the leaves are lost (LAI <= 0.002 after
//           DVS 0.5).
//   task 3  (actual pass) a line of the crop output file on output days and on the crop's
//           last day, with the potential dry matter of the same crop day beside the actual
//           (the last one the potential pass reached when it ended the crop earlier).
//
// A failed partitioning check (the fractions do not add up to 1), a positive fraction with a
// conversion efficiency of 0, or a failed carbon balance stops the run (stopCrop) with the crop
// file, the crop day, DVS and the values. A day whose TRPOT is 0 keeps the ratios of transpiration
// as they were and kills no leaves by water stress.
//
// Reads sim.run (IPASS, FLOUTPUT, DAYCROP, DAYNR, IYEAR, T, IRUN, ICROP and its calendar entry,
// TRPOT, TRACT, key path/outfil/sw1fil/lat), sim.meteo.forcing (RADGLOB, TMEAN, TDAYTIME, TMIN7)
// and sim.soil.profile.rds; writes sim.run (DVS, LAI, CFH, RD, RDMAX, TRREL, CROPSTATUS,
// CROPOUTOPEN), sim.crop.present, sim.crop.detailed and sim.crop.potential.
#include <string>
#include <vector>

namespace orvan {
class Simulation;
}

namespace orvan::crop {

void CROPD(int task, Simulation& sim);

// The three header lines of the detailed crop's output file.
const std::vector<std::string>& detailedCropHeader();

}  // namespace orvan::crop
