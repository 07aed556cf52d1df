// Time control within a day: step sizes, failed steps, midnight, output days, the step limit.
#include <gtest/gtest.h>

#include <cmath>

#include "run/timer.hpp"
#include "textfmt/fixed_format.hpp"
#include "timer_test_support.hpp"

using namespace orvan;
using orvan::testing::ClockFixture;
using orvan::testing::runDay;

namespace {

constexpr double kDtmin = 1.0e-4;
constexpr double kDtmax = 0.2;

// A pass-2 day in the middle of a run, with the clock at the start of day 10.
void startPass2(ClockFixture& f, double dtmin = kDtmin, double dtmax = kDtmax) {
    f.period(1, 1, 2001, 31, 12, 2001);
    f.sim.soil.profile.dtmin = dtmin;
    f.sim.soil.profile.dtmax = dtmax;
    f.sim.run.IRUN = 1;
    f.sim.run.IPASS = 2;
    // This call comes last because the start task sets T and DT itself. A test that needs
    // particular values must assign them after this helper returns.
    TIMER(1, f.sim);
}

}  // namespace

TEST(TimerStep, PassOneTakesOneStepPerDayWithoutOutputOrCumulativeClock) {
    ClockFixture f;
    f.period(1, 3, 2001, 10, 3, 2001);
    // Output is requested twice, by a period of one day and by a date inside the run, so the zero
    // output below shows that pass 1 ignores both requests.
    f.sim.run.key.period = 1;
    f.sim.run.key.numOutputDates = 1;
    f.sim.run.key.outputDay[0] = DATONR(2001, 3, 5);
    f.sim.run.key.outputYear[0] = 2001;
    f.sim.run.IRUN = 1;
    f.sim.run.IPASS = 1;
    TIMER(1, f.sim);
    // These are read after the start task, so the comparison at the end covers just the ten days
    // of stepping.
    const int daycum = f.sim.run.DAYCUM;
    const double tcum = f.sim.run.TCUM;
    EXPECT_EQ(f.sim.run.DT, 1.0);
    double t = f.sim.run.T;
    // T counts elapsed days, so a day begins at its day number minus one. 1 March 2001 is day 60,
    // the clock starts at 59 and the first day ends at 60.
    EXPECT_EQ(t, DATONR(2001, 3, 1) - 1);
    int days = 0;
    do {
        auto day = runDay(f.sim);
        ++days;
        EXPECT_EQ(day.steps, 1);
        EXPECT_EQ(day.output, 0);
        EXPECT_EQ(day.tEnd, t + 1.0);
        t = day.tEnd;
    } while (f.sim.run.FLRUNEND == 0);
    // Both end dates belong to the run: 1 to 10 March gives ten days.
    EXPECT_EQ(days, 10);
    EXPECT_EQ(f.sim.run.DAYCUM, daycum);
    EXPECT_EQ(f.sim.run.TCUM, tcum);
}

// One call of task 2 does two things: it accepts the step just taken, moving T by the old DT, and
// then chooses the next DT from ITERNO and QTOP. The checks keep the two apart.
TEST(TimerStep, NextStepFollowsIterationsAndSurfaceFlux) {
    struct Case {
        int iterno;
        double qtop, dt0, expected;
    };
    // The factor 1.100000023841858 is 1.1 held in single precision and widened to double. DT is
    // compared exactly, so a plain 1.1 here would not match.
    const Case cases[] = {
        {1, 0.1, 0.01, 0.0125},                     // quick convergence, upward flux: 1.25
        {0, -0.1, 0.01, 0.01 * 1.100000023841858},  // quick convergence, downward flux: 1.1 (single)
        {1, 0.0, 0.01, 0.01 * 1.100000023841858},   // zero flux counts as downward
        {2, 0.1, 0.01, 0.01},                       // 2..4 iterations: unchanged
        {4, 0.1, 0.01, 0.01},
        {5, 0.1, 0.01, 0.01 / 1.25},  // slow convergence: shorter
        {1, 0.1, 0.19, kDtmax},       // never above dtmax
        {5, 0.1, 1.1e-4, kDtmin},     // never below dtmin
    };
    for (const Case& c : cases) {
        ClockFixture f;
        startPass2(f);
        f.sim.run.DT = c.dt0;
        f.sim.run.ITERNO = c.iterno;
        f.sim.soil.water.QTOP = c.qtop;
        const double t0 = f.sim.run.T;
        TIMER(2, f.sim);
        EXPECT_DOUBLE_EQ(f.sim.run.T, t0 + c.dt0) << c.iterno << " " << c.qtop;
        EXPECT_EQ(f.sim.run.DT, c.expected) << c.iterno << " " << c.qtop << " " << c.dt0;
        // The largest step in the table is 0.19 from the start of the day, so midnight is still
        // far off and cannot affect the chosen DT.
        EXPECT_EQ(f.sim.run.FLDAYEND, 0);
    }
}

