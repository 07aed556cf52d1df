#include "soil/tridag.hpp"

#include <cmath>

namespace orvan::soil {

void TRIDAG(int n, std::span<const double> LO, std::span<const double> DI, std::span<const double> UP,
            std::span<const double> RHS, std::span<double> u, std::span<double> work, int& err) {
    if (n < 1) return;
    double pivot = DI[1];
    if (std::fabs(pivot) < kTridagPivotLimit) {
        err = 100;
        return;
    }
    // First pass: the eliminated upper coefficients gamma(j) = UP(j-1)/pivot(j-1) and the pivots.
    // The solution is stored only when every pivot is sound, so a failure leaves u unchanged.
    bool singular = false;
    double* gamma = work.data();
    for (int j = 2; j <= n; ++j) {
        gamma[j] = UP[j - 1] / pivot;
        pivot = DI[j] - LO[j] * gamma[j];
        if (std::fabs(pivot) < kTridagPivotLimit) {
            singular = true;
            pivot = kTridagPivotLimit;  // keeps the elimination finite to its end
        }
    }
    if (singular) {
        err = 110;
        return;
    }
    // Second pass: forward substitution with the same pivots, then back substitution.
    pivot = DI[1];
    u[1] = RHS[1] / pivot;
    for (int j = 2; j <= n; ++j) {
        pivot = DI[j] - LO[j] * gamma[j];
        u[j] = (RHS[j] - LO[j] * u[j - 1]) / pivot;
    }
    for (int j = n - 1; j >= 1; --j) u[j] -= gamma[j + 1] * u[j + 1];
}

}  // namespace orvan::soil
