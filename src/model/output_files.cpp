/*
 * Turns the run state into a small context, builds file names from it, opens each writer's file on
 * demand and formats pieces of its lines. openOutputFile looks at the opened flag first, then,
 * with one set of files for all sub-runs, at the units already open, and only then creates a file.
 * A reset clears the flags without closing anything, which lets a later sub-run find its file
 * again.
 */
#include "model/output_files.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "datafile/units.hpp"
#include "core/dates.hpp"
#include "model/simulation.hpp"
#include "textfmt/fixed_format.hpp"

namespace orvan::output {

OutputContext soilOutputContext(const Simulation& sim) {
    const RunState& r = sim.run;
    OutputContext c;
    c.path = r.key.path;
    // Clamped so that the outfil lookup below uses a slot within 1..subRunSlots().
    c.IRUN = std::clamp(r.IRUN, 1, r.subRunSlots());
    c.outfil = r.key.outfil[static_cast<std::size_t>(c.IRUN)];
    c.DAYNR = r.DAYNR;
    c.IYEAR = r.IYEAR;
    c.DAYCUM = r.DAYCUM;
    c.T = r.T;
    c.sw1fil = r.key.sw1fil;
    c.swscre = r.key.swscre;
    return c;
}

namespace {

// The unit on which the named file is open, 0 when it is not open.
int unitHolding(const datafile::IoState& io, const std::string& name) {
    // The name is resolved first because it is compared with the path that a unit reports.
    const auto wanted = datafile::resolveName(io, name);
    for (int u = datafile::kFirstUnit; u <= datafile::kLastUnit; ++u)
        if (datafile::unitOpen(io, u) && datafile::unitFilePath(io, u) == wanted) return u;
    return 0;
}

}  // namespace

void noteOverflow(OutputFileState& file, const std::string& line, const std::string& date) {
    if (line.find('*') == std::string::npos) return;
    // The increment yields the old count, so the date is taken from the first such line only.
    if (file.overflowLines++ == 0) file.firstOverflowDate = date;
}

std::string outputFileName(const OutputContext& ctx, std::string_view extension) {
    std::string_view name = textfmt::trimRight(ctx.outfil);
    // A blank name is empty after the trim and the search then gives npos; min limits the removal
    // to 0 characters.
    name.remove_prefix(std::min(name.size(), name.find_first_not_of(' ')));
    return std::string(textfmt::trimRight(ctx.path)) + std::string(name) + std::string(extension);
}

FileOpening openOutputFile(datafile::IoState& io, const OutputContext& ctx, std::string_view extension,
                           OutputFileState& file) {
    if (file.opened) return FileOpening::AlreadyOpen;
    const std::string name = outputFileName(ctx, extension);
    if (ctx.sw1fil == 1) {
        const int held = unitHolding(io, name);
        if (held != 0) {
            file.unit = held;
            file.opened = true;
            return FileOpening::Continued;
        }
    }
    file.unit = datafile::GETUN(io, datafile::kOutputUnitFirst, datafile::kOutputUnitEnd);
    datafile::FOPNTX(io, file.unit, name, "NEW", "DEL");
    file.opened = true;
    return FileOpening::Opened;
}

void resetSoilOutputFiles(SoilOutputFiles& files) {
    // The count of lines with values too wide for their fields covers the whole program run.
    SoilOutputFiles fresh;
    fresh.wba.overflowLines = files.wba.overflowLines;
    fresh.wba.firstOverflowDate = files.wba.firstOverflowDate;
    fresh.inc.overflowLines = files.inc.overflowLines;
    fresh.inc.firstOverflowDate = files.inc.firstOverflowDate;
    files = fresh;
}

void closeSoilOutputFiles(datafile::IoState& io, SoilOutputFiles& files) {
    // The units are closed before the reset, which forgets their numbers.
    for (OutputFileState* f : {&files.wba, &files.inc, &files.tep, &files.vap, &files.sba, &files.bal})
        if (f->opened && f->unit != 0) datafile::closeUnit(io, f->unit);
    resetSoilOutputFiles(files);
}

int roundedDay(double T) {
    return static_cast<int>(std::lround(T));
}

DayMonth dayMonth(const OutputContext& ctx) {
    DayMonth d;
    NRTODA(ctx.IYEAR, ctx.DAYNR, d.month, d.day);
    return d;
}

std::string dateField(int day, int month, int year) {
    return textfmt::I(day, 3) + "/" + textfmt::I(month, 2, 2) + "/" + textfmt::I(year, 4);
}

ColumnLine& ColumnLine::at(int column) {
    position_ = column > 1 ? static_cast<std::size_t>(column - 1) : 0u;
    return *this;
}

ColumnLine& ColumnLine::put(std::string_view text) {
    // Padding first keeps position_ within the text, so the subtraction below cannot wrap. After
    // "abc", at(6).put("xy") pads to five characters and gives "abc  xy"; at(2).put("Z") then
    // turns it into "aZc  xy".
    if (text_.size() < position_) text_.resize(position_, ' ');
    text_.replace(position_, std::min(text.size(), text_.size() - position_), text);
    position_ += text.size();
    return *this;
}

void writeScreenLine(datafile::IoState& io, std::string_view line) {
    *io.consoleOut << line << '\n';
    // Flushed so that the line does not wait in the stream's buffer.
    io.consoleOut->flush();
}

}  // namespace orvan::output
