#pragma once
// Drives time control the way the run loop does, without the soil, weather and crop routines.
#include <functional>
#include <sstream>

#include "core/dates.hpp"
#include "model/simulation.hpp"
#include "run/timer.hpp"
#include "support/temp_dir.hpp"

namespace orvan::testing {

struct ClockFixture {
    TempDir dir;  // the run directory
    std::istringstream console;
    std::ostringstream screen;
    Simulation sim{dir.path(), console, screen};

    // Step limits of a profile data file.
    ClockFixture() {
        sim.soil.profile.dtmin = 1.0e-6;
        sim.soil.profile.dtmax = 0.2;
        sim.soil.profile.msteps = 1000000;
    }

    // A run from (d1, m1, y1) to (d2, m2, y2) with the given first month of the agricultural
    // year; FLCONSEC as the key file reader derives it; no calendars to read.
    void period(int d1, int m1, int y1, int d2, int m2, int y2, int fmay = 1) {
        KeySettings& key = sim.run.key;
        key.SSYEAR = y1;
        key.SSDAY = DATONR(y1, m1, d1);
        key.ESYEAR = y2;
        key.ESDAY = DATONR(y2, m2, d2);
        key.fmay = fmay;
        const int first = DATONR(y1, fmay, 1);
        const int nextYear = key.SSDAY < first ? y1 : y1 + 1;
        key.FLCONSEC = FROMTO(key.SSDAY, y1, key.ESDAY, y2) >= FROMTO(key.SSDAY, y1, first, nextYear) ? 1 : 0;
        key.FLREADCAL = 0;
    }
};

struct DayRecord {
    int irun, ipass, daynr, year, daycum, steps, output, cropflag, icrop, daycrop, schedstop;
    double tStart, tEnd;
};

// One day: time steps until the day ends (at most `maxSteps`), then the end of the day. The
// callback runs before each step, as the soil part would, to set the solver's flags.
inline DayRecord runDay(Simulation& sim, const std::function<void(Simulation&)>& beforeStep = {},
                        int maxSteps = 100000) {
    RunState& r = sim.run;
    DayRecord rec{r.IRUN,     r.IPASS, r.DAYNR,   r.IYEAR,     r.DAYCUM, 0,  0,
                  r.CROPFLAG, r.ICROP, r.DAYCROP, r.SCHEDSTOP, r.T,      0.0};
    while (r.FLDAYEND == 0 && rec.steps < maxSteps) {
        if (beforeStep) beforeStep(sim);
        TIMER(2, sim);
        ++rec.steps;
    }
    rec.output = r.FLOUTPUT;
    rec.tEnd = r.T;
    TIMER(3, sim);
    return rec;
}

// All sub-runs and passes of the run loop; returns every day in order.
inline std::vector<DayRecord> runAll(Simulation& sim,
                                     const std::function<void(Simulation&)>& beforeStep = {}) {
    std::vector<DayRecord> days;
    for (int irun = 1; irun <= sim.run.NRUNS; ++irun) {
        for (int ipass = 1; ipass <= 2; ++ipass) {
            sim.run.IRUN = irun;
            sim.run.IPASS = ipass;
            TIMER(1, sim);
            do {
                days.push_back(runDay(sim, beforeStep));
            } while (sim.run.FLRUNEND == 0 && days.size() < 100000);
        }
    }
    return days;
}

}  // namespace orvan::testing
