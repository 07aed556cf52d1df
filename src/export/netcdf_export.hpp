#pragma once
// One NetCDF-4 file per case following the CF conventions, one group per kind of output file:
// time series as variables over `time` (days since the first day of the run, proleptic
// Gregorian calendar), profile variables over `time` x `depth` (cm, positive up, axis Z), the
// balance reports over `sub_run`; units and long names as attributes; the project of the key
// file and the program version as global attributes. Values are the printed values of the
// fixed-column files; a missing value is the fill value.
#include <filesystem>
#include <vector>

#include "export/case_outputs.hpp"
#include "export/output_tables.hpp"

namespace orvan::exporting {

// Writes (replacing) the NetCDF file of the case. Stops (orvan::Stop) with the library's
// message when the file cannot be written.
void writeNetcdf(const std::filesystem::path& target, const CaseOutputs& outputs,
                 const std::vector<Table>& tables);

}  // namespace orvan::exporting
