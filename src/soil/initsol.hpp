#pragma once
// Initial state of the soil column: geometry, branch parameters, solid composition for soil
// heat, initial heads, water contents, capacities, conductivities and storage.
#include <span>

#include "core/error_registry.hpp"
#include "model/soil_profile.hpp"
#include "model/soil_water_state.hpp"

namespace orvan::soil {

// Geometry of the compartments from dz and botcom:
//   Z(1) = -dz(1)/2, Z(i) = Z(i-1) - (dz(i-1) + dz(i))/2 (cm, compartment centres);
//   DNODE(1) = dz(1)/2, DNODE(i) = Z(i-1) - Z(i), DNODE(numnod+1) = dz(numnod)/2 (cm);
//   WUP(i) = 0.5 dz(i)/DNODE(i) (i >= 2), WDOWN(i) = 0.5 dz(i)/DNODE(i+1) (i <= numnod-1);
//   LAYER(i): the first layer whose bottom compartment botcom is at or below i.
void computeGeometry(SoilProfile& profile);

// Solid composition of one compartment with saturated water content thsat, for soil heat.
// With r = orgmat/(1 - orgmat) organic per mineral mass, mineral mass per volume
// M = (1 - thsat)/(0.37 + 0.714 r) (g/cm3); dry bulk density (1 + r) M; volume fractions
// sand+silt (psand + psilt) M/2.7, clay pclay M/2.7 and organic matter r M/1.4.
struct SolidComposition {
    double dryBulkDensity;           // g/cm3
    double sandSilt, clay, organic;  // volume fractions (-)
};
SolidComposition solidComposition(const SoilLayer& layer, double thsat);

// The initial soil state of a new run. swbotb is the bottom boundary option; with option 1
// gwlTable is its groundwater-level table (pairs of simulation day and level in cm) and the
// initial level of the hydrostatic start (swinco = 2) is its value at day t + 1; otherwise
// gwli is used. A level above the surface becomes the ponding depth; otherwise the new state
// has no ponding water. With swcrack = 1 the crack shape parameters and the reference
// compartment are derived and the cracks start empty (initialCrackState, which stops on
// unsound crack parameters); the solute state is not set here. Returns false when HCONODE registered an error
// (the state is then incomplete and the run stops).
bool INITSOL(SoilProfile& profile, SoilWaterState& state, ErrorRegistry& errors, int swbotb,
             std::span<const double> gwlTable, double t);

}  // namespace orvan::soil
