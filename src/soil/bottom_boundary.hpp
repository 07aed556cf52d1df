#pragma once
// Bottom boundary of the soil column: the reader of the bottom boundary file (RDBBC), the flux
// or head at the bottom per option (BOCOBOT) and the groundwater level of the heads (CALCGWL).
#include <string>

#include "core/error_registry.hpp"
#include "model/groundwater_level.hpp"
#include "model/soil_profile.hpp"
#include "model/soil_task_state.hpp"
#include "model/soil_water_state.hpp"

namespace orvan {
class Simulation;
}

namespace orvan::soil {

// The calendar frame of the sub-run that the bottom boundary dates are converted in: the first
// day of the agricultural year (AGDAYNR, AGYEAR), the first month of that year, and the first
// and last simulation day of the sub-run (day index 1 = the first day of the agricultural year).
struct BoundaryCalendar {
    int agDay = 1, agYear = 0;
    int fmay = 1;
    double firstSimulationDay = 1.0, lastSimulationDay = 366.0;
};

// The bottom boundary file of the run: path (trimmed) + bbcfil (trimmed) + ".bbc".
std::string bottomBoundaryFileName(const std::string& path, const std::string& bbcfil);

// Simulation day (1 on the first day of the agricultural year) of a date (year, day number).
int simulationDay(const BoundaryCalendar& cal, int year, int daynr);

// RDBBC: reads the option swbotb (1..9) and its data. Dated tables come as day and month lists
// (dd_bbcN, mm_bbcN, at most 366 dates of the agricultural year, a month before fmay lying in
// the next calendar year) when sw1fil = 0, otherwise as full dates (date_bbcN, date_bb9x, at most
// 10000); each value list has as many entries as its dates. Option 2 with swc2 = 1 builds the
// daily table c2ave + c2amp cos(0.0172 (d - D)) for d = 1..366, D the simulation day of c2max.
// Option 3 sets the angular frequency w = 6.28318/365, or 6.28318/aqper when aqamp > 0.1.
// Stops the run with a message (orvan::Stop) for a date that does not exist, dates that do not
// ascend, and a period aqper of 0 with a varying aquifer head; a table that does not reach
// into the sub-run is reported in the log (its nearest value then applies throughout).
void RDBBC(Simulation& sim, const std::string& fileName, int sw1fil, const BoundaryCalendar& cal,
           BottomBoundary& bottom);

// BOCOBOT: the bottom boundary of the step at time t (d since the start of the agricultural
// year; tables are read at t + 1):
//   1 given level g: H(n) = g - Z(n) - c, c moving from its value of the last accepted step
//     toward GWL - H(n) - Z(n) limited to +-0.5|Z(n)| (0 without a saturated zone) by at most
//     10 cm/d times dt; g is remembered for the top boundary. The soil task keeps c of an
//     accepted step (BottomBoundary::correctionStep becomes correction).
//   2 QBOT = flux table, or the flux given by a coupled model.
//   3 QBOT = (aqave + aqamp cos(w (t + 1 - T)) - phi)/rimlay,
//     phi = (GWL - hdrain) shape + hdrain.   4 QBOT = cofqha exp(cofqhb |GWL|).
//   5 H(n) = head table, with THETA(n), CAP(n), KC(n), KMEAN(n) (and the mobile fraction).
//   6 QBOT = 0.   7 QBOT = -KMEAN(n+1).   8 QBOT = 0 (seepage face handled by the solver).
//   9 QBOT = (ha - phi) recires + extra flux table.
// Options 1..6 with a saturated zone then limit the downward flux through every saturated
// compartment j to 0.8 KSAT of its layer: with q(j) = QBOT - sum over k = j..n of the drainage
// of compartment k (the flux through the top of j), where -q(j) > KSAT the bottom flux and the
// drainage of compartments j..n are scaled by f = 0.8 KSAT/|q(j)|, walking from the bottom
// upward, so that every interface of the saturated zone ends within its limit. With drainage
// the per-level and total drainage are then recomputed from QDRA.
// Returns false when a node function registered an error.
bool BOCOBOT(const SoilProfile& profile, SoilWaterState& water, SoilTaskState& task, ErrorRegistry& errors,
             double t, double dt, bool drainageOn);

// CALCGWL: groundwater level GWL (999 when none) and saturated-zone index from the heads,
// perched water table, the given level for option 1 without groundwater in the profile, and the
// shift of the remembered levels. Options 3, 4 and 9 without groundwater register the fatal
// error "Groundwater table below lower boundary" (code 9999, source "CalcGWL") and return false.
bool CALCGWL(const SoilProfile& profile, SoilWaterState& water, SoilTaskState& task, ErrorRegistry& errors,
             double t);
// CALCGWL on a trial state (an iterate of the solver): the same results, but a lost groundwater
// table is no error of the run; returns false when options 3, 4 or 9 find none (the iterate
// cannot be accepted: the step is to be repeated shorter).
bool trialGroundwaterLevel(const SoilProfile& profile, SoilWaterState& water, SoilTaskState& task, double t);

}  // namespace orvan::soil
