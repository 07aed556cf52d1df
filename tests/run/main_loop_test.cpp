// The main program driven by scripted fake task routines: the order of calls, the tests of the
// error status after each soil call, crop start and end, and the end-of-run texts and marker.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "run/routines.hpp"
#include "model/simulation.hpp"
#include "support/temp_dir.hpp"

using namespace orvan;

namespace {

// A clock of `days` days of one time step each; a crop from day `cropStart` that ends with
// `cropStatus` on day `cropEnd`; a soil routine that registers a fatal error at (task, day).
class ScriptedRoutines : public ModelRoutines {
  public:
    int days = 3;
    // Zero means no crop: the day counter starts at 1, so it never equals cropStart.
    int cropStart = 0, cropEnd = 0, cropStatus = 0;
    // No task has code 0, so by default nothing fails.
    int failTask = 0, failDay = 0;
    std::vector<std::string> calls;

    // Records pass and day as they stand on entry. TIMER logs before it changes the clock, so the
    // first call of pass 2 still shows the day left by pass 1.
    void log(const std::string& what, Simulation& sim) {
        calls.push_back(what + " p" + std::to_string(sim.run.IPASS) + " d" + std::to_string(sim.run.DAYNR));
    }
    void TIMER(int task, Simulation& sim) override {
        RunState& r = sim.run;
        log("TIMER" + std::to_string(task), sim);
        if (task == 1) {
            r.DAYNR = 1;
            r.FLDAYEND = r.FLRUNEND = 0;
            // A crop on day 1 has to be started here, because task 3 tests the day only after
            // raising it and so sees day 2 at the earliest.
            r.CROPFLAG = cropStart == 1 ? 2 : 1;
            r.ICROP = cropStart == 1 ? 1 : 0;
            r.CROPINIT = 0;
            r.CROPTYPE[1][r.IRUN] = 1;
        } else if (task == 2) {
            r.FLDAYEND = 1;
        } else if (task == 3) {
            // The status that CROPS set during this day is handled at the end of the day, so the
            // crop still counts on its last day and the soil is bare from the next.
            if (r.CROPSTATUS > 0) {
                r.CROPFLAG = 1;
                r.CROPINIT = 0;
                r.CROPSTATUS = 0;
            }
            // The end is tested before the counter goes up. With days = 2 the flag is set at the
            // end of day 2, and the calls after the loop see day 3.
            r.FLRUNEND = r.DAYNR == days ? 1 : 0;
            ++r.DAYNR;
            r.FLDAYEND = 0;
            if (r.DAYNR == cropStart) {
                r.CROPFLAG = 2;
                r.ICROP = 1;
            }
        }
    }
    void SOIL(int task, Simulation& sim) override {
        log("SOIL" + std::to_string(task), sim);
        // Tasks 1 and 4 fail whatever failDay is: they run once per sub-run, and at task 4 the
        // counter is already past the last day. Tasks 2 and 3 recur daily and need the day to
        // match.
        if (task == failTask && (task == 1 || task == 4 || sim.run.DAYNR == failDay))
            sim.errors.SETFATALERROR(1, "soil failure", "SOIL");
    }
    void IRRIG(int task, Simulation& sim) override { log("IRRIG" + std::to_string(task), sim); }
    void CROPS(int task, Simulation& sim) override {
        log("CROPS" + std::to_string(task), sim);
        // A root depth of 30 must come back as ZROOT = -30 in METEO.
        if (task == 1) sim.run.RD = 30.0;
        if (task == 2) {
            // Taken on entry, so it shows what the main loop made of TRACT after METEO had set it
            // to zero.
            tractSeen.push_back(sim.run.TRACT);
            if (sim.run.DAYNR == cropEnd) sim.run.CROPSTATUS = cropStatus;
        }
    }
    void METEO(Simulation& sim) override {
        log("METEO", sim);
        // The two values differ, so a test can tell whether the potential value was copied over
        // the actual one.
        sim.run.TRPOT = 0.25;
        sim.run.TRACT = 0.0;
        zrootAtMeteo.push_back(sim.run.ZROOT);
    }
    std::vector<double> tractSeen, zrootAtMeteo;

