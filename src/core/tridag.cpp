#include "core/tridag.hpp"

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
    const double* lo = LO.data();
    const double* di = DI.data();
    const double* up = UP.data();
    const double* rhs = RHS.data();
    bool singular = false;
    double xPrev = rhs[1] / pivot;
    x[1] = xPrev;
    for (int j = 2; j <= n; ++j) {
        const double g = up[j - 1] / pivot;
        gamma[j] = g;
        pivot = di[j] - lo[j] * g;
        if (std::fabs(pivot) < kTridagPivotLimit) {
            singular = true;
            pivot = kTridagPivotLimit;  // keeps the elimination finite to its end
        }
        xPrev = (rhs[j] - lo[j] * xPrev) / pivot;
        x[j] = xPrev;
    }
    if (singular) {
        err = 110;
        return;
    }
    double* out = u.data();
    double next = x[n];
    out[n] = next;
    for (int j = n - 1; j >= 1; --j) {
        next = x[j] - gamma[j + 1] * next;
        out[j] = next;
    }
}

}  // namespace orvan::soil
