#include "run/crop_calendar.hpp"

#include <string>

#include "run/dates.hpp"
#include "run/run_state.hpp"
#include "textfmt/fixed_format.hpp"

namespace orvan {

CalendarDate calendarEntryDate(const KeySettings& key, int agyear, int irun, int day, int month) {
    int year = agyear;
    // With fmay 4 and agyear 2001, a February entry falls in 2002; in sub-run 3 of a period over
    // several years it falls in 2004.
    if (month < key.fmay) ++year;
    if (key.SSYEAR != key.ESYEAR) year += irun - 1;
    return {DATONR(year, month, day), year};
}

void copySubRunOneToRealisations(RunState& run, int nruns) {
    KeySettings& key = run.key;
    CropCalendar& cal = run.calendar;

    // The first 14 characters of the name, without the blanks around it: right-justified it
    // would put blanks in front of every output file name.
    std::string base = textfmt::padded(key.outfil[1], 16);
    SHIFTL(base);
    // Fourteen characters leave room for the two digits of sub-run numbers up to 70 in a
    // 16-character name.
    base.resize(14);
    base = std::string(textfmt::trimRight(base));

    for (int i = 1; i <= nruns && i <= kMaxSubRuns; ++i) {
        key.irgfil[i] = key.irgfil[1];
        cal.NCROP[i] = cal.NCROP[1];
        for (int c = 1; c <= kMaxCalendarEntries; ++c) {
            cal.crops[i][c] = cal.crops[1][c];
            // CROPTYPE is indexed by crop first and sub-run second, the reverse of crops.
            run.CROPTYPE[c][i] = run.CROPTYPE[c][1];
        }
        key.bbcfil[i] = key.bbcfil[1];
        key.drfil[i] = key.drfil[1];
        // The first pass renames entry 1 itself, so base must be taken before the loop.
        key.outfil[i] = base + std::to_string(i);
    }
}

}  // namespace orvan
