/*
 * Writes the crops' daily result lines to a file that is created when the first line arrives, so a
 * run without due lines leaves none. The state kept in sim.crop.output (unit, opened, headerKind)
 * decides whether writeCropLine creates a file, adds a header or just appends. closeCropOutput
 * resets that state, which makes the next line start a new file.
 */
#include "crop/crop_output.hpp"

#include <cmath>

#include "datafile/units.hpp"
#include "core/dates.hpp"
#include "model/simulation.hpp"
#include "textfmt/fixed_format.hpp"

namespace orvan::crop {

namespace {

void writeHeader(Simulation& sim, CropOutputFile& f, int kind, const std::vector<std::string>& header) {
    for (const std::string& h : header) datafile::writeLine(sim.io, f.unit, h);
    // Remembered so that the next line of the same kind goes without a header.
    f.headerKind = kind;
}

}  // namespace

bool cropLineDue(const RunState& r) {
    return r.IPASS == 2 && (r.FLOUTPUT == 1 || r.CROPSTATUS > 0);
}

std::string cropLineStart(const RunState& r) {
    using textfmt::I;
    int month = 0, dayOfMonth = 0;
    NRTODA(r.IYEAR, r.DAYNR, month, dayOfMonth);
    return I(dayOfMonth, 3) + "/" + I(month, 2, 2) + "/" + I(r.IYEAR, 4) + I(std::lround(r.T), 4) +
           I(r.DAYCROP, 4);
}

void writeCropLine(Simulation& sim, int kind, const std::vector<std::string>& header, const std::string& line,
                   bool lastDay) {
    RunState& r = sim.run;
    const KeySettings& key = r.key;
    CropOutputFile& f = sim.crop.output;
    // Both are tested, since the unit may have been closed while the flag still says opened.
    if (!f.opened || !datafile::unitOpen(sim.io, f.unit)) {
        // A new file: the crop's own (sw1fil = 0), or the one file of the whole run (sw1fil = 1).
        r.CROPOUTOPEN = 1;
        // Named like the balance files: path and outfil without trailing blanks, the extension.
        const std::string name = std::string(textfmt::trimRight(key.path)) +
                                 std::string(textfmt::trimRight(key.outfil[r.IRUN])) + ".CR" +
                                 std::to_string(r.ICROP);
        f.unit = datafile::GETUN(sim.io, datafile::kOutputUnitFirst, datafile::kOutputUnitEnd);
        datafile::FOPNTX(sim.io, f.unit, name, "new", "del");
        f.opened = true;
        writeHeader(sim, f, kind, header);
    } else if (f.headerKind != kind) {
        // Reached when a file shared by several crops passes to another kind; the new header then
        // stands between the data lines.
        writeHeader(sim, f, kind, header);
    }
    datafile::writeLine(sim.io, f.unit, line);
    if (key.sw1fil == 0 && lastDay) closeCropOutput(sim, true);
}

void closeCropOutput(Simulation& sim, bool subRunEnd) {
    CropOutputFile& f = sim.crop.output;
    // Leaves the state as it is, so the next sub-run appends under the same header.
    if (subRunEnd && sim.run.key.sw1fil != 0) return;
    if (f.opened) datafile::closeUnit(sim.io, f.unit);
    f = CropOutputFile{};
}

}  // namespace orvan::crop
