#pragma once
// What the task routines of every crop kind share: the calendar entry of the present crop, the
// name of its data file, the end date of the calendar, and the dispatch of the task codes
// (1 start of the crop, 2 the day's rates and states, 3 the output line of the day).
#include <string>

namespace orvan {
class Simulation;
struct RunState;
struct CalendarCrop;
}  // namespace orvan

namespace orvan::crop {

// The calendar entry of the present crop (sub-run IRUN, crop ICROP).
const CalendarCrop& calendarEntry(const RunState& r);

// The present crop's data file: `path` + the entry's crop file name + ".crp".
std::string cropDataFileName(const RunState& r);

// Today is the entry's second date (the crop's last day).
bool endDateReached(const RunState& r);

// Calls start, day or output for the task codes 1, 2 and 3; other codes do nothing.
void runCropTask(int task, Simulation& sim, void (*start)(Simulation&), void (*day)(Simulation&),
                 void (*output)(Simulation&));

}  // namespace orvan::crop
