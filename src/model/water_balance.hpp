#pragma once
// The water balance terms of the soil column that the soil task routine accumulates after
// every accepted time step, and that the balance, increment and external-model writers print.
//
// All amounts in cm of water (rates times dt); fluxes follow the model's signs: the bottom
// flux and interface fluxes positive upward, sinks (transpiration, drainage) positive when
// water leaves the soil. Per-compartment arrays are indexed 1..numnod (element 0 unused), the
// interface arrays 1..numnod+1 (interface i is the top of compartment i, numnod+1 the bottom of
// the profile); drainage levels 1..5 (element 0 unused).
//
// Three groups of sums:
//   cumulative : since the start of the sub-run (the balance period); zeroed by ZEROCUMU.
//   period     : since the last output day; zeroed by ZEROINTR (and at the start of a sub-run).
//   daily      : since the start of the current day; zeroed by the soil task at the end of a day.
// Storages of the profile: the current storage and ponding depth live in SoilWaterState
// (`storage`, `POND`); the storage at the start of the sub-run is `storageInitial` here.
//
// Mapping to the printed labels:
//   ".wba"  RAIN gro/net      = cumulative.rainGross / cumulative.rainNet
//           IRR gro/net       = cumulative.irrigationGross / cumulative.irrigationNet
//           RUO               = cumulative.runoff
//           TRA pot/act       = cumulative.transpirationPotential / cumulative.transpirationActual
//           EVS pot/act       = cumulative.evaporationPotential / cumulative.evaporationActual
//           FLUX lat          = cumulative.drainageTotal + cumulative.rapidDrainage
//           FLUX bot          = cumulative.bottomFlux
//           DSTOR             = (water.storage + water.POND) - storageInitial
//           GWL               = water.GWL
//           WBAL              = balanceError
//   ".inc"  gross rain, gross irrigation, interception, runoff, transpiration pot/act,
//           evaporation pot/act = the period.* terms of the same names;
//           Drainage net      = period.drainageTotal + period.rapidDrainage (the period's
//                               drainage including the bypass flow, each counted once)
//           QBottom net       = period.bottomFlux
//   ".bal"  Final / Initial storage = water.storage + water.POND / storageInitial;
//           Rain, Interception, Irrigation, Runoff, Bottom flux, Transpiration,
//           Soil evaporation, Crack flux = cumulative.rainGross, cumulative.interception,
//           cumulative.irrigationGross, cumulative.runoff, cumulative.bottomFlux,
//           cumulative.transpirationActual, cumulative.evaporationActual,
//           cumulative.rapidDrainage; Drainage level l = cumulative.drainagePerLevel[l].
//   external-model files: period.* sums, period.interfaceFlux, period.rootExtraction,
//           period.drainage[l][i] and period.days.
#include <array>
#include <vector>

#include "model/soil_profile.hpp"

namespace orvan::soil {

inline constexpr int kBalanceDrainageLevels = 5;

// Sums of the sub-run, since its start (ZEROCUMU).
struct CumulativeWaterSums {
    double rainGross = 0.0;               // gross rainfall (cm)
    double rainNet = 0.0;                 // rainfall net of interception (cm)
    double irrigationGross = 0.0;         // gross irrigation (cm)
    double irrigationNet = 0.0;           // irrigation net of interception (cm)
    double interception = 0.0;            // gross minus net of rain and irrigation (cm)
    double runoff = 0.0;                  // surface runoff (cm)
    double transpirationPotential = 0.0;  // potential transpiration (cm)
    double transpirationActual = 0.0;     // actual transpiration = root extraction (cm)
    double evaporationPotential = 0.0;    // potential soil evaporation (cm)
    double evaporationActual = 0.0;       // actual soil evaporation (cm)
    double bottomFlux = 0.0;              // net flux through the bottom, positive upward (cm)
    double drainageTotal = 0.0;           // lateral drainage, all levels, without bypass flow (cm)
    std::array<double, kBalanceDrainageLevels + 1> drainagePerLevel{};  // per drainage level (cm)
    double rapidDrainage = 0.0;  // bypass flow out of the cracks to the drains (cm)
    double crackInflow = 0.0;    // water moved from the surface into the cracks (cm)
    double crackToMatrix = 0.0;  // water moved from the cracks into the soil matrix (cm)
    // Lateral drainage per compartment, summed over the levels (cm), 1..numnod.
    std::vector<double> drainagePerCompartment = std::vector<double>(kInitialNodeArraySize, 0.0);

