#pragma once
// One case of a batch, run in the working directory exactly as `orvan NAME` runs it (same
// files, same screen lines, same exit status), counting on the way what the batch summary
// reports about it.
#include <optional>
#include <string>

namespace orvan::batch {

// What a run tells the batch besides its exit status.
struct CaseReport {
    long long simulatedDays = 0;  // days of the actual pass, over all sub-runs
    long long timeSteps = 0;      // accepted soil time steps, over all sub-runs
    // Water-balance error of the soil column at the end of the last sub-run that started (cm).
    std::optional<double> balanceError;
    std::string message;  // the first error message, on one line; empty after a normal end
};

// Runs the key file `baseName`.kfl in the working directory; returns the exit status of
// `orvan baseName` (0 normal end, 1 interrupted, 2 stopped).
int runCase(const std::string& baseName, CaseReport& report);

// The report as the few text lines a run sends back to the batch, and back.
std::string encodeReport(const CaseReport& report);
bool decodeReport(const std::string& text, CaseReport& report);

}  // namespace orvan::batch
