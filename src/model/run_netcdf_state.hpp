#pragma once
// The run's own NetCDF file (swnetcdf = 1) as the simulation keeps it from one output day to the
// next. The file itself (output/run_netcdf.hpp) derives from OpenNetcdfFile, so that the state of
// the model knows nothing of the NetCDF library.
#include <memory>

namespace orvan {

class OpenNetcdfFile {
  public:
    virtual ~OpenNetcdfFile() = default;
};

struct RunNetcdfOutput {
    std::unique_ptr<OpenNetcdfFile> file;  // open from the first output day of its sub-run
};

}  // namespace orvan
