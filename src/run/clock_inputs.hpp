#pragma once
// Values that time control reads but does not own. They are written by the parts named at each
// field (profile data reader, soil part, solute transport, weather part, surface-water system);
// until those parts are present they keep these defaults.
#include <array>

namespace orvan {

inline constexpr int kMaxRainPeriods = 100;

struct ClockInputs {
    // Numerical settings of the profile data file.
    double dtmin = 1.0e-6;  // shortest time step (d)
    double dtmax = 0.2;     // longest time step (d)
    int msteps = 1000000;   // most time steps in one day
    int swscal = 0;         // 1: one sub-run per scaling realisation of the soil hydraulic functions
    double pondmx = 0.0;    // ponding depth above which runoff starts (cm)

    // Soil part: flux through the soil surface of the last step (cm/d, positive upward) and the
    // ponding depth (cm).
    double QTOP = 0.0;
    double pond = 0.0;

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