    // Counts calls whose text begins with the prefix: "CROPS1" selects one task, "CROPS" takes all
    // tasks of that routine.
    int count(const std::string& prefix) const {
        int n = 0;
        for (const auto& c : calls) n += c.rfind(prefix, 0) == 0;
        return n;
    }
};

struct LoopRun {
    orvan::testing::TempDir dir;
    std::istringstream in;
    std::ostringstream screen;
    // Uses dir, in and screen, which must be declared before it. The input is empty, so a run gets
    // nothing from the console.
    Simulation sim{dir.path(), in, screen};
    RunOutcome run(ModelRoutines& routines) { return ORVAN(sim, routines, "orvan"); }
};

}  // namespace

TEST(MainLoop, BareSoilRunsBothPassesWithSoilOnlyInTheActualPass) {
    LoopRun t;
    ScriptedRoutines r;
    r.days = 2;
    EXPECT_EQ(t.run(r), kRunCompleted);
    // Pass 1 has three calls a day: METEO, TIMER2, TIMER3. Pass 2 puts SOIL2 before and SOIL3
    // after TIMER2, and closes with SOIL4 when the counter stands at 3, one past the last day.
    const std::vector<std::string> expected = {
        "TIMER1 p1 d0", "METEO p1 d1",  "TIMER2 p1 d1", "TIMER3 p1 d1", "METEO p1 d2", "TIMER2 p1 d2",
        "TIMER3 p1 d2", "TIMER1 p2 d3", "SOIL1 p2 d1",  "IRRIG1 p2 d1", "METEO p2 d1", "SOIL2 p2 d1",
        "TIMER2 p2 d1", "SOIL3 p2 d1",  "TIMER3 p2 d1", "METEO p2 d2",  "SOIL2 p2 d2", "TIMER2 p2 d2",
        "SOIL3 p2 d2",  "TIMER3 p2 d2", "SOIL4 p2 d3"};
    EXPECT_EQ(r.calls, expected);
    EXPECT_EQ(r.count("CROPS"), 0);
    EXPECT_EQ(r.count("IRRIG2"), 0);
    EXPECT_EQ(r.count("IRRIG4"), 0);
    for (double z : r.zrootAtMeteo) EXPECT_EQ(z, 0.0);  // NOCROP on every day

    EXPECT_TRUE(t.dir.exists("orvan.log"));  // file names are opened in lower case
    EXPECT_EQ(t.dir.read("orvan.oke"), "  Orvan version 2.09d : simulation succesfully terminated!\n");
    EXPECT_NE(t.screen.str().find(" Running ORVAN ....\n"), std::string::npos);
    EXPECT_NE(t.screen.str().find("  Orvan version 2.09d : simulation successfully terminated!\n"),
              std::string::npos);
    EXPECT_NE(t.dir.read("orvan.log").find(" Orvan version 2.09d:  simulation succesfully terminated!"),
              std::string::npos);
}

TEST(MainLoop, ErrorInSoilInitialisationEndsRunWithReportAndNoMarker) {
    LoopRun t;
    // A marker from an earlier run must be gone after a failed run, or it would report success for
    // this one.
    t.dir.write("orvan.oke", "left over from an earlier run\n");
    ScriptedRoutines r;
    r.failTask = 1;
    EXPECT_EQ(t.run(r), kRunInterrupted);
    EXPECT_EQ(r.calls.back(), "SOIL1 p2 d1");  // nothing after the failing call
    EXPECT_FALSE(t.dir.exists("orvan.oke"));
    std::string log = t.dir.read("orvan.log");
    EXPECT_NE(log.find("code source       summary"), std::string::npos);
    EXPECT_NE(log.find("   1 SOIL         soil failure"), std::string::npos);
    EXPECT_NE(log.find(" Orvan version 2.09d:  : simulation interrupted, see message above !!"),
              std::string::npos);
    EXPECT_NE(t.screen.str().find("  Orvan version 2.09d : simulation interrupted, verify log-file !!"),
              std::string::npos);
}

TEST(MainLoop, ErrorInTimeStepStopsTheDayAtOnce) {
    LoopRun t;
    ScriptedRoutines r;
    r.failTask = 2;
    r.failDay = 2;
    EXPECT_EQ(t.run(r), kRunInterrupted);
    EXPECT_EQ(r.calls.back(), "SOIL2 p2 d2");
    // The one call belongs to day 1; the failure on day 2 comes before the end-of-day call.
    EXPECT_EQ(r.count("SOIL3"), 1);
    EXPECT_EQ(r.count("SOIL4"), 0);
}

