#pragma once
// The summary of a batch: a CSV file (RFC 4180: comma-separated, a field holding a comma, a
// quote or a line end between double quotes, quotes doubled) with a header line and one row
// per case in list order:
//   case            position of the case in the list (1-based; keeps merged shards in order)
//   directory       the run directory as written in the list
//   base_name       the base name of the key file
//   outcome         completed, interrupted, stopped, missing, crashed, timeout or cancelled
//   exit_status     the exit status of the run (128 + signal number when killed; empty when no
//                   run was started)
//   wall_seconds    wall-clock time of the run
//   simulated_days  days of the actual pass simulated, over all sub-runs
//   time_steps      accepted soil time steps, over all sub-runs
//   balance_error_cm  the water-balance error of the soil column at the end of the last sub-run
//                   that started (cm); empty when none started
//   message         the first error message of the run, if any
// then, for each sub-run n = 1, 2, ... of the case with the most sub-runs, the water balance
// of sub-run n at its end (cm): rain_cm_n, runoff_cm_n, evaporation_cm_n, transpiration_cm_n,
// bottom_flux_cm_n, drainage_cm_n, storage_change_cm_n, balance_error_cm_n; empty fields where
// a case has no such sub-run or did not run.
#include <filesystem>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "batch/case_run.hpp"

namespace orvan::batch {

enum class Outcome { completed, interrupted, stopped, missing, crashed, timeout, cancelled };

const char* outcomeName(Outcome o);
std::optional<Outcome> outcomeFromName(const std::string& name);

struct CaseResult {
    int index = 0;
    std::string directory;
    std::string baseName;
    Outcome outcome = Outcome::cancelled;
    std::optional<int> exitStatus;
    double wallSeconds = 0.0;
    std::optional<long long> simulatedDays;
    std::optional<long long> timeSteps;
    std::optional<double> balanceError;
    std::optional<long long> unconvergedSteps;
    std::optional<double> largestBalanceError;
    std::string message;
    std::vector<SubRunBalance> subRuns;  // the balance of every sub-run that ended
};

// The header line of the summary without the sub-run columns (without the line end).
const std::string& summaryHeader();
// The names of the balance columns of sub-run n (1-based).
std::vector<std::string> subRunColumns(int n);

// One field in CSV notation.
std::string csvField(const std::string& value);
// The fields of the CSV record starting at the current position of `in`; false at the end.
bool readCsvRecord(std::istream& in, std::vector<std::string>& fields);

// The fields of one row.
std::vector<std::string> summaryFields(const CaseResult& r);
// Writes the header and the rows: the header has the balance columns of as many sub-runs as the
// widest row has; shorter rows get empty fields.
void writeSummary(std::ostream& out, const std::vector<std::vector<std::string>>& rows);
// Writes a summary file through a temporary file beside it, renamed into place, so that a
// reader never sees half a file. Throws UsageError when it cannot be written.
void writeSummaryFile(const std::filesystem::path& file, const std::vector<std::vector<std::string>>& rows);

// The rows of `kept` and `rows` together, in the order of their case numbers.
std::vector<std::vector<std::string>> withKeptRows(const std::vector<std::vector<std::string>>& kept,
                                                   std::vector<std::vector<std::string>> rows);

// A row read back from a summary file.
struct SummaryRow {
    int index = 0;
    Outcome outcome = Outcome::cancelled;
    std::vector<std::string> fields;
};
// Reads a summary file; throws UsageError on a missing file, a foreign header or a bad row.
std::vector<SummaryRow> readSummaryFile(const std::filesystem::path& file);

}  // namespace orvan::batch
