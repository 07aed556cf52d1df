#pragma once
// The state of field drainage owned by the simulation: the data of the basic drainage file
// (swdra = 1) and what both drainage variants share with the soil part: the spacing of each
// level for the division over the compartments, and the flux into the surface-water reservoir.
//
// Units: lengths in cm (levels negative below the soil surface), resistances in d,
// conductivities and fluxes in cm/d (positive when water leaves the soil). Levels are numbered
// 1..5; element 0 of every per-level array is unused.
#include <array>
#include <vector>

#include "model/surface_water_state.hpp"

namespace orvan::drainage {

inline constexpr int kMaxLevels = 5;
inline constexpr int kMaxFluxTablePairs = 25;  // method 1: (groundwater depth, flux) pairs
inline constexpr int kMaxLevelDates = 366;     // method 3: dates of a water-level series

// Values of swallo: what a level of method 3 may do.
inline constexpr int kDrainAndInfiltrate = 1;
inline constexpr int kInfiltrateOnly = 2;
inline constexpr int kDrainOnly = 3;

// Values of swdtyp in the basic drainage file. (The surface-water file codes its levels the
// other way round: 0 an open channel, 1 a drain pipe.)
inline constexpr int kDrainWithoutLevel = 1;  // drain pipe: exchanges against its bottom
inline constexpr int kOpenWater = 2;          // ditch or canal with a series of water levels

// One drainage level of method 3.
struct ResistanceLevel {
    double drares = 0.0;  // drainage resistance (d)
    double infres = 0.0;  // infiltration resistance (d)
    int swallo = kDrainAndInfiltrate;
    double zbotdr = 0.0;  // level of the drain bottom (cm)
    int swdtyp = kDrainWithoutLevel;
    // swdtyp = 2: (day index of the agricultural year, water level in cm) pairs, as read.
    std::vector<double> levelTable;
};

// The basic drainage file, converted (spacings in cm).
struct BasicDrainage {
    int dramet = 0;  // 1 flux table, 2 Hooghoudt / Ernst, 3 resistances per level
    int NRLEVS = 0;  // number of levels: 1 for methods 1 and 2

    // Method 1: (groundwater depth |gwl| in cm, drainage flux in cm/d) pairs, depths rising.
    std::vector<double> fluxTable;

    // Method 2: one drain.
    int ipos = 0;          // 1 on the impervious base, 2 above it, 3 at the interface of two
                           // layers, 4 in the bottom layer, 5 in the top layer
    double basegw = 0.0;   // level of the impervious base (cm)
    double khtop = 0.0;    // horizontal saturated conductivity of the top layer (cm/d)
    double khbot = 0.0;    // horizontal saturated conductivity of the bottom layer (cm/d)
    double kvtop = 0.0;    // vertical saturated conductivity of the top layer (cm/d)
    double kvbot = 0.0;    // vertical saturated conductivity of the bottom layer (cm/d)
    double zintf = 0.0;    // level of the interface of the two layers (cm)
    double geofac = 0.0;   // geometry factor of the radial resistance (-)
    double spacing = 0.0;  // drain spacing (cm)
    double wetper = 0.0;   // wet perimeter of the drain (cm)
    double zbotdr = 0.0;   // level of the drain bottom (cm)
    double entres = 0.0;   // entrance resistance (d)

    // Method 3.
    std::array<ResistanceLevel, kMaxLevels + 1> levels{};
};

struct DrainageState {
    BasicDrainage basic;  // the basic drainage file of the current sub-run (swdra = 1)
    // Drain spacing of each level (cm), filled by the reader of the drainage variant in use;
    // the division of the level fluxes over the compartments uses it.
    std::array<double, kMaxLevels + 1> L{};
    // Inflow into the secondary surface-water reservoir (cm/d), swdra = 2; the soil part's own
    // total of all levels is SoilWaterState::QDRAIN.
    double QDRTOT = 0.0;

    // swdra = 2: the surface-water file of the current sub-run, the state of its reservoir and
    // the files of its writers.
    SurfaceWaterSystem surface;
    SurfaceWaterReservoir reservoir;
    SurfaceWaterOutput surfaceOutput;
};

}  // namespace orvan::drainage