TEST(MainLoop, ErrorAtEndOfDayAndEndOfSubRunAreTested) {
    for (int task : {3, 4}) {
        LoopRun t;
        ScriptedRoutines r;
        r.failTask = task;
        r.failDay = 1;
        EXPECT_EQ(t.run(r), kRunInterrupted);
        // With the default of three days, SOIL4 is reached with the day counter at 4.
        EXPECT_EQ(r.calls.back(), (task == 3 ? "SOIL3 p2 d1" : "SOIL4 p2 d4"));
    }
}

TEST(MainLoop, EveryCropEndClosesTheCropsIrrigation) {
    struct Case {
        int status;
        int irrig4Calls;
    };
    for (Case c : {Case{1, 1}, Case{2, 1}, Case{3, 1}}) {
        LoopRun t;
        ScriptedRoutines r;
        // The crop ends on day 2 of 3, so one bare day follows in which no crop routine may be
        // called.
        r.cropStart = 1;
        r.cropEnd = 2;
        r.cropStatus = c.status;
        EXPECT_EQ(t.run(r), kRunCompleted);
        EXPECT_EQ(r.count("IRRIG4"), c.irrig4Calls) << "CROPSTATUS " << c.status;
        EXPECT_EQ(r.count("CROPS1"), 2);  // once per pass
        EXPECT_EQ(r.count("CROPS2"), 4);  // days 1 and 2 of both passes
        EXPECT_EQ(r.count("CROPS3"), 2);  // crop output in pass 2 only
        EXPECT_EQ(r.count("IRRIG2"), 1);
    }
}

TEST(MainLoop, PotentialPassUsesPotentialTranspirationAndRootDepth) {
    LoopRun t;
    ScriptedRoutines r;
    r.cropStart = 2;
    r.cropEnd = 3;
    r.cropStatus = 1;
    t.run(r);
    // The crop grows on days 2 and 3 in both passes, which gives four entries, pass 1 first.
    ASSERT_EQ(r.tractSeen.size(), 4u);
    EXPECT_EQ(r.tractSeen[0], 0.25);  // pass 1: TRACT = TRPOT
    EXPECT_EQ(r.tractSeen[1], 0.25);
    EXPECT_EQ(r.tractSeen[2], 0.0);  // pass 2: left to the soil part
    // ZROOT follows the crop from its start day: day 1 bare, days 2 and 3 rooted.
    EXPECT_EQ(r.zrootAtMeteo[0], 0.0);
    // Day 2 is the start day and already rooted, so CROPS1 must run before METEO on that day.
    EXPECT_EQ(r.zrootAtMeteo[1], -30.0);
    EXPECT_EQ(r.zrootAtMeteo[2], -30.0);
}

TEST(MainLoop, SubRunsRepeatBothPassesAndZeroSubRunsGoStraightToTheEnd) {
    {
        LoopRun t;
        ScriptedRoutines r;
        r.days = 1;
        t.sim.run.NRUNS = 3;
        EXPECT_EQ(t.run(r), kRunCompleted);
        // Three sub-runs of two passes each start the clock six times; the soil is initialised
        // once per sub-run, in pass 2.
        EXPECT_EQ(r.count("TIMER1"), 6);
        EXPECT_EQ(r.count("SOIL1"), 3);
    }
    {
        LoopRun t;
        ScriptedRoutines r;
        t.sim.run.NRUNS = 0;
        EXPECT_EQ(t.run(r), kRunCompleted);
        EXPECT_TRUE(r.calls.empty());
        // A run without sub-runs still counts as completed and leaves its marker.
        EXPECT_TRUE(t.dir.exists("orvan.oke"));
    }
}

TEST(MainLoop, TwoSimulationsInOneProcessKeepTheirOwnFilesAndErrors) {
    LoopRun a, b;
    ScriptedRoutines ra, rb;
    rb.failTask = 1;
    EXPECT_EQ(a.run(ra), kRunCompleted);
    EXPECT_EQ(b.run(rb), kRunInterrupted);
    // Read after the other simulation has failed, so an error status shared between the two would
    // show up here.
    EXPECT_EQ(a.sim.errors.GETERRORSTATUS(), 0);
    EXPECT_TRUE(a.dir.exists("orvan.oke"));
    EXPECT_FALSE(b.dir.exists("orvan.oke"));
}
