#pragma once
// The tables of the surface-water system: the level-storage table of the secondary channels and
// the conversions through it, the q-h table of a management period, and the compartment that
// holds a depth of the profile.
#include "model/surface_water_state.hpp"
#include "model/soil_profile.hpp"

namespace orvan {
class ErrorRegistry;
}

namespace orvan::drainage {

// STORTAB of the secondary system: levels +100 cm, 0, and k/20 of the deepest secondary bottom
// for k = 1..20; the storage at level z is the sum over the open secondary channels i whose bottom
// lies below z of A / L(i), A the wetted cross-section of the trapezoid (cm2):
//   z <= 0: d = z - zbotdr, A = d (widthr + d / taludr)
//   z >  0: D = -zbotdr,    A = D (widthr + D / taludr) + z (widthr + 2 D / taludr)
// Drain pipes hold no storage. L holds the spacings (cm).
StorageTable buildStorageTable(const SurfaceWaterSystem& system,
                               const std::array<double, kMaxSurfaceLevels + 1>& L);

// WSTLEV: storage (cm) at level z (cm), interpolated linearly between the rows; a level outside
// the table registers a fatal error (the result is then 0 and not to be used).
double WSTLEV(double z, const StorageTable& table, ErrorRegistry& errors);
// WLEVST: level (cm) at storage s (cm), the inverse of WSTLEV; outside the table a fatal error.
double WLEVST(double s, const StorageTable& table, ErrorRegistry& errors);

// QHTAB: discharge (cm/d) of the period's q-h table at level z (not below the period's crest):
// linear between the rows around z, above row 1 along the line through rows 1 and 2.
double QHTAB(double z, const ManagementPeriod& period);

// The management period of day index `day` of the agricultural year: the first period whose
// last day is not before it; 0 when the day lies after the last period.
int managementPeriod(const SurfaceWaterSystem& system, int day);

// Supply capacity (cm/d) the level balance grants in a period with the given target level: the
// period's wscap when the supply level (target - wldip) lies above the bottom of the deepest
// secondary channel, otherwise 0.
double grantedSupplyCapacity(const SurfaceWaterSystem& system, const ManagementPeriod& period, double target);

// The first compartment, counted from the surface, whose lower boundary lies at or below depth
// (cm, <= 0); the bottom compartment when the depth lies below the profile.
int HDEPTHNODE(const soil::SoilProfile& profile, double depth);

}  // namespace orvan::drainage
