#pragma once
// The crop output file that every crop kind writes: `path` + `outfil` + ".CR" + the crop's
// index in the calendar ("1" .. "3"), opened in lower case.
//
// With sw1fil = 0 each crop writes its own file: it is created (replacing an older one) at the
// crop's first line and closed on the crop's last day, or at the end of the sub-run when the
// crop is still growing then. With sw1fil = 1 the first crop of the whole run creates the file
// and all later crops of every sub-run go on writing in it; a crop of another kind than the
// one whose header was written last writes its own header first.
#include <string>
#include <vector>

namespace orvan {
class Simulation;
struct RunState;
}  // namespace orvan

namespace orvan::crop {

// A line is written in the actual pass on output days and on the crop's last day.
bool cropLineDue(const RunState& r);

// The first fields of every crop's data line: day I3, "/", month I2.2, "/", year I4, the
// nearest integer of T I4, DAYCROP I4.
std::string cropLineStart(const RunState& r);

// One data line of a crop of `kind`, after opening the file with `header` when needed;
// `lastDay` closes the file afterwards (sw1fil = 0).
void writeCropLine(Simulation& sim, int kind, const std::vector<std::string>& header, const std::string& line,
                   bool lastDay);

// Closes the crop output file when it is open. With `subRunEnd` only a file of one sub-run
// (sw1fil = 0) is closed; otherwise (end of the run) any.
void closeCropOutput(Simulation& sim, bool subRunEnd);

}  // namespace orvan::crop
