// Solute transport against the analytical solution of the convection-dispersion equation: steady
// downward flow through a uniform column run by the soil task routine and time control, rain of
// constant concentration, linear adsorption and first-order decomposition.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>

#include "solute_column.hpp"

namespace orvan::solute_heat::testing {
namespace {

// Mualem-Van Genuchten conductivity (cm/d) at head h < 0.
double conductivity(const soil::testing::VanGenuchten& v, double h) {
    const double m = 1.0 - 1.0 / v.n;
    const double se = std::pow(1.0 + std::pow(v.alpha * -h, v.n), -m);
    const double term = 1.0 - std::pow(1.0 - std::pow(se, 1.0 / m), m);
    return v.ksat * std::pow(se, v.l) * term * term;
}

// The head at which the conductivity equals q: under unit gradient the flux q flows steadily.
double steadyHead(const soil::testing::VanGenuchten& v, double q) {
    double lo = -1.0e4, hi = -1.0e-6;
    for (int k = 0; k < 200; ++k) {
        const double mid = 0.5 * (lo + hi);
        (conductivity(v, mid) < q ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

// R dc/dt = D d2c/dx2 - v dc/dx - mu c on x > 0 (x depth, cm), c = 0 at t = 0, and the flux
// inlet v c0 = v c - D dc/dx at x = 0:
//   c/c0 = v/(v+u) exp((v-u)x/(2D)) erfc((Rx - ut)/(2 sqrt(DRt)))
//        + v/(v-u) exp((v+u)x/(2D)) erfc((Rx + ut)/(2 sqrt(DRt)))
//        + v^2/(2 mu D) exp(vx/D - mu t/R) erfc((Rx + vt)/(2 sqrt(DRt))),   u = v sqrt(1 + 4 mu D/v^2).
double fluxInletSolution(double x, double t, double v, double D, double R, double mu) {
    const double u = v * std::sqrt(1.0 + 4.0 * mu * D / (v * v));
    const double s = 2.0 * std::sqrt(D * R * t);
    return v / (v + u) * std::exp((v - u) * x / (2.0 * D)) * std::erfc((R * x - u * t) / s) +
           v / (v - u) * std::exp((v + u) * x / (2.0 * D)) * std::erfc((R * x + u * t) / s) +
           v * v / (2.0 * mu * D) * std::exp(v * x / D - mu * t / R) * std::erfc((R * x + v * t) / s);
}

TEST(SoluteTransportTest, SteadyFlowMatchesTheConvectionDispersionEquationWithAFluxInlet) {
    // Both schemes: explicit sub-steps (the keyword left out) and implicit.
    for (const int scheme : {-1, 1}) {
        SCOPED_TRACE(scheme);
        const double q = 5.0, c0 = 1.0;
        SoluteColumnSetup setup;
        setup.column.numnod = 100;
        setup.column.dz = 1.0;
        setup.column.dtmax = 0.2;
        setup.column.pondmx = 0.0;
        setup.swinco = 1;
        setup.hi = steadyHead(setup.column.soil, q);
        SoluteFile& f = setup.solute;
        f.cpre = c0;
        f.ldis = 2.0;
        f.ddif = 1.0;
        f.swsp = 1;
        f.kf = 0.2;
        f.swdc = 1;
        f.decpot = 0.1;
        f.rtheta = 0.3;  // below the water content: no moisture limit
        f.swsolscheme = scheme;
        SoluteColumn col(setup);
        ASSERT_TRUE(col.startSubRun(1));
        ASSERT_TRUE(col.runDays(2, [&](int) {
            soil::DayForcing day;
            day.GROSSRAIN = day.DAYNETRAIN = q;
            return day;
        }));

        // The flow stayed steady and uniform.
        const soil::SoilWaterState& w = col.water();
        const soil::SoilProfile& p = col.profile();
        const auto theta = std::minmax_element(w.THETA.begin() + 1, w.THETA.begin() + p.numnod + 1);
        ASSERT_LT(*theta.second - *theta.first, 1.0e-4);
        for (int i = 1; i <= p.numnod + 1; ++i) ASSERT_NEAR(w.QFLUX[i], -q, 1.0e-3) << i;

        // The parameters of the equation from the column's water content and bulk density.
        const double th = w.THETA[50];
        const double v = q / th;
        const double D =
            f.ldis * v + f.ddif * std::pow(th, 2.3299999237060547) / std::pow(p.layers[1].THSAT, 2);
        const double R = 1.0 + p.layers[1].dryBulkDensity * f.kf / th;
        const double mu = f.decpot * R;  // decomposition acts on the dissolved and the adsorbed solute

        const SoluteState& s = col.solute();
        double worst = 0.0;
        for (int i = 1; i <= p.numnod; ++i) {
            const double exact = c0 * fluxInletSolution(-p.Z[i], 2.0, v, D, R, mu);
            worst = std::max(worst, std::fabs(s.CML[i] - exact));
        }
        // The front (c = c0/2) lies some 15 cm deep and is spread over some 8 cm.
        EXPECT_GT(s.CML[10], 0.5 * c0);
        EXPECT_LT(s.CML[25], 0.1 * c0);
        // The scheme is second order in space (the dispersion carries the correction of its first-order
        // time error): the largest difference is 0.0061 c0 at dz = 2 cm, 0.0016 c0 at 1 cm and
        // 0.0004 c0 at 0.5 cm.
        std::cout << "scheme " << scheme << ": largest difference " << worst << "\n";
        EXPECT_LT(worst, 0.0025 * c0);
    }
}

}  // namespace
}  // namespace orvan::solute_heat::testing
