#pragma once
// `orvan export [--csv] [--netcdf] [--out DIR] [NAME]`: converts the output files of a run in
// the working directory (named through its key file NAME.kfl, default orvan.kfl) into tidy CSV
// files and one NetCDF file of the case.
#include <iosfwd>
#include <string>
#include <vector>

namespace orvan::exporting {

int runExportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace orvan::exporting
