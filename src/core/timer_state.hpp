#pragma once
// Persistent state of time control between its calls.
namespace orvan {

struct TimerState {
    int NSTEPDAY = 0;     // time steps taken in the current day
    int PERIODCOUNT = 0;  // days towards the next periodic output
    int rainPeriod = 1;   // index k of the current sub-day rainfall period
    int LASTSTEP = 0;     // 1: the next step is cut to end at midnight
    // First day of the next sub-run of consecutive agricultural years (saved in pass 2).
    int nextRunDay = 0;
    int nextRunYear = 0;
    bool versionShown = false;  // the version banner has been written to the screen
};

}  // namespace orvan
