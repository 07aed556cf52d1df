#pragma once
// A clay column with shrinkage cracks for the tests that run the soil task routine with the
// model's soil processes (water and solute).
#include "solute_heat/solute_column.hpp"

namespace orvan::soil::testing {

// A clay of 20 compartments of 2 cm draining freely, all at the head hi, with cracks that open
// below a water content of 0.59 at -3 cm and a cracked zone at or below 0.55.
inline solute_heat::testing::SoluteColumnSetup claySetup(double hi) {
    solute_heat::testing::SoluteColumnSetup s;
    s.column.numnod = 20;
    s.column.dz = 2.0;
    s.column.soil = {0.01, 0.60, 5.0, 0.003, -1.0, 1.12, 0.0};
    s.column.swbotb = 7;
    s.column.pondmx = 0.5;
    s.swinco = 1;
    s.hi = hi;
    s.solute.cmli = 0.01;
    return s;
}

inline void setCracks(SoilProfile& p, double rapcoef) {
    p.swcrack = 1;
    p.shrina = 0.4;
    p.moisr1 = 1.45;
    p.moisrd = 0.05;
    p.zncrack = -3.0;
    p.geomf = 8.0;
    p.diampol = 40.0;
    p.rapcoef = rapcoef;
    p.difdes = 0.1;
    p.layers[1].thetcr = 0.55;
}

inline DayForcing rainDay(double rain) {
    DayForcing f;
    f.GROSSRAIN = f.DAYNETRAIN = rain;
    f.PEVA = 0.1;
    return f;
}

}  // namespace orvan::soil::testing
