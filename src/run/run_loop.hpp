#pragma once
// The loops of the main program over sub-runs, passes and days as a steppable object. The
// program runs it from start to end at once (ORVAN); a coupling interface advances it one day
// of the actual pass at a time. Both go through the same calls in the same order:
//   start(name); while (nextDay()) runDay(); end();
// A day as seen from outside is a day of the actual pass (pass 2). The potential pass (pass 1)
// of a sub-run runs whole inside the nextDay() that moves to the sub-run's first day, before
// the actual pass starts.
#include <string>

#include "run/routines.hpp"

namespace orvan {

class Simulation;

class RunLoop {
  public:
    RunLoop(Simulation& sim, ModelRoutines& routines);
    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // Start of the run: the lock of the run directory, the success marker deleted, the log
    // opened, the key file and the profile data read.
    void start(const std::string& baseName);
    // Moves to the next day of an actual pass: ends the actual pass whose last day is done, runs
    // the potential pass of the next sub-run and starts its actual pass. False when no day is
    // left: every sub-run is done, or the error status has ended the loops.
    bool nextDay();
    // One day of the actual pass, after nextDay() returned true.
    void runDay();
    // End of the run: an actual pass still open is closed first (a run ended before the end of
    // its period keeps the files of the days it simulated), then the error report or the
    // success marker, the reader's scratch files and the log. Returns the outcome of the run.
    RunOutcome end();

    // The error status has ended the loops.
    bool interrupted() const;
    // A day of the actual pass is open and its last day has not been run yet.
    bool actualPassOpen() const { return actualOpen_; }
    // The run has ended: normally (end()) or by a stop.
    bool ended() const { return ended_; }

  private:
    template <class Step>
    auto guarded(Step step, bool whileReading);
    void endLoops(int failedPass);

    Simulation& sim_;
    ModelRoutines& routines_;
    bool started_ = false, actualOpen_ = false, loopsDone_ = false, ended_ = false, locked_ = false;
};

}  // namespace orvan
