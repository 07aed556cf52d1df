#pragma once
// The variables ORVAN exchanges through its Basic Model Interface: name, unit, grid and
// direction. Signs follow the model: fluxes positive upward, sinks (evaporation, transpiration,
// drainage, runoff) positive when water leaves the soil; levels negative below the surface.
#include <span>
#include <string_view>

namespace orvan::bmi {

inline constexpr int kColumnGrid = 0;  // compartment centres, from the top down
inline constexpr int kScalarGrid = 1;

enum class VarId {
    WaterContent,
    PressureHead,
    GroundwaterLevel,
    BottomFlux,
    Runoff,
    SoilEvaporation,
    Transpiration,
    Drainage,
    Ponding,
    LeafAreaIndex,
    Rain,
    ReferenceEvapotranspiration,
};

struct Variable {
    VarId id;
    std::string_view name;
    std::string_view units;
    int grid;
    bool input;
    bool output;
};

// Every variable, inputs and outputs.
std::span<const Variable> variables();
// The variable of a name; std::invalid_argument for an unknown one.
const Variable& variable(std::string_view name);

}  // namespace orvan::bmi