TEST(TimerStep, FailedOrRestartedStepsShortenWithoutAdvancing) {
    struct Case {
        int redo, restart;
        double dt0, expected;
        int dtminflag;
    };
    // A failed step is divided by three. 2.5e-4 / 3 = 8.3e-5 falls below dtmin and is raised to
    // 1.0e-4 with the flag set; 3.0e-4 / 3 just reaches dtmin and also sets it; 4.0e-4 / 3 =
    // 1.33e-4 stays above and leaves it at 0. A restart alone drops straight to dtmin without
    // setting the flag.
    const Case cases[] = {
        {1, 0, 2.5 * kDtmin, kDtmin, 1},
        {1, 0, 3.0 * kDtmin, kDtmin, 1},
        {1, 0, 4.0 * kDtmin, 4.0 * kDtmin / 3.0, 0},
        {0, 1, 0.1, kDtmin, 0},
        {1, 1, 0.1, 0.1 / 3.0, 0},  // a failed step wins over a restart; the restart stays pending
    };
    for (const Case& c : cases) {
        ClockFixture f;
        startPass2(f);
        RunState& r = f.sim.run;
        r.DT = c.dt0;
        r.REDOFLAG = c.redo;
        r.RESTARTFLAG = c.restart;
        // Set beforehand so the last check can show that a step to be repeated drops a pending
        // rainfall change.
        f.sim.meteo.forcing.RAINBREAK = 1;
        const double t0 = r.T, tcum0 = r.TCUM;
        TIMER(2, f.sim);
        EXPECT_EQ(r.T, t0);
        EXPECT_EQ(r.TCUM, tcum0);
        EXPECT_DOUBLE_EQ(r.DT, c.expected) << c.dt0;
        EXPECT_EQ(r.DTMINFLAG, c.dtminflag) << c.dt0;
        EXPECT_EQ(r.REDOFLAG, 0);
        // When both flags were set, one call handles the failure and clears just REDOFLAG, leaving
        // the restart for a later call.
        EXPECT_EQ(r.RESTARTFLAG, c.redo == 1 ? c.restart : 0);
        EXPECT_EQ(f.sim.meteo.forcing.RAINBREAK, 0);
    }
}

TEST(TimerStep, DtminFlagClearsOnlyWhenTheStepGrowsClearlyAboveDtmin) {
    ClockFixture f;
    startPass2(f);
    RunState& r = f.sim.run;
    r.DT = kDtmin;
    r.DTMINFLAG = 1;
    r.ITERNO = 3;  // unchanged step: stays at dtmin, flag kept
    TIMER(2, f.sim);
    EXPECT_EQ(r.DTMINFLAG, 1);
    r.ITERNO = 1;  // grows by 1.1 > 1.01
    TIMER(2, f.sim);
    EXPECT_EQ(r.DTMINFLAG, 0);
}

