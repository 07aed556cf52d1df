#pragma once
// Values that time control reads but does not own, written by the parts named at each field
// (solute transport, weather part, surface-water system). The step limits of the profile data
// file and the surface flux and ponding of the soil part are read from sim.soil.
#include <array>

namespace orvan {

inline constexpr int kMaxRainPeriods = 100;

struct ClockInputs {
    // Solute transport: longest step its numerical scheme allows (d); used with swsolu = 1.
    double DTSOLU = 1.0;

    // Weather part: sub-day rainfall of today. With SUBDAYRAIN = 1, period k (1..100) starts at
    // RAINTIME[k] (fraction of the day) and has the rate RAINFLUX[k] (cm/d); unused periods
    // start at 2.0 (beyond the day). Entry 0 is unused.
    int SUBDAYRAIN = 0;
    std::array<double, kMaxRainPeriods + 2> RAINTIME{};
    std::array<double, kMaxRainPeriods + 2> RAINFLUX{};

    // Surface-water system (swdra = 2): surface-water level (cm) and runoff resistance (d).
    double WLS = 0.0;
    double rsro = 0.0;
};

}  // namespace orvan
