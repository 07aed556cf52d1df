#include "drainage/bocodre.hpp"

#include <algorithm>
#include <cmath>

#include "drainage/surface_tables.hpp"
#include "core/error_registry.hpp"

namespace orvan::drainage {

namespace {

constexpr double kDry = 0.001;  // cm: water or groundwater within this of a bottom is none

// Flux (cm/d) of level `lev` for the head difference DH against an exchange level with the
// given wetted perimeter. An open channel whose perimeter is 0 (no width, exchanging against
// its bottom) passes nothing through a positive entry or exit resistance.
double levelFlux(const SurfaceWaterSystem& sys, int i, const SurfaceLevel& lev, double spacing, double DH,
                 double wetper) {
    double R = 0.0, RX = 0.0;
    if (DH > 0.0) {
        R = lev.rdrain;
        RX = lev.rentry;
        if (sys.swnrsrf == 1 && i == sys.nrsrf) R = std::max(sys.rsurfdeep - DH, sys.rsurfshallow);
    } else {
        R = lev.rinfi;
        RX = lev.rexit;
    }
    if (lev.swdtyp != kOpenChannel || RX == 0.0) return DH / R;
    if (!(wetper > 0.0)) return 0.0;
    return DH / (R + RX * spacing / wetper);
}

}  // namespace

bool BOCODRE(const SurfaceWaterSystem& sys, const std::array<double, kMaxSurfaceLevels + 1>& L,
             const ExchangeInputs& in, SurfaceWaterReservoir& res, ErrorRegistry& errors,
             std::array<double, kMaxSurfaceLevels + 1>& QDRLEV, double& QDRTOT) {
    QDRTOT = 0.0;
    const bool surfaceWater = sys.swsrf >= kSecondaryOnly;
    for (int i = 1; i <= sys.nrsrf; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const SurfaceLevel& lev = sys.levels[k];
        const bool open = lev.swdtyp == kOpenChannel;
        QDRLEV[k] = 0.0;
        const double WL = surfaceWater ? (i <= sys.NRPRI ? res.WLPRI : res.WLS) : 0.0;
        // Field and water courses flooded: no exchange. (Without surface water there is no
        // water course to flood; a waterlogged field keeps draining.)
        if (surfaceWater && WL >= in.pondmx && in.GWL >= in.pondmx) continue;
        if (WL <= lev.zbotdr + kDry && in.GWL <= lev.zbotdr + kDry) {
            if (open) res.WETPER[k] = 0.0;
            res.exchangeLevel[k] = lev.zbotdr;
            continue;
        }
        double WLEV = lev.zbotdr;
        if (surfaceWater && WL > lev.zbotdr + kDry) {
            WLEV = WL;
            const double d = WL - lev.zbotdr;
            if (open)
                res.WETPER[k] = lev.widthr + 2.0 * std::sqrt(d * d + (d / lev.taludr) * (d / lev.taludr));
        } else if (open) {
            res.WETPER[k] = lev.widthr;
        }
        res.exchangeLevel[k] = WLEV;
        // The head at the surface is the ponding or the groundwater level, counted once.
        double DH = in.GWL > -0.1 ? std::max(in.GWL, in.POND) - WLEV : in.GWL - WLEV;
        if (DH < 0.0 && in.GWL < lev.gwlinf) DH = lev.gwlinf - WLEV;
        QDRLEV[k] = levelFlux(sys, i, lev, L[k], DH, res.WETPER[k]);
        if (surfaceWater && i > sys.NRPRI) QDRTOT += QDRLEV[k];
    }

    if (!surfaceWater) {
        for (int i = 1; i <= sys.nrsrf; ++i)
            QDRLEV[static_cast<std::size_t>(i)] = std::max(0.0, QDRLEV[static_cast<std::size_t>(i)]);
        return true;
    }
    if (sys.swsec == 1) return true;

    const int p = managementPeriod(sys, static_cast<int>(std::trunc(in.T + 1.0)));
    if (p == 0) {
        errors.SETFATALERROR(9999, "sw-management periods", "Bocodre");
        return false;
    }
    const ManagementPeriod& mp = sys.period(p);
    const double target = mp.swman == kFixedWeir ? mp.hbweir : res.WLST;
    const double supply = grantedSupplyCapacity(sys, mp, target);
    if ((QDRTOT + supply) * in.dt + res.WST >= 0.0) return true;
    const double QNEW = -(supply * in.dt + res.WST) / in.dt;
    const double ratio = QNEW / QDRTOT;
    if (!(ratio >= 0.0 && ratio <= 1.0)) {
        errors.SETFATALERROR(9999, "sw-management periods", "Bocodre");
        return false;
    }
    for (int i = sys.NRPRI + 1; i <= sys.nrsrf; ++i) QDRLEV[static_cast<std::size_t>(i)] *= ratio;
    QDRTOT = QNEW;
    return true;
}

}  // namespace orvan::drainage