TEST(TimerStep, LastStepIsStretchedOrCutToMidnight) {
    struct Case {
        double t0, dt0;  // T and DT of the step just taken (ITERNO 3: DT is kept)
        double expectedDt;
        bool last;
    };
    // The next step runs to midnight once T + 1.2 * DT passes the day end. Without the stretch,
    // the second case would step from 0.9 to 0.99 and leave a sliver of 0.01 for another step.
    const Case cases[] = {
        {0.70, 0.10, 0.10, false},  // 0.8 + 0.12 < 1: a normal step
        {0.81, 0.09, 0.10, true},   // 0.9 + 0.108 > 1: stretched to midnight
        {0.70, 0.19, 0.11, true},   // 0.89 + 0.19 > 1: shortened to midnight
    };
    for (const Case& c : cases) {
        ClockFixture f;
        startPass2(f);
        RunState& r = f.sim.run;
        const double day0 = r.T;
        r.T = day0 + c.t0;
        r.DT = c.dt0;
        r.ITERNO = 3;
        // The first call accepts the preset step and picks the next DT, so the day is still open
        // here. The second call takes that step.
        TIMER(2, f.sim);
        EXPECT_NEAR(r.DT, c.expectedDt, 1e-12) << c.t0;
        EXPECT_EQ(r.FLDAYEND, 0);
        TIMER(2, f.sim);  // the next accepted step
        if (c.last) {
            EXPECT_EQ(r.FLDAYEND, 1) << c.t0;
            // The comparison is exact on purpose: rounding in the summed steps must not leave T
            // slightly off the whole day.
            EXPECT_EQ(r.T, day0 + 1.0) << c.t0;  // exactly at midnight
        } else {
            EXPECT_EQ(r.FLDAYEND, 0) << c.t0;
        }
    }
}

TEST(TimerStep, ConvergingDayGrowsToDtmaxAndEndsExactlyAtMidnight) {
    ClockFixture f;
    startPass2(f, 1.0e-3, 0.2);
    RunState& r = f.sim.run;
    std::vector<double> steps;
    double tcum0 = r.TCUM;
    for (int day = 0; day < 3; ++day) {
        const double t0 = r.T;
        steps.clear();
        auto rec = runDay(f.sim, [&](Simulation& s) {
            s.run.ITERNO = 1;
            s.soil.water.QTOP = 0.2;
            // The callback runs before the step, so this records the size of the step about to be
            // taken.
            steps.push_back(s.run.DT);
        });
        EXPECT_EQ(rec.tEnd, t0 + 1.0);
        EXPECT_EQ(rec.tEnd, std::floor(rec.tEnd));
        // The first step has no predecessor to compare with, the last is left out because midnight
        // sets its size, and the one before it passes whatever its size.
        for (std::size_t i = 1; i + 1 < steps.size(); ++i) {
            EXPECT_TRUE(steps[i] == std::min(1.25 * steps[i - 1], 0.2) || i + 1 == steps.size() - 1)
                << "step " << i;
        }
        // Stretching to midnight may exceed dtmax by up to a fifth: 1.2 * 0.2 = 0.24.
        EXPECT_LE(steps.back(), 1.2 * 0.2 + 1e-12);
    }
    EXPECT_NEAR(r.TCUM, tcum0 + 3.0, 1e-9);
    EXPECT_EQ(r.DAYNR, 4);
}

