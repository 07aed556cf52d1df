/*
 * Reads the key file of a run into the key settings, checks that its entries agree with each
 * other, and copies the file to the log. RDKEY drives the helpers in a fixed order, because later
 * steps rely on earlier values: the period and fmay decide whether the run spans consecutive
 * agricultural years, and that decides how many sub-runs the file lists stand for. A failed check
 * throws Stop after its message has gone to screen and log, so RDKEY returns only with a complete
 * set of settings. The functions on agricultural years can also be called from outside, to test a
 * sub-run count that comes from another file.
 */
#include "run/rdkey.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "core/dates.hpp"
#include "core/stop.hpp"
#include "datafile/datetime.hpp"
#include "datafile/input_fault.hpp"
#include "datafile/messages.hpp"
#include "datafile/rddata.hpp"
#include "datafile/units.hpp"
#include "output/header.hpp"
#include "textfmt/fixed_format.hpp"

namespace orvan {

namespace {

using namespace datafile;

// Gives a line of 72 characters: 70 dashes between two asterisks.
const std::string kSeparator = "*" + std::string(70, '-') + "*";

// Day number and year of a date value of the data file.
void splitDate(Simulation& sim, double value, int& daynr, int& year) {
    // Only the year, month and day are used. The fraction of the day is dropped, so a date written
    // with a time counts as its whole day. For 1 March 2001 the result is daynr 60, year 2001.
    DateTimeFields fields{};
    float fraction = 0.0f;
    DTDPAR(sim.io, value, fields, fraction);
    year = fields[0];
    daynr = DATONR(fields[0], fields[1], fields[2]);
}

// Reverses splitDate for messages: day 60 of 2001 becomes 01/03/2001, day 60 of the leap year 2000
// becomes 29/02/2000.
std::string dateText(int daynr, int year) {
    int month = 0, day = 0;
    NRTODA(year, daynr, month, day);
    return textfmt::I(day, 2, 2) + "/" + textfmt::I(month, 2, 2) + "/" + textfmt::I(year, 4, 4);
}

// A consistency check of the key file failed: the message goes to the screen and the log, after
// an empty line, then its located form naming the keyword of the active file, and the run stops.
[[noreturn]] void keyFileError(Simulation& sim, const std::string& line, std::string_view keyword,
                               std::string_view problem, std::string_view remedy) {
    sim.screen() << "\n" << line << "\n";
    sim.screen().flush();
    writeLine(sim.io, sim.run.logUnit, "");
    writeLine(sim.io, sim.run.logUnit, line);
    // The fault is located through the reader's active file, so this function has to be called
    // while the file that holds the keyword is still the active one.
    const InputFault f = keywordFault(sim, keyword, problem, remedy);
    showFault(sim.io, "", f);
    throw Stop(line, faultText(f));
}

void readPeriod(Simulation& sim) {
    KeySettings& key = sim.run.key;
    RDSTIM(sim, "ssrun", key.ssrun);
    RDSTIM(sim, "esrun", key.esrun);
    // Dates are kept as a day number with a year, so the check below compares years first: 31
    // December 2000 (day 366) to 1 January 2001 (day 1) is a valid period although the day number
    // falls.
    splitDate(sim, key.ssrun, key.SSDAY, key.SSYEAR);
    splitDate(sim, key.esrun, key.ESDAY, key.ESYEAR);
    // The day count between the two dates (and so the whole clock) needs the end on or after
    // the start.
    if (key.ESYEAR < key.SSYEAR || (key.ESYEAR == key.SSYEAR && key.ESDAY < key.SSDAY)) {
        keyFileError(sim,
                     " fatal error in key-file: esrun " + dateText(key.ESDAY, key.ESYEAR) +
                         " lies before ssrun " + dateText(key.SSDAY, key.SSYEAR),
                     "esrun", "lies before ssrun " + dateText(key.SSDAY, key.SSYEAR),
                     "write a last day on or after the first day ssrun");
    }
}

void readOutputDates(Simulation& sim) {
    KeySettings& key = sim.run.key;
    // Cleared first, because only the entries up to numOutputDates are filled below and the rest
    // must not hold old dates.
    key.outputDay.fill(0);
    key.outputYear.fill(0);
    key.numOutputDates = 0;
    RDSINR(sim, "swodat", 0, 1, key.swodat);
    if (key.swodat == 1) {
        std::array<double, kMaxOutputDates> dates{};
        int count = 0;
        RDATIM(sim, "outdat", dates, count);
        for (int k = 0; k < count; ++k) splitDate(sim, dates[k], key.outputDay[k], key.outputYear[k]);
        key.numOutputDates = count;
    }
    // The interval must have been read before this check. The count is 0 both with swodat = 0 and
    // with a date list that yields nothing, so the two cases end in the same message.
    if (key.period == 0 && key.numOutputDates == 0) {
        const std::string line = "no output dates specified";
        sim.screen() << line << "\n";
        sim.screen().flush();
        writeLine(sim.io, sim.run.logUnit, " " + line);
        const InputFault f =
            keywordFault(sim, "period", "is 0 and swodat gives no output dates",
                         "write an output interval in days (period = 1), or swodat = 1 with outdat");
        showFault(sim.io, "", f);
        throw Stop(line, faultText(f));
    }
}

// The per-sub-run lists: each gives one value for every sub-run or one value for all of them.
// The longest list gives the number of sub-runs; when every list has one value and the period
// spans consecutive agricultural years, there is one sub-run per year.
void readSubRunLists(Simulation& sim, const std::string& keyFile) {
    RunState& r = sim.run;
    KeySettings& key = r.key;
    struct List {
        const char* keyword;
        KeySettings::SubRunNames* names;
        std::vector<std::string> values;
    };
    // Each entry points at its target in the key settings, so one loop can read, check and store
    // all five lists. The order matters for ties: the first of equally long lists counts as the
    // longest.
    std::array<List, 5> lists{{{"irgfil", &key.irgfil, {}},
                               {"calfil", &key.calfil, {}},
                               {"drfil", &key.drfil, {}},
                               {"bbcfil", &key.bbcfil, {}},
                               {"outfil", &key.outfil, {}}}};
    const List* longest = &lists[0];
    for (List& list : lists) {
        // The list is sized to the number of values in the file, with room for at least one,
        // before the reader fills it; afterwards it is cut to the count actually read.
        list.values.assign(static_cast<std::size_t>(std::max(1, valueCount(sim, list.keyword))),
                           std::string());
        int count = 0;
        RDACHA(sim, list.keyword, list.values, count, 16);
        list.values.resize(static_cast<std::size_t>(count));
        if (list.values.size() > longest->values.size()) longest = &list;
    }
    // With fmay = 4, five single-value lists and a period from 1 January 2000 to 31 December 2002,
    // this gives 4 sub-runs: the part before April 2000 and one from each 1 April on. A list
    // longer than one value sets the number itself.
    int nruns = static_cast<int>(longest->values.size());
    if (nruns == 1 && key.FLCONSEC == 1)
        nruns = agriculturalYears(key.SSDAY, key.SSYEAR, key.ESDAY, key.ESYEAR, key.fmay);
    for (const List& list : lists) {
        const int count = static_cast<int>(list.values.size());
        // With three sub-runs, lists of 1 or 3 values pass and a list of 2 stops the run, since it
        // can't be spread over the sub-runs.
        if (count == 1 || count == nruns) continue;
        keyFileError(
            sim,
            " fatal error in key-file " + keyFile + ": " + list.keyword + " gives " + std::to_string(count) +
                " values, " + longest->keyword + " " + std::to_string(nruns) +
                "; a list of files per sub-run gives one value for every sub-run or one "
                "value for all",
            list.keyword,
            "gives " + std::to_string(count) + " values, " + longest->keyword + " " + std::to_string(nruns),
            "give one value for every sub-run, or one value for all of them");
    }
    // The arrays must have room for index nruns before the names are stored, because sub-runs are
    // numbered from 1.
    r.growSubRunArrays(nruns);
    for (const List& list : lists) {
        for (int i = 1; i <= nruns; ++i) {
            // Sub-run i takes value i - 1 of its list, or the only value when there is just one: a
            // single name serves sub-runs 1, 2 and 3 alike.
            const std::string& value =
                list.values[list.values.size() == 1 ? 0 : static_cast<std::size_t>(i - 1)];
            (*list.names)[static_cast<std::size_t>(i)] = std::string(textfmt::trimRight(value));
        }
    }
    r.NRUNS = nruns;
    key.subRunListKeyword = longest->keyword;
    key.FLREADCAL = 1;

    if (key.sw1fil != 1) return;
    // One set of output files for all sub-runs: their irrigation, bottom boundary and output
    // names must be those of sub-run 1.
    for (int i = 1; i <= nruns; ++i) {
        // The calfil and drfil lists are not compared, so those names may still differ between
        // sub-runs.
        const std::pair<const KeySettings::SubRunNames*, const char*> named[] = {
            {&key.irgfil, "irgfil"}, {&key.bbcfil, "bbcfil"}, {&key.outfil, "outfil"}};
        for (const auto& [list, keyword] : named) {
            if ((*list)[i] != (*list)[1]) {
                keyFileError(
                    sim, " fatal error in key-file: list of sub-run filenames inconsistent: " + (*list)[i],
                    keyword,
                    "names " + (*list)[i] + " for sub-run " + std::to_string(i) + ", " + (*list)[1] +
                        " for sub-run 1; with sw1fil = 1 every sub-run writes to the same files",
                    "write the same name for every sub-run, or sw1fil = 0");
            }
        }
    }
}

// The name part of a file for external models that is switched on must not be blank (the file
// would be named by its extension alone).
void requireName(Simulation& sim, const std::string& keyFile, const char* keyword, const std::string& name,
                 const char* switchName, int value) {
    // Trailing blanks are trimmed first, so a name of spaces alone counts as blank too.
    if (!textfmt::trimRight(name).empty()) return;
    keyFileError(sim,
                 " fatal error in key-file " + keyFile + ": " + keyword + " is blank while " + switchName +
                     " = " + std::to_string(value),
                 keyword, "is blank while " + std::string(switchName) + " = " + std::to_string(value),
                 "write the name of the file between quotes");
}

void readSwitches(Simulation& sim, const std::string& keyFile) {
    KeySettings& key = sim.run.key;
    RDSINR(sim, "swdra", 0, 2, key.swdra);
    RDSINR(sim, "swsolu", 0, 1, key.swsolu);
    RDSINR(sim, "swhea", 0, 1, key.swhea);
    RDSINR(sim, "swvap", 0, 1, key.swvap);
    // These two switches are asked for only with swdra = 2; otherwise they keep the defaults of
    // KeySettings.
    if (key.swdra == 2) {
        RDSINR(sim, "swdrf", 0, 1, key.swdrf);
        RDSINR(sim, "swswb", 0, 1, key.swswb);
    }
    RDSINR(sim, "swafo", 0, 2, key.swafo);
    if (key.swafo > 0) RDSCHA(sim, "afonam", key.afonam, 16);
    RDSINR(sim, "swaun", 0, 2, key.swaun);
    if (key.swaun > 0) RDSCHA(sim, "aunnam", key.aunnam, 16);
    RDSINR(sim, "swate", 0, 1, key.swate);
    if (key.swate == 1) RDSCHA(sim, "atenam", key.atenam, 16);
    RDSINR(sim, "swair", 0, 1, key.swair);
    if (key.swair == 1) RDSCHA(sim, "airnam", key.airnam, 16);
    // The names are checked after all four switches and their names have been read, and only where
    // the switch is on, so a name that was not read can't raise an error.
    if (key.swafo > 0) requireName(sim, keyFile, "afonam", key.afonam, "swafo", key.swafo);
    if (key.swaun > 0) requireName(sim, keyFile, "aunnam", key.aunnam, "swaun", key.swaun);
    if (key.swate == 1) requireName(sim, keyFile, "atenam", key.atenam, "swate", key.swate);
    if (key.swair == 1) requireName(sim, keyFile, "airnam", key.airnam, "swair", key.swair);
    if (keywordPresent(sim, "swnetcdf")) RDSINR(sim, "swnetcdf", 0, 1, key.swnetcdf);
    // Comes after the keyword has been read, so that a request made for the run wins over swnetcdf
    // = 0 in the key file.
    if (sim.run.netcdfRequested) key.swnetcdf = 1;
}

// The state file at the end of each sub-run, for a later run to start from (swinco = 3 in its
// profile file). Optional: a key file without it writes none.
void readStateSwitch(Simulation& sim) {
    KeySettings& key = sim.run.key;
    key.swstate = 0;
    if (keywordPresent(sim, "swstate")) RDSINR(sim, "swstate", 0, 1, key.swstate);
}

}  // namespace

// Returns 1 when the period reaches the next first day of month fmay, else 0. That day is sought
// in the start year if it still lies after ssrun, otherwise in the following year. With fmay = 4
// and a start on 1 January 2001, an end on 1 April 2001 (day 91) gives 1 and an end on 31 March
// gives 0.
int consecutiveSubRuns(int ssday, int ssyear, int esday, int esyear, int fmay) {
    const int first = DATONR(ssyear, fmay, 1);
    const int year = ssday < first ? ssyear : ssyear + 1;
    return FROMTO(ssday, ssyear, esday, esyear) >= FROMTO(ssday, ssyear, first, year) ? 1 : 0;
}

int agriculturalYears(int ssday, int ssyear, int esday, int esyear, int fmay) {
    // The agricultural year in which the period starts counts as the first; the loop adds one for
    // each later start within the period.
    int years = 1;
    for (int year = ssyear; year <= esyear; ++year) {
        // Worked out for each year, since the day number shifts with leap years: 1 April is day 92
        // in 2000 and day 91 in 2001.
        const int first = DATONR(year, fmay, 1);
        // A period that begins exactly on the first of fmay has that year counted already, so the
        // test is strict here, while a start that falls on esrun does add a year. With fmay = 4, 1
        // April 2001 to 31 March 2002 gives 1, and one day more gives 2.
        const bool afterStart = year > ssyear || first > ssday;
        const bool atOrBeforeEnd = year < esyear || first <= esday;
        if (afterStart && atOrBeforeEnd) ++years;
    }
    return years;
}

// Compares a sub-run count with the agricultural years of the period, and only when FLCONSEC is 1;
// other periods may have any number of sub-runs. The caller supplies the label and keyword for the
// message. Three sub-runs for a period covering four agricultural years stop the run.
void checkSubRunsOfThePeriod(Simulation& sim, int nruns, const std::string& fileLabel,
                             const std::string& keyword) {
    const KeySettings& key = sim.run.key;
    if (key.FLCONSEC != 1) return;
    const int years = agriculturalYears(key.SSDAY, key.SSYEAR, key.ESDAY, key.ESYEAR, key.fmay);
    if (nruns == years) return;
    keyFileError(sim,
                 " fatal error in " + fileLabel + ": " + keyword + " gives " + std::to_string(nruns) +
                     (nruns == 1 ? " sub-run" : " sub-runs") + ", the period from ssrun " +
                     dateText(key.SSDAY, key.SSYEAR) + " to esrun " + dateText(key.ESDAY, key.ESYEAR) +
                     " covers " + std::to_string(years) + " agricultural years (fmay = " +
                     std::to_string(key.fmay) + "); consecutive years need one sub-run each",
                 keyword,
                 "gives " + std::to_string(nruns) + (nruns == 1 ? " sub-run" : " sub-runs") + " for " +
                     std::to_string(years) + " agricultural years from ssrun to esrun",
                 "give one sub-run for each agricultural year, or shorten the period");
}

void RDKEY(Simulation& sim, const std::string& baseName) {
    RunState& r = sim.run;
    // Starts from default settings, so that optional keywords absent from this file don't keep
    // values of an earlier read.
    r.key = KeySettings{};
    KeySettings& key = r.key;
    key.basename = baseName;
    const std::string keyFile = std::string(textfmt::trimRight(baseName)) + ".kfl";

    bool toScreen = false, toLog = false;
    int logUnit = 0;
    MESSTA(sim.io, toScreen, toLog, logUnit);
    // The header, the messages and the echo all go to the log, so the message system must have
    // been given a log unit before RDKEY is called.
    if (!toLog || logUnit < 1) FATALERR(sim.io, "WriteHead", "no logfile active");
    r.logUnit = logUnit;

    WRITEHEAD(sim.io, logUnit, 1, baseName);
    writeLine(sim.io, logUnit, "");
    MESSWRT(sim.io, kSeparator, "");
    MESSWRT(sim.io, "I/O messages", "");

    const int unit = GETUN2(sim.io, 10, 19, 2);
    RDINIT(sim, unit, 0, keyFile);
    RDSCHA(sim, "project", key.project, 16);
    RDSCHA(sim, "path", key.path, 50);
    RDSINR(sim, "swscre", 0, 2, key.swscre);
    readPeriod(sim);
    RDSINR(sim, "fmay", 1, 12, key.fmay, "first month of the agricultural year");
    RDSINR(sim, "period", 0, 366, key.period, "days between output days, 0 only the dates outdat");
    RDSINR(sim, "swres", 0, 1, key.swres);
    // Needs the period and fmay, and must be set before readSubRunLists, which uses it to turn
    // single-value lists into one sub-run per agricultural year.
    key.FLCONSEC = consecutiveSubRuns(key.SSDAY, key.SSYEAR, key.ESDAY, key.ESYEAR, key.fmay);
    readOutputDates(sim);
    RDSCHA(sim, "metfil", key.metfil, 15);
    RDSDOR(sim, "lat", -60.0, 60.0, key.lat, "latitude, degrees north");
    RDSDOR(sim, "alt", -400.0, 3000.0, key.alt, "altitude, m");
    RDSINR(sim, "swetr", 0, 1, key.swetr);
    RDSINR(sim, "swrai", 0, 1, key.swrai);
    RDSINR(sim, "sw1fil", 0, 1, key.sw1fil);
    // Reads sw1fil from the settings to decide whether the names must be equal, so that switch has
    // to be read first.
    readSubRunLists(sim, keyFile);
    readSwitches(sim, keyFile);
    readStateSwitch(sim);
    // Closed before the echo below opens the same file again on a unit of its own.
    closeUnit(sim.io, unit);

    writeLine(sim.io, logUnit, kSeparator);
    writeLine(sim.io, logUnit, " Echo of input file:");
    writeLine(sim.io, logUnit, "");
    // Reached only when reading and all checks have succeeded, because a fault leaves through an
    // exception; after a failed check the log holds the message without the echo.
    COPFL2(sim.io, GETUN(sim.io, 10, 19), keyFile, logUnit, true);
}

}  // namespace orvan
