#pragma once
// The groundwater level as the heads show it, and the day tables of the bottom boundary: what the
// soil's bottom boundary uses and the files for external models report.
#include <vector>

#include "model/soil_profile.hpp"
#include "model/soil_task_state.hpp"
#include "model/soil_water_state.hpp"

namespace orvan::soil {

// Linear interpolation of a flat (day, value) table at simulation day x (constant beyond the
// ends).
double tableValue(const std::vector<double>& table, double x);

// The given groundwater level of option 1 at simulation day x (cm): the level given by a coupled
// model while there is one, otherwise the file's table.
double givenLevelAt(const BottomBoundary& b, double x);

// The groundwater level (cm) CALCGWL finds in the heads, computed without changing any state:
// interpolated between the lowest unsaturated compartment i and the saturated one below it,
//   GWL = Z(i+1) + H(i+1)/(H(i+1) - H(i)) (dz(i) + dz(i+1))/2,
// the ponding depth (or Z(1) + H(1) without ponding) in a profile saturated to the top, the
// given level of option 1 at t + 1 when the heads show none, otherwise 999 (none).
// `saturatedIndex` receives the lowest unsaturated compartment above the saturated zone
// (numnod + 1 without one).
double groundwaterLevelOfHeads(const SoilProfile& profile, const SoilWaterState& water,
                               const BottomBoundary& bottom, double t, int& saturatedIndex);

}  // namespace orvan::soil
