#pragma once
// The task routines the main program drives. Each is a seam: the base class does nothing
// (except a minimal clock, see below), the model's own wiring overrides each routine with
// the real one, and tests override them with scripted fakes to check the order of calls.
#include <string>

namespace orvan {

class Simulation;

class ModelRoutines {
  public:
    virtual ~ModelRoutines() = default;

    // Readers called once before the loops.
    virtual void RDKEY(Simulation& sim, const std::string& baseName);
    virtual void RDPFD(Simulation& sim);

    // Task routines, called with a task code 1..4; a code they do not handle does nothing.
    virtual void TIMER(int task, Simulation& sim);
    virtual void SOIL(int task, Simulation& sim);
    virtual void IRRIG(int task, Simulation& sim);
    virtual void CROPS(int task, Simulation& sim);
    virtual void CROPD(int task, Simulation& sim);
    virtual void GRASS(int task, Simulation& sim);
    // The day's weather; called every day of both passes.
    virtual void METEO(Simulation& sim);

    // At the end of a run that no stop has ended, before its outcome is known: the closing
    // account of the run (it may register an error that makes the run end as interrupted).
    virtual void endOfRun(Simulation& sim);

    // Closes, at the end of the run, the output files still open: the files for external models
    // and the balance and profile files kept over all sub-runs.
    virtual void closeOutputFiles(Simulation& sim);
};

// Bare-soil routine of the main program: no roots, no leaves, no crop initialised.
void NOCROP(double& ZROOT, double& LAI, double& CFH, int& CROPINIT);

// Exit status of a run: normal end, interrupted through the error registry, fatal stop.
enum RunOutcome : int { kRunCompleted = 0, kRunInterrupted = 1, kRunStopped = 2 };

// The main program: start sequence, the loops over sub-runs, passes, days and time steps, and
// the end sequence. A fatal stop (orvan::Stop) propagates to the caller.
RunOutcome ORVAN(Simulation& sim, ModelRoutines& routines, const std::string& baseName);

}  // namespace orvan
