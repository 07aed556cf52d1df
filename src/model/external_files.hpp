#pragma once
// State of the files for external models, owned by the simulation: the state and flux file in
// text form (".afo" / ".pfo") and in binary form (".aun" / ".pun"), the soil temperature file
// (".ate") and the irrigation file (".air").
//
// Each file exists once per program run: it is opened on its first use and stays open until the
// end of the program (also when the run is interrupted). A new soil state (the first sub-run,
// or every sub-run that does not continue the previous one) writes a new initial block into the
// open file; the identification lines are written once, when the file is created.
#include <vector>

#include "model/output_files.hpp"
#include "model/water_balance.hpp"

namespace orvan::output {

struct ExternalOutputFiles {
    OutputFileState afo;  // ".afo" / ".pfo"
    OutputFileState aun;  // ".aun" / ".pun"
    OutputFileState ate;  // ".ate"
    OutputFileState air;  // ".air"
    // ".ate" writes the initial profile of a new soil state on its next output day.
    bool ateInitialDue = false;
    // Initial soil temperatures of the latest new soil state, 1..numnod (degrees C; -99.9
    // without soil heat), kept for ".ate", which writes them on its first output day.
    std::vector<double> initialTemperature;
    // Period sums of the state and flux files since their last daily block (cm, and the day
    // count). Only writing a daily block resets them, so the days after the last output day of
    // a sub-run reach the first block of the sub-run that continues it.
    soil::PeriodWaterSums sums;
    // The soil part's period sums at the end of the previous day (to add each day's share).
    soil::PeriodWaterSums seen;
};

}  // namespace orvan::output
