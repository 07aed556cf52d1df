#pragma once
// Reader of the key (run-control) file: project, directory, period, output dates, switches and
// the per-sub-run file lists, into sim.run.key and sim.run.NRUNS; writes the log header and an
// echo of the key file into the log.
#include <string>

#include "model/simulation.hpp"

namespace orvan {

// Reads `baseName` + ".kfl" (trailing blanks of the base name removed) from the run directory.
// Needs the run's log to be open and the message system to write to it. Input errors and the
// consistency checks of the key file stop the run (orvan::Stop) after writing their message.
void RDKEY(Simulation& sim, const std::string& baseName);

// 1 when the period (ssday, ssyear)..(esday, esyear) reaches the first day of the agricultural
// year (month `fmay`) that follows the start, else 0.
int consecutiveSubRuns(int ssday, int ssyear, int esday, int esyear, int fmay);

// Number of agricultural years the period (ssday, ssyear)..(esday, esyear) reaches into: 1 plus
// the first days of month `fmay` after the start, up to and including the end.
int agriculturalYears(int ssday, int ssyear, int esday, int esyear, int fmay);

// Sub-runs of consecutive agricultural years (FLCONSEC = 1) simulate one year each, so their
// number `nruns`, given by `keyword` of the file that `fileLabel` names ("key-file orvan.kfl"),
// must be the number of agricultural years of the period: with fewer, a year would never be
// simulated; with more, part of a year would be simulated again into the same files. Stops the
// run with a message on the screen and in the log otherwise.
void checkSubRunsOfThePeriod(Simulation& sim, int nruns, const std::string& fileLabel,
                             const std::string& keyword);

}  // namespace orvan
