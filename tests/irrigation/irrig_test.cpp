// IRRIG day by day: fixed events, scheduling by criterion 4 with the lock-out, the settings of
// one crop not carried to the next crop or to bare soil, the scheduled-irrigation output file
// over crop ends and sub-runs, and the values the criteria read on a crop's first day.
#include "irrigation/irrig.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datafile/units.hpp"
#include "irrigation_fixture.hpp"
#include "model/hydraulics.hpp"

using namespace orvan;
using orvan::testing::capFile;
using orvan::testing::depletionSchedule;
using orvan::testing::IrrigationRun;

namespace {

// Day numbers of 2016 from 1 April (day 92) on with irrigation (cm) above 0, or with an event of
// the scheduled-irrigation output file.
std::vector<int> irrigatedDays(IrrigationRun& run, int first, int last) {
    std::vector<int> days;
    for (int d = first; d <= last; ++d)
        if (run.irrigate(d) > 0.0) days.push_back(d);
    return days;
}

// Output units in use besides the log.
int outputUnitsInUse(const IrrigationRun& run) {
    int n = 0;
    for (int u = datafile::kOutputUnitFirst; u < datafile::kOutputUnitEnd; ++u)
        n += u != run.logUnit && datafile::unitOpen(run.sim.io, u);
    return n;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        out.push_back(text.substr(at, end - at));
    return out;
}

}  // namespace

TEST(Irrigation, FixedEventsOfTheDayAndOfEachSubRunsYear) {
    IrrigationRun run;
    RunState& r = run.sim.run;
    r.key.irgfil[1] = r.key.irgfil[2] = "summer";
    // 15 June: 25 mm over the canopy with solute, then a second event of that day; 15 July at the
    // soil surface.
    run.dir.write(
        "summer.irg",
        "dd_irg = 15 15 15\nmm_irg = 6 6 7\ndepth = 25.0 40.0 25.0\nconc = 0.5 0.0 0.0\nsua = 0 1 1\n");
    irrigation::IRRIG(kInitialise, run.sim);
    EXPECT_EQ(r.fixedIrrigationOn, 1);
    EXPECT_EQ(r.scheduledIrrigationOn, 0);
    EXPECT_EQ(run.irrigate(167), 2.5);  // 15 June 2016: the first of the day's events
    EXPECT_EQ(r.irrigationConcentration, 0.5);
    EXPECT_EQ(r.irrigationKind, 0);
    EXPECT_EQ(run.irrigate(168), 0.0);
    EXPECT_EQ(r.irrigationConcentration, 0.0);
    EXPECT_EQ(run.irrigate(197), 2.5);
    EXPECT_EQ(r.irrigationKind, 1);

    // The next consecutive sub-run, from 1 January 2017: the same file gives 2017's events.
    r.IRUN = 2;
    r.AGYEAR = r.IYEAR = 2017;
    irrigation::IRRIG(kInitialise, run.sim);
    EXPECT_EQ(run.irrigate(166), 2.5);  // 15 June 2017
    EXPECT_EQ(run.irrigate(196), 2.5);

    // A sub-run without an irrigation file.
    r.IRUN = 3;
    irrigation::IRRIG(kInitialise, run.sim);
    EXPECT_EQ(r.fixedIrrigationOn, 0);
    EXPECT_EQ(run.irrigate(166), 0.0);
}

TEST(Irrigation, DepletionCriterionWithTheLockOutAfterAnIrrigation) {
    struct Case {
        std::string what;
        std::string fixed;  // fixed events, or none
        std::vector<int> days;
        double depthOnDay104;
    };
    const std::string tenMmOn104 = "dd_irg = 1*13\nmm_irg = 1*4\ndepth = 1*10.0\nconc = 1*0.0\nsua = 1*1\n";
    const std::vector<Case> cases = {
        // The counter starts at 1 with the crop: days 1 and 2 of the crop are within the lock-out.
        {"scheduled only", "", {102, 106, 110}, 0.0},
        // A fixed irrigation on 13 April (day 104) does not advance the counter.
        {"with a fixed event", tenMmOn104, {102, 104, 107, 111}, 1.0},
    };
    for (const Case& c : cases) {
        IrrigationRun run;
        RunState& r = run.sim.run;
        if (!c.fixed.empty()) {
            r.key.irgfil[1] = "fixed";
            run.dir.write("fixed.irg", c.fixed);
        }
        irrigation::IRRIG(kInitialise, run.sim);
        run.scheduledCrop(1, depletionSchedule("20.0", "30.0"));
        run.startCrop(1, 100, 30.0);
        // The soil stays dry: more than 2 cm below field capacity in the 30 cm root zone.
        run.heads(-2000.0);
        ASSERT_GT(run.deficit(-2000.0, 30.0), 2.0);
        std::vector<int> days;
        double on104 = 0.0;
        for (int d = 100; d <= 111; ++d) {
            const double depth = run.irrigate(d);
            if (depth > 0.0) days.push_back(d);
            if (d == 104) on104 = depth;
            if (depth > 0.0 && d != 104) {
                EXPECT_EQ(depth, 3.0) << c.what << " day " << d;
            }
        }
        EXPECT_EQ(days, c.days) << c.what;
        EXPECT_EQ(on104, c.depthOnDay104) << c.what;
    }
}

