#pragma once
// DIVDRA: the division of the flux of every drainage level over the soil compartments below
// the groundwater level (swdivd = 1), for both drainage variants.
//
// Depths are positive downward. With DGWL = -min(GWL, 0), the profile bottom PB and the
// horizontal and vertical conductivities KH = KSAT and KV = KSAT cofani of each compartment's
// layer, the saturated profile from DGWL to PB has the transmissivity TSAT = sum KH d and the
// vertical resistance RSAT = sum d / KV (d: the saturated thickness of each compartment), and
// the anisotropy factor ANIS = sqrt(((PB - DGWL) / RSAT) / (TSAT / (PB - DGWL))). A level l with
// spacing L(l) draws from a flow zone reaching at most ZFLOW(l) = min(DGWL + L(l) ANIS / 4, PB).
// The active levels (|QDRLEV| > 1e-10) are ordered by spacing, widest first; the widest takes
// the zone down to its ZFLOW; each next level takes the zone from DGWL whose transmissivity is
// that of the level before it times CUMQL(k) / CUMQL(j), CUMQL being the sum of |QDRLEV L| of
// the level and all narrower ones, but not deeper than its own ZFLOW. Within its zone a level
// takes from each compartment in proportion to KH times the thickness inside the zone:
//   QDRA(l, i) = QDRLEV(l) KH(i) d(i, zone) / TRANS(l),
// so the compartment fluxes of a level add up to QDRLEV(l) and compartments above the
// groundwater level get nothing.
//
// Where the zone has no transmissivity (the groundwater at or below the bottom of the profile,
// a zero conductivity, or cofani = 0, which makes the zone thin to nothing) the level's whole
// flux goes to the compartment of the groundwater level: the first compartment reaching below
// DGWL, or the bottom compartment when the groundwater lies at or below the profile.
//
// Runs every time step; it allocates nothing.
#include <array>

#include "model/drainage_state.hpp"
#include "model/soil_profile.hpp"
#include "model/soil_water_state.hpp"

namespace orvan::drainage {

using LevelValues = std::array<double, kMaxLevels + 1>;
using CompartmentFluxes = std::array<soil::SoilWaterState::NodeValues, soil::kMaxDrainageLevels + 1>;

// QDRA[l][1..numnod] for l = 1..kMaxLevels (levels beyond NRLEVS get 0) from QDRLEV[1..NRLEVS].
void DIVDRA(const soil::SoilProfile& profile, int NRLEVS, double GWL, const LevelValues& L,
            const LevelValues& QDRLEV, CompartmentFluxes& QDRA);

}  // namespace orvan::drainage
