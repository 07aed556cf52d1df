/*
 * Places crops and sub-runs in calendar years, and spreads the inputs of the first sub-run over
 * all realisations. The date functions count from the agricultural year of the run's start; the
 * copy changes the run state in place.
 */
#include "core/crop_calendar.hpp"

#include <string>

#include "core/dates.hpp"
#include "core/run_state.hpp"
#include "textfmt/fixed_format.hpp"

namespace orvan {

CalendarDate calendarEntryDate(const KeySettings& key, int agyear, int irun, int day, int month) {
    int year = agyear;
    // With agyear 2000, fmay 4 and a run over several years, a February entry of sub-run 2 falls
    // in 2000 + 1 + 1 = 2002.
    if (month < key.fmay) ++year;
    if (key.SSYEAR != key.ESYEAR) year += irun - 1;
    return {DATONR(year, month, day), year};
}

std::string calendarDateText(const CalendarDate& date) {
    int month = 0, day = 0;
    NRTODA(date.year, date.daynr, month, day);
    return textfmt::I(day, 2, 2) + "/" + textfmt::I(month, 2, 2) + "/" + textfmt::I(date.year, 4);
}

SubRunPeriod subRunPeriod(const KeySettings& key, int agyear, int irun) {
    SubRunPeriod p{{key.SSDAY, key.SSYEAR}, {key.ESDAY, key.ESYEAR}};
    if (key.FLCONSEC != 1) return p;
    if (irun > 1) {
        const int year = agyear + irun - 1;
        p.first = {DATONR(year, key.fmay, 1), year};
    }
    // The day before the next agricultural year begins, unless esrun comes first.
    const int nextYear = agyear + irun;
    CalendarDate last{DATONR(nextYear, key.fmay, 1) - 1, nextYear};
    // With fmay 1 the subtraction leaves day 0, which becomes 31 December of the year before; with
    // fmay 4 and nextYear 2001 it leaves 91 - 1 = 90, 31 March.
    if (last.daynr < 1) last = {daysInYear(nextYear - 1), nextYear - 1};
    if (FROMTO(last.daynr, last.year, key.ESDAY, key.ESYEAR) > 0) p.last = last;
    return p;
}

void copySubRunOneToRealisations(RunState& run, int nruns) {
    run.growSubRunArrays(nruns);
    KeySettings& key = run.key;
    CropCalendar& cal = run.calendar;

    // The first 14 characters of the name, without the blanks around it: right-justified it
    // would put blanks in front of every output file name.
    std::string base = textfmt::padded(key.outfil[1], 16);
    // Shifting before the cut keeps leading blanks from using up the 14 characters. The base is
    // fixed before the loop because i = 1 overwrites outfil[1].
    SHIFTL(base);
    base.resize(14);
    base = std::string(textfmt::trimRight(base));

    for (int i = 1; i <= nruns; ++i) {
        key.irgfil[i] = key.irgfil[1];
        cal.NCROP[i] = cal.NCROP[1];
        for (int c = 1; c <= kMaxCalendarEntries; ++c) {
            cal.crops[i][c] = cal.crops[1][c];
            run.CROPTYPE[c][i] = run.CROPTYPE[c][1];
        }
        key.bbcfil[i] = key.bbcfil[1];
        key.drfil[i] = key.drfil[1];
        key.outfil[i] = base + std::to_string(i);
    }
}

}  // namespace orvan
