/*
 * Turns a groundwater level and ponding depth into the flux of each drainage level. BOCODRB
 * chooses by dramet between a table lookup, a drain formula that divides the head by a sum of
 * resistances, and a loop that applies one resistance per level. The first two write just
 * QDRLEV[1], and elements that a method does not write keep what the caller left there. Only the
 * drain formula can return false, after it has registered a fatal error.
 */
#include "drainage/bocodrb.hpp"

#include <algorithm>
#include <cmath>

#include "core/dates.hpp"
#include "core/error_registry.hpp"

namespace orvan::drainage {

namespace {

constexpr double kTwoPi = 6.28318;
constexpr double kPi = 3.14159;
constexpr double kPiSquared = 9.8695877281;
constexpr double kSurfaceLevel = 1.0e-7;  // |GWL| below this: groundwater at the surface (cm)
constexpr double kDryLevel = 0.001;       // water depth of a dry open water course (cm)

// The table is a flat vector of x, y pairs, and AFGEN is given the count of numbers, not of pairs:
// 4 for two pairs.
double tableValue(const std::vector<double>& table, double x) {
    if (table.empty()) return 0.0;
    return AFGEN(table, static_cast<int>(table.size()), x);
}

// Hooghoudt's equivalent depth (cm) of a layer of thickness DBOT below drains of spacing L.
double equivalentDepth(double DBOT, double L, double wetper) {
    const double x = kTwoPi * DBOT / L;
    // A layer this thin skips the formulas, as the form for small x divides by x.
    if (x < 1.0e-6) return DBOT;
    double F = std::log(L / wetper);
    // With L = 1000, DBOT = 250 and wetper = 30, x is 1.571, the series adds 0.181 to ln(33.3) =
    // 3.507, and DEQ becomes 392.7 / 3.688 = 106.5 cm.
    if (x > 0.5) {
        for (int n = 1; n <= 5; n += 2) {
            const double e = std::exp(-2.0 * n * x);
            F += 4.0 * e / (n * (1.0 - e));
        }
    } else {
        F += kPiSquared / (4.0 * x) + std::log(x / kTwoPi);
    }
    const double DEQ = kPi * 0.125 * L / F;
    // A wetper large against L can make F negative; the clamp turns that into 0. It needs DBOT >=
    // 0, which drainFormula checks first.
    return std::clamp(DEQ, 0.0, DBOT);
}

// Radial resistance (d), at least 0.
double radialResistance(double L, double kh, double kv, double ratio) {
    return std::max(0.0, L / (kPi * std::sqrt(kh * kv)) * std::log(ratio));
}

bool drainFormula(const BasicDrainage& d, double GWL, double POND, ErrorRegistry& errors, double& q) {
    const double L = d.spacing;
    double DH = GWL - d.zbotdr;
    if (std::fabs(GWL) < kSurfaceLevel) DH += POND;
    // With zbotdr = -100, L = 2000 and basegw = -1000, the base is cut off at -600, so DBOT is 500
    // and not 900.
    const double ZBASE = std::max(d.basegw, d.zbotdr - 0.25 * L);
    const double DBOT = d.zbotdr - ZBASE;
    if (DBOT < 0.0) {
        errors.SETFATALERROR(9999, "DBOT negative", "BOCODRB");
        return false;
    }
    q = 0.0;
    // This also keeps the zero head out of the divisor of ipos 1.
    if (DH < 1.0e-10) return true;

    double RES = 0.0;
    switch (d.ipos) {
        case 1:
            RES = L * L / (4.0 * d.khtop * std::fabs(DH)) + d.entres;
            break;
        case 2:
        case 3: {
            const double DEQ = equivalentDepth(DBOT, L, d.wetper);
            const double K = d.ipos == 2 ? d.khtop : d.khbot;
            RES = L * L / (8.0 * K * DEQ + 4.0 * d.khtop * std::fabs(DH)) + d.entres;
            break;
        }
        case 4: {
            if (d.zbotdr > d.zintf) {
                errors.SETFATALERROR(9999, "check ZINTF and ZBOTDR", "BOCODRB");
                return false;
            }
            // With GWL = -50, zintf = -80 and zbotdr = -120, water passes 30 cm of the top layer
            // and 40 cm of the bottom layer.
            const double RV = std::max(0.0, GWL - d.zintf) / d.kvtop +
                              std::max(0.0, std::min(d.zintf, GWL) - d.zbotdr) / d.kvbot;
            const double RH = L * L / (8.0 * d.khbot * DBOT);
            const double RR = radialResistance(L, d.khbot, d.kvbot, DBOT / d.wetper);
            RES = RH + RV + RR + d.entres;
            break;
        }
        case 5: {
            if (d.zbotdr < d.zintf) {
                errors.SETFATALERROR(9999, "check ZINTF and ZBOTDR", "BOCODRB");
                return false;
            }
            const double top = std::max(0.0, d.zbotdr - d.zintf);
            const double bottom = std::max(0.0, d.zintf - ZBASE);
            const double RV = std::max(0.0, GWL - d.zbotdr) / d.kvtop;
            const double RH = L * L / (8.0 * d.khtop * top + 8.0 * d.khbot * bottom);
            const double RR = radialResistance(L, d.khtop, d.kvtop, d.geofac * top / d.wetper);
            RES = RH + RV + RR + d.entres;
            break;
        }
        default:
            return true;
    }
    if (std::isfinite(RES) && RES > 0.0) q = DH / RES;
    return true;
}

double resistanceLevel(const ResistanceLevel& lev, double GWL, double POND, double T) {
    bool dry = false;
    double DH = GWL - lev.zbotdr;
    if (lev.swdtyp == kOpenWater) {
        const double WL = tableValue(lev.levelTable, T + 1.0);
        dry = WL - lev.zbotdr < kDryLevel;
        if (!dry) DH = GWL - WL;
    }
    if (std::fabs(GWL) < kSurfaceLevel) DH += POND;
    // The swallo test must precede the division, since the reader accepts infres = 0 for a level
    // that only drains.
    if (DH < 0.0) return dry || lev.swallo == kDrainOnly ? 0.0 : DH / lev.infres;
    return lev.swallo == kInfiltrateOnly ? 0.0 : DH / lev.drares;
}

}  // namespace

bool BOCODRB(const BasicDrainage& d, double GWL, double POND, double T, ErrorRegistry& errors,
             std::array<double, kMaxLevels + 1>& QDRLEV) {
    switch (d.dramet) {
        case 1:
            QDRLEV[1] = tableValue(d.fluxTable, std::fabs(GWL));
            return true;
        case 2:
            return drainFormula(d, GWL, POND, errors, QDRLEV[1]);
        case 3:
            for (int i = 1; i <= d.NRLEVS; ++i)
                QDRLEV[static_cast<std::size_t>(i)] =
                    resistanceLevel(d.levels[static_cast<std::size_t>(i)], GWL, POND, T);
            return true;
        default:
            return true;
    }
}

}  // namespace orvan::drainage
