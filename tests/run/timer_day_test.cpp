// Time control from day to day: years, agricultural years, sub-runs and the crop calendar.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "core/crop_calendar.hpp"
#include "core/stop.hpp"
#include "run/timer.hpp"
#include "timer_test_support.hpp"

using namespace orvan;
using orvan::testing::ClockFixture;
using orvan::testing::DayRecord;
using orvan::testing::runAll;

namespace {

// Crops and sub-runs are numbered from 1. The crop type is stored twice with opposite index order,
// crops[irun][c] and CROPTYPE[c][irun], and both must agree. NCROP becomes the highest crop number
// set so far.
void setCrop(RunState& r, int irun, int c, int type, CalendarDate start, CalendarDate end,
             CalendarDate sched) {
    CalendarCrop& crop = r.calendar.crops[irun][c];
    crop.cropFile = "crop" + std::to_string(c);
    crop.type = type;
    crop.start = start;
    crop.end = end;
    crop.scheduleStart = sched;
    r.CROPTYPE[c][irun] = type;
    r.calendar.NCROP[irun] = std::max(r.calendar.NCROP[irun], c);
}

// Takes day, month, year, whereas DATONR takes year, month, day. The date is kept as day of the
// year plus year: on(1, 3, 2001) gives day 60 of 2001.
CalendarDate on(int d, int m, int y) {
    return {DATONR(y, m, d), y};
}

struct SubRunSummary {
    int first = 0, firstYear = 0, last = 0, lastYear = 0, days = 0;
    // T is never negative at a start, so -1 shows that no day was recorded.
    double tFirst = -1;
    int daycumFirst = 0, daycumLast = 0;
};

// Reduces the day records of pass 2 to first day, last day and number of days per sub-run. The
// records must be in the order of the run, since the first one seen fills the start fields and
// each later one overwrites the end fields.
std::map<int, SubRunSummary> pass2BySubRun(const std::vector<DayRecord>& days) {
    std::map<int, SubRunSummary> out;
    for (const DayRecord& d : days) {
        if (d.ipass != 2) continue;
        SubRunSummary& s = out[d.irun];
        if (s.days == 0) {
            s.first = d.daynr;
            s.firstYear = d.year;
            s.tFirst = d.tStart;
            s.daycumFirst = d.daycum;
        }
        s.last = d.daynr;
        s.lastYear = d.year;
        s.daycumLast = d.daycum;
        ++s.days;
    }
    return out;
}

}  // namespace

TEST(TimerDay, LeapYearEndMovesToDayOneOfTheNextYear) {
    ClockFixture f;
    // 2004 is a leap year, so 30 December is day 365 and 31 December day 366. A test against a
    // fixed 365 would change the year one day too early.
    f.period(30, 12, 2004, 2, 1, 2005, 4);  // no agricultural year begins on 1 January
    // TIMER is called without the main loop here, so the test sets sub-run and pass itself.
    f.sim.run.IRUN = 1;
    f.sim.run.IPASS = 1;
    TIMER(1, f.sim);
    RunState& r = f.sim.run;
    EXPECT_EQ(r.NEWYEAR, 1);  // set at the start of every pass
    // Cleared by hand so that the later check proves the change of year sets it again.
    r.NEWYEAR = 0;            // cleared by the weather part
    auto d1 = orvan::testing::runDay(f.sim);
    EXPECT_EQ(d1.daynr, 365);
    EXPECT_EQ(r.DAYNR, 366);
    EXPECT_EQ(r.NEWYEAR, 0);
    orvan::testing::runDay(f.sim);
    EXPECT_EQ(r.DAYNR, 1);
    EXPECT_EQ(r.IYEAR, 2005);
    EXPECT_EQ(r.NEWYEAR, 1);
    // 1 January is not yet the last day of the period, which ends on 2 January.
    EXPECT_EQ(r.FLRUNEND, 0);
}