TEST(TimerStep, OutputDaysByPeriodAndByDate) {
    struct Case {
        int period;
        std::vector<int> dates;  // day numbers in 2001
        std::vector<int> expected;
    };
    // Period 0 turns periodic output off. Period 3 gives days 3, 6 and 9, and the date 5 is merged
    // in between. Day 20 lies after the run's end on day 10, so it yields nothing.
    const Case cases[] = {
        {1, {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {0, {4, 9}, {4, 9}},
        {3, {5}, {3, 5, 6, 9}},
        {0, {20}, {}},
    };
    for (const Case& c : cases) {
        ClockFixture f;
        f.period(1, 1, 2001, 10, 1, 2001);
        f.sim.soil.profile.dtmax = 0.5;
        f.sim.run.key.period = c.period;
        for (int d : c.dates) {
            KeySettings& key = f.sim.run.key;
            key.outputDay[key.numOutputDates] = d;
            key.outputYear[key.numOutputDates] = 2001;
            ++key.numOutputDates;
        }
        f.sim.run.NRUNS = 1;
        auto days = orvan::testing::runAll(f.sim, [](Simulation& s) { s.run.ITERNO = 3; });
        // The records hold both passes of the sub-run, so the days of pass 1 have to be filtered
        // out.
        std::vector<int> outputs;
        for (const auto& d : days)
            if (d.ipass == 2 && d.output == 1) outputs.push_back(d.daynr);
        EXPECT_EQ(outputs, c.expected) << "period " << c.period;
    }
}

TEST(TimerStep, OutputDateOfAnotherYearDoesNotMatch) {
    ClockFixture f;
    f.period(1, 1, 2001, 5, 1, 2001);
    KeySettings& key = f.sim.run.key;
    // Day 3 falls inside the run, so the year alone keeps this date from matching.
    key.outputDay[0] = 3;
    key.outputYear[0] = 2002;
    key.numOutputDates = 1;
    auto days = orvan::testing::runAll(f.sim, [](Simulation& s) { s.run.ITERNO = 3; });
    for (const auto& d : days) EXPECT_EQ(d.output, 0);
}

TEST(TimerStep, TooManyStepsInOneDayRegistersAFatalErrorAndContinues) {
    ClockFixture f;
    startPass2(f);
    RunState& r = f.sim.run;
    // Three steps are still allowed; the fourth in the same day registers the error.
    f.sim.soil.profile.msteps = 3;
    r.DT = 0.01;
    r.ITERNO = 3;
    for (int i = 0; i < 3; ++i) TIMER(2, f.sim);
    EXPECT_EQ(f.sim.errors.GETERRORSTATUS(), 0);
    const double t = r.T;
    TIMER(2, f.sim);
    EXPECT_NE(f.sim.errors.GETERRORSTATUS(), 0);
    ASSERT_EQ(f.sim.errors.records().size(), 1u);
    const ErrorRecord& e = f.sim.errors.records()[0];
    EXPECT_EQ(e.code, 9999);
    EXPECT_EQ(std::string(textfmt::trimRight(e.summary)),
              "Nr of tsteps for 1day (MSteps given in .PFD) is exceeded");
    EXPECT_EQ(std::string(textfmt::trimRight(e.source)), "TIMER");
    EXPECT_TRUE(f.sim.errors.HASFATALERRORS());
    EXPECT_DOUBLE_EQ(r.T, t + 0.01);  // the task went on
    // The count restarts with the next day.
    while (r.FLDAYEND == 0) TIMER(2, f.sim);
    TIMER(3, f.sim);
    // The registry keeps what was recorded on the first day, so it is replaced before the new
    // day's count is checked.
    f.sim.errors = ErrorRegistry{};
    for (int i = 0; i < 3; ++i) TIMER(2, f.sim);
    EXPECT_EQ(f.sim.errors.GETERRORSTATUS(), 0);
}

TEST(TimerStep, PondingLimitsTheStepAndSoluteDoesNot) {
    struct Case {
        const char* what;
        int swsolu, swdra;
        double wls, pond, pondmx, rsro;
        double expected;
    };
    // Either WLS or POND above pondmx is enough to cut the step, but just with swdra 2. The
    // expected 0.019999999552965164 is 0.02 in single precision.
    const Case cases[] = {
        // Solute transport takes sub-steps within the water step: it never shortens it.
        {"solute on", 1, 0, 0, 0, 0, 0, 0.1},
        {"surface water above pondmx", 0, 2, 5.0, 0.0, 1.0, 1.0, 0.019999999552965164},
        {"ponding above pondmx", 0, 2, 0.0, 2.0, 1.0, 1.0, 0.019999999552965164},
        {"below pondmx", 0, 2, 0.5, 0.5, 1.0, 1.0, 0.1},
        {"basic drainage ignores ponding", 0, 1, 5.0, 5.0, 1.0, 1.0, 0.1},
    };
    for (const Case& c : cases) {
        ClockFixture f;
        startPass2(f, 1e-3, 0.2);
        RunState& r = f.sim.run;
        r.key.swsolu = c.swsolu;
        r.key.swdra = c.swdra;
        r.clockIn.WLS = c.wls;
        f.sim.soil.water.POND = c.pond;
        f.sim.soil.profile.pondmx = c.pondmx;
        r.clockIn.rsro = c.rsro;
        r.DT = 0.1;
        // Three iterations would leave DT at 0.1, so a different result can come just from the
        // ponding limit.
        r.ITERNO = 3;
        TIMER(2, f.sim);
        EXPECT_DOUBLE_EQ(r.DT, c.expected) << c.what;
    }
}

TEST(TimerStep, SubDayRainfallCutsStepsAtEachChange) {
    ClockFixture f;
    startPass2(f, 1e-3, 0.2);
    RunState& r = f.sim.run;
    weather::DailyForcing& in = f.sim.meteo.forcing;
    // A time of 2.0 lies beyond the end of the day, so unused table entries never come due. The
    // entries in use start at index 1, and each flux holds from its own time onward.
    in.RAINTIME.fill(2.0);
    in.RAINFLUX.fill(0.0);
    in.SUBDAYRAIN = 1;
    in.RAINTIME[1] = 0.0;
    in.RAINFLUX[1] = 0.0;
    in.RAINTIME[2] = 0.25;
    in.RAINFLUX[2] = 4.0;
    in.RAINTIME[3] = 0.3;
    in.RAINFLUX[3] = 0.0;
    const double day0 = r.T;
    std::vector<double> ends;
    std::vector<double> rain;
    // The fixture runs no weather routine, so the rate of the first period is set by hand.
    in.NETRAIN = in.RAINFLUX[1];
    runDay(
        f.sim,
        [&](Simulation& s) {
            s.run.ITERNO = 3;
            rain.push_back(s.meteo.forcing.NETRAIN);
        },
        1000);
    // Replay to find the step ends: each change is the end of a step and the rate switches there.
    ClockFixture g;
    startPass2(g, 1e-3, 0.2);
    g.sim.meteo.forcing = in;
    g.sim.meteo.forcing.NETRAIN = 0.0;
    while (g.sim.run.FLDAYEND == 0) {
        g.sim.run.ITERNO = 3;
        TIMER(2, g.sim);
        ends.push_back(g.sim.run.T - day0);
    }
    auto hasEnd = [&](double x) {
        for (double e : ends)
            if (std::abs(e - x) < 1e-12) return true;
        return false;
    };
    EXPECT_TRUE(hasEnd(0.25));
    EXPECT_TRUE(hasEnd(0.3));
    EXPECT_EQ(ends.back(), 1.0);
    // Rates seen by the steps: 0 before 0.25, 4 from 0.25 to 0.3, 0 after.
    ASSERT_EQ(rain.size(), ends.size());
    double t = 0.0;
    for (std::size_t i = 0; i < rain.size(); ++i) {
        // The period is closed at its start and open at its end: a step starting at 0.25 sees 4,
        // one starting at 0.3 sees 0. The small margin absorbs rounding in the summed step ends.
        const double expected = (t >= 0.25 - 1e-12 && t < 0.3 - 1e-12) ? 4.0 : 0.0;
        EXPECT_EQ(rain[i], expected) << "step starting at " << t;
        t = ends[i];
    }
}

TEST(TimerStep, RainfallBreakAtTheDayEndDoesNotCarryIntoTheNextDay) {
    ClockFixture f;
    startPass2(f, 1e-3, 0.2);
    RunState& r = f.sim.run;
    weather::DailyForcing& in = f.sim.meteo.forcing;
    in.RAINTIME.fill(2.0);
    in.SUBDAYRAIN = 1;
    in.RAINTIME[1] = 0.0;
    in.RAINTIME[2] = 0.999;  // a change just before midnight: the step to it is stretched
    in.RAINFLUX[2] = 7.0;
    // The first call brings the clock to 0.95 of the day, which leaves the change at 0.999 within
    // the final stretch to midnight.
    r.T += 0.9;
    r.DT = 0.05;
    r.ITERNO = 3;
    while (r.FLDAYEND == 0) TIMER(2, f.sim);
    TIMER(3, f.sim);
    EXPECT_EQ(f.sim.meteo.forcing.RAINBREAK, 0);
    in.NETRAIN = 0.0;  // the new day's first period, as the weather part sets it
    r.ITERNO = 3;
    TIMER(2, f.sim);
    // A change still pending from the previous day would show up here as its rate of 7.0.
    EXPECT_EQ(in.NETRAIN, 0.0);
}

TEST(TimerStep, UnknownTaskCodesDoNothing) {
    ClockFixture f;
    startPass2(f);
    const double t = f.sim.run.T, dt = f.sim.run.DT;
    const int daynr = f.sim.run.DAYNR;
    // The codes in use are 1 to start, 2 for a time step and 3 for the day end. The values tried
    // lie on both sides of that range.
    for (int task : {0, 4, 5, -1}) TIMER(task, f.sim);
    EXPECT_EQ(f.sim.run.T, t);
    EXPECT_EQ(f.sim.run.DT, dt);
    EXPECT_EQ(f.sim.run.DAYNR, daynr);
}
