#pragma once
// Tridiagonal linear system solver of the water flow equation.
#include <span>

namespace orvan::soil {

// Pivot magnitude below which the elimination reports a singular system.
inline constexpr double kTridagPivotLimit = 3.0e-38;

// Solves LO(i) u(i-1) + DI(i) u(i) + UP(i) u(i+1) = RHS(i), i = 1..n, by forward elimination
// and back substitution (Thomas algorithm). The arrays are indexed 1..n (element 0 unused);
// LO(1) and UP(n) are not used. `work` is scratch of at least 2 (n + 1) values (no
// allocation here).
// err becomes 100 when |DI(1)| < 3.0e-38 (nothing is solved) and 110 when a later pivot is
// below 3.0e-38 in magnitude (the elimination runs to its end but u is left unchanged);
// err is never reset to 0 here.
void TRIDAG(int n, std::span<const double> LO, std::span<const double> DI, std::span<const double> UP,
            std::span<const double> RHS, std::span<double> u, std::span<double> work, int& err);

}  // namespace orvan::soil
