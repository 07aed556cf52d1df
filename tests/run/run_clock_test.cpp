// A whole run with the real key file reader and time control behind the seams of the main
// program, every other routine a recording fake: two agricultural years as two sub-runs, each
// with a calendar of two crops.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "key_file_fixture.hpp"
#include "core/dates.hpp"
#include "run/rdkey.hpp"
#include "run/routines.hpp"
#include "run/timer.hpp"

using namespace orvan;
using orvan::testing::KeyFileRun;
using orvan::testing::KeyLines;

namespace {

struct Call {
    std::string routine;
    int task, irun, ipass, daynr, year;
};

class ClockRoutines : public ModelRoutines {
  public:
    std::vector<Call> calls;
    int soilSteps = 0, timerSteps = 0;

    void RDKEY(Simulation& sim, const std::string& baseName) override { orvan::RDKEY(sim, baseName); }
    void RDPFD(Simulation& sim) override {
        sim.soil.profile.dtmin = 1.0e-3;
        sim.soil.profile.dtmax = 0.5;
        sim.soil.profile.msteps = 1000;
    }
    void TIMER(int task, Simulation& sim) override {
        if (task == 2) timerSteps += sim.run.IPASS == 2;
        orvan::TIMER(task, sim);
    }
    void SOIL(int task, Simulation& sim) override {
        if (task == 2) {
            ++soilSteps;
            sim.run.ITERNO = 3;
        } else {
            record("SOIL", task, sim);
        }
    }
    void IRRIG(int task, Simulation& sim) override {
        if (task != 3) record("IRRIG", task, sim);
    }
    void CROPS(int task, Simulation& sim) override { crop("CROPS", task, sim); }
    void CROPD(int task, Simulation& sim) override { crop("CROPD", task, sim); }
    void GRASS(int task, Simulation& sim) override { crop("GRASS", task, sim); }

  private:
    void record(const std::string& routine, int task, Simulation& sim) {
        const RunState& r = sim.run;
        calls.push_back({routine, task, r.IRUN, r.IPASS, r.DAYNR, r.IYEAR});
    }
    // A crop ends on its calendar end date, as its routine would report.
    void crop(const std::string& routine, int task, Simulation& sim) {
        record(routine, task, sim);
        RunState& r = sim.run;
        if (task == 2 && r.calendar.crop(r.IRUN, r.ICROP).end == CalendarDate{r.DAYNR, r.IYEAR})
            r.CROPSTATUS = 2;
    }
};

}  // namespace

TEST(RunClock, TwoCropsOverTwoAgriculturalYears) {
    KeyFileRun run;
    KeyLines key;
    key.set("ssrun", "1-jan-2001").set("esrun", "31-dec-2002").set("period", "0");
    key.set("outdat", "31-jul-2001 31-jul-2002");
    key.set("calfil", "'twocrops' 'twocrops'");
    run.dir.write("orvan.kfl", key.text());
    run.dir.write("twocrops.cal",
                  "crpfil = 'potato' 'grass'\r\n"
                  "Type = 1 3\r\n"
                  "capfil = ' ' 'sched'\r\n"
                  "d1_cal m1_cal d2_cal m2_cal d3_cal m3_cal\r\n"
                  "   15      3     31      7      1      7\r\n"
                  "    1      9     30     11      1     11\r\n");
    ClockRoutines routines;
    ASSERT_EQ(ORVAN(run.sim, routines, "orvan"), kRunCompleted);

    // Crop starts: per sub-run and pass, the routine and day of every task 1.
    std::set<std::tuple<std::string, int, int, int, int>> starts;
    std::map<std::tuple<std::string, int, int, int>, int> cropDays;  // task-2 days per routine, run, pass
    for (const Call& c : routines.calls) {
        if ((c.routine == "CROPS" || c.routine == "GRASS" || c.routine == "CROPD") && c.task == 1)
            starts.insert({c.routine, c.irun, c.ipass, c.daynr, c.year});
        if (c.task == 2 && c.routine != "IRRIG") ++cropDays[{c.routine, c.irun, c.ipass, c.year}];
    }
    const std::set<std::tuple<std::string, int, int, int, int>> expectedStarts = {
        {"CROPS", 1, 1, DATONR(2001, 3, 15), 2001}, {"CROPS", 1, 2, DATONR(2001, 3, 15), 2001},
        {"GRASS", 1, 1, DATONR(2001, 9, 1), 2001},  {"GRASS", 1, 2, DATONR(2001, 9, 1), 2001},
        {"CROPS", 2, 1, DATONR(2002, 3, 15), 2002}, {"CROPS", 2, 2, DATONR(2002, 3, 15), 2002},
        {"GRASS", 2, 1, DATONR(2002, 9, 1), 2002},  {"GRASS", 2, 2, DATONR(2002, 9, 1), 2002},
    };
    EXPECT_EQ(starts, expectedStarts);
    const int potatoDays = DATONR(2001, 7, 31) - DATONR(2001, 3, 15) + 1;
    const int grassDays = DATONR(2001, 11, 30) - DATONR(2001, 9, 1) + 1;
    for (int irun : {1, 2}) {
        for (int ipass : {1, 2}) {
            EXPECT_EQ((cropDays[{"CROPS", irun, ipass, 2000 + irun}]), potatoDays) << irun << ipass;
            EXPECT_EQ((cropDays[{"GRASS", irun, ipass, 2000 + irun}]), grassDays) << irun << ipass;
        }
    }

    // Which routine gets which task code in which pass.
    std::map<std::tuple<std::string, int, int>, int> byTask;  // (routine, task, pass) -> calls
    for (const Call& c : routines.calls) ++byTask[{c.routine, c.task, c.ipass}];
    EXPECT_EQ((byTask[{"SOIL", 1, 2}]), 2);
    EXPECT_EQ((byTask[{"SOIL", 3, 2}]), 365 + 365);
    EXPECT_EQ((byTask[{"SOIL", 4, 2}]), 2);
    EXPECT_EQ((byTask[{"IRRIG", 1, 2}]), 2);
    EXPECT_EQ((byTask[{"IRRIG", 2, 2}]), 4);  // once per crop start
    EXPECT_EQ((byTask[{"IRRIG", 4, 2}]), 4);  // once per crop end (CROPSTATUS 2)
    EXPECT_EQ((byTask[{"CROPS", 3, 2}]), 2 * potatoDays);
    EXPECT_EQ((byTask[{"GRASS", 3, 2}]), 2 * grassDays);
    for (const auto& [k, n] : byTask) {
        const auto& [routine, task, ipass] = k;
        if (ipass == 1) {
            EXPECT_TRUE((routine != "SOIL" && routine != "IRRIG" && task != 3)) << routine << task;
        }
    }
    EXPECT_EQ(routines.soilSteps, routines.timerSteps);
    EXPECT_GT(routines.soilSteps, 2 * 730);  // sub-day steps in pass 2

    // The second sub-run continues the first: the day counter runs on and the clock restarts.
    EXPECT_EQ(run.sim.run.DAYCUM, 730);  // the counter of the last day, 31 December 2002
    EXPECT_EQ(run.sim.run.AGYEAR, 2002);
    EXPECT_NE(run.screen.str().find("  Orvan version 2.09d  (September 2, 2002)"), std::string::npos);
    EXPECT_TRUE(run.dir.exists("orvan.oke"));
}
