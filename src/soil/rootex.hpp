#pragma once
// ROOTEX: root water extraction of a time step. The potential transpiration is distributed over
// the compartments of the root zone and each compartment's share is reduced for water stress
// and, with solute transport, for salinity stress. Uptake lost to stress is not made up by
// other compartments.
//
//   root zone      compartments 1..nr, nr the first whose bottom reaches RD (within 1e-6 cm);
//                  a root zone deeper than the profile is cut at the profile bottom (the whole
//                  profile; RD taken as the profile depth)
//   potential      per compartment, with a, b its top and bottom depth within the root zone:
//                    density:  (b - a) TRPOT/RD (R(a/RD) + R(|Z|/RD) + R(b/RD))/3,
//                              when nr > 7 or RD >= RDMAX (R the normalised root density)
//                    uniform:  (b - a) TRPOT/RD otherwise
//                  then scaled so that the root zone's potential uptake is exactly TRPOT
//   water stress   a_w = (hlim1 - h)/(hlim1 - hlim2)  for hlim2 < h <= hlim1
//                  a_w = (hlim4 - h)/(hlim4 - hlim3)  for hlim4 <= h <= hlim3
//                  a_w = 0 for h > hlim1 or h < hlim4, 1 in between; hlim2 = hlim2u in the
//                  first soil layer, hlim2l below; hlim3 from the day's demand (dryThreshold)
//   salinity       EC = 1.492 c THETA/THSAT; a_s = (100 - (EC - ecmax) ecslop)/100 from ecmax
//                  on, not below 0
//   QROOT(i) = a_w a_s potential(i) (cm/d), QROSUM = sum of QROOT (cm/d).
//   water held     the uptake is taken at the heads of the start of the step; in a step of
//                  length dt a compartment gives no more than the water it holds above the
//                  wilting point: QROOT(i) dt <= (THETA(i) - theta(hlim4)) dz(i). (A coarse
//                  soil holds little water between hlim3 and hlim4; without the limit one step
//                  could take it below its residual content.)
#include <span>

#include "model/soil_profile.hpp"
#include "model/soil_water_state.hpp"

namespace orvan::soil {

// The crop's root uptake parameters (pressure heads in cm, demands in cm/d).
struct RootUptakeParameters {
    double hlim1 = 0.0, hlim2u = 0.0, hlim2l = 0.0, hlim3h = 0.0, hlim3l = 0.0, hlim4 = 0.0;
    double adcrh = 0.0, adcrl = 0.0;
    double ecmax = 0.0, ecslop = 0.0;
    std::span<const double> rdctb;  // normalised root density table (relative depth, density)
    double RDMAX = 0.0;             // rooting depth (cm) from which the density table is used
};

struct RootExtractionInput {
    double ZROOT = 0.0;  // rooting depth as a vertical coordinate, -RD (cm); 0 without a crop
    double TRPOT = 0.0;  // potential transpiration of the step, also the day's demand (cm/d)
    RootUptakeParameters crop;
    // Solute concentration of the soil water per compartment 1..numnod (mg/cm3); empty when
    // solute transport is off (no salinity stress).
    std::span<const double> concentration;
    double dt = 0.0;  // length of the step (d); 0: uptake not limited to the water held
};

// Where the root zone ended.
struct RootZone {
    int bottom = 0;             // nr, 0 without roots
    bool belowProfile = false;  // RD lies below the bottom of the profile
    double profileDepth = 0.0;  // depth of the profile bottom (cm)
};

// QROOT(1..numnod) and QROSUM of the step; returns the root zone used.
RootZone ROOTEX(const SoilProfile& profile, SoilWaterState& water, const RootExtractionInput& in);

// The dry threshold hlim3 (cm) at the given transpiration demand (cm/d): hlim3h from adcrh on,
// hlim3l below adcrl, linear in between.
double dryThreshold(double demand, const RootUptakeParameters& crop);
// The water stress factor a_w (0..1) at pressure head h (cm).
double waterStressFactor(double h, double hlim1, double hlim2, double hlim3, double hlim4);
// The salinity factor a_s (0..1) at electrical conductivity EC.
double salinityFactor(double EC, double ecmax, double ecslop);

}  // namespace orvan::soil
