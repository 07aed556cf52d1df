#pragma once
// Values that time control reads but does not own, written by the parts named at each field
// (surface-water system); the sub-day rainfall of the day is read from the weather part
// (sim.meteo.forcing). The step limits of the profile data file and the surface flux and
// ponding of the soil part are read from sim.soil. Solute transport does not limit the step:
// it takes as many sub-steps as its stability needs within each water step.

namespace orvan {

struct ClockInputs {
    // Surface-water system (swdra = 2): surface-water level (cm) and runoff resistance (d).
    double WLS = 0.0;
    double rsro = 0.0;
};

}  // namespace orvan
