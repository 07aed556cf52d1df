#pragma once
// The closing account of how well the soil water was solved in a program run: the log states
// how many time steps were accepted without convergence (each such day has been logged as a
// warning with its date and compartment) and the water balance error of the largest magnitude.
// A run is no success when that error exceeds 1 cm, or 0.01 cm in a run that accepted steps
// without convergence (the error is then theirs: a converged step keeps its water), or when the
// balance files hold a value too wide for its field (asterisks): the run then ends as interrupted (exit status 1, no marker
// file) through a fatal error of the error registry that says what went wrong.
namespace orvan {
class Simulation;
}

namespace orvan::soil {

// The largest |balance error| (cm) of a run that still counts as a success.
inline constexpr double kBalanceErrorLimit = 1.0;
// The same for a run with steps accepted without convergence.
inline constexpr double kUnconvergedBalanceErrorLimit = 0.01;

// Writes the account to the log and, in a run that no error has ended, registers the failure,
// if any. Called once at the end of a program run whose soil part started.
void reportRunQuality(Simulation& sim);

}  // namespace orvan::soil
