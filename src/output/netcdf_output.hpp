#pragma once
// The run's own NetCDF file (`swnetcdf` = 1, or `orvan --netcdf`): on every output day the
// values of the text files at double precision, one record of the file written by
// exporting::RunNetcdfFile. The file is `path` + `outfil` + ".nc" of the sub-run (one file for
// the run with sw1fil = 1); it is created on the first output day and the NetCDF library is
// opened only then, so a run without the switch never loads it. The text outputs are the same
// with or without it.
#include "output/soil_output.hpp"

namespace orvan::output {

// Whether the run writes its NetCDF file.
bool netcdfOutputOn(const Simulation& sim);

// Appends the output day (soil task 3 on output days, after the text files).
void writeNetcdfOutputDay(Simulation& sim, const SoilOutputExtras& extras);
// End of a sub-run: the file holds every day of its run once the last sub-run it serves ends.
void finishNetcdfSubRun(Simulation& sim);
// Closes the file when it is open.
void closeNetcdfOutput(Simulation& sim);

}  // namespace orvan::output