TEST(TimerDay, ThreeCalendarYearsAreThreeSubRunsWithFmayOne) {
    ClockFixture f;
    f.period(1, 1, 2003, 31, 12, 2005);
    // FLCONSEC 1 means that the sub-runs take successive agricultural years instead of repeating
    // one period.
    ASSERT_EQ(f.sim.run.key.FLCONSEC, 1);
    f.sim.run.NRUNS = 3;
    auto days = runAll(f.sim);
    auto runs = pass2BySubRun(days);
    ASSERT_EQ(runs.size(), 3u);
    const int years[] = {2003, 2004, 2005};
    // Expected day counter at the start of each sub-run: 1, then 1 + 365 = 366, then 366 + 366 =
    // 732.
    int daycum = 1;
    for (int i = 1; i <= 3; ++i) {
        const SubRunSummary& s = runs[i];
        EXPECT_EQ(s.first, 1) << i;
        EXPECT_EQ(s.firstYear, years[i - 1]) << i;
        EXPECT_EQ(s.last, i == 2 ? 366 : 365) << i;
        EXPECT_EQ(s.lastYear, years[i - 1]) << i;
        EXPECT_EQ(s.tFirst, 0.0) << i;          // T restarts on 1 January
        EXPECT_EQ(s.daycumFirst, daycum) << i;  // the day counter runs on
        daycum += s.days;
    }
    // Both passes of each sub-run cover the same days.
    int pass1Days = 0;
    for (const DayRecord& d : days) pass1Days += d.ipass == 1;
    EXPECT_EQ(pass1Days, 365 + 366 + 365);
    // The last day ends through the end of the run, not the new agricultural year.
    EXPECT_EQ(f.sim.run.DAYNR, 366);
    EXPECT_EQ(f.sim.run.IYEAR, 2005);
    EXPECT_NEAR(f.sim.run.TCUM, 365 + 366 + 365, 1e-6);
}

// With fmay 4 an agricultural year runs from 1 April to 31 March. The period touches three of
// them, so the sub-runs are January to March 2001, April 2001 to March 2002, and April to June
// 2002.
TEST(TimerDay, AgriculturalYearFromAprilAcrossTheYearEnd) {
    ClockFixture f;
    f.period(1, 1, 2001, 30, 6, 2002, 4);
    ASSERT_EQ(f.sim.run.key.FLCONSEC, 1);
    f.sim.run.NRUNS = 3;
    f.sim.run.IRUN = 1;
    f.sim.run.IPASS = 1;
    TIMER(1, f.sim);
    EXPECT_EQ(f.sim.run.AGDAYNR, DATONR(2000, 4, 1));
    EXPECT_EQ(f.sim.run.AGYEAR, 2000);
    // T counts days since the agricultural year began, even when the run starts later. 1 April
    // 2000 is day 92 of a leap year, and 366 - 92 + 1 = 275.
    EXPECT_EQ(f.sim.run.T, 275.0);  // 1 April 2000 .. 1 January 2001
    auto runs = pass2BySubRun(runAll(f.sim));
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[1].first, 1);
    EXPECT_EQ(runs[1].tFirst, 275.0);
    EXPECT_EQ(runs[1].last, DATONR(2001, 3, 31));
    EXPECT_EQ(runs[2].first, DATONR(2001, 4, 1));
    EXPECT_EQ(runs[2].firstYear, 2001);
    EXPECT_EQ(runs[2].tFirst, 0.0);
    EXPECT_EQ(runs[2].last, DATONR(2002, 3, 31));
    EXPECT_EQ(runs[2].lastYear, 2002);
    EXPECT_EQ(runs[3].first, DATONR(2002, 4, 1));
    EXPECT_EQ(runs[3].last, DATONR(2002, 6, 30));
    // After the run these are the values of the third sub-run, whose agricultural year began in
    // 2002.
    EXPECT_EQ(f.sim.run.AGDAYNR, DATONR(2002, 4, 1));
}

