#include "datafile/reader_stop.hpp"
#include "datafile/library.hpp"

#include "datafile/units.hpp"
#include "core/stop.hpp"
#include "textfmt/fixed_format.hpp"

namespace orvan::datafile {

std::string messageFileName(std::string_view fileName) {
    return textfmt::padded(fileName, 80);
}

void stopReading(DataFileLibrary& sim, int unit, const std::vector<std::string>& lines) {
    closeUnit(sim.io, unit);
    const int log = sim.runLogUnit();
    std::string all;
    for (const std::string& line : lines) {
        if (log != 0 && unitOpen(sim.io, log)) writeLine(sim.io, log, line);
        sim.screen() << line << '\n';
        if (!all.empty()) all += '\n';
        all += line;
    }
    sim.screen() << "Check log file" << '\n';
    sim.screen().flush();
    throw Stop(all);
}

}  // namespace orvan::datafile