    // Grows the per-compartment array to `size` entries (numnod + 2).
    void growNodeArrays(std::size_t size) { growNodeArray(drainagePerCompartment, size); }
};

// Sums of the output period, since the last output day (ZEROINTR).
struct PeriodWaterSums {
    double rainGross = 0.0;               // gross rainfall (cm)
    double rainNet = 0.0;                 // net rainfall (cm)
    double irrigationGross = 0.0;         // gross irrigation (cm)
    double irrigationNet = 0.0;           // net irrigation (cm)
    double interception = 0.0;            // gross minus net of rain and irrigation (cm)
    double runoff = 0.0;                  // surface runoff (cm)
    double transpirationPotential = 0.0;  // cm
    double transpirationActual = 0.0;     // cm
    double evaporationPotential = 0.0;    // cm
    double evaporationActual = 0.0;       // cm
    double drainageTotal = 0.0;           // lateral drainage of all levels, without bypass flow (cm)
    double rapidDrainage = 0.0;           // bypass flow out of the cracks (cm)
    double bottomFlux = 0.0;              // net bottom flux, positive upward (cm)
    int days = 0;                         // days of the period, the current day included
    // Per interface 1..numnod+1: sum of QFLUX dt (cm, positive upward).
    std::vector<double> interfaceFlux = std::vector<double>(kInitialNodeArraySize, 0.0);
    // Per compartment 1..numnod: sum of QROOT dt (cm).
    std::vector<double> rootExtraction = std::vector<double>(kInitialNodeArraySize, 0.0);
    // drainage[l][i]: sum of QDRA(l, i) dt per level 1..5 and compartment 1..numnod (cm).
    std::array<std::vector<double>, kBalanceDrainageLevels + 1> drainage{
        std::vector<double>(kInitialNodeArraySize, 0.0), std::vector<double>(kInitialNodeArraySize, 0.0),
        std::vector<double>(kInitialNodeArraySize, 0.0), std::vector<double>(kInitialNodeArraySize, 0.0),
        std::vector<double>(kInitialNodeArraySize, 0.0), std::vector<double>(kInitialNodeArraySize, 0.0)};

    // Grows every per-compartment array to `size` entries (numnod + 2).
    void growNodeArrays(std::size_t size) {
        growNodeArray(interfaceFlux, size);
        growNodeArray(rootExtraction, size);
        for (std::vector<double>& a : drainage) growNodeArray(a, size);
    }
};

// Sums of the current day.
struct DailyWaterSums {
    double transpirationActual = 0.0;     // cm
    double transpirationPotential = 0.0;  // cm
    double evaporationActual = 0.0;       // cm
};

// All balance terms of the soil part.
struct WaterBalanceSums {
    CumulativeWaterSums cumulative;
    PeriodWaterSums period;
    DailyWaterSums daily;
    double storageInitial = 0.0;        // storage + POND at the start of the sub-run (cm)
    double crackStorageInitial = 0.0;   // water in the cracks at the start of the sub-run (cm)
    double storageStartOfPeriod = 0.0;  // storage + POND at the last output day (cm)
    double storageFinal = 0.0;          // storage + POND at the end of the sub-run (cm)
    double runoffStep = 0.0;            // runoff of the last accepted step (cm)
    // Water balance error of the soil part since the start of the sub-run (cm):
    // inflows - outflows + storageInitial + crackStorageInitial - storage - POND - crack storage.
    double balanceError = 0.0;
};

// ZEROCUMU: all cumulative sums to 0.
void ZEROCUMU(CumulativeWaterSums& sums);
// ZEROINTR: all period sums to 0, the per-compartment arrays for 1..numnod and the interface
// array for 1..numnod+1 included; the day count to 0.
void ZEROINTR(int numnod, PeriodWaterSums& sums);

}  // namespace orvan::soil
