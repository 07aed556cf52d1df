#pragma once
// One case of a batch, run in the working directory exactly as `orvan NAME` runs it (same
// files, same screen lines, same exit status), counting on the way what the batch summary
// reports about it.
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "datafile/overrides.hpp"

namespace orvan::batch {

// The water balance of one sub-run at its end (cm): cumulative sums since its start.
struct SubRunBalance {
    double rain = 0.0;  // gross rainfall
    double runoff = 0.0;
    double evaporation = 0.0;    // actual soil evaporation
    double transpiration = 0.0;  // actual transpiration
    double bottomFlux = 0.0;     // net flux through the bottom, positive upward
    double drainage = 0.0;       // lateral drainage of all levels and rapid drainage
    double storageChange = 0.0;  // storage at the end minus storage at the start
    double balanceError = 0.0;
};

// What a run tells the batch besides its exit status.
struct CaseReport {
    long long simulatedDays = 0;  // days of the actual pass, over all sub-runs
    long long timeSteps = 0;      // accepted soil time steps, over all sub-runs
    // Water-balance error of the soil column at the end of the last sub-run that started (cm).
    std::optional<double> balanceError;
    // Soil time steps accepted without convergence, over all sub-runs, and the balance error of
    // the largest magnitude of any sub-run (cm); the latter empty when no sub-run started.
    long long unconvergedSteps = 0;
    std::optional<double> largestBalanceError;
    std::string message;  // the first error message, on one line; empty after a normal end
    // Every message of the end of a run that did not complete: the lines of a stop's report, or
    // the errors of the error registry ("ROUTINE code: summary"), in order.
    std::vector<std::string> messages;
    // The files the run created that exist at its end (log, marker, output files), in the
    // order they were created.
    std::vector<std::filesystem::path> files;
    // The balance of every sub-run that ended, in order.
    std::vector<SubRunBalance> subRuns;
};

// Runs the key file `baseName`.kfl in the working directory; returns the exit status of
// `orvan baseName` (0 normal end, 1 interrupted, 2 stopped).
int runCase(const std::string& baseName, CaseReport& report);

// The same in the run directory `dir`, with the console on the given streams: several such runs,
// each in its own directory, can go on at once in one process, with values set for the run
// (`overrides`, applied as `orvan --set` applies them; the caller checks them first). `netcdf`:
// the run writes its NetCDF file as with `orvan --netcdf`.
int runCase(const std::filesystem::path& dir, const std::string& baseName, CaseReport& report,
            std::istream& console, std::ostream& screen,
            const std::vector<datafile::KeywordOverride>& overrides = {}, bool netcdf = false);

// The report as the few text lines a run sends back to the batch, and back.
std::string encodeReport(const CaseReport& report);
bool decodeReport(const std::string& text, CaseReport& report);

}  // namespace orvan::batch
