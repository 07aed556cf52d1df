#pragma once
// Crop calendars of the sub-runs: per sub-run up to three crops, each with its crop data file,
// crop type, irrigation schedule file and three dates (start of the crop, end of the crop, start
// of scheduled irrigation, which then lasts until the crop ends). Read by time control on its
// first call of the run.
#include <array>
#include <string>
#include <vector>

#include "core/key_settings.hpp"

namespace orvan {

inline constexpr int kMaxCalendarEntries = 3;

// A calendar date as (day number in the year, year); 0, 0 when unset.
struct CalendarDate {
    int daynr = 0;
    int year = 0;
    bool operator==(const CalendarDate&) const = default;
};

struct CalendarCrop {
    std::string cropFile;        // crop data file name (without extension)
    int type = 0;                // 1 simple crop, 2 detailed crop, 3 grass
    std::string scheduleFile;    // irrigation scheduling file name, blank for none
    CalendarDate start;          // date 1: the crop starts
    CalendarDate end;            // date 2: the crop ends (used by the crop routines)
    CalendarDate scheduleStart;  // date 3: scheduled irrigation starts (it runs until the crop ends)
};

struct CropCalendar {
    // NCROP[i]: number of crops of sub-run i (1..NRUNS).
    std::vector<int> NCROP = std::vector<int>(kInitialSubRuns + 1, 0);
    // crops[i][c]: crop c (1..3) of sub-run i (1..NRUNS); entry 0 unused.
    using SubRunCrops = std::array<CalendarCrop, kMaxCalendarEntries + 1>;
    std::vector<SubRunCrops> crops = std::vector<SubRunCrops>(kInitialSubRuns + 1);

    const CalendarCrop& crop(int irun, int icrop) const { return crops.at(irun).at(icrop); }
};

}  // namespace orvan

namespace orvan {

struct RunState;

// The (day number, year) of a calendar entry (day, month) of sub-run `irun`: the year is the
// agricultural year of the run's start, plus 1 when the month lies before `fmay`, plus irun - 1
// when the run period spans more than one calendar year.
CalendarDate calendarEntryDate(const KeySettings& key, int agyear, int irun, int day, int month);

// The text of a calendar date, dd/mm/yyyy.
std::string calendarDateText(const CalendarDate& date);

// First and last day of a sub-run: consecutive sub-runs (FLCONSEC 1) each take one agricultural
// year of the run period, the first from ssrun and the last up to esrun; otherwise every
// sub-run runs from ssrun to esrun. agyear is the agricultural year of ssrun.
struct SubRunPeriod {
    CalendarDate first, last;
};
SubRunPeriod subRunPeriod(const KeySettings& key, int agyear, int irun);

// With scaling of the soil hydraulic functions every realisation i = 1..nruns runs with the
// crop calendar and the irrigation, bottom boundary and drainage names of sub-run 1; its output
// name is the first 14 characters of `outfil`(1) without leading or trailing blanks, followed
// by the number i ("res1" .. "res70").
void copySubRunOneToRealisations(RunState& run, int nruns);

}  // namespace orvan
