#pragma once
// The guard in front of the output files of the soil part: a value that is not a finite number
// (NaN or infinite) never reaches a file; the run ends through the error registry instead.
namespace orvan {
class Simulation;
}

namespace orvan::soil {

// Checks every value the balance, profile, final-state and external-model files take from the
// simulation: heads, water contents and interface fluxes of the column, ponding, groundwater
// level and storage, the cumulative and period balance sums, and the soil temperatures and
// solute concentrations while those parts are active. At the first value that is not finite it
// registers the fatal error 9999 "Value to be written is not a finite number: <what>" (source
// "Soil") and returns false.
bool requireFiniteOutput(Simulation& sim);

}  // namespace orvan::soil
