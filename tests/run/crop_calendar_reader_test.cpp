// Reading of the crop calendar files at the first start of the clock.
#include "run/crop_calendar_reader.hpp"

#include <gtest/gtest.h>

#include "key_file_fixture.hpp"
#include "core/dates.hpp"
#include "core/stop.hpp"
#include "run/timer.hpp"

using namespace orvan;
using orvan::testing::KeyFileRun;

namespace {

// Dates are given as day and month without a year; the reader has to derive the year from the
// sub-run. Potato runs from 15 December to 28 February, grass from 1 March to 31 October, so the
// starts and ends fall on both sides of the turn of the year. Other tests cut and replace parts of
// this text by searching for its keys, so the spelling and the order of the lines matter to them.
const std::string kTwoCrops =
    "crpfil = 'Potato' 'grass'\r\n"
    "Type = 1 3\r\n"
    "capfil = ' ' 'sched'\r\n"
    "d1_cal = 15 1\r\n"
    "m1_cal = 12 3\r\n"
    "d2_cal = 28 31\r\n"
    "m2_cal = 2 10\r\n"
    "d3_cal = 1 1\r\n"
    "m3_cal = 2 9\r\n";

// Key settings of a run from 1 November 2001 to 31 October 2003, agricultural years from
// November, as two consecutive sub-runs.
void twoAgriculturalYears(KeyFileRun& run) {
    // The log has to be open before the clock starts, because the tests look there for warnings
    // and for the reason of a stop.
    run.openLog();
    KeySettings& key = run.sim.run.key;
    key.SSDAY = DATONR(2001, 11, 1);
    key.SSYEAR = 2001;
    key.ESDAY = DATONR(2003, 10, 31);
    key.ESYEAR = 2003;
    // fmay is the month in which the agricultural year begins: dates from November on keep the
    // year in which the sub-run starts, earlier months get the next one.
    key.fmay = 11;
    key.FLCONSEC = 1;
    // Requests the reading of the calendars; the start of the clock resets it to 0 once they are
    // read.
    key.FLREADCAL = 1;
    key.path = "cal/";
    run.sim.run.NRUNS = 2;
    // Made here so that a test which writes no calendar still has the directory and fails on the
    // file itself.
    std::filesystem::create_directories(run.dir.path() / "cal");
}

// One start of the clock in sub-run 1 reads the calendars of all sub-runs, so the tests can
// inspect sub-run 2 without running it. All key settings and calendar files must be in place
// before this call.
void startFirstPass(KeyFileRun& run) {
    run.sim.run.IRUN = 1;
    run.sim.run.IPASS = 1;
    TIMER(1, run.sim);
}

}  // namespace

TEST(CropCalendarFile, DatesFollowTheAgriculturalYearOfEachSubRun) {
    KeyFileRun run;
    twoAgriculturalYears(run);
    // Both spellings must lead to the one file written below, rotation.cal.
    run.sim.run.key.calfil[1] = "Rotation";
    run.sim.run.key.calfil[2] = "rotation";
    run.dir.write("cal/rotation.cal", kTwoCrops);
    startFirstPass(run);
    const RunState& r = run.sim.run;
    EXPECT_EQ(r.key.FLREADCAL, 0);
    for (int irun : {1, 2}) {
        const int y = 2000 + irun;  // agricultural year begins 1 November of y
        ASSERT_EQ(r.calendar.NCROP[irun], 2);
        const CalendarCrop& potato = r.calendar.crop(irun, 1);
        const CalendarCrop& grass = r.calendar.crop(irun, 2);
        EXPECT_EQ(potato.cropFile, "Potato");
        EXPECT_EQ(potato.type, 1);
        EXPECT_EQ(potato.scheduleFile, "");
        EXPECT_EQ(grass.scheduleFile, "sched");
        // CROPTYPE takes the crop first and the sub-run second, the reverse of calendar.crop(irun,
        // crop).
        EXPECT_EQ(r.CROPTYPE[1][irun], 1);
        EXPECT_EQ(r.CROPTYPE[2][irun], 3);
        EXPECT_EQ(potato.start, (CalendarDate{DATONR(y, 12, 15), y}));       // December: same year
        EXPECT_EQ(potato.end, (CalendarDate{DATONR(y + 1, 2, 28), y + 1}));  // before fmay: next year
        EXPECT_EQ(potato.scheduleStart, (CalendarDate{DATONR(y + 1, 2, 1), y + 1}));
        EXPECT_EQ(grass.start, (CalendarDate{DATONR(y + 1, 3, 1), y + 1}));
        // 31 October is the last day of the agricultural year: for sub-run 1 (y = 2001) it becomes
        // 31/10/2002, one day before sub-run 2 begins.
        EXPECT_EQ(grass.end, (CalendarDate{DATONR(y + 1, 10, 31), y + 1}));
    }
    EXPECT_EQ(run.sim.run.calendar.NCROP[3], 0);
}