TEST(TimerDay, StartClockWithinTheAgriculturalYear) {
    struct Case {
        int d, m, y, fmay;
        double t;
        int agday, agyear;
    };
    // T is the distance from the start of the agricultural year: 15 March is day 74, so 74 - 1 =
    // 73; 15 November is day 319, so 319 - 305 = 14. 1 October 2001 lies before November and
    // belongs to the year begun on 1 November 2000: 366 - 306 = 60 days in 2000 plus 274 gives
    // 334.
    const Case cases[] = {
        {1, 1, 2001, 1, 0.0, 1, 2001},       {15, 3, 2001, 1, 73.0, 1, 2001},
        {1, 11, 2001, 11, 0.0, 305, 2001},   {15, 11, 2001, 11, 14.0, 305, 2001},
        {1, 10, 2001, 11, 334.0, 306, 2000},  // leap 2000: 1 November is day 306
    };
    for (const Case& c : cases) {
        ClockFixture f;
        f.period(c.d, c.m, c.y, 31, 12, c.y + 1, c.fmay);
        f.sim.run.IRUN = 1;
        f.sim.run.IPASS = 2;
        TIMER(1, f.sim);
        EXPECT_EQ(f.sim.run.T, c.t) << c.d << "/" << c.m;
        EXPECT_EQ(f.sim.run.AGDAYNR, c.agday) << c.d << "/" << c.m;
        EXPECT_EQ(f.sim.run.AGYEAR, c.agyear) << c.d << "/" << c.m;
        // The cumulative counters follow the calendar year of the start, not fmay. For 15 November
        // 2001 DAYCUM is 319 and TCUM 318, the days gone by before it, while T is 14.
        EXPECT_EQ(f.sim.run.DAYCUM, DATONR(c.y, c.m, c.d));
        EXPECT_EQ(f.sim.run.TCUM, DATONR(c.y, c.m, c.d) - 1);
        // The first time step is the geometric mean of the smallest and largest step.
        EXPECT_DOUBLE_EQ(f.sim.run.DT, std::sqrt(f.sim.soil.profile.dtmin * f.sim.soil.profile.dtmax));
    }
}

TEST(TimerDay, RepeatedSubRunsStartAgainFromTheFirstDay) {
    ClockFixture f;
    f.period(1, 5, 2001, 20, 5, 2001);
    // A period inside one agricultural year gives FLCONSEC 0, so both sub-runs cover 1 to 20 May
    // and the day counter goes back to 121 for the second.
    ASSERT_EQ(f.sim.run.key.FLCONSEC, 0);
    f.sim.run.NRUNS = 2;
    auto runs = pass2BySubRun(runAll(f.sim));
    for (int i = 1; i <= 2; ++i) {
        EXPECT_EQ(runs[i].first, DATONR(2001, 5, 1));
        EXPECT_EQ(runs[i].last, DATONR(2001, 5, 20));
        EXPECT_EQ(runs[i].daycumFirst, DATONR(2001, 5, 1));
    }
}

TEST(TimerDay, PeriodCountRunsOnAcrossSubRunsUnlessRestarted) {
    for (int swres : {0, 1}) {
        ClockFixture f;
        // Sub-run 2 covers 1 to 10 January 2002, short enough to hold a single output day for a
        // period of 7.
        f.period(1, 1, 2001, 10, 1, 2002);  // sub-run 1 has 365 days
        f.sim.run.key.period = 7;
        f.sim.run.key.swres = swres;
        f.sim.run.NRUNS = 2;
        auto days = runAll(f.sim, [](Simulation& s) { s.run.ITERNO = 3; });
        std::vector<int> outputs;
        for (const auto& d : days)
            if (d.ipass == 2 && d.irun == 2 && d.output) outputs.push_back(d.daynr);
        // 365 = 52 * 7 + 1: the count runs on by one day, or restarts at 1 January.
        EXPECT_EQ(outputs, swres == 1 ? std::vector<int>{7} : std::vector<int>{6}) << swres;
    }
}

