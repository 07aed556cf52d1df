#pragma once
// The dynamic state of the soil column: what the initial state sets and the water flow solver,
// the boundaries and the soil task routine advance.
//
// Indexing as in SoilProfile: compartments 1..numnod, element 0 unused; the interface arrays
// (KMEAN, QFLUX, cumulative interface fluxes) run 1..numnod+1, interface i being the upper
// side of compartment i and numnod+1 the bottom of the profile.
//
// Signs: fluxes in cm/d positive upward (infiltration and downward percolation negative);
// sinks (root extraction, lateral drainage) positive when water leaves the soil; heads negative
// in unsaturated soil; the groundwater level negative below the surface, 999 when none.
#include <array>
#include <vector>

#include "model/soil_profile.hpp"

namespace orvan::soil {

inline constexpr int kMaxDrainageLevels = 5;
inline constexpr double kNoGroundwater = 999.0;

struct SoilWaterState {
    using NodeValues = std::vector<double>;
    static NodeValues nodeArray() { return NodeValues(kInitialNodeArraySize, 0.0); }

    // --- heads and water contents ---
    NodeValues H = nodeArray();       // pressure head (cm)
    NodeValues THETA = nodeArray();   // (mobile) water content (cm3/cm3)
    NodeValues HPREV = nodeArray();   // head at the start of the current time step (cm)
    NodeValues THPREV = nodeArray();  // water content at the start of the current time step
    NodeValues CAP = nodeArray();     // differential moisture capacity d(theta)/dh (1/cm)
    NodeValues KC = nodeArray();      // hydraulic conductivity of the compartment (cm/d)
    NodeValues KMEAN = nodeArray();   // conductivity at the upper interface (cm/d), 1..numnod+1

    // --- retention parameters of the branch each compartment is on ---
    NodeValues RESWC = nodeArray();   // residual water content (cm3/cm3)
    NodeValues SATWC = nodeArray();   // saturated water content (cm3/cm3)
    NodeValues ALPHAC = nodeArray();  // alpha (1/cm)
    std::vector<int> BRANCH = std::vector<int>(kInitialNodeArraySize, -1);  // +1 wetting, -1 drying
    NodeValues FMOB = nodeArray();    // mobile fraction (-), 1 without preferential flow
    NodeValues DTHIMM = nodeArray();  // change of the immobile water content in the step (cm3/cm3)

    // --- fluxes of the current time step (cm/d) ---
    double QTOP = 0.0;               // through the soil surface
    double QBOT = 0.0;               // through the bottom of the profile
    NodeValues QROOT = nodeArray();  // root water extraction per compartment
    double QROSUM = 0.0;             // total root water extraction
    // QDRA[l][i]: lateral drainage from compartment i to drainage level l = 1..5 (row 0 unused).
    std::array<NodeValues, kMaxDrainageLevels + 1> QDRA{nodeArray(), nodeArray(), nodeArray(),
                                                        nodeArray(), nodeArray(), nodeArray()};
    std::array<double, kMaxDrainageLevels + 1> QDRLEV{};  // total per drainage level
    // Total lateral drainage of all levels (cm/d), the sum of QDRLEV; what the balance counts.
    // (The inflow into a surface-water reservoir is another quantity: DrainageState::QDRTOT.)
    double QDRAIN = 0.0;
    NodeValues QCRIN = nodeArray();  // inflow from shrinkage cracks per compartment
    NodeValues QFLUX = nodeArray();  // flux at the upper interface after the step, 1..numnod+1
    NodeValues cumulativeInterfaceFlux = nodeArray();   // sum of QFLUX dt per interface (cm)
    NodeValues cumulativeRootExtraction = nodeArray();  // sum of QROOT dt per compartment (cm)

    // --- surface and groundwater ---
    double POND = 0.0;                   // ponding depth (cm)
    double GWL = kNoGroundwater;         // groundwater level (cm)
    std::array<double, 4> gwlHistory{};  // last four groundwater levels, oldest first (cm)
    double EVAMAX = 0.0;                 // maximum soil evaporation of the day after reduction (cm/d)
    double actualEvaporation = 0.0;      // actual soil evaporation of the step (cm/d)

    // --- storage (cm), kept by WATCON ---
    double storage = 0.0;               // water in the profile, mobile plus immobile
    double storagePrevious = 0.0;       // value of the previous WATCON call
    double storageBalanceStart = 0.0;   // storage + POND at the start of the balance period
    double crackStorage = 0.0;          // water in the shrinkage cracks
    double crackStoragePrevious = 0.0;  // its value of the previous call

    // Grows every per-compartment array to `size` entries (numnod + 2).
    void growNodeArrays(std::size_t size) {
        for (NodeValues* a :
             {&H, &THETA, &HPREV, &THPREV, &CAP, &KC, &KMEAN, &RESWC, &SATWC, &ALPHAC, &FMOB, &DTHIMM, &QROOT,
              &QCRIN, &QFLUX, &cumulativeInterfaceFlux, &cumulativeRootExtraction})
            growNodeArray(*a, size);
        for (NodeValues& a : QDRA) growNodeArray(a, size);
        growNodeArray(BRANCH, size, -1);
    }
};

}  // namespace orvan::soil
