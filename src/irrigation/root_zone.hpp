#pragma once
// The soil water of the root zone that irrigation scheduling looks at, and the compartment that
// holds a given depth.
#include "model/soil_profile.hpp"
#include "model/soil_water_state.hpp"

namespace orvan::irrigation {

// Where a depth lies in the profile: the compartment that holds it (the first whose bottom is at
// or below the depth, within 1e-6 cm) and the fraction of that compartment's thickness above the
// depth. A depth below the profile takes the whole profile: the bottom compartment, fraction 1.
struct DepthLocation {
    int node = 1;
    double fraction = 0.0;
    bool belowProfile = false;
};
DepthLocation locateDepth(const soil::SoilProfile& profile, double z);

// Water amounts (cm) of the root zone, from the surface down to the rooting depth ZROOT (cm,
// negative; the compartment that holds it counts with its fraction above ZROOT):
//   AWFC  = sum (theta(-100 cm) - theta(hlim4)) dz   total available water
//   AWH3  = sum (theta(H3) - theta(hlim4)) dz        with H3 = (hlim3l + hlim3h)/2
//   AWACT = sum (theta(H) - theta(hlim4)) dz          at the actual heads H
//   DEFFC = sum (theta(-100 cm) - theta(H)) dz        deficit below field capacity
// theta from the compartment's hydraulic functions (THENODE).
struct RootZoneWater {
    double AWFC = 0.0;
    double AWH3 = 0.0;
    double AWACT = 0.0;
    double DEFFC = 0.0;
};
RootZoneWater rootZoneWater(const soil::SoilProfile& profile, const soil::SoilWaterState& water, double ZROOT,
                            double hlim3l, double hlim3h, double hlim4);

}  // namespace orvan::irrigation