TEST(TimerDay, CropOnTheFirstDayStartsAtOnce) {
    struct Case {
        bool schedEndToday;
        int schedstop;
    };
    // SCHEDSTOP is 1 before the schedule date of the crop and 2 from that date on, so a date equal
    // to the first day must give 2 at once.
    for (Case c : {Case{false, 1}, Case{true, 2}}) {
        ClockFixture f;
        f.period(1, 4, 2001, 30, 9, 2001);
        RunState& r = f.sim.run;
        setCrop(r, 1, 1, 2, on(1, 4, 2001), on(1, 9, 2001),
                c.schedEndToday ? on(1, 4, 2001) : on(1, 8, 2001));
        r.IRUN = 1;
        r.IPASS = 1;
        // The start of the pass has to find this crop itself, as no end of a day comes before it.
        TIMER(1, f.sim);
        EXPECT_EQ(r.CROPFLAG, 2);
        EXPECT_EQ(r.ICROP, 1);
        EXPECT_EQ(r.DAYCROP, 1);
        EXPECT_EQ(r.SCHEDSTOP, c.schedstop);
        orvan::testing::runDay(f.sim);
        // The start day counts as crop day 1, and the end of that day moves the counter on.
        EXPECT_EQ(r.DAYCROP, 2);
    }
}

TEST(TimerDay, CropCalendarStartsEndsAndStopsScheduling) {
    ClockFixture f;
    f.period(1, 3, 2001, 31, 10, 2001);
    RunState& r = f.sim.run;
    setCrop(r, 1, 1, 1, on(10, 3, 2001), on(30, 6, 2001), on(20, 3, 2001));
    setCrop(r, 1, 2, 3, on(1, 7, 2001), on(30, 9, 2001), on(15, 9, 2001));
    // Crop 1 ends (by its own routine) on 31 May, before its calendar end.
    const int crop1End = DATONR(2001, 5, 31);
    auto days = runAll(f.sim, [&](Simulation& s) {
        // Plays the part of the crop routine. The flag is tested as well, so a status is reported
        // only while a crop is in the field.
        if (s.run.DAYNR == crop1End && s.run.CROPFLAG == 2) s.run.CROPSTATUS = 1;
    });
    std::map<int, DayRecord> pass2;
    for (const auto& d : days)
        if (d.ipass == 2) pass2[d.daynr] = d;
    auto at = [&](int d, int m) { return pass2.at(DATONR(2001, m, d)); };
    EXPECT_EQ(at(9, 3).cropflag, 1);
    EXPECT_EQ(at(10, 3).cropflag, 2);
    EXPECT_EQ(at(10, 3).icrop, 1);
    EXPECT_EQ(at(10, 3).daycrop, 1);
    EXPECT_EQ(at(19, 3).schedstop, 1);
    EXPECT_EQ(at(20, 3).schedstop, 2);
    EXPECT_EQ(at(31, 5).cropflag, 2);
    // Both the start day and the last day count, hence the + 1: 151 - 69 + 1 = 83.
    EXPECT_EQ(at(31, 5).daycrop, crop1End - DATONR(2001, 3, 10) + 1);
    EXPECT_EQ(at(1, 6).cropflag, 1);  // ended: bare soil from the next day
    EXPECT_EQ(at(1, 6).daycrop, 0);
    // The stop set on 20 March belonged to crop 1 and must not last into the bare period or the
    // next crop.
    EXPECT_EQ(at(1, 6).schedstop, 1);
    // The calendar end of crop 1 changes nothing, since the crop had already ended on 31 May.
    EXPECT_EQ(at(30, 6).cropflag, 1);
    EXPECT_EQ(at(1, 7).cropflag, 2);
    EXPECT_EQ(at(1, 7).icrop, 2);
    EXPECT_EQ(at(1, 7).daycrop, 1);
    EXPECT_EQ(at(15, 9).schedstop, 2);
    EXPECT_EQ(at(31, 10).cropflag, 2);  // no end reported: the crop stays
    // Pass 1 sees the same calendar.
    for (const auto& d : days)
        if (d.ipass == 1) {
            // at() throws for a day that pass 2 does not have, so a difference in the days covered
            // fails the test too.
            EXPECT_EQ(d.cropflag, pass2.at(d.daynr).cropflag) << d.daynr;
        }
}