TEST(CropCalendarFile, BlankOrCalNamesGiveNoCrops) {
    for (const std::string name : {"", "   ", ".CAL", ".CALX"}) {
        KeyFileRun run;
        twoAgriculturalYears(run);
        run.sim.run.key.calfil[1] = name;
        run.sim.run.key.calfil[2] = "rotation";
        run.dir.write("cal/rotation.cal", kTwoCrops);
        startFirstPass(run);
        // A sub-run without a calendar must not disturb the next: sub-run 2 still gets its two
        // crops, and CROPFLAG 1 tells that no crop is growing at the start.
        EXPECT_EQ(run.sim.run.calendar.NCROP[1], 0) << "'" << name << "'";
        EXPECT_EQ(run.sim.run.calendar.NCROP[2], 2) << "'" << name << "'";
        EXPECT_EQ(run.sim.run.CROPFLAG, 1);
    }
}

TEST(CropCalendarFile, OnlyCapitalCalMarksASubRunWithoutCalendar) {
    // Any other spelling is the name of a calendar file, here one that does not exist.
    for (const std::string name : {".cal", ".Cal"}) {
        KeyFileRun run;
        twoAgriculturalYears(run);
        run.sim.run.key.calfil[1] = name;
        run.sim.run.key.calfil[2] = "rotation";
        run.dir.write("cal/rotation.cal", kTwoCrops);
        EXPECT_THROW(startFirstPass(run), Stop) << name;
        EXPECT_NE(run.log().find("File does not exist"), std::string::npos) << name;
    }
}

TEST(CropCalendarFile, ScalingReadsSubRunOneForEveryRealisation) {
    KeyFileRun run;
    twoAgriculturalYears(run);
    RunState& r = run.sim.run;
    r.key.FLCONSEC = 0;
    r.key.ESDAY = DATONR(2002, 10, 31);
    r.key.ESYEAR = 2002;
    run.sim.soil.profile.swscal = 1;
    // With scaling NRUNS counts realisations, so only index 1 of the file name lists is filled
    // here and the start of the clock must supply 2 to 12.
    r.NRUNS = 12;  // the number of realisations, beyond the key file's lists
    r.key.calfil[1] = "rotation";
    r.key.irgfil[1] = "irri";
    r.key.outfil[1] = "res";
    run.dir.write("cal/rotation.cal", kTwoCrops);
    startFirstPass(run);
    for (int i = 1; i <= 12; ++i) {
        EXPECT_EQ(r.calendar.NCROP[i], 2);
        // Each realisation covers the same period, so its dates equal those of the first; in
        // consecutive sub-runs they would move on by a year.
        EXPECT_EQ(r.calendar.crop(i, 2).start, r.calendar.crop(1, 2).start);
        EXPECT_EQ(r.key.irgfil[i], "irri");
    }
    // The output names carry no leading blanks.
    EXPECT_EQ(r.key.outfil[1], "res1");
    EXPECT_EQ(r.key.outfil[12], "res12");
}

TEST(CropCalendarFile, ReadingErrorsStopTheRun) {
    struct Case {
        std::string text, message;
    };
    // In turn: two crops but one type; a type of 4, reported with its position 2 in the list; an
    // empty file; and 31 April as an end date. The 69 blanks fill the 11 characters of
    // "cal/bad.cal" to a name field of 80.
    const Case cases[] = {
        {"crpfil = 'a' 'b'\r\nType = 1\r\n", "Array on data file not of requested size"},
        {kTwoCrops.substr(0, kTwoCrops.find("Type")) + "Type = 1 4\r\n" +
             kTwoCrops.substr(kTwoCrops.find("capfil")),
         "Range error of identifier 'Type(  2)'"},
        {"", "Variable name not in data file"},
        {kTwoCrops.substr(0, kTwoCrops.find("d2_cal")) + "d2_cal = 31 31\r\nm2_cal = 4 10\r\n" +
             kTwoCrops.substr(kTwoCrops.find("d3_cal")),
         " Fatal error in file: cal/bad.cal" + std::string(69, ' ') +
             ": the date 31/4 of d2_cal, m2_cal does not exist"},
    };
    for (const Case& c : cases) {
        // A fresh run for each case keeps the messages of earlier cases out of the log that is
        // searched.
        KeyFileRun run;
        twoAgriculturalYears(run);
        run.sim.run.key.calfil[1] = "bad";
        run.dir.write("cal/bad.cal", c.text);
        EXPECT_THROW(startFirstPass(run), Stop);
        EXPECT_NE(run.log().find(c.message), std::string::npos) << c.message;
    }
    // Kept out of the table because the loop writes a file for each case, and here there must be
    // none.
    KeyFileRun run;
    twoAgriculturalYears(run);
    run.sim.run.key.calfil[1] = "absent";
    EXPECT_THROW(startFirstPass(run), Stop);
    EXPECT_NE(run.log().find("File does not exist"), std::string::npos);
}