TEST(Irrigation, OutputFileLines) {
    IrrigationRun run;
    irrigation::IRRIG(kInitialise, run.sim);
    run.scheduledCrop(1, depletionSchedule("20.0", "12.37"));
    run.startCrop(1, 100, 30.0);
    run.heads(-2000.0);
    for (int d = 100; d <= 106; ++d) run.irrigate(d);
    irrigation::IRRIG(kFinish, run.sim);
    const std::vector<std::string> expected = {
        "*OUTNAM   DATE       ID DEPTH*", "*         dd/mm/yyyy    mm   *", "*<======><=============><====>",
        "out      11/04/2016   3    12",  // 12.37 mm truncated
        "out      15/04/2016   7    12",
    };
    EXPECT_EQ(lines(run.dir.read("out.sc1")), expected);
}

TEST(Irrigation, TimingCriterionWithoutDepthCriterionWritesEventsOfDepthZero) {
    IrrigationRun run;
    irrigation::IRRIG(kInitialise, run.sim);
    run.scheduledCrop(1, capFile("tcs1 = 0\ntcs2 = 0\ntcs3 = 0\ntcs4 = 1\ndvs_tc4 = 1*0.0\ndwa = 1*20.0\n"
                                 "tcs5 = 0\nDCS1 = 0\nDCS2 = 0\n"));
    run.startCrop(1, 100, 30.0);
    EXPECT_NE(run.log().find("has a timing criterion but no depth criterion"), std::string::npos);
    run.heads(-2000.0);
    EXPECT_TRUE(irrigatedDays(run, 100, 107).empty());
    irrigation::IRRIG(kFinish, run.sim);
    // The events are written, and the counter restarts after each.
    const std::vector<std::string> out = lines(run.dir.read("out.sc1"));
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out[3], "out      11/04/2016   3     0");
    EXPECT_EQ(out[4], "out      15/04/2016   7     0");
}

TEST(Irrigation, ACropIsScheduledOnlyWithItsOwnFileAndOnlyWhileItGrows) {
    IrrigationRun run;
    RunState& r = run.sim.run;
    // Fixed irrigation keeps IRRIG task 3 going every day.
    r.key.irgfil[1] = "late";
    run.dir.write("late.irg", "dd_irg = 1*31\nmm_irg = 1*12\ndepth = 1*1.0\nconc = 1*0.0\nsua = 1*1\n");
    irrigation::IRRIG(kInitialise, run.sim);
    run.scheduledCrop(1, depletionSchedule("20.0", "30.0"));
    run.scheduledCrop(2, "");
    run.startCrop(1, 100, 30.0);
    run.heads(-2000.0);
    EXPECT_EQ(irrigatedDays(run, 100, 102), (std::vector<int>{102}));

    // The crop matures; its entry's date 3 may still come on the bare soil after it.
    run.endCrop(1);
    EXPECT_EQ(r.scheduledIrrigationOn, 0);
    r.SCHEDSTOP = 2;
    EXPECT_TRUE(irrigatedDays(run, 103, 120).empty());

    // The next crop has no scheduling file: not scheduled with the first crop's criteria.
    run.startCrop(2, 121, 30.0);
    EXPECT_EQ(r.scheduledIrrigationOn, 0);
    EXPECT_TRUE(irrigatedDays(run, 121, 140).empty());
    EXPECT_EQ(run.sim.irrigation.IRRFLAG, 0);
}