TEST(TimerDay, NextCropStartingWhileTheCropBeforeStillGrowsStops) {
    // Crop 1 ends on its calendar end date (its routine reports CROPSTATUS 2 that day); crop 2
    // may start on the next day, not on the end date itself.
    struct Case {
        int crop2StartDay;
        bool stops;
    };
    for (Case c : {Case{30, true}, Case{1, false}}) {
        ClockFixture f;
        f.period(1, 3, 2001, 31, 10, 2001);
        RunState& r = f.sim.run;
        // The calendar name has to be set because the message quotes it with the extension .cal.
        r.key.calfil[1] = "rotation";
        const CalendarDate crop1End = on(30, 6, 2001);
        const CalendarDate crop2Start = c.stops ? on(30, 6, 2001) : on(1, 7, 2001);
        setCrop(r, 1, 1, 1, on(10, 3, 2001), crop1End, on(20, 3, 2001));
        setCrop(r, 1, 2, 1, crop2Start, on(30, 9, 2001), on(15, 9, 2001));
        const auto cropEndsOnItsDate = [&](Simulation& s) {
            // ICROP can be 0 while the soil is bare; falling back to 1 keeps the lookup on a
            // defined crop, and the test of CROPFLAG then drops the result.
            const CalendarCrop& crop = s.run.calendar.crop(1, s.run.ICROP > 0 ? s.run.ICROP : 1);
            if (s.run.CROPFLAG == 2 && s.run.DAYNR == crop.end.daynr) s.run.CROPSTATUS = 2;
        };
        if (c.stops) {
            try {
                runAll(f.sim, cropEndsOnItsDate);
                ADD_FAILURE() << "no stop";
            } catch (const Stop& stop) {
                // The whole text is compared, so the crop numbers, file names, date format and
                // line break are all fixed by this test.
                EXPECT_EQ(
                    std::string(stop.what()),
                    " Fatal error in crop calendar rotation.cal of sub-run 1: crop 2 (crop2) starts on "
                    "30/06/2001 while crop 1 (crop1) is still growing\n"
                    " A crop can start on the day after the crop before it has ended, at the earliest.");
            }
            EXPECT_EQ(r.IPASS, 1);  // found in the potential pass, before any output
            EXPECT_NE(f.screen.str().find("crop 2 (crop2) starts on 30/06/2001"), std::string::npos);
        } else {
            const auto days = runAll(f.sim, cropEndsOnItsDate);
            int crop2Days = 0;
            for (const DayRecord& d : days) crop2Days += d.ipass == 2 && d.icrop == 2 && d.cropflag == 2;
            // FROMTO gives the distance between two dates, so 1 is added to count both ends: 1
            // July to 30 September is 91 + 1 = 92 days. The hook ends crop 2 as well, so October
            // adds none.
            EXPECT_EQ(crop2Days,
                      FROMTO(crop2Start.daynr, 2001, DATONR(2001, 9, 30), 2001) + 1);  // to its end
        }
    }
}

TEST(TimerDay, BannerOnTheFirstCallOnly) {
    for (int swscre : {0, 2}) {
        ClockFixture f;
        f.period(1, 1, 2001, 2, 1, 2001);
        f.sim.run.key.swscre = swscre;
        // Two sub-runs of two passes start the clock four times, yet the banner must appear once.
        f.sim.run.NRUNS = 2;
        runAll(f.sim);
        std::string expected = "\n  Orvan version 2.09d  (September 2, 2002)\n";
        // With swscre 2 the column heading follows the banner, also once.
        if (swscre == 2) expected += "\n     Year DayNr DayNrCum\n\n";
        EXPECT_EQ(f.screen.str(), expected);
        EXPECT_EQ(f.sim.run.versionText, "Orvan version 2.09d");
        EXPECT_EQ(f.sim.run.versionDate, "September 2, 2002");
    }
}

