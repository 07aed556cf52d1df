#pragma once
// Time control: the simulation clock, the length of the soil water time steps, output days,
// the change of day, year, agricultural year and sub-run, and the crop calendar.
#include "model/simulation.hpp"

namespace orvan {

// Task 1: start of a pass (IRUN, IPASS of sim.run): the clock of the first day, the calendars
//         on the first call of the run, the crop of the first day, the version banner.
// Task 2: after one soil time step: advance T (and TCUM in pass 2), choose the next DT, end the
//         day exactly at midnight, mark output days. Pass 1 takes one step per day.
// Task 3: end of a day: next day and year, end of the sub-run, crop starts and ends.
// Any other task code does nothing.
void TIMER(int task, Simulation& sim);

}  // namespace orvan
