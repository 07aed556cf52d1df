#pragma once
// Shrinkage cracks and bypass flow (swcrack = 1): the shrinkage characteristic of a clay, the
// shape parameters derived from it once, the crack terms of every time step (CRACK) and the
// water stored in the cracks.
//
// When a clay dries it shrinks: cracks open at the surface, the rain and irrigation falling on
// the crack area and the whole ponding layer enter the cracks, the crack water infiltrates
// sideways into the matrix of the cracked compartments (QCRIN) and a part leaves the cracks
// quickly to the drains as bypass flow (QBYPASS). Units: cm, d, cm3/cm3; fluxes in cm/d.
//
// Water content: with the mobile/immobile option the characteristic and the tests whether a
// compartment is swollen or in the cracked zone use the total water of the compartment,
// THETA(i) + (1 - FMOB(i)) thetim(LAYER(i)), since the whole soil shrinks; the lateral
// infiltration uses the conductivity of the mobile water HCONODE(i, THETA(i)).
#include <string>
#include <vector>

#include "datafile/io_state.hpp"
#include "core/error_registry.hpp"
#include "model/soil_profile.hpp"
#include "model/soil_task_state.hpp"
#include "model/soil_water_state.hpp"

namespace orvan::soil {

// Crack volume and crack area of a compartment as fractions of its volume and of the surface.
struct CrackFractions {
    double volume = 0.0;  // crack volume per soil volume (-)
    double area = 0.0;    // crack area per surface area (-)
};

// The shrinkage characteristic of a compartment of layer `layer` at water content theta, with
// the solid fraction S = 1 - THSAT and the moisture ratio v = theta / S:
//   void ratio e(v) = SHRA v + shrina exp(-SHRB v) for v < moisr1, moisr1 + moisrd above;
//   relative volume loss VS = THSAT - e(v) S; vertical factor P = (1 - VS)^(1/geomf);
//   crack volume VS - (1 - P), crack area (VS - (1 - P)) / P.
// The values as the formulas give them (parameters can make them negative or above 1).
CrackFractions shrinkageCharacteristic(const SoilProfile& profile, int layer, double theta);

// Result of the fit of the exponential branch of the characteristic to the point (moisr1,
// moisr1 + moisrd) with slope 1 there.
struct ShrinkageFit {
    bool ok = false;
    double SHRB = 0.0;    // exponent (-)
    double SHRA = 0.0;    // linear coefficient (-)
    int iterations = 0;   // Newton-type steps taken
    std::string problem;  // what went wrong when not ok
};

// SHRB and SHRA from s = shrina, m = moisr1, d = moisrd. Starting at x = -ln((d + 0.3 m)/s)/m,
//   x <- x - f/g, f = (s m x + s) exp(-x m) - d, g = (2 s m - s m^2 x) exp(-x m),
// until two values differ by at most 0.001 (at least one step); then SHRB = x and
// SHRA = 1 + x s exp(-x m). g is not the derivative of f; the iteration still ends on a root of
// f, the negative one being the physical characteristic. Fails (ok = false) on a zero divisor
// (s = 0, m = 0), on d >= s (f has no root then), after 100 steps, on a value that is not
// finite, and when the result does not meet the characteristic: SHRB must be negative and
// e(m) = SHRA m + s exp(-SHRB m) within 1 % of m + d.
ShrinkageFit fitShrinkage(double shrina, double moisr1, double moisrd);

// KCRACK: the first compartment whose centre lies at or below zncrack (Z(i) <= zncrack), from
// the compartment thicknesses; 0 when the profile ends above zncrack.
int crackReferenceCompartment(const SoilProfile& profile);

// The problems of the crack parameters of a profile with swcrack = 1 that make the crack terms
// undefined (a zero divisor, a reference depth below the profile, a characteristic without
// solution), one text per problem naming the keywords; empty when they are sound.
std::vector<std::string> crackParameterProblems(const SoilProfile& profile);

// The crack state of a new soil state (swcrack = 1): SHRB, SHRA and KCRACK into the profile, no
// water in the cracks. Throws orvan::Stop when the parameters have a problem (the profile reader
// has already stopped on them when they came from a file).
void initialCrackState(SoilProfile& profile, SoilWaterState& water);

// What CRACK needs of the step besides the profile and the water state.
struct CrackStepInput {
    double dt = 0.0;       // d
    double NETRAIN = 0.0;  // net rain rate of the step (cm/d)
    double IRRFLUX = 0.0;  // net irrigation rate (cm/d)
};

// CRACK: the crack terms of a time step, from the state at its start.
//  1. Reference compartment k = KCRACK: swollen (water content above THSAT - 0.01): no crack
//     area, nothing from the pond; otherwise the crack area of the characteristic and the whole
//     ponding layer into the cracks.
//  2. Bottom of the cracked zone icb: the deepest compartment at or below thetcr - 0.0001 (1 when
//     none); with icb = 1 and a swollen top compartment there is no lateral infiltration (the
//     crack bottom ZCB is then 0). Otherwise ZCB = Z(icb) - dz(icb)/2.
//  3. From icb upward, the crack volume VC(i) = volume fraction dz(i) of each compartment that
//     is not swollen and has crack volume is filled with the stored water (a compartment without
//     crack volume has no crack wall and takes nothing): a compartment wholly below the crack
//     water takes QCRIN(i) = -24 KC dz (H - (Z - ZCB)) / diampol^2, the one in which the water
//     ends the same times its filled fraction F, and the crack level is then
//     Z - dz/2 + F dz; the compartments above take nothing.
//  4. QBYPASS = rapcoef CRACKSTOR.
//  5. Outflows QBYPASS + QCRINTOT larger than the water the cracks hold in the step
//     (CRACKSTOR + the pond + (NETRAIN + IRRFLUX) area dt) are scaled down to it.
// Crack volume and area are limited to 0..1, with one log warning per layer the first time the
// characteristic leaves that range. Returns false when HCONODE registered an error.
bool CRACK(const SoilProfile& profile, SoilWaterState& water, CrackTerms& cracks, ErrorRegistry& errors,
           datafile::IoState& io, const CrackStepInput& in);

// The crack storage after an accepted step: CRACKSTORPREV = CRACKSTOR;
// CRACKSTOR += pond to cracks + ((NETRAIN + IRRFLUX) area - QCRINTOT - QBYPASS) dt, at least 0.
void updateCrackStorage(SoilWaterState& water, const CrackTerms& cracks, const CrackStepInput& in);

}  // namespace orvan::soil
