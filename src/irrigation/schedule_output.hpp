#pragma once
// The scheduled-irrigation output file: `path` + `outfil` + ".sc" + the crop's place in the
// calendar ("1" .. "3"), opened in lower case. A three-line header, then one line per scheduled
// irrigation: `outfil` (its first 8 characters), the date, the day of the crop and the depth in
// mm (truncated towards zero).
//
// The file is opened at the crop's first scheduled irrigation and closed when the crop ends (at
// maturity, at its end date, by loss of leaves) and at the end of the sub-run, so a crop never
// keeps a unit after it has ended. With sw1fil = 0 each crop creates its file anew, replacing an
// older one; with sw1fil = 1 a file is created once per run and later crops that write under the
// same name (the crops in that place of the calendar in later sub-runs) append to it.
#include <string>
#include <vector>

namespace orvan {
class Simulation;
}

namespace orvan::irrigation {

const std::vector<std::string>& scheduleOutputHeader();

// One data line: outfil A8, day I3, "/", month I2.2, "/", year I4, DAYCROP I4, depth (mm) I6.
std::string scheduleOutputLine(const std::string& outfil, int day, int month, int year, int daycrop,
                               double IRRDEPTH);

// Writes today's scheduled irrigation of IRRDEPTH cm of the present crop, opening its file first
// when needed.
void writeScheduledIrrigation(Simulation& sim, double IRRDEPTH);

// Closes the file of the present crop when it is open.
void closeScheduleOutput(Simulation& sim);

}  // namespace orvan::irrigation