TEST(Irrigation, EveryCropEndFreesTheFileAndSw1filOneAppendsAcrossSubRuns) {
    struct Case {
        int sw1fil;
        std::size_t linesOfFirstFile;  // header and events in out.sc1 at the end
    };
    for (const Case& c : {Case{0, 4}, Case{1, 5}}) {
        IrrigationRun run;
        RunState& r = run.sim.run;
        r.key.sw1fil = c.sw1fil;
        r.key.outfil[2] = "out";
        for (int irun : {1, 2}) {
            r.IRUN = irun;
            irrigation::IRRIG(kInitialise, run.sim);
            run.scheduledCrop(1, depletionSchedule("20.0", "30.0"));
            run.scheduledCrop(2, depletionSchedule("20.0", "25.0"));
            run.heads(-2000.0);

            run.startCrop(1, 100, 30.0);
            irrigatedDays(run, 100, 102);
            EXPECT_EQ(outputUnitsInUse(run), 1);
            run.endCrop(1);  // matures
            EXPECT_EQ(outputUnitsInUse(run), 0) << "sw1fil " << c.sw1fil << " sub-run " << irun;

            run.startCrop(2, 110, 30.0);
            irrigatedDays(run, 110, 112);
            irrigation::closeScheduleOutput(run.sim);  // the sub-run ends with the crop growing
            EXPECT_EQ(outputUnitsInUse(run), 0);
        }
        const std::vector<std::string> first = lines(run.dir.read("out.sc1"));
        EXPECT_EQ(first.size(), c.linesOfFirstFile) << "sw1fil " << c.sw1fil;
        EXPECT_EQ(first.back(), "out      11/04/2016   3    30");
        EXPECT_EQ(lines(run.dir.read("out.sc2")).back(), "out      21/04/2016   3    25");
    }
}

TEST(Irrigation, RelativeTranspirationOnTheCropsFirstDay) {
    struct Case {
        std::string what;
        double trrelBeforeTheDay;  // < 0: as the crop's start sets it
        int IRRFLAG;
    };
    const std::vector<Case> cases = {
        {"the new crop starts without a deficit", -1.0, 0},
        {"a deficit of transpiration", 0.5, 1},
    };
    for (const Case& c : cases) {
        IrrigationRun run;
        RunState& r = run.sim.run;
        irrigation::IRRIG(kInitialise, run.sim);
        run.scheduledCrop(1, capFile("tcs1 = 1\ndvs_tc1 = 1*0.0\nTrel = 1*0.9\ntcs2 = 0\ntcs3 = 0\ntcs4 = 0\n"
                                     "tcs5 = 0\nDCS1 = 0\nDCS2 = 1\ndvs_dc2 = 1*0.0\ndI = 1*20.0\n"));
        r.TRREL = 0.0;  // left by the crop before
        run.startCrop(1, 100, 30.0);
        run.heads(-300.0);  // below field capacity
        if (c.trrelBeforeTheDay >= 0.0) r.TRREL = c.trrelBeforeTheDay;
        run.irrigate(100);
        EXPECT_EQ(run.sim.irrigation.IRRFLAG, c.IRRFLAG) << c.what;
    }
}

TEST(Irrigation, GrassTakesTheFirstStageOfEachCriterion) {
    IrrigationRun run;
    RunState& r = run.sim.run;
    irrigation::IRRIG(kInitialise, run.sim);
    // Stage 2 (from DVS 1) would allow 500 mm of depletion.
    run.scheduledCrop(1,
                      capFile("tcs1 = 0\ntcs2 = 0\ntcs3 = 0\ntcs4 = 1\ndvs_tc4 = 0.0 1.0\ndwa = 20.0 500.0\n"
                              "tcs5 = 0\nDCS1 = 0\nDCS2 = 1\ndvs_dc2 = 1*0.0\ndI = 1*30.0\n"));
    r.CROPTYPE[1][1] = crop::kGrass;
    r.ICROP = 1;
    r.CROPFLAG = 2;
    r.SCHEDSTOP = 2;
    r.ZROOT = -30.0;
    r.DVS = 1.5;  // not a value of grass
    irrigation::IRRIG(kRates, run.sim);
    run.heads(-2000.0);
    EXPECT_EQ(irrigatedDays(run, 100, 102), (std::vector<int>{102}));
    EXPECT_NE(run.log().find("grass has no development stage"), std::string::npos);
}

TEST(Irrigation, SensorWaterContentGivesTheCriticalHead) {
    IrrigationRun run;
    irrigation::IRRIG(kInitialise, run.sim);
    run.scheduledCrop(1,
                      capFile("tcs1 = 0\ntcs2 = 0\ntcs3 = 0\ntcs4 = 0\ntcs5 = 1\nphormc = 1\ndcrit = -12.0\n"
                              "dvs_tc5 = 1*0.0\nvalue_tc5 = 1*0.25\nDCS1 = 0\nDCS2 = 1\ndvs_dc2 = 1*0.0\n"
                              "dI = 1*20.0\n"));
    run.startCrop(1, 100, 30.0);
    const double critical = soil::PRHNODE(run.sim.soil.profile, run.sim.soil.water, 3, 0.25);
    run.irrigate(100);
    run.irrigate(101);  // past the lock-out of the crop's start
    run.heads(critical + 1.0);
    EXPECT_EQ(run.irrigate(102), 0.0);
    run.heads(critical - 1.0);
    EXPECT_EQ(run.irrigate(103), 2.0);
}
