#pragma once
// Soil temperatures: the analytical yearly wave, the numerical heat conduction of one time step,
// and the thermal properties of the compartments (De Vries).
//
// Units: depths in cm (negative downward), time in d, temperatures in degrees C, heat capacity
// in J/cm3/degree C, thermal conductivity in J/cm/degree C/d. Arrays are indexed 1..numnod.
#include <span>

#include "model/soil_profile.hpp"
#include "model/soil_water_state.hpp"
#include "model/heat_state.hpp"

namespace orvan::solute_heat {

// DEVRIES: volumetric heat capacity and thermal conductivity of compartments 1..numnod from the
// water content w, the air fraction a = max(0, pores - w) and the solid volume fractions fq (sand
// plus silt), fc (clay) and fo (organic matter).
//   HEATCAP = (2660 800 fq + 2650 900 fc + 1000 4180 w + 1.2 1010 a + 1300 1920 fo) 1e-6
//   conductivity (W/m/degree C) = sum(k f lambda) / sum(k f) over sand plus silt, clay, organic
//   matter, water and air, with lambda = 8.8, 2.92, 0.25, 0.57, 0.025 and the weights k of an
//   air-continuous (dry) or water-continuous (wet) medium:
//     w <= 0.02: 1.25 times the dry mean;  w >= 0.05: the wet mean;
//     between: linear in w from the dry value at w = 0.02 to the wet value at w = 0.05.
//   HEATCON = conductivity 864.
void DEVRIES(int numnod, std::span<const double> water, std::span<const double> pores,
             std::span<double> HEATCAP, std::span<double> HEATCON, std::span<const double> fq,
             std::span<const double> fc, std::span<const double> fo);

// The analytical method: the yearly wave of the surface temperature damped and delayed with depth,
//   TSOIL(i) = tmean + tampli sin(W + Z(i)/ddamp) / exp(-Z(i)/ddamp),
//   W = 0.0172 (DAYNR - timref + 91), with 0.0172 in its single-precision form.
void analyticalTemperatures(int numnod, std::span<const double> Z, const HeatSettings& settings, int DAYNR,
                            std::span<double> TSOIL);

// One implicit step of length dt (d) of the heat conduction with the air temperature TMEAN at the
// soil surface (at distance DNODE(1) from the centre of compartment 1) and no heat flow through
// the bottom of the profile:
//   dz(i) HEATCAP(i) (T(i) - TOLD(i)) / dt = q(i) - q(i+1),
//   q(i) = HEATCONI(i) (T(i-1) - T(i)) / DNODE(i), T(0) = TMEAN, q(numnod+1) = 0,
//   HEATCONI(1) = HEATCON(1), HEATCONI(i) = (HEATCON(i-1) + HEATCON(i)) / 2.
// The properties come from DEVRIES with the mean water content of the step,
// THAVG = (THETA + THPREV) / 2; with preferential flow the immobile water (1 - FMOB) thetim is
// added to it and the air is the saturated water content of the layer minus that total.
// Returns the error code of the tridiagonal solver (0 when the step was solved; otherwise TSOIL
// is left as it was).
int numericalTemperatures(const soil::SoilProfile& profile, const soil::SoilWaterState& water, double TMEAN,
                          double dt, HeatState& heat);

// SOILTMP: the temperatures at the end of the step (analytical: of day DAYNR). Returns the error
// code of the tridiagonal solver of the numerical method (0: solved).
int SOILTMP(const soil::SoilProfile& profile, const soil::SoilWaterState& water, double TMEAN, int DAYNR,
            double dt, HeatState& heat);

// The temperatures at the start of a new soil state: analytical, those of day DAYNR; numerical,
// the initial temperatures of the heat data file.
void initialTemperatures(const soil::SoilProfile& profile, int DAYNR, HeatState& heat);

}  // namespace orvan::solute_heat
