/*
 * Holds one constant table of the exchangeable variables and hands it out whole as a span or one
 * row at a time by name. Both give views into static storage, so results stay valid for the whole
 * program and nothing is copied.
 */
#include "bmi/bmi_variables.hpp"

#include <array>
#include <stdexcept>
#include <string>

namespace orvan::bmi {

namespace {

// The last two flags are input, then output: groundwater level and bottom flux are both, rain is
// input only. Rain and reference evapotranspiration are in mm d-1, the other fluxes in cm d-1. The
// array size follows from the rows.
constexpr std::array kVariables{
    Variable{VarId::WaterContent, "soil_water__volume_fraction", "cm3 cm-3", kColumnGrid, false, true},
    Variable{VarId::PressureHead, "soil_water__pressure_head", "cm", kColumnGrid, false, true},
    Variable{VarId::GroundwaterLevel, "soil_water_table__elevation_wrt_land_surface", "cm", kScalarGrid, true,
             true},
    Variable{VarId::BottomFlux, "soil_water__bottom_flux", "cm d-1", kScalarGrid, true, true},
    Variable{VarId::Runoff, "land_surface_water__runoff_volume_flux", "cm d-1", kScalarGrid, false, true},
    Variable{VarId::SoilEvaporation, "land_surface_water__evaporation_volume_flux", "cm d-1", kScalarGrid,
             false, true},
    Variable{VarId::Transpiration, "land_vegetation__transpiration_volume_flux", "cm d-1", kScalarGrid, false,
             true},
    Variable{VarId::Drainage, "soil_water__drainage_volume_flux", "cm d-1", kScalarGrid, false, true},
    Variable{VarId::Ponding, "land_surface_water__depth", "cm", kScalarGrid, false, true},
    Variable{VarId::LeafAreaIndex, "land_vegetation__leaf_area_index", "m2 m-2", kScalarGrid, false, true},
    Variable{VarId::Rain, "atmosphere_water__precipitation_leq-volume_flux", "mm d-1", kScalarGrid, true,
             false},
    Variable{VarId::ReferenceEvapotranspiration, "land_surface__reference_evapotranspiration_volume_flux",
             "mm d-1", kScalarGrid, true, false},
};

}  // namespace

std::span<const Variable> variables() {
    return kVariables;
}

const Variable& variable(std::string_view name) {
    // Exact, case-sensitive comparison; the first match wins, so names must stay unique.
    for (const Variable& v : kVariables)
        if (v.name == name) return v;
    throw std::invalid_argument("no variable " + std::string(name) + " in ORVAN");
}

}  // namespace orvan::bmi
