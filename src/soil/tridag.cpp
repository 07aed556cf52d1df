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
    // One pass of forward elimination: gamma(j) = UP(j-1)/pivot(j-1) and the partial solution
    // in the scratch array; the solution goes into u only when every pivot is sound.
    double* gamma = work.data();
    double* x = work.data() + (n + 1);
    bool singular = false;
    x[1] = RHS[1] / pivot;
    for (int j = 2; j <= n; ++j) {
        gamma[j] = UP[j - 1] / pivot;
        pivot = DI[j] - LO[j] * gamma[j];
        if (std::fabs(pivot) < kTridagPivotLimit) {
            singular = true;
            pivot = kTridagPivotLimit;  // keeps the elimination finite to its end
        }
        x[j] = (RHS[j] - LO[j] * x[j - 1]) / pivot;
    }
    if (singular) {
        err = 110;
        return;
    }
    u[n] = x[n];
    for (int j = n - 1; j >= 1; --j) u[j] = x[j] - gamma[j + 1] * u[j + 1];
}

}  // namespace orvan::soil
