/*
 * Fills the crop calendar of each sub-run from its file and checks the dates. A file is read into
 * parallel arrays, its day and month pairs are turned into dates with a year, and the finished
 * entries are compared with each other and with the period of the sub-run. An end before the start
 * is reported as a fault, a start at which the crop cannot grow only as a warning. With scaling,
 * one calendar serves all realisations.
 */
#include "run/crop_calendar_reader.hpp"

#include <array>
#include <span>
#include <string>

#include "datafile/messages.hpp"
#include "datafile/rddata.hpp"
#include "datafile/reader_stop.hpp"
#include "datafile/table_reading.hpp"
#include "datafile/units.hpp"
#include "core/crop_calendar.hpp"
#include "core/dates.hpp"
#include "datafile/run_files.hpp"
#include "textfmt/fixed_format.hpp"

namespace orvan {

namespace {

// A sub-run without a calendar: a blank name, or one whose first four characters are ".CAL"
// (exactly so, in capitals; any other name is a calendar file to read).
bool hasNoCalendar(std::string_view name) {
    name = textfmt::trimRight(name);
    return name.empty() || name.starts_with(".CAL");
}

// True when date a lies before date b.
bool before(const CalendarDate& a, const CalendarDate& b) {
    // Strict: two equal dates are not before one another, so the checks below accept a crop that
    // ends on the day it starts.
    return FROMTO(a.daynr, a.year, b.daynr, b.year) > 0;
}

// A crop must end on or after its start. A crop that starts outside its sub-run never grows,
// nor do the crops after it (a crop can only start after the one before it has started): the
// log says so.
void checkCropDates(Simulation& sim, int unit, const std::string& fileName, int irun) {
    // Uses NCROP and the entries of this sub-run, so both must be stored before the call; the unit
    // is still open for the fault report.
    const RunState& r = sim.run;
    const CropCalendar& cal = r.calendar;
    const SubRunPeriod period = subRunPeriod(r.key, r.AGYEAR, irun);
    for (int c = 1; c <= cal.NCROP[irun]; ++c) {
        const CalendarCrop& crop = cal.crop(irun, c);
        const std::string which = "crop " + std::to_string(c) + " (" + crop.cropFile + ")";
        if (before(crop.end, crop.start)) {
            datafile::faultInFile(
                sim, unit, fileName,
                which + " ends on " + calendarDateText(crop.end) + ", before its start on " +
                    calendarDateText(crop.start),
                datafile::keywordFault(sim, "d2_cal",
                                       "with m2_cal ends " + which + " on " + calendarDateText(crop.end) +
                                           ", before its start on " + calendarDateText(crop.start) +
                                           " (d1_cal, m1_cal)",
                                       "write an end on or after the start of the crop", c));
        }
        // The first and last day of the sub-run both count as inside.
        if (before(crop.start, period.first) || before(period.last, crop.start)) {
            datafile::WARNING(sim.io, "TIMER",
                              which + " of " + std::string(textfmt::trimRight(fileName)) + " starts on " +
                                  calendarDateText(crop.start) + ", outside sub-run " + std::to_string(irun) +
                                  " (" + calendarDateText(period.first) + " - " +
                                  calendarDateText(period.last) +
                                  "): it is not grown, nor are the crops after it");
        } else if (c > 1 && !before(cal.crop(irun, c - 1).start, crop.start)) {
            // Reached only for a start inside the sub-run, so a crop gets one of the two warnings
            // at most. Starting on the same day as the crop before it also counts as too early.
            datafile::WARNING(sim.io, "TIMER",
                              which + " of " + std::string(textfmt::trimRight(fileName)) + " starts on " +
                                  calendarDateText(crop.start) + ", not after the start of crop " +
                                  std::to_string(c - 1) + ": it is not grown, nor are the crops after it");
        }
    }
}

void readCalendarOfSubRun(Simulation& sim, int irun) {
    RunState& r = sim.run;
    CropCalendar& cal = r.calendar;
    const std::string& name = r.key.calfil[irun];
    if (hasNoCalendar(name)) {
        // Set explicitly, so that loops over the crops of this sub-run find none.
        cal.NCROP[irun] = 0;
        return;
    }

    std::array<std::string, kMaxCalendarEntries> cropFiles, scheduleFiles;
    std::array<int, kMaxCalendarEntries> types{}, d1{}, m1{}, d2{}, m2{}, d3{}, m3{};
    int ncrop = 0;

    const int unit = datafile::GETUN2(sim.io, 10, 19, 2);
    const std::string fileName = runFileName(r.key, name, ".cal");
    datafile::RDINIT(sim, unit, r.logUnit, fileName);
    // The number of crop files read here sets ncrop, the number of values the other columns are
    // read with.
    datafile::RDACHA(sim, "crpfil", cropFiles, ncrop, 16);
    datafile::RDFINR(sim, "Type", 1, 3, types, ncrop);
    datafile::RDFCHA(sim, "capfil", scheduleFiles, ncrop, 16);
    datafile::RDFINR(sim, "d1_cal", 1, 31, d1, ncrop);
    datafile::RDFINR(sim, "m1_cal", 1, 12, m1, ncrop);
    datafile::RDFINR(sim, "d2_cal", 1, 31, d2, ncrop);
    datafile::RDFINR(sim, "m2_cal", 1, 12, m2, ncrop);
    datafile::RDFINR(sim, "d3_cal", 1, 31, d3, ncrop);
    datafile::RDFINR(sim, "m3_cal", 1, 12, m3, ncrop);

    // Each date must exist in the year it falls in (29 February of a common year is 1 March).
    auto entryDate = [&](const char* ddName, const char* mmName, int day, int month, int entry) {
        // The year depends on the month and the sub-run, not on the day, so day 1 is used to find
        // it before the real day is checked. With AGYEAR 2002, fmay 4 and a period over more than
        // one year, February in sub-run 2 falls in 2004: one year on because 2 < 4, and one more
        // for the second sub-run.
        const int year = calendarEntryDate(r.key, r.AGYEAR, irun, 1, month).year;
        datafile::checkYearlessDate(sim, unit, fileName, ddName, mmName, year, day, month, entry);
        return calendarEntryDate(r.key, r.AGYEAR, irun, day, month);
    };
    cal.NCROP[irun] = ncrop;
    for (int c = 1; c <= ncrop; ++c) {
        // Calendar entries count from 1, the arrays read from the file from 0.
        CalendarCrop& crop = cal.crops[irun][c];
        crop.cropFile = std::string(textfmt::trimRight(cropFiles[c - 1]));
        crop.type = types[c - 1];
        crop.scheduleFile = std::string(textfmt::trimRight(scheduleFiles[c - 1]));
        crop.start = entryDate("d1_cal", "m1_cal", d1[c - 1], m1[c - 1], c);
        crop.end = entryDate("d2_cal", "m2_cal", d2[c - 1], m2[c - 1], c);
        crop.scheduleStart = entryDate("d3_cal", "m3_cal", d3[c - 1], m3[c - 1], c);
        // The indices are the other way round from the calendar's: crop first, then sub-run.
        r.CROPTYPE[c][irun] = crop.type;
    }
    checkCropDates(sim, unit, fileName, irun);
    datafile::closeUnit(sim.io, unit);
}

}  // namespace

// Needs the profile data first: they give swscal and, with scaling, the number of realisations
// held in NRUNS.
void RDCAL(Simulation& sim) {
    RunState& r = sim.run;
    const bool scaling = sim.soil.profile.swscal == 1;
    const int last = scaling ? 1 : r.NRUNS;
    // The loop also stops at the slots the run state has for sub-runs, so that no entry beyond
    // them is touched.
    for (int i = 1; i <= last && i <= r.subRunSlots(); ++i) readCalendarOfSubRun(sim, i);
    // With 5 realisations, the calendar read for sub-run 1 is copied to sub-runs 1 to 5. It must
    // be complete by then, since later changes to sub-run 1 would not reach the copies.
    if (scaling) copySubRunOneToRealisations(r, r.NRUNS);
}

}  // namespace orvan
