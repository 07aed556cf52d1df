/*
 * Builds the level-storage table of the open secondary channels and converts levels to storages
 * and back by linear interpolation between its rows. Rows run downward, from 100 cm above the
 * surface to the deepest secondary bottom, and both searches rely on that order. The remaining
 * functions look up a q-h table, a management period, the supply it grants and a soil compartment;
 * no state is kept between calls.
 */
#include "drainage/surface_tables.hpp"

#include "core/error_registry.hpp"

namespace orvan::drainage {

namespace {

constexpr int kFatalCode = 9999;

// Wetted cross-section (cm2) of an open channel of level `lev` with water at level z.
double wettedSection(const SurfaceLevel& lev, double z) {
    if (z <= 0.0) {
        const double d = z - lev.zbotdr;
        return d * (lev.widthr + d / lev.taludr);
    }
    // Above the surface the filled trapezoid carries a column with vertical sides and the top
    // width: widthr 50, zbotdr -100, taludr 1 and z 10 give 100 * 150 + 10 * 250 = 17500 cm2.
    const double D = -lev.zbotdr;
    return D * (lev.widthr + D / lev.taludr) + z * (lev.widthr + 2.0 * D / lev.taludr);
}

}  // namespace

StorageTable buildStorageTable(const SurfaceWaterSystem& sys,
                               const std::array<double, kMaxSurfaceLevels + 1>& L) {
    StorageTable t;
    const double bottom = sys.deepestSecondaryBottom();
    t.level[1] = 100.0;
    t.level[2] = 0.0;
    // A deepest bottom of -120 cm puts row 3 at -6 cm and the last row at -120 cm.
    for (int k = 3; k <= kStorageRows; ++k) t.level[static_cast<std::size_t>(k)] = (k - 2) * bottom / 20.0;
    for (int k = 1; k <= kStorageRows; ++k) {
        const double z = t.level[static_cast<std::size_t>(k)];
        double storage = 0.0;
        for (int i = sys.NRPRI + 1; i <= sys.nrsrf; ++i) {
            const SurfaceLevel& lev = sys.levels[static_cast<std::size_t>(i)];
            if (lev.swdtyp == kOpenChannel && z > lev.zbotdr)
                storage += wettedSection(lev, z) / L[static_cast<std::size_t>(i)];
        }
        t.storage[static_cast<std::size_t>(k)] = storage;
    }
    return t;
}

double WSTLEV(double z, const StorageTable& t, ErrorRegistry& errors) {
    if (z < t.level[kStorageRows]) {
        errors.SETFATALERROR(kFatalCode, "surface water level below bottom of table", "WSTLEV");
        return 0.0;
    }
    if (z > t.level[1]) {
        errors.SETFATALERROR(kFatalCode, "surface water level above bottom of table", "WSTLEV");
        return 0.0;
    }
    for (std::size_t r = 1; r < kStorageRows; ++r) {
        if (t.level[r + 1] <= z && z <= t.level[r])
            return t.storage[r + 1] +
                   (t.storage[r] - t.storage[r + 1]) * (z - t.level[r + 1]) / (t.level[r] - t.level[r + 1]);
    }
    return 0.0;
}

double WLEVST(double s, const StorageTable& t, ErrorRegistry& errors) {
    if (s < t.storage[kStorageRows]) {
        errors.SETFATALERROR(kFatalCode, "surface water storage below bottom of table", "WLEVST");
        return 0.0;
    }
    if (s > t.storage[1]) {
        errors.SETFATALERROR(kFatalCode, "surface water storage above top of table", "WLEVST");
        return 0.0;
    }
    for (std::size_t r = 1; r < kStorageRows; ++r) {
        if (t.storage[r + 1] <= s && s <= t.storage[r]) {
            const double span = t.storage[r] - t.storage[r + 1];
            // Rows of equal storage would divide by zero here; the lower row's level is taken
            // instead.
            if (span <= 0.0) return t.level[r + 1];
            return t.level[r + 1] + (t.level[r] - t.level[r + 1]) * (s - t.storage[r + 1]) / span;
        }
    }
    return t.level[kStorageRows];
}

double QHTAB(double z, const ManagementPeriod& p) {
    if (p.qhCount < 2) return p.qhDischarge[1];
    // Rows must run from high to low level. With levels 0, -50, -80, discharges 2, 1, 0 and z =
    // -60 the search stops at k = 3, giving 0 + 1 * 20 / 30 = 0.67; z = 10 stops at k = 2 and
    // gives 1 + 1 * 60 / 50 = 2.2.
    int k = 2;
    while (k < p.qhCount && p.qhLevel[static_cast<std::size_t>(k)] > z) ++k;
    const auto hi = static_cast<std::size_t>(k - 1), lo = static_cast<std::size_t>(k);
    return p.qhDischarge[lo] +
           (p.qhDischarge[hi] - p.qhDischarge[lo]) * (z - p.qhLevel[lo]) / (p.qhLevel[hi] - p.qhLevel[lo]);
}

int managementPeriod(const SurfaceWaterSystem& sys, int day) {
    // Relies on period ends that rise with p: with ends 90 and 200, day 90 falls in period 1 and
    // day 91 in period 2.
    for (int p = 1; p <= sys.nmper; ++p)
        if (day <= sys.period(p).periodEnd) return p;
    return 0;
}

double grantedSupplyCapacity(const SurfaceWaterSystem& sys, const ManagementPeriod& period, double target) {
    // The margin of 0.0001 cm makes a supply level equal to the bottom count as dry; WLEVBAL tests
    // its supply level with the same margin.
    return target - period.wldip > sys.deepestSecondaryBottom() + 0.0001 ? period.wscap : 0.0;
}

int HDEPTHNODE(const soil::SoilProfile& profile, double depth) {
    double lower = 0.0;
    for (int i = 1; i <= profile.numnod; ++i) {
        lower -= profile.dz[static_cast<std::size_t>(i)];
        if (lower <= depth) return i;
    }
    return profile.numnod;
}

}  // namespace orvan::drainage
