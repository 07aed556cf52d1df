#pragma once
// The parts of a solute step shared by the explicit and the implicit scheme, and the implicit
// scheme's solve.
//
// Implicit scheme (swsolscheme = 1): one solve per water step, Crank-Nicolson in time. With
// cf = (c0 + c1)/2 the mean of the start and end concentrations, compartment i balances
//   CAP(i) c1(i) = AMOUNT(i) + dt/dz (F(i) - F(i-1)) - dt K(i) cf(i) + dt SRC(i),
//   F(i) = q (WBELOW cf(i+1) + WABOVE cf(i)) + TI DISP (cf(i+1) - cf(i)) / DNODE(i+1),
// CAP the water content at the end of the step plus the adsorption's chord at the start
// concentration, K the first-order sinks (decomposition, root uptake, outflow to drains,
// exchange with the immobile water), SRC the inflows (drain water at CGROUND, the immobile
// water, crack water), F(0) the flux from the pond, F(numnod) the bottom flux. The tridiagonal
// system gives c1; the step's fluxes then take cf in the same compartment loop as the explicit
// scheme, so the amounts balance exactly whatever the isotherm.
#include <cmath>
#include <span>

#include "model/soil_profile.hpp"
#include "model/soil_water_state.hpp"
#include "model/solute_state.hpp"
#include "solute_heat/solute.hpp"

namespace orvan::solute_heat {

inline constexpr double kLinearIsotherm = 0.001;  // |frexp - 1| below which the isotherm is linear
inline constexpr double kTortuosityExponent = 2.3299999237060547;  // 2.33 in single precision

// Diffusion DD = ddif TI^2.33 / THSAT^2 (cm2/d) at an interface of water content ti.
inline double diffusion(const SoluteParameters& par, double ti, double thsat) {
    if (par.ddif == 0.0) return 0.0;
    return par.ddif * std::pow(ti, kTortuosityExponent) / (thsat * thsat);
}

// The water content of compartment i at the fraction f of the water step (0 its start, 1 its
// end): linear from thetaStart (when given) to THETA.
inline double waterContentAt(const soil::SoilWaterState& w, std::span<const double> thetaStart, int i,
                             double f) {
    const double end = w.THETA[i];
    if (f >= 1.0 || thetaStart.empty()) return end;
    const double start = thetaStart[static_cast<std::size_t>(i)];
    return start + f * (end - start);
}

// Fills s.work.CFLUX with the implicit step's flux concentrations (c0 + c1)/2 for the water
// step in.dt, and the interface weights WBELOW, WABOVE and COND = TI DISP / DNODE the step's
// fluxes take; ftop is the flux from the pond (mg/cm2/d). Needs work.DRAINAGELEVEL of the step.
// Returns false when the system is singular (CFLUX is then the start
// concentrations).
bool implicitFluxConcentrations(const soil::SoilProfile& p, const soil::SoilWaterState& w,
                                const SoluteStepInputs& in, double ftop, SoluteState& s);

}  // namespace orvan::solute_heat
