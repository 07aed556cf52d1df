#pragma once
// RDDRB: reader of the basic drainage file (swdra = 1), one per sub-run.
//
//   dramet 1  lm1 (m), the table gwl (cm) / q (cm/d) of drainage flux against groundwater
//             level; the depths |gwl| must rise strictly down the table
//   dramet 2  ipos, basegw, khtop, khbot (ipos >= 3), zintf (ipos >= 3), kvtop and kvbot
//             (ipos >= 4), geofac (ipos = 5), lm2 (m), wetper, zbotdr, entres
//   dramet 3  nrlevs and per level i: drares<i>, infres<i>, swallo<i>, l<i> (m, swdivd = 1),
//             zbotdr<i>, swdtyp<i>, and for open water (swdtyp<i> = 2) the water-level series
//             dd_drb<i>, mm_drb<i>, level<i> on dates of the agricultural year
//
// Spacings are read in m and kept in cm. Levels are kept with their sign as read (a water level
// above the soil surface stays above it).
//
// Besides the range checks of the reading calls, the reader stops on input the drainage
// formulas cannot use: a drain bottom below the impervious base ("DBOT negative"), a drain
// on the wrong side of the layer interface for its position ("check ZINTF and ZBOTDR"), an
// interface at or below the base, a zero wet perimeter, a zero conductivity that the chosen
// position divides by, and a zero infiltration resistance of a level that may infiltrate. A
// drain without its own water level that may infiltrate gets a warning in the log: it lets
// water into the soil whenever the groundwater lies below the drain bottom.
#include <array>
#include <string>
#include <string_view>

#include "datafile/table_reading.hpp"
#include "model/drainage_state.hpp"

namespace orvan {
class Simulation;
}

namespace orvan::drainage {

// path and drfil, both without trailing blanks, followed by ".drb".
std::string basicDrainageFileName(std::string_view path, std::string_view drfil);

// Reads fileName into `drainage`; L[1..NRLEVS] receives the spacing of each level (cm; 0 for
// method 3 without division over the compartments, swdivd = 0).
void RDDRB(Simulation& sim, const std::string& fileName, const datafile::AgriculturalYear& year, int swdivd,
           BasicDrainage& drainage, std::array<double, kMaxLevels + 1>& L);

}  // namespace orvan::drainage
