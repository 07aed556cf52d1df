/*
 * Ends a run, or lets it go on, after a fault in reading a data file. Faults that may be gathered
 * enter through faultInFile or readerFault and are first offered to collectFault; those it does
 * not take go on to stopReading. That closes the reader's unit, reports to log and screen and
 * throws Stop, so it does not return.
 */
#include "datafile/reader_stop.hpp"

#include "core/stop.hpp"
#include "datafile/library.hpp"
#include "datafile/rddata.hpp"
#include "datafile/units.hpp"
#include "textfmt/fixed_format.hpp"

namespace orvan::datafile {

std::string messageFileName(std::string_view fileName) {
    return textfmt::padded(fileName, 80);
}

namespace {

void writeLines(DataFileLibrary& sim, const std::vector<std::string>& lines, std::string& all) {
    // With log unit 0 or a log that is not open, the lines still reach the screen and `all`.
    const int log = sim.runLogUnit();
    for (const std::string& line : lines) {
        if (log != 0 && unitOpen(sim.io, log)) writeLine(sim.io, log, line);
        sim.screen() << line << '\n';
        // Lines "a" and "b" give "a", a newline, "b"; a leading empty line adds no break.
        if (!all.empty()) all += '\n';
        all += line;
    }
}

}  // namespace

void stopReading(DataFileLibrary& sim, int unit, const std::vector<std::string>& lines,
                 std::string_view keyword, std::string_view problem, std::string_view remedy) {
    // The fault is built before the call, so the keyword is looked up before the unit is closed.
    stopReading(sim, unit, lines, keywordFault(sim, keyword, problem, remedy));
}

void stopReading(DataFileLibrary& sim, int unit, const std::vector<std::string>& lines, const InputFault& f) {
    closeUnit(sim.io, unit);
    // The located message first on the screen, after the reader's own lines in the log.
    const std::string located = faultText(f);
    sim.screen() << located << '\n';
    std::string all;
    writeLines(sim, lines, all);
    const int log = sim.runLogUnit();
    if (log != 0 && unitOpen(sim.io, log)) writeLine(sim.io, log, " ERROR: " + located);
    sim.screen() << "Check log file" << '\n';
    sim.screen().flush();
    throw Stop(all, located);
}

void readerFault(DataFileLibrary& sim, int unit, const std::vector<std::string>& lines,
                 const InputFault& fault, bool steers) {
    // A collected fault returns normally, so callers must be able to carry on after it.
    if (collectFault(sim.io, fault, steers)) return;
    stopReading(sim, unit, lines, fault);
}

std::string fatalInFile(std::string_view fileName, std::string_view what) {
    return " Fatal error in file: " + messageFileName(fileName) + ": " + std::string(what);
}

void faultInFile(DataFileLibrary& sim, int unit, std::string_view fileName, std::string_view what,
                 const InputFault& fault, bool steers) {
    readerFault(sim, unit, {fatalInFile(fileName, what)}, fault, steers);
}

void stopReading(DataFileLibrary& sim, int unit, const std::vector<std::string>& lines) {
    closeUnit(sim.io, unit);
    std::string all;
    writeLines(sim, lines, all);
    sim.screen() << "Check log file" << '\n';
    sim.screen().flush();
    throw Stop(all);
}

}  // namespace orvan::datafile
