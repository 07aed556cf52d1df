#pragma once
// Soil hydraulic functions of one compartment i: water content, pressure head, differential
// moisture capacity and hydraulic conductivity, for function layers (Mualem-Van Genuchten) and
// table layers; the interface conductivities; hysteresis switching; profile storage.
//
// Function layers use the compartment's current branch parameters RESWC(i), SATWC(i) and
// ALPHAC(i) (changed by hysteresis and by the mobile fraction) and the layer's exponents n, m,
// l, its saturated conductivity KSAT and K99. Table layers interpolate the layer's rows.
//
// These functions are the hot path of the solver: they allocate nothing and look up the layer
// of a compartment once per call.
#include <span>

#include "core/error_registry.hpp"
#include "model/soil_profile.hpp"
#include "model/soil_water_state.hpp"

namespace orvan::soil {

// Water content (cm3/cm3) at head h (cm).
//   h >= -0.01 cm: SATWC(i).
//   function layer: theta = RESWC + (SATWC - RESWC) / (1 + |ALPHAC h|^n)^m
//   table layer: linear in h between the rows k-1 and k that enclose h; k/100 below the
//   lowest row.
double THENODE(const SoilProfile& profile, const SoilWaterState& state, int i, double h);

// Pressure head (cm) at water content theta.
//   SATWC(i) - theta < 1.0e-6 (saturated): hydrostatic continuation from the compartment
//   above, H(i-1) + DNODE(i), or DNODE(1) for i = 1; call it downward through a profile.
//   function layer: h = -|(Se^(-1/m) - 1)^(1/n) / ALPHAC|, Se = (theta - RESWC)/(SATWC - RESWC);
//   -1.0e12 cm at or below residual water content.
//   table layer: linear in theta between rows k = int(100 theta) (at least 1) and k+1.
double PRHNODE(const SoilProfile& profile, const SoilWaterState& state, int i, double theta);

// Differential moisture capacity d(theta)/dh (1/cm) at head h.
//   function layer: 1.0e-7 for h > -1.0e-8 cm; otherwise, with x = |ALPHAC h|,
//   |n m ALPHAC (SATWC - RESWC) x^(n-1) / (1 + x^n)^(m+1)|, or with preferential flow the forward
//   difference (THENODE(h + dh) at the mobile fraction of h + dh - THETA(i))/dh; at least
//   1.0e-7 for h > -1 cm.
//   table layer: 1.0e-7 for h >= 0; otherwise linear in h between the mid-row capacities.
double DMCNODE(const SoilProfile& profile, const SoilWaterState& state, int i, double h);

// Hydraulic conductivity (cm/d) at water content theta.
//   function layer, Se = (theta - RESWC)/(SATWC - RESWC):
//     Se > 0.99: K99 + (KSAT - K99)(Se - 0.99)/0.01, linear up to saturation;
//     Se < 0.001: 1.0e-10;
//     else KSAT Se^l (1 - (1 - Se^(1/m))^m)^2, times FMOB(i) with preferential flow.
//   table layer: KTAB of the saturated row for theta >= SATWC - 0.001, else linear in theta.
// A table layer with theta below its lowest row registers the fatal error
// "calculated water content outside range" (source "HCONODE"); the result is then undefined.
double HCONODE(const SoilProfile& profile, const SoilWaterState& state, ErrorRegistry& errors, int i,
               double theta);

// Water content and capacity at one head, sharing the power terms of the function layer.
// Equal to THETA(i) = THENODE(i, h) followed by CAP(i) = DMCNODE(i, h) (the capacity of the
// preferential-flow option differences against the water content just computed).
struct WaterContentAndCapacity {
    double theta;  // cm3/cm3
    double cap;    // 1/cm
};
WaterContentAndCapacity waterContentAndCapacity(const SoilProfile& profile, const SoilWaterState& state,
                                                int i, double h);

// Mobile fraction of the preferential-flow option at head h (cm):
// fm1 + (pF - pf1) FMSLOPE, pF = log10|h| for h <= -1 cm and 0 above, limited to 0.3..1.
double mobileFraction(const SoilLayer& layer, double h);
// FMOB(i) from H(i), and RESWC(i), SATWC(i) = FMOB(i) times the layer's cofgen(1), cofgen(2).
void setMobileFraction(const SoilProfile& profile, SoilWaterState& state, int i);

// Node update after a solve: for every compartment, with preferential flow the mobile
// fraction and scaled branch parameters of H(i) first, then THETA(i) and CAP(i) at H(i).
void updateNodeWater(const SoilProfile& profile, SoilWaterState& state);
// The same, keeping in mualemTerm(i) (numnod+1 entries at least) what the conductivity at the
// new THETA(i) can reuse: (1 - Se^(1/m))^m = x^(n-1)/(1 + x^n)^m, x = |ALPHAC h|, of a function
// layer without preferential flow, and -1 for every other compartment.
void updateNodeWater(const SoilProfile& profile, SoilWaterState& state, std::span<double> mualemTerm);

// The same, keeping also in shapeTerm(i) 1 - Se^(1/m) = x^n/(1 + x^n) of those compartments
// (-1 elsewhere), which the slope of the conductivity needs.
void updateNodeWater(const SoilProfile& profile, SoilWaterState& state, std::span<double> mualemTerm,
                     std::span<double> shapeTerm);

// KC(i) = HCONODE(i, THETA(i)) for every compartment; interface conductivities
// KMEAN(i) = (KC(i-1) + KC(i))/2 for i = 2..numnod and KMEAN(numnod+1) = KC(numnod).
// KMEAN(1) belongs to the top boundary. Stops at the first registered error and returns false.
bool updateConductivities(const SoilProfile& profile, SoilWaterState& state, ErrorRegistry& errors);
// The same, with the terms of the updateNodeWater call that set THETA (and no change of RESWC,
// SATWC or ALPHAC since): equal to the call above up to rounding.
bool updateConductivities(const SoilProfile& profile, SoilWaterState& state, ErrorRegistry& errors,
                          std::span<const double> mualemTerm);
// KMEAN(i) = (KC(i-1) + KC(i))/2 for i = 2..numnod and KMEAN(numnod+1) = KC(numnod).
void updateInterfaceConductivities(const SoilProfile& profile, SoilWaterState& state);
// HCONODE(i, THETA(i)) with the terms of that node update.
double nodeConductivity(const SoilProfile& profile, const SoilWaterState& state, ErrorRegistry& errors, int i,
                        std::span<const double> mualemTerm);

// Slope dK/dh ((cm/d)/cm) of the conductivity of every compartment at its head H(i) and water
// content THETA(i), K(i) being HCONODE(i, THETA(i)) (for instance KC), analytic:
//   function layer, x = |ALPHAC h|, T = (1 - Se^(1/m))^m, u = 1 - Se^(1/m) = x^n/(1 + x^n),
//   dSe/dh = n m ALPHAC T (1 - u):
//     Se > 0.99: (KSAT - K99)/0.01 dSe/dh;   Se < 0.001 or h >= -0.01 cm: 0;
//     else K (l + 2 T (1 - u)/((1 - T) u))/Se dSe/dh, with preferential flow plus the change of
//     the mobile fraction, K/FMOB FMSLOPE/(h ln 10), inside its limits;
//   table layer: the slope of K in theta between the rows times that of THENODE in h between
//   the tabulated heads (0 at and above SATWC - 0.001 and below the lowest row).
// mualemTerm and shapeTerm are the terms of the node update that set THETA (no power calls
// then), or empty spans (the terms are computed from H).
void conductivitySlopes(const SoilProfile& profile, const SoilWaterState& state, std::span<const double> K,
                        std::span<const double> mualemTerm, std::span<const double> shapeTerm,
                        std::span<double> dKdh);
// K(i) = HCONODE(i, THETA(i)) and its slope dK/dh(i) for every compartment, with the terms of the
// node update (or empty spans). Registers no error: a table layer whose water content lies below
// its lowest row gets that row's conductivity, and the result is then false.
bool conductivitiesAndSlopes(const SoilProfile& profile, const SoilWaterState& state,
                             std::span<const double> mualemTerm, std::span<const double> shapeTerm,
                             std::span<double> K, std::span<double> dKdh);

// Hysteresis switching after an accepted time step (only with swhyst not 0). A compartment
// with -1000 < H < -10 cm whose head moved against its branch by more than tau switches
// between drying and wetting, unless the drying and wetting alphas are within 1.0e-4; the new
// scanning curve passes through (H, THETA):
//   wetting: RESWC = (THETA - S_w SATWC)/(1 - S_w), SATWC = cofgen(2), alpha = cofgen(8);
//   drying:  SATWC = (THETA - RESWC)/S_d + RESWC, RESWC = cofgen(1), alpha = cofgen(4);
// with S = (1 + (alpha |H|)^n)^(-m), limited to cofgen(1)..SATWC and RESWC..cofgen(2). When a
// limit applied, H is recomputed from THETA; then CAP at H.
void UPDATE(const SoilProfile& profile, SoilWaterState& state);

// Profile storage (cm): the previous value is kept in storagePrevious and the new one is
// sum over i of (THETA(i) + (1 - FMOB(i)) thetim(LAYER(i))) dz(i).
void WATCON(const SoilProfile& profile, SoilWaterState& state);

}  // namespace orvan::soil
