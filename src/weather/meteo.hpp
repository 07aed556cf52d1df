#pragma once
// METEO: the atmospheric forcing of every simulated day, called once per day in both passes,
// after the day's irrigation is known and before the day's time steps.
#include "model/meteo_state.hpp"

namespace orvan {
class Simulation;
}

namespace orvan::weather {

// Reads the weather file of the year when sim.run.NEWYEAR is set (and clears it), then derives
// the day's forcing into sim.meteo.forcing and sim.run.TRPOT:
//   RADGLOB = rad 1000 (J/m2/d); TMEAN = (tmax + tmin)/2; TDAYTIME = (tmax + TMEAN)/2;
//   TMIN7 = mean tmin of the last min(7, DAYNR) days; rain and irrigation net of interception;
//   potential evapotranspiration from the file (swetr 1) or Penman-Monteith (swetr 0), split
//   into PEVA and TRPOT; in pass 2 with swrai 1 the rainfall periods of the sub-day file; NETRAIN
//   (rate of the first period, else the day's net rain); with sub-day periods the first step
//   sim.run.DT is cut to end where the second period starts (forcing.RAINBREAK 1), so that time
//   control can walk through the periods.
// Uses sim.run: T, DT, IPASS, IYEAR, DAYNR, NEWYEAR, CROPFLAG, CROPTYPE[ICROP][IRUN], LAI, CFH,
// SOILCOVER, irrigationAmount (cm), irrigationKind (0 sprinkling, 1 surface), logUnit.
// Stops (orvan::Stop, after its message) on a row whose date is not its row number, a day
// outside the file, a missing value that the day needs (tmin and tmax on every day of pass 2
// with the numerical soil heat, swshf 2), and a bad sub-day file.
void METEO(Simulation& sim, const MeteoSettings& settings);

// Before the first day: every weather file of the years from ssrun to esrun (or the one CSV
// file of the period) must exist and be readable. The missing ones are named (file, year, the name looked for
// and the directory) and the run stops before it simulates a day. A check that gathers faults lists them
// itself.
void requireWeatherFiles(Simulation& sim);
}  // namespace orvan::weather
