#pragma once
// Values that time control reads but does not own, written by the parts named at each field
// (solute transport, surface-water system); the sub-day rainfall of the day is read from the
// weather part (sim.meteo.forcing). The step limits of the profile data
// file and the surface flux and ponding of the soil part are read from sim.soil.

namespace orvan {

struct ClockInputs {
    // Solute transport: longest step its numerical scheme allows (d); used with swsolu = 1.
    double DTSOLU = 1.0;

    // Surface-water system (swdra = 2): surface-water level (cm) and runoff resistance (d).
    double WLS = 0.0;
    double rsro = 0.0;
};

}  // namespace orvan
