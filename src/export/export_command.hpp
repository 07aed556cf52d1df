#pragma once
// `orvan export [--csv] [--netcdf] [--out DIR] [NAME]`: converts the output files of a run in
// the working directory (named through its key file NAME.kfl, default orvan.kfl) into tidy CSV
// files and one NetCDF file of the case.
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace orvan::exporting {

struct ExportSummary {
    int filesRead = 0;                           // output files of the run found and read
    std::vector<std::filesystem::path> written;  // CSV and NetCDF files made
};

// Exports the outputs of the case of key file `baseName`.kfl in `dir` into `outDir`, telling on
// `out` which file went where. Stops (orvan::Stop) when the key file cannot be read or a file
// cannot be written.
// Outputs of a run that did not end normally, or older than its inputs, are refused (Stop with
// kStaleOutputs) unless `force`: they are then exported marked incomplete.
ExportSummary exportCase(const std::filesystem::path& dir, const std::string& baseName,
                         const std::filesystem::path& outDir, bool csv, bool netcdf, std::ostream& out,
                         bool force = false);

// The command: without --csv and --netcdf both forms are written; exit 0, 1 when the run left no
// output file, 2 on an error (also for outputs of an earlier or unfinished run without --force).

// The case is that of `dir` (the working directory, or that of -C).
int runExportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                     const std::filesystem::path& dir = std::filesystem::current_path());

}  // namespace orvan::exporting
