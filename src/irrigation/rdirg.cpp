/*
 * Reads the fixed irrigation file column by column and joins the columns into events. The dates
 * come first, in one of two forms, and are reduced to a year and a day number; they also set the
 * count that the depth, concentration and kind columns are then read with. The caller's list is
 * replaced after the file has been read and closed.
 */
#include "irrigation/rdirg.hpp"

#include <vector>

#include "datafile/datetime.hpp"
#include "datafile/rddata.hpp"
#include "datafile/reader_stop.hpp"
#include "datafile/table_reading.hpp"
#include "datafile/units.hpp"
#include "core/dates.hpp"
#include "datafile/run_files.hpp"
#include "model/simulation.hpp"

namespace orvan::irrigation {

std::string irrigationFileName(const std::string& path, const std::string& irgfil) {
    return runFileName(path, irgfil, ".irg");
}

void RDIRG(Simulation& sim, const std::string& fileName, FixedIrrigation& fixed) {
    using namespace datafile;
    const RunState& r = sim.run;
    const KeySettings& key = r.key;
    const auto size = static_cast<std::size_t>(kMaxFixedEvents);
    std::vector<int> years(size, 0), days(size, 0);
    int count = 0;

    const int unit = GETUN2(sim.io, 10, 19, 2);
    RDINIT(sim, unit, r.logUnit, fileName);
    // The dates in the form of the other setting of sw1fil: say so rather than name a keyword.
    const char* wanted = key.sw1fil == 0 ? "dd_irg" : "date_irg";
    const char* other = key.sw1fil == 0 ? "date_irg" : "dd_irg";
    // The form is judged by which keyword is present. When both are there, the wanted one is read
    // and the other is left alone; when both are absent, the reader below deals with the missing
    // keyword.
    if (!keywordPresent(sim, wanted) && keywordPresent(sim, other)) {
        const std::string form = key.sw1fil == 0 ? "day and month (dd_irg, mm_irg)" : "full dates (date_irg)";
        stopReading(
            sim, unit,
            {fatalInFile(fileName, "with sw1fil = " + std::to_string(key.sw1fil) +
                                       " in the key file the dates of fixed irrigation are given as " + form +
                                       ", not as " + other)},
            keywordFault(sim, other,
                         "gives the dates, while sw1fil = " + std::to_string(key.sw1fil) +
                             " in the key file takes them as " + form,
                         "write the dates as " + form + ", or sw1fil = " + std::to_string(1 - key.sw1fil) +
                             " in the key file"));
    }
    if (key.sw1fil == 0) {
        std::vector<int> months(size, 0);
        // This call sets count, and the later columns take it as given, so the date column has to
        // be read first.
        RDAINR(sim, "dd_irg", 1, 31, days, count);
        RDFINR(sim, "mm_irg", 1, 12, months, count);
        for (std::size_t k = 0; k < static_cast<std::size_t>(count); ++k) {
            int day = days[k], month = months[k];
            // With AGYEAR 2002 and fmay 4, an event in month 2 gets the year 2003 and one in month
            // 4 stays in 2002.
            years[k] = r.AGYEAR + (month < key.fmay ? 1 : 0);
            // The year must be settled before this check, since whether 29 February exists depends
            // on it, and the check must come before DATONR turns the date into a day number.
            checkYearlessDate(sim, unit, fileName, "dd_irg", "mm_irg", years[k], day, month,
                              static_cast<int>(k + 1));
            days[k] = DATONR(years[k], month, day);
        }
    } else {
        std::vector<double> dates(size, 0.0);
        RDATIM(sim, "date_irg", dates, count);
        for (std::size_t k = 0; k < static_cast<std::size_t>(count); ++k) {
            DateTimeFields f{};
            float fraction = 0.0f;
            DTDPAR(sim.io, dates[k], f, fraction);
            years[k] = f[0];
            days[k] = DATONR(f[0], f[1], f[2]);
        }
    }
    std::vector<double> depth(size, 0.0), conc(size, 0.0);
    std::vector<int> kind(size, 0);
    RDFDOR(sim, "depth", 0.0, 1000.0, depth, count);
    RDFDOR(sim, "conc", 0.0, 1000.0, conc, count);
    RDFINR(sim, "sua", 0, 1, kind, count);
    closeUnit(sim.io, unit);

    fixed.events.clear();
    fixed.events.reserve(static_cast<std::size_t>(count));
    // File order is kept, which matters because the first of two events on one day is the one that
    // counts.
    for (std::size_t k = 0; k < static_cast<std::size_t>(count); ++k)
        fixed.events.push_back({years[k], days[k], depth[k], conc[k], kind[k]});
}

}  // namespace orvan::irrigation
