/*
 * Writes one line per scheduled irrigation to the present crop's output file, which is opened on
 * demand. writeScheduledIrrigation checks whether the file is open, and openScheduleOutput either
 * creates it with its header or reopens it for appending, using the list of names created so far.
 * closeScheduleOutput clears the file state, so that the next write opens a file for the crop then
 * present.
 */
#include "irrigation/schedule_output.hpp"

#include <algorithm>
#include <filesystem>

#include "datafile/units.hpp"
#include "model/output_files.hpp"
#include "core/dates.hpp"
#include "model/simulation.hpp"
#include "textfmt/fixed_format.hpp"

namespace orvan::irrigation {

namespace {

using textfmt::I;

// Opens a file of this run again to append to it: status OLD, then to its end.
void reopenForAppend(Simulation& sim, const std::string& name, output::OutputFileState& file) {
    file.unit = datafile::GETUN(sim.io, datafile::kOutputUnitFirst, datafile::kOutputUnitEnd);
    datafile::FOPNTX(sim.io, file.unit, name, "OLD", "");
    // The empty body is intended: reading every line leaves the unit at the end of the file, where
    // the next write has to go.
    for (std::string line; datafile::readLine(sim.io, file.unit, line);) {
    }
    file.opened = true;
}

void openScheduleOutput(Simulation& sim) {
    const RunState& r = sim.run;
    ScheduleOutputFile& out = sim.irrigation.output;
    output::OutputContext ctx;
    ctx.path = r.key.path;
    ctx.outfil = r.key.outfil[static_cast<std::size_t>(r.IRUN)];
    ctx.IRUN = r.IRUN;
    ctx.sw1fil = r.key.sw1fil;
    const std::string extension = ".sc" + std::to_string(r.ICROP);
    const std::string name = datafile::lowerCaseFileName(output::outputFileName(ctx, extension));
    const bool createdBefore = std::find(out.created.begin(), out.created.end(), name) != out.created.end();
    // Appending needs all three conditions. A file of that name left by an earlier run is not in
    // the created list and is therefore opened anew, and so is one that was created in this run
    // but has since disappeared from disk.
    if (r.key.sw1fil == 1 && createdBefore && std::filesystem::exists(datafile::resolveName(sim.io, name))) {
        reopenForAppend(sim, name, out.file);
        return;
    }
    output::openOutputFile(sim.io, ctx, extension, out.file);
    for (const std::string& h : scheduleOutputHeader()) datafile::writeLine(sim.io, out.file.unit, h);
    if (!createdBefore) out.created.push_back(name);
}

}  // namespace

const std::vector<std::string>& scheduleOutputHeader() {
    static const std::vector<std::string> header = {
        "*OUTNAM   DATE       ID DEPTH*",
        "*         dd/mm/yyyy    mm   *",
        "*<======><=============><====>",
    };
    return header;
}

std::string scheduleOutputLine(const std::string& outfil, int day, int month, int year, int daycrop,
                               double IRRDEPTH) {
    // From cm to whole mm, cut off and not rounded: 2.55 cm becomes 25.5 and is written as 25.
    const auto mm = static_cast<long long>(IRRDEPTH * 10.0);
    return textfmt::A(textfmt::padded(outfil, 8), 8) + I(day, 3) + "/" + I(month, 2, 2) + "/" + I(year, 4) +
           I(daycrop, 4) + I(mm, 6);
}

void writeScheduledIrrigation(Simulation& sim, double IRRDEPTH) {
    const RunState& r = sim.run;
    ScheduleOutputFile& out = sim.irrigation.output;
    // The flag alone is not enough, as the unit may have been closed elsewhere while the flag
    // stayed set. The state is reset before opening so that nothing of the old unit remains.
    if (!out.file.opened || !datafile::unitOpen(sim.io, out.file.unit)) {
        out.file = output::OutputFileState{};
        openScheduleOutput(sim);
    }
    int month = 0, day = 0;
    NRTODA(r.IYEAR, r.DAYNR, month, day);
    datafile::writeLine(sim.io, out.file.unit,
                        scheduleOutputLine(r.key.outfil[static_cast<std::size_t>(r.IRUN)], day, month,
                                           r.IYEAR, r.DAYCROP, IRRDEPTH));
}

void closeScheduleOutput(Simulation& sim) {
    output::OutputFileState& file = sim.irrigation.output.file;
    if (file.opened) datafile::closeUnit(sim.io, file.unit);
    // Resetting the state makes a second call harmless, because opened is then no longer set.
    file = output::OutputFileState{};
}

}  // namespace orvan::irrigation
