#pragma once
// A surface-water system built in code for the tests of the exchange, the tables and the level
// balance: one open ditch of the secondary system with its bed at 100 cm below the surface, 100 cm
// wide, side slopes 1:1, 100 m apart, under one management period over the whole year.
#include <array>

#include "drainage/surface_tables.hpp"
#include "model/surface_water_state.hpp"

namespace orvan::drainage::testing {

inline SurfaceWaterSystem oneDitch(int swsrf = kSecondaryOnly) {
    SurfaceWaterSystem s;
    s.nrsrf = 1;
    s.swsrf = swsrf;
    s.NRPRI = 0;
    s.NRSEC = 1;
    s.swsec = 2;
    SurfaceLevel& d = s.levels[1];
    d.swdtyp = kOpenChannel;
    d.zbotdr = -100.0;
    d.gwlinf = -300.0;
    d.rdrain = 100.0;
    d.rinfi = 100.0;
    d.rentry = 1.0;
    d.rexit = 1.0;
    d.widthr = 100.0;
    d.taludr = 1.0;
    s.nmper = 1;
    s.osswlm = 5.0;
    ManagementPeriod& p = s.periods[1];
    p.periodEnd = 366;
    p.swman = kFixedWeir;
    p.hbweir = -80.0;
    p.alphaw = 0.1 * 8.640000343322754 / 100.0;
    p.betaw = 1.5;
    return s;
}

inline std::array<double, kMaxSurfaceLevels + 1> spacings() {
    return {0.0, 10000.0, 0.0, 0.0, 0.0, 0.0};
}

inline void withStorageTable(SurfaceWaterSystem& s) {
    s.STORTAB = buildStorageTable(s, spacings());
}

}  // namespace orvan::drainage::testing