// 29 February of a calendar is kept in a leap year and read as 1 March, with a line in the log,
// in a sub-run whose February lies in a common year.
TEST(CropCalendarFile, TwentyNinthOfFebruaryInLeapAndCommonYears) {
    KeyFileRun run;
    twoAgriculturalYears(run);
    KeySettings& key = run.sim.run.key;
    key.SSDAY = DATONR(2003, 11, 1);
    key.SSYEAR = 2003;
    key.ESDAY = DATONR(2005, 10, 31);
    key.ESYEAR = 2005;
    key.calfil[1] = "leap";
    key.calfil[2] = "leap";
    std::string text = kTwoCrops;
    // The 14 is the length of the text searched for, so just the potato's end day changes, from 28
    // to 29.
    text.replace(text.find("d2_cal = 28 31"), 14, "d2_cal = 29 31");
    run.dir.write("cal/leap.cal", text);
    startFirstPass(run);
    const CropCalendar& cal = run.sim.run.calendar;
    // The same file serves both sub-runs: February of the first lies in 2004, a leap year, that of
    // the second in 2005, so the two end dates differ in kind.
    EXPECT_EQ(cal.crop(1, 1).end, (CalendarDate{DATONR(2004, 2, 29), 2004}));
    EXPECT_EQ(cal.crop(2, 1).end, (CalendarDate{DATONR(2005, 3, 1), 2005}));
    const std::string log = run.log();
    EXPECT_NE(log.find(" WARNING from table reader: 29/2 of d2_cal, m2_cal in cal/leap.cal is read as 1/3 in "
                       "2005, which is not a leap year"),
              std::string::npos)
        << log;
    // The date kept in 2004 must leave no warning.
    EXPECT_EQ(log.find("in 2004"), std::string::npos) << log;
}

TEST(CropCalendarFile, CropEndingBeforeItStartsStops) {
    // With agricultural years from November a crop from 15 October to 15 November would end
    // in the November before its start.
    KeyFileRun run;
    twoAgriculturalYears(run);
    run.sim.run.key.calfil[1] = "late";
    // Crop 2 starts in October, before fmay, and so in 2002, but ends in November, which stays in
    // 2001.
    run.dir.write("cal/late.cal",
                  "crpfil = 'early' 'late'\nType = 1 1\ncapfil = ' ' ' '\nd1_cal = 1 15\nm1_cal = 3 10\n"
                  "d2_cal = 1 15\nm2_cal = 6 11\nd3_cal = 1 1\nm3_cal = 6 11\n");
    // The exception is caught by hand because its text is tested too; ADD_FAILURE is reached when
    // nothing is thrown. The name is padded to 80 characters, hence 80 - 12.
    try {
        startFirstPass(run);
        ADD_FAILURE() << "no stop";
    } catch (const Stop& stop) {
        EXPECT_NE(std::string(stop.what())
                      .find("cal/late.cal" + std::string(80 - 12, ' ') +
                            ": crop 2 (late) ends on 15/11/2001, before its start on 15/10/2002"),
                  std::string::npos)
            << stop.what();
    }
}

TEST(CropCalendarFile, CropsThatCannotStartAreLogged) {
    KeyFileRun run;
    twoAgriculturalYears(run);
    RunState& r = run.sim.run;
    r.key.ESDAY = DATONR(2003, 6, 30);  // the second sub-run ends on 30 June 2003
    r.key.calfil[1] = r.key.calfil[2] = "summer";
    // Crop 2 starts before crop 1; crop 3 starts on 15 August, after the end of sub-run 2.
    run.dir.write(
        "cal/summer.cal",
        "crpfil = 'a' 'b' 'c'\nType = 1 1 1\ncapfil = ' ' ' ' ' '\nd1_cal = 1 15 15\nm1_cal = 4 3 8\n"
        "d2_cal = 1 1 1\nm2_cal = 5 4 9\nd3_cal = 1 1 1\nm3_cal = 5 4 9\n");
    // Both faults in the calendar are warnings, not errors: the start must return normally. In
    // sub-run 1, crop 2 starts on 15/03/2002 and crop 1 on 01/04/2002, so the order is wrong.
    startFirstPass(run);
    const std::string log = run.log();
    EXPECT_NE(
        log.find(
            " WARNING from TIMER: crop 2 (b) of cal/summer.cal starts on 15/03/2002, not after the start "
            "of crop 1: it is not grown, nor are the crops after it"),
        std::string::npos)
        << log;
    EXPECT_NE(
        log.find(" WARNING from TIMER: crop 3 (c) of cal/summer.cal starts on 15/08/2003, outside sub-run 2 "
                 "(01/11/2002 - 30/06/2003): it is not grown, nor are the crops after it"),
        std::string::npos);
    // Sub-run 1 lasts until 31/10/2002, so crop 3 starting on 15/08/2002 gets no warning about its
    // period there.
    EXPECT_EQ(log.find("15/08/2002"), std::string::npos);  // inside sub-run 1
}
