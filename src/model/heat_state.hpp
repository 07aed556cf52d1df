#pragma once
// The soil heat part's state owned by the simulation: the settings of the heat data file, the
// soil temperatures that solute transport (temperature factor of decomposition) and the output
// files read, and the working arrays of the numerical method.
//
// Indexing as in the soil column: compartments 1..numnod, element 0 unused.
#include <vector>

#include "model/soil_profile.hpp"

namespace orvan::solute_heat {

// Soil temperature written where soil heat is not simulated (degrees C).
inline constexpr double kNoTemperature = -99.9;

// The heat data file (".hea").
struct HeatSettings {
    int swshf = 0;        // 1 analytical (yearly sine wave), 2 numerical (heat conduction)
    double tampli = 0.0;  // analytical: amplitude of the yearly wave of the surface temperature (degrees C)
    double tmean = 0.0;   // analytical: yearly mean soil temperature (degrees C)
    double ddamp = 0.0;   // analytical: damping depth (cm)
    double timref = 0.0;  // analytical: day number of the highest surface temperature
    // Numerical: initial temperature per compartment 1..numnod (degrees C).
    std::vector<double> tempi = std::vector<double>(soil::kInitialNodeArraySize, 0.0);
};

// Working arrays of one step of the numerical method, kept so that the time step allocates
// nothing. After a step HEATCAP and HEATCON hold the properties of that step.
struct HeatWork {
    using NodeValues = std::vector<double>;
    static NodeValues nodeArray() { return NodeValues(soil::kInitialNodeArraySize, 0.0); }

    NodeValues TOLD = nodeArray();      // temperatures at the start of the step (degrees C)
    NodeValues water = nodeArray();     // water content of the step, mobile plus immobile (cm3/cm3)
    NodeValues pores = nodeArray();     // pore space holding that water and the air (cm3/cm3)
    NodeValues HEATCAP = nodeArray();   // volumetric heat capacity (J/cm3/degree C)
    NodeValues HEATCON = nodeArray();   // thermal conductivity (J/cm/degree C/d)
    NodeValues HEATCONI = nodeArray();  // conductivity of the upper interface (J/cm/degree C/d)
    NodeValues LO = nodeArray(), DI = nodeArray(), UP = nodeArray(), RHS = nodeArray();
    NodeValues solver = NodeValues(2 * soil::kInitialNodeArraySize, 0.0);  // scratch of TRIDAG

    // Grows every per-compartment array to `size` entries (numnod + 2).
    void growNodeArrays(std::size_t size) {
        for (NodeValues* a : {&TOLD, &water, &pores, &HEATCAP, &HEATCON, &HEATCONI, &LO, &DI, &UP, &RHS})
            soil::growNodeArray(*a, size);
        soil::growNodeArray(solver, 2 * size);
    }
};

struct HeatState {
    bool active = false;  // true while soil heat is simulated (swhea = 1)
    HeatSettings settings;
    // Soil temperature per compartment 1..numnod (degrees C); kNoTemperature without heat flow.
    std::vector<double> TSOIL = std::vector<double>(soil::kInitialNodeArraySize, kNoTemperature);
    HeatWork work;

    // Grows every per-compartment array to `size` entries (numnod + 2).
    void growNodeArrays(std::size_t size) {
        soil::growNodeArray(settings.tempi, size);
        soil::growNodeArray(TSOIL, size, kNoTemperature);
        work.growNodeArrays(size);
    }
};

}  // namespace orvan::solute_heat