TEST(CropCalendar, EntryYearsFollowTheAgriculturalYearAndTheSubRun) {
    struct Case {
        int fmay, ssyear, esyear, irun, day, month;
        CalendarDate expected;
    };
    const Case cases[] = {
        {1, 2001, 2001, 1, 1, 5, {121, 2001}}, {11, 2001, 2002, 1, 1, 12, {335, 2001}},
        {11, 2001, 2002, 1, 1, 3, {60, 2002}},  // before fmay: the next calendar year
        {11, 2001, 2002, 2, 1, 3, {60, 2003}},  // sub-run 2 lies one year later
        {1, 2001, 2001, 3, 1, 3, {60, 2001}},   // repeated period: the same year for every sub-run
    };
    // The year starts at ssyear, goes up by one for a month before fmay, and by irun - 1 when the
    // period spans successive years. Month 3 with fmay 11 in sub-run 2 gives 2001 + 1 + 1 = 2003.
    for (const Case& c : cases) {
        KeySettings key;
        key.fmay = c.fmay;
        key.SSYEAR = c.ssyear;
        key.ESYEAR = c.esyear;
        CalendarDate got = calendarEntryDate(key, c.ssyear, c.irun, c.day, c.month);
        EXPECT_EQ(got.year, c.expected.year) << c.irun << " " << c.month;
        EXPECT_EQ(got.daynr, DATONR(c.expected.year, c.month, c.day)) << c.irun << " " << c.month;
    }
}

TEST(CropCalendar, ScalingCopiesSubRunOneWithNumberedOutputNames) {
    struct Case {
        std::string outfil;
        std::string second, tenth;
    };
    // Leading blanks go first, then the name is cut to 14 characters, so that a two-digit number
    // brings it to 16 at most: abcdefghijklmn10.
    const Case cases[] = {
        {"result", "result2", "result10"},  // no leading blanks in the file names
        {"  abcdefghijklmnop", "abcdefghijklmn2", "abcdefghijklmn10"},
    };
    for (const Case& c : cases) {
        RunState r;
        r.key.outfil[1] = c.outfil;
        r.key.irgfil[1] = "irri";
        r.key.bbcfil[1] = "bottom";
        r.key.drfil[1] = "drain";
        r.key.calfil[1] = "cal";
        // A name already given for sub-run 2 must be replaced by the numbered one.
        r.key.outfil[2] = "other";
        setCrop(r, 1, 1, 2, on(1, 5, 2001), on(1, 9, 2001), on(1, 8, 2001));
        copySubRunOneToRealisations(r, 10);
        EXPECT_EQ(r.key.outfil[2], c.second);
        EXPECT_EQ(r.key.outfil[10], c.tenth);
        // Sub-run 1 gets a number as well: the final 2 of the second name is swapped for 1, giving
        // result1.
        EXPECT_EQ(r.key.outfil[1], c.second.substr(0, c.second.size() - 1) + "1");
        // Input file names are copied without a number, so all realisations read the same files;
        // the crops are copied with their dates unchanged.
        for (int i = 1; i <= 10; ++i) {
            EXPECT_EQ(r.key.irgfil[i], "irri");
            EXPECT_EQ(r.key.bbcfil[i], "bottom");
            EXPECT_EQ(r.key.drfil[i], "drain");
            EXPECT_EQ(r.calendar.NCROP[i], 1);
            EXPECT_EQ(r.CROPTYPE[1][i], 2);
            EXPECT_EQ(r.calendar.crop(i, 1).start, on(1, 5, 2001));
            EXPECT_EQ(r.calendar.crop(i, 1).cropFile, "crop1");
        }
        // The copy must stop at the number asked for and leave sub-run 11 without crops.
        EXPECT_EQ(r.calendar.NCROP[11], 0);
    }
}
