#include "soil/top_boundary.hpp"

#include <algorithm>
#include <cmath>

#include "model/hydraulics.hpp"

namespace orvan::soil {

double REDUCEVA(int swredu, double cofred, double rsigni, double PEVA, double P, bool newStateFirstDay,
                TopBoundaryState& top) {
    const bool reset = P > rsigni || newStateFirstDay;
    switch (swredu) {
        case 1: {
            if (reset) top.daysSinceWetting = 0;
            top.daysSinceWetting += 1;
            const double T = top.daysSinceWetting;
            return std::min(PEVA, cofred * (std::sqrt(T) - std::sqrt(T - 1.0)));
        }
        case 2: {
            if (reset) {
                top.cumulativePotential = 0.0;
                top.cumulativeActual = 0.0;
            }
            const double b2 = cofred * cofred;
            if (P < PEVA) {
                top.cumulativePotential += PEVA - P;
                const double sp = top.cumulativePotential;
                const double actual = sp < b2 ? sp : cofred * std::sqrt(sp);
                const double evamax = P + (actual - top.cumulativeActual);
                top.cumulativeActual = actual;
                return evamax;
            }
            top.cumulativeActual = std::max(0.0, top.cumulativeActual - (P - PEVA));
            const double sa = top.cumulativeActual;
            top.cumulativePotential = sa < b2 ? sa : (cofred > 0.0 ? (sa / cofred) * (sa / cofred) : 0.0);
            return PEVA;
        }
        default:
            return PEVA;
    }
}

bool BOCOTOP(const SoilProfile& p, SoilWaterState& s, SoilTaskState& task, ErrorRegistry& errors,
             const TopBoundaryInput& in, int& RESTARTFLAG) {
    TopBoundaryState& top = task.top;
    const CrackTerms& cracks = task.cracks;
    const GroundwaterState& gw = task.groundwater;
    const int n = p.numnod;
    const double dt = in.dt;
    const double ksat1 = p.layerOf(1).KSAT;

    // 1. Conductivity at the air-dry surface.
    const double thetaAtm = THENODE(p, s, 1, kHATM);
    const double katm = HCONODE(p, s, errors, 1, thetaAtm);
    if (errors.GETERRORSTATUS() != 0) return false;

    // 2-3. Potential top flux.
    top.qtopPrevious = s.QTOP;
    top.pondedEvaporation = 0;
    s.QTOP = s.EVAMAX - (in.NETRAIN + in.IRRFLUX) * (1.0 - cracks.areaFraction) + top.correctionRate;
    if (s.POND > 1.0e-6) s.QTOP -= (s.POND - cracks.surfaceToCracks) / dt;

    // 4. A sudden change from evaporation to strong infiltration on a dry surface.
    if (dt > in.dtmin + 1.0e-9 && s.POND < 1.0e-7 && top.qtopPrevious > 0.001 && s.QTOP < -1.0) {
        RESTARTFLAG = 1;
        return true;
    }

    // 5. Limits of evaporation and infiltration.
    const double kav = 0.5 * (katm + s.KC[1]);
    const double qevmax = (s.H[1] - kHATM) * kav / p.DNODE[1] - kav;
    s.KMEAN[1] = 0.5 * (ksat1 + s.KC[1]);
    // At least KSAT(1). In the fallback of the solver a saturated top compartment (a perched
    // zone reaching the surface) takes in no more than its head allows: forced in at KSAT(1)
    // its head rises without bound (the solver's test H(1) <= 50 cm can never pass), and the
    // surface turns into a ponding head instead.
    const double headCapacity = (s.POND - s.H[1]) * s.KMEAN[1] / p.DNODE[1] + s.KMEAN[1];
    const bool headLimited = top.headLimitedInfiltration && s.H[1] >= 0.0;
    const double qinfmax = headLimited ? std::min(ksat1, headCapacity) : std::max(ksat1, headCapacity);
    const double q = std::max(std::min(s.QTOP, qevmax), -qinfmax);

    // 6. Net gain of the profile in the step.
    double v = dt * (s.QBOT - q - s.QROSUM - s.QDRAIN + cracks.totalInflow);
    if (gw.PERCHED == 1 && gw.perchedTop >= 1) v = dt * (s.QFLUX[gw.perchedTop + 1] - q);

    // 7. Flux type unless changed below; all compartments saturated?
    top.topType = 0;
    top.allSaturated = 1;
    for (int i = 1; i <= n; ++i) {
        if (s.H[i] < 0.0) {
            top.allSaturated = 0;
            break;
        }
    }

    auto pondingHead = [&] {
        if (top.noPondingHead) return;
        top.topType = 1;
        top.HSURF = s.POND;
        s.KMEAN[1] = 0.5 * (ksat1 + s.KC[1]);
    };
    auto dryHead = [&] {
        top.topType = 1;
        top.HSURF = kHATM;
        s.KMEAN[1] = kav;
    };

    if (top.allSaturated == 0) {
        // 8. Free pore space of the profile, or of the zone above a perched water table.
        double space = 0.0;
        if (gw.PERCHED == 1 && gw.perchedTop >= 1) {
            for (int i = 1; i <= gw.perchedTop; ++i) {
                const SoilLayer& L = p.layerOf(i);
                space += (s.SATWC[i] - s.THETA[i] - (1.0 - s.FMOB[i]) * L.thetim) * p.dz[i];
            }
        } else {
            space = p.poreVolume - s.storage;
        }
        // A profile that cannot hold the step's water ponds the excess: the surface takes the
        // head of that excess, v - s, with the saturated conductivity; with a given groundwater
        // level (option 1) above the surface the pond is that level (a flooded field, water
        // from outside). A ponding head that takes in more than the water at the surface (what
        // fell and what was there) is undone by the solver, which solves the step again with
        // noPondingHead set.
        const bool levelAboveSurface = task.bottom.swbotb == 1 && task.bottom.givenLevel > 0.0;
        const bool excessHead = space <= v && (levelAboveSurface || !top.noPondingHead);
        if (excessHead) {
            top.topType = 1;
            top.HSURF = levelAboveSurface ? task.bottom.givenLevel : v - space;
            s.KMEAN[1] = ksat1;
        } else if (s.QTOP < 0.0) {
            if (s.QTOP < -qinfmax) pondingHead();
        } else if (s.QTOP > qevmax) {
            dryHead();
            if (qevmax > 0.0 && s.EVAMAX > 0.0) top.pondedEvaporation = 1;
        }
        return true;
    }

    // 9. All compartments saturated.
    if (v > -1.0e-6 && !top.noPondingHead) {
        top.topType = 1;
        top.HSURF = v;
        s.KMEAN[1] = ksat1;
    } else if (dt > in.dtmin + 0.001) {
        RESTARTFLAG = 1;
    } else if (s.QTOP < 0.0 && s.QTOP < -qinfmax && s.QTOP < -ksat1) {
        pondingHead();
    } else if (s.QTOP > qevmax) {
        dryHead();
        if (s.EVAMAX > 0.0) top.pondedEvaporation = 1;
    }
    return true;
}

}  // namespace orvan::soil
