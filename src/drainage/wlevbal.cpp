/*
 * Advances the secondary reservoir by one time step in one of two ways. With a managed weir, the
 * period and its target level are chosen first, then the storage reachable with and without supply
 * is compared with the storages at supply and target level, and that comparison decides between
 * supply, rest and outflow. With a prescribed level, supply or outflow is what remains of the
 * balance. Both convert levels and storages through the same table and add the rates to the
 * cumulative sums at the end, after the checks that can stop the step.
 */
#include "drainage/wlevbal.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "drainage/surface_tables.hpp"
#include "core/dates.hpp"
#include "core/error_registry.hpp"
#include "textfmt/fixed_format.hpp"

namespace orvan::drainage {

namespace {

constexpr int kCode = 9999;
constexpr const char* kSource = "WLEVBAL";

bool failed(const ErrorRegistry& errors) {
    // Looks at the status of the whole registry, so an error registered earlier in the run stops
    // the step as well.
    return errors.GETERRORSTATUS() != 0;
}

// Discharge (cm/d) over the weir of the period with the water at `level` (not below the crest).
double weirDischarge(const SurfaceWaterSystem& sys, const ManagementPeriod& mp, double level) {
    if (sys.swqhr == 2) return QHTAB(level, mp);
    const double head = level - mp.hbweir;
    // Without the test a level below the crest would raise a negative head to a power, which is
    // not a number for a fractional exponent.
    return head > 0.0 ? mp.alphaw * std::pow(head, mp.betaw) : 0.0;
}

// The target an automatic weir chooses on an adjustment day: the highest phase whose three
// criteria hold, phase 1 at the least. Records the air volume and the head it compared.
double automaticTarget(const ManagementPeriod& mp, double GWL, const soil::SoilProfile& profile,
                       const soil::SoilWaterState& water, SurfaceWaterReservoir& res) {
    // The three criteria share n, and each search goes on from where the one before stopped, so
    // the phase can only fall. If nphase is 4, groundwater allows 3 and air volume 2, the head is
    // tested from phase 2 down.
    int n = mp.nphase;
    while (n >= 2 && GWL > mp.gwlcrit[static_cast<std::size_t>(n)]) --n;
    double air = 0.0;
    for (int i = 1; i <= profile.numnod; ++i) {
        const auto k = static_cast<std::size_t>(i);
        // Pore space not filled with water times the thickness: (0.40 - 0.30) * 10 cm adds 1 cm of
        // air.
        air += (water.SATWC[k] - water.THETA[k]) * std::fabs(profile.dz[k]);
    }
    res.VTAIR = air;
    while (n >= 2 && res.VTAIR < mp.vcrit[static_cast<std::size_t>(n)]) --n;
    res.HWLMAN = water.H[static_cast<std::size_t>(mp.hdepthNode)];
    while (n >= 2 && res.HWLMAN > mp.hcrit[static_cast<std::size_t>(n)]) --n;
    return mp.wlsman[static_cast<std::size_t>(std::max(n, 1))];
}

// The target of the step: the crest of a fixed weir, or that of an automatic weir.
void setTarget(const ManagementPeriod& mp, const ReservoirStepInputs& in, const soil::SoilProfile& profile,
               const soil::SoilWaterState& water, SurfaceWaterReservoir& res) {
    const double previous = res.WLST;
    if (mp.swman == kFixedWeir) {
        res.WLST = mp.hbweir;
        return;
    }
    // An adjustment is due when T + 1 is a multiple of intwl: with intwl 7, T = 6 gives 1 and
    // adjusts, T = 7 gives 1.14 and does not. The tolerance absorbs rounding of summed time steps,
    // and lastAdjustmentDay stops a second adjustment by another short step close to the same
    // moment.
    const double cycles = (in.T + 1.0) / mp.intwl;
    const int day = static_cast<int>(std::lround(in.T));
    const bool adjustmentDay = res.FIRSTCALL == 0 || (std::fabs(cycles - std::round(cycles)) < 1.0e-5 &&
                                                      day != res.lastAdjustmentDay);
    if (!adjustmentDay) return;
    res.lastAdjustmentDay = day;
    // From a previous target of -70 to a chosen one of -100, dropr 2 and intwl 7 allow a fall to
    // -84. A higher target is taken at once.
    const double target = automaticTarget(mp, in.GWL, profile, water, res);
    // A falling target moves at most dropr per day of the adjustment interval.
    if (target < previous && mp.dropr > 0.001)
        res.WLST = std::max(previous - mp.dropr * mp.intwl, target);
    else
        res.WLST = target;
}

void addToSums(const ReservoirStepInputs& in, SurfaceWaterReservoir& res) {
    // Runoff and rapid drainage are not added here; the balance check takes them from the soil's
    // own sums.
    res.CQDRD += in.QDRTOT * in.dt;
    res.CQSUPP += res.QSUPP * in.dt;
    res.CQOUT += res.QOUT * in.dt;
}

// Shifts the level history and registers, once per sub-run, a level that swings up and down by
// more than osswlm. The test starts when the history holds four levels of the sub-run (the
// zeros it starts with are no levels the reservoir had).
void oscillationTest(const SurfaceWaterSystem& sys, const ReservoirStepInputs& in, SurfaceWaterReservoir& res,
                     ErrorRegistry& errors) {
    auto& w = res.WLSHIST;
    w = {w[1], w[2], w[3], res.WLS};
    res.levelsInHistory = std::min(res.levelsInHistory + 1, 4);
    // The middle change must exceed osswlm and run against both its neighbours: levels -80, -70,
    // -85, -72 change by +10, -15, +13, so an osswlm of 10 registers an oscillation.
    const double D = w[2] - w[1];
    if (res.levelsInHistory == 4 && (w[1] - w[0]) * D < 0.0 && (w[3] - w[2]) * D < 0.0 &&
        std::fabs(D) > sys.osswlm && !res.oscillationRegistered) {
        res.oscillationRegistered = true;
        int month = 0, dayOfMonth = 0;
        NRTODA(in.IYEAR, in.DAYNR, month, dayOfMonth);
        errors.SETERROR(kCode,
                        "sw-level oscillation; advise: reduction of dtmax; first on " +
                            textfmt::I(dayOfMonth, 2, 2) + "/" + textfmt::I(month, 2, 2) + "/" +
                            textfmt::I(in.IYEAR, 4),
                        kSource);
    }
}

// Outflow over the weir when the storage without supply and outflow, S0, exceeds the target's.
bool outflow(const SurfaceWaterSystem& sys, const ManagementPeriod& mp, const ReservoirStepInputs& in,
             double QIN, double STARGET, SurfaceWaterReservoir& res, ErrorRegistry& errors) {
    const double dt = in.dt;
    res.QSUPP = 0.0;
    if (mp.swman == kAutomaticWeir) {
        // The outflow that ends the step exactly at the target: WST 10, STARGET 10.2, QIN 2,
        // RUNOFF 0.1 and dt 0.5 give (10 - 10.2 + 1 + 0.1) / 0.5 = 1.8 cm/d.
        const double QOUT = (res.WST - STARGET + QIN * dt + in.RUNOFF) / dt;
        // Capacity of the weir at the level of the start of the step (none below the crest).
        const double QCAP = sys.swqhr == 1 ? weirDischarge(sys, mp, res.WLS) : QHTAB(res.WLST, mp);
        if (QCAP > QOUT) {
            res.QOUT = QOUT;
            res.WLS = res.WLST;
            res.WST = STARGET;
            return true;
        }
        // The weir cannot carry that outflow, so the target is given up and the level is solved
        // below, as for a fixed weir.
        res.OVERFL = 1;
    }
    const StorageTable& table = sys.STORTAB;
    const double top =
        sys.swqhr == 1 ? mp.alphaw * std::pow(table.level[1] - mp.hbweir, mp.betaw) : mp.qhDischarge[1];
    // If the inflow alone exceeds the discharge at the highest level, the step is ended as an
    // overflow before the search starts.
    if (QIN + in.RUNOFF / dt > top) {
        errors.SETFATALERROR(kCode, "surface water system has overflowed!", kSource);
        return false;
    }
    // Halves the range between crest and table top until level, discharge and storage agree. A
    // crest at -80 starts with 180 cm and needs 18 halvings to get below 0.001 cm.
    double lo = mp.hbweir, hi = table.level[1], mid = lo, q = 0.0, snew = res.WST;
    do {
        mid = (lo + hi) * 0.5;
        const double smid = WSTLEV(mid, table, errors);
        if (failed(errors)) return false;
        q = weirDischarge(sys, mp, mid);
        snew = (QIN - q) * dt + res.WST + in.RUNOFF;
        // Less water left than the table holds at mid means the true level lies lower; otherwise
        // it lies at mid or higher.
        if (snew < smid)
            hi = mid;
        else
            lo = mid;
    } while (hi - lo > 0.001);
    res.WLS = mid;
    // The storage from the balance is kept, not the table's value at mid, so that it matches QOUT
    // despite the tolerance of the search.
    res.WST = snew;
    res.QOUT = q;
    return true;
}

}  // namespace

bool WLEVBAL(const SurfaceWaterSystem& sys, const ReservoirStepInputs& in, const soil::SoilProfile& profile,
             const soil::SoilWaterState& water, SurfaceWaterReservoir& res, ErrorRegistry& errors) {
    const double dt = in.dt;
    const StorageTable& table = sys.STORTAB;
    const double bottom = sys.deepestSecondaryBottom();
    res.OVERFL = 0;
    // Saved before setTarget overwrites WLST, so that a change of target can be counted.
    const double previousTarget = res.WLST;

    // Day indices count from 1 while T counts from 0: T = 0.5 belongs to day 1.
    res.IMPER = managementPeriod(sys, static_cast<int>(std::trunc(in.T + 1.0)));
    if (res.IMPER == 0) {
        res.IMPER = 1;
        errors.SETFATALERROR(kCode, "error sw-management periods", kSource);
        return false;
    }
    const ManagementPeriod& mp = sys.period(res.IMPER);
    setTarget(mp, in, profile, water, res);
    if (std::fabs(res.WLST - previousTarget) > 1.0e-5) ++res.NUMADJ;

    const double STARGET = WSTLEV(res.WLST, table, errors);
    const double WLSUPPLY = res.WLST - mp.wldip;
    const double QSCAP = grantedSupplyCapacity(sys, mp, res.WLST);
    // Uses the same condition as grantedSupplyCapacity, so a storage of 0 goes with a capacity of
    // 0 and the table is not asked for a level below its last row.
    const double SSUPPLY = WLSUPPLY > bottom + 0.0001 ? WSTLEV(WLSUPPLY, table, errors) : 0.0;
    if (failed(errors)) return false;

    const double QIN = in.QDRTOT + in.QBYPASS;
    // SMAX is the storage with full supply, S0 without any, both before outflow. With WST 10, QIN
    // 0.2, QSCAP 0.4, dt 0.5 and no runoff they are 10.3 and 10.1; an SSUPPLY of 10.2 then takes a
    // supply of 0.2 cm/d.
    const double SMAX = (QSCAP + QIN) * dt + in.RUNOFF + res.WST;
    const double S0 = QIN * dt + in.RUNOFF + res.WST;
    // The branches run from dry to full, and each relies on the ones before having failed. A
    // deficit down to -0.1 cm counts as an empty reservoir; a larger one stops the run.
    if (SMAX < 1.0e-7) {
        if (SMAX < -0.1) {
            errors.SETFATALERROR(kCode, "error algorithm for sw falling dry", kSource);
            return false;
        }
        res.QSUPP = QSCAP;
        res.QOUT = 0.0;
        res.WST = 0.0;
        res.WLS = bottom;
    } else if (SMAX < SSUPPLY) {
        res.QSUPP = QSCAP;
        res.QOUT = 0.0;
        res.WST = SMAX;
        res.WLS = WLEVST(res.WST, table, errors);
        if (failed(errors)) return false;
    } else if (S0 <= SSUPPLY) {
        res.QSUPP = (SSUPPLY - res.WST - QIN * dt - in.RUNOFF) / dt;
        res.QOUT = 0.0;
        res.WST = SSUPPLY;
        res.WLS = WLSUPPLY;
    } else if (S0 <= STARGET) {
        res.QSUPP = 0.0;
        res.QOUT = 0.0;
        res.WST = S0;
        res.WLS = WLEVST(S0, table, errors);
        if (failed(errors)) return false;
    } else if (!outflow(sys, mp, in, QIN, STARGET, res, errors)) {
        return false;
    }

    addToSums(in, res);
    oscillationTest(sys, in, res, errors);
    // Set after a completed step, so a step that returned early still counts as the first for the
    // automatic weir.
    res.FIRSTCALL = 1;
    return true;
}

bool WBALLEV(const SurfaceWaterSystem& sys, const ReservoirStepInputs& in, SurfaceWaterReservoir& res,
             ErrorRegistry& errors) {
    const double dt = in.dt;
    const double WOLD = res.WLS;
    // The prescribed level is read for the end of the step; WOLD keeps the one at its start.
    res.WLS = AFGEN(sys.WLSTAB, static_cast<int>(sys.WLSTAB.size()), in.T + dt + 1.0);
    const double SOLD = WSTLEV(WOLD, sys.STORTAB, errors);
    const double SNEW = WSTLEV(res.WLS, sys.STORTAB, errors);
    res.WST = SNEW;
    if (failed(errors)) return false;
    // What the given change of storage leaves over. QDRTOT 0.6, no bypass or runoff, dt 0.5, SOLD
    // 10 and SNEW 10.5 give 0.3 + 10 - 10.5 = -0.2 cm, a supply of 0.4 cm/d.
    const double BAL = (in.QDRTOT + in.QBYPASS) * dt + SOLD + in.RUNOFF - SNEW;
    if (BAL > 0.0) {
        res.QOUT = BAL / dt;
        res.QSUPP = 0.0;
    } else {
        res.QSUPP = -BAL / dt;
        res.QOUT = 0.0;
    }
    addToSums(in, res);
    return true;
}

}  // namespace orvan::drainage
