/*
 * Turns the quality figures gathered during the time steps into two log lines and, where needed,
 * fatal errors. The figures come from the soil task state, which the accepted steps update, so the
 * report makes sense only after the last step. The balance error is judged first, then the
 * overflow counts of the two balance files.
 */
#include "soil/run_quality.hpp"

#include <cmath>
#include <string>

#include "datafile/messages.hpp"
#include "model/simulation.hpp"
#include "textfmt/fixed_format.hpp"

namespace orvan::soil {

namespace {

// Shared by the balance and the overflow failures, so the message text is what tells them apart.
constexpr int kQualityErrorCode = 9999;

// Formats in a field of 20 and strips the leading blanks, so the number fits into running text.
std::string fixed(double value, int decimals) {
    const std::string text = textfmt::unsignedZeroF(value, 20, decimals);
    return text.substr(text.find_first_not_of(' '));
}

}  // namespace

void reportRunQuality(Simulation& sim) {
    const SoilRunQuality& q = sim.soil.task.quality;
    // Logged ahead of the error status test, so a run that has already failed still gets its
    // account.
    datafile::MESSWRT(sim.io, "Soil",
                      std::to_string(q.unconvergedSteps) + " time steps accepted without convergence (on " +
                          std::to_string(q.unconvergedDays) + " days)");
    // Keeps the sign and rounds to two decimals for display only; the limits below are tested on
    // the unrounded magnitude. An error of 1.004 cm thus fails although it prints as 1.00 cm.
    const std::string error = fixed(q.largestBalanceError, 2) + " cm";
    datafile::MESSWRT(
        sim.io, "Soil",
        "largest water balance error " + error +
            (q.largestBalanceErrorYear > 0 ? " (" + std::to_string(q.largestBalanceErrorYear) + ")"
                                           : std::string()));
    // A run that an error has ended already is judged by that error.
    if (sim.errors.GETERRORSTATUS() != 0) return;
    const double largest = std::fabs(q.largestBalanceError);
    // Both limits are strict. An error of -0.5 cm passes when no step was unconverged, but fails
    // the second test after a single unconverged step.
    if (largest > kBalanceErrorLimit) {
        sim.errors.SETFATALERROR(kQualityErrorCode,
                                 "Water balance error of " + error + " in " +
                                     std::to_string(q.largestBalanceErrorYear) + " exceeds 1 cm",
                                 "Soil");
    } else if (q.unconvergedSteps > 0 && largest > kUnconvergedBalanceErrorLimit) {
        sim.errors.SETFATALERROR(kQualityErrorCode,
                                 "Water balance error of " + error + " in " +
                                     std::to_string(q.largestBalanceErrorYear) +
                                     " exceeds 0.01 cm with unconverged steps",
                                 "Soil");
    }
    const struct {
        const output::OutputFileState& file;
        const char* extension;
    } files[] = {{sim.soilOutput.wba, ".wba"}, {sim.soilOutput.inc, ".inc"}};
    // Runs whatever the balance verdict was, so one run can register up to three errors.
    for (const auto& f : files) {
        if (f.file.overflowLines == 0) continue;
        sim.errors.SETFATALERROR(kQualityErrorCode,
                                 std::string("Value too wide for its field in the ") + f.extension +
                                     " file on " + f.file.firstOverflowDate + " (" +
                                     std::to_string(f.file.overflowLines) + " lines)",
                                 "Soil");
    }
}

}  // namespace orvan::soil
