#pragma once
// Task codes of the task routines.
namespace orvan {

enum TaskCode : int {
    kInitialise = 1,  // read own input, set initial state, open output files
    kRates = 2,       // one time step (soil, clock) or one day (crops)
    kIntegrate = 3,   // close the day, write output
    kFinish = 4,      // close the sub-run
};

}  // namespace orvan
