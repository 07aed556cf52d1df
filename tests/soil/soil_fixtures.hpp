#pragma once
// Small soil columns built in memory for the tests of the hydraulic functions and the initial state.
#include <cmath>
#include <vector>

#include "soil/initsol.hpp"
#include "soil/soil_layers.hpp"
#include "model/soil_profile.hpp"
#include "model/soil_water_state.hpp"

namespace orvan::soil::testing {

struct VanGenuchten {
    double res = 0.05, sat = 0.45, ksat = 10.0, alpha = 0.02, l = 0.5, n = 2.0, alphaWet = 0.0;
};

inline void setFunctionLayer(SoilLayer& L, const VanGenuchten& v) {
    L.swphys = 1;
    L.cofgen = {0.0, v.res, v.sat, v.ksat, v.alpha, v.l, v.n, 0.0, v.alphaWet};
    deriveFunctionLayer(L, false, 1.0);
}

// Table rows at 0.05 .. 0.45: heads from -1.0e6 cm rising geometrically to 0, conductivities
// rising from 1.0e-6 to 10 cm/d.
inline void tableInput(std::vector<double>& thetb, std::vector<double>& hbuf, std::vector<double>& kbuf) {
    thetb.clear();
    hbuf.clear();
    kbuf.clear();
    for (int k = 5; k <= 45; ++k) {
        thetb.push_back(k / 100.0);
        const double frac = (45 - k) / 40.0;  // 1 at the dry end, 0 at saturation
        hbuf.push_back(k == 45 ? 0.0 : -std::pow(10.0, 6.0 * frac));
        kbuf.push_back(10.0 * std::pow(1.0e-7, frac));
    }
}

inline void setTableLayer(SoilLayer& L) {
    std::vector<double> thetb, hbuf, kbuf;
    tableInput(thetb, hbuf, kbuf);
    L.swphys = 0;
    deriveTableLayer(L, thetb, hbuf, kbuf);
}

// A column of numnod compartments of thickness dz, every compartment in one layer.
inline void setUniformColumn(SoilProfile& p, int numnod, double dz) {
    p.numnod = numnod;
    p.numlay = 1;
    p.botcom[1] = numnod;
    for (int i = 1; i <= numnod; ++i) p.dz[i] = dz;
}

// Branch parameters of a function layer on the drying curve, as the initial state sets them.
inline void setDryingBranch(const SoilProfile& p, SoilWaterState& s) {
    for (int i = 1; i <= p.numnod; ++i) {
        const SoilLayer& L = p.layerOf(i);
        s.RESWC[i] = L.cofgen[1];
        s.SATWC[i] = L.isFunctionLayer() ? L.cofgen[2] : L.THSAT;
        s.ALPHAC[i] = L.cofgen[4];
        s.BRANCH[i] = -1;
        s.FMOB[i] = 1.0;
    }
}

}  // namespace orvan::soil::testing
