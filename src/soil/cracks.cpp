#include "soil/cracks.hpp"

#include <algorithm>
#include <cmath>

#include "datafile/messages.hpp"
#include "core/stop.hpp"
#include "model/hydraulics.hpp"

namespace orvan::soil {

namespace {

constexpr double kSwollenMargin = 0.01;        // below THSAT by which a compartment counts as swollen
constexpr double kCrackedZoneMargin = 1.0e-4;  // below thetcr by which a compartment is in the cracked zone
constexpr double kFitTolerance = 0.001;        // change of x that ends the fit
constexpr int kMaxFitSteps = 100;
constexpr double kFitResidual = 0.01;  // relative miss of e(moisr1) = moisr1 + moisrd allowed
// Crack fractions at most this far outside 0..1 are limited without a warning: the fitted
// exponential branch meets moisr1 + moisrd only to the tolerance of its iteration, so a
// characteristic that closes the cracks at moisr1 dips a little below 0 just under it.
constexpr double kWarnMargin = 1.0e-3;

// Water of the whole compartment: mobile plus immobile.
double totalWater(const SoilProfile& p, const SoilWaterState& s, int i) {
    return s.THETA[i] + (1.0 - s.FMOB[i]) * p.layerOf(i).thetim;
}

bool swollen(const SoilProfile& p, const SoilWaterState& s, int i) {
    return totalWater(p, s, i) > p.layerOf(i).THSAT - kSwollenMargin;
}

// The characteristic limited to 0..1, with one warning per layer the first time a limit applies.
CrackFractions limitedFractions(const SoilProfile& p, int layer, double theta, CrackTerms& cracks,
                                datafile::IoState& io) {
    CrackFractions f = shrinkageCharacteristic(p, layer, theta);
    const CrackFractions raw = f;
    f.volume = std::clamp(f.volume, 0.0, 1.0);
    f.area = std::clamp(f.area, 0.0, 1.0);
    if (!std::isfinite(raw.volume) || !std::isfinite(raw.area)) f = CrackFractions{};
    const bool limited =
        std::fabs(f.volume - raw.volume) > kWarnMargin || std::fabs(f.area - raw.area) > kWarnMargin;
    if (limited && !cracks.clampWarned[static_cast<std::size_t>(layer)]) {
        cracks.clampWarned[static_cast<std::size_t>(layer)] = true;
        datafile::WARNING(io, "Crack",
                          "layer " + std::to_string(layer) +
                              ": the shrinkage characteristic gives a crack volume or area outside 0..1;"
                              " limited to 0..1 (check shrina, moisr1, moisrd, geomf)");
    }
    return f;
}

// Lateral infiltration of a compartment whose crack volume is filled to the fraction `filled`.
double lateralInflow(const SoilProfile& p, const SoilWaterState& s, int i, double kc, double zcb,
                     double filled) {
    return -24.0 * kc * p.dz[i] * (s.H[i] - (p.Z[i] - zcb)) * filled / (p.diampol * p.diampol);
}

}  // namespace

CrackFractions shrinkageCharacteristic(const SoilProfile& p, int layer, double theta) {
    const double thsat = p.layers[static_cast<std::size_t>(layer)].THSAT;
    const double solid = 1.0 - thsat;
    const double v = theta / solid;
    const double e = v < p.moisr1 ? p.SHRA * v + p.shrina * std::exp(-p.SHRB * v) : p.moisr1 + p.moisrd;
    const double vs = thsat - e * solid;
    const double vertical = std::pow(1.0 - vs, 1.0 / p.geomf);
    const double volume = vs - (1.0 - vertical);
    return {volume, volume / vertical};
}

ShrinkageFit fitShrinkage(double s, double m, double d) {
    ShrinkageFit fit;
    if (s <= 0.0 || m <= 0.0) {
        fit.problem = "shrina and moisr1 must be above 0";
        return fit;
    }
    if (d >= s) {
        fit.problem = "moisrd must be below shrina (the characteristic has no solution)";
        return fit;
    }
    double x = -std::log((d + 0.3 * m) / s) / m;
    bool converged = false;
    while (fit.iterations < kMaxFitSteps) {
        const double ex = std::exp(-x * m);
        const double f = (s * m * x + s) * ex - d;
        const double g = (2.0 * s * m - s * m * m * x) * ex;
        const double next = x - f / g;
        ++fit.iterations;
        if (!std::isfinite(next)) break;
        converged = std::fabs(next - x) <= kFitTolerance;
        x = next;
        if (converged) break;
    }
    if (!converged) {
        fit.problem = std::isfinite(x) && fit.iterations >= kMaxFitSteps
                          ? "the shrinkage characteristic does not converge in 100 iterations"
                          : "the shrinkage characteristic gives no finite exponent";
        return fit;
    }
    const double shra = 1.0 + x * s * std::exp(-x * m);
    const double em = shra * m + s * std::exp(-x * m);
    if (!std::isfinite(shra) || !(std::fabs(em - (m + d)) <= kFitResidual * (m + d))) {
        fit.problem = "the shrinkage characteristic found does not pass through moisr1 + moisrd at moisr1";
        return fit;
    }
    if (!(x < 0.0)) {
        // f has a second, positive root; the characteristic of a shrinking clay takes the negative one.
        fit.problem =
            "the shrinkage characteristic found has a positive exponent SHRB: the iteration ended on the "
            "other root of its equation";
        return fit;
    }
    fit.ok = true;
    fit.SHRB = x;
    fit.SHRA = shra;
    return fit;
}

int crackReferenceCompartment(const SoilProfile& p) {
    // The centres as the profile geometry computes them, Z(i) = Z(i-1) - (dz(i-1) + dz(i))/2, so
    // that a zncrack at a centre selects the compartment the rest of the model places there.
    double centre = -0.5 * p.dz[1];
    for (int i = 1; i <= p.numnod; ++i) {
        if (i > 1) centre -= 0.5 * (p.dz[i - 1] + p.dz[i]);
        if (centre <= p.zncrack) return i;
    }
    return 0;
}

std::vector<std::string> crackParameterProblems(const SoilProfile& p) {
    std::vector<std::string> problems;
    if (p.geomf <= 0.0) problems.push_back("geomf must be above 0 with swcrack = 1");
    if (p.diampol <= 0.0) problems.push_back("diampol must be above 0 with swcrack = 1");
    if (crackReferenceCompartment(p) == 0)
        problems.push_back("zncrack lies below the centre of the lowest compartment");
    const ShrinkageFit fit = fitShrinkage(p.shrina, p.moisr1, p.moisrd);
    if (!fit.ok) problems.push_back(fit.problem + " (shrina, moisr1, moisrd)");
    return problems;
}

void initialCrackState(SoilProfile& p, SoilWaterState& s) {
    const std::vector<std::string> problems = crackParameterProblems(p);
    if (!problems.empty()) throw Stop("Crack parameters: " + problems.front());
    const ShrinkageFit fit = fitShrinkage(p.shrina, p.moisr1, p.moisrd);
    p.SHRB = fit.SHRB;
    p.SHRA = fit.SHRA;
    p.KCRACK = crackReferenceCompartment(p);
    for (int i = 1; i <= p.numnod; ++i) s.QCRIN[i] = 0.0;
    s.crackStorage = 0.0;
    s.crackStoragePrevious = 0.0;
}

bool CRACK(const SoilProfile& p, SoilWaterState& s, CrackTerms& c, ErrorRegistry& errors,
           datafile::IoState& io, const CrackStepInput& in) {
    const int n = p.numnod;

    // 1. Opening at the surface.
    const int k = p.KCRACK;
    if (swollen(p, s, k)) {
        c.areaFraction = 0.0;
        c.surfaceToCracks = 0.0;
    } else {
        c.areaFraction = limitedFractions(p, p.LAYER[k], totalWater(p, s, k), c, io).area;
        c.surfaceToCracks = s.POND;
    }

    // 2. Start of the lateral infiltration.
    std::fill(s.QCRIN.begin() + 1, s.QCRIN.begin() + n + 1, 0.0);
    c.totalInflow = 0.0;
    c.crackLevel = 0.0;
    c.crackBottom = 0.0;

    // 3. Bottom of the cracked zone.
    int icb = 1;
    for (int i = n; i >= 2; --i) {
        if (totalWater(p, s, i) <= p.layerOf(i).thetcr - kCrackedZoneMargin) {
            icb = i;
            break;
        }
    }
    const double stored = s.crackStorage;
    if (!(icb == 1 && swollen(p, s, 1))) {
        // 4-5. Crack bottom, then the crack water from the bottom upward.
        const double zcb = p.Z[icb] - 0.5 * p.dz[icb];
        c.crackBottom = zcb;
        double cv = 0.0;
        for (int i = icb; i >= 1; --i) {
            if (swollen(p, s, i)) continue;
            const double vc = limitedFractions(p, p.LAYER[i], totalWater(p, s, i), c, io).volume * p.dz[i];
            // Without crack volume there is no crack wall to infiltrate through.
            if (vc <= 0.0) continue;
            cv += vc;
            if (cv < stored) {
                const double kc = HCONODE(p, s, errors, i, s.THETA[i]);
                if (errors.GETERRORSTATUS() != 0) return false;
                s.QCRIN[i] = lateralInflow(p, s, i, kc, zcb, 1.0);
                c.totalInflow += s.QCRIN[i];
                continue;
            }
            // The crack water ends in this compartment, whose lower boundary is the level's base.
            const double filled = (stored - (cv - vc)) / vc;
            c.crackLevel = p.Z[i] - 0.5 * p.dz[i] + filled * p.dz[i];
            const double kc = HCONODE(p, s, errors, i, s.THETA[i]);
            if (errors.GETERRORSTATUS() != 0) return false;
            s.QCRIN[i] = lateralInflow(p, s, i, kc, zcb, filled);
            c.totalInflow += s.QCRIN[i];
            break;
        }
    }

    // 6. Bypass flow.
    c.bypassFlow = p.rapcoef * stored;

    // 7. The cracks cannot give more than they hold in the step.
    const double outflow = (c.bypassFlow + c.totalInflow) * in.dt;
    const double available = stored + c.surfaceToCracks + (in.NETRAIN + in.IRRFLUX) * c.areaFraction * in.dt;
    if (outflow > available && outflow > 0.0) {
        const double f = std::max(available, 0.0) / outflow;
        c.bypassFlow *= f;
        c.totalInflow *= f;
        for (int i = 1; i <= n; ++i) s.QCRIN[i] *= f;
    }
    return true;
}

void updateCrackStorage(SoilWaterState& s, const CrackTerms& c, const CrackStepInput& in) {
    s.crackStoragePrevious = s.crackStorage;
    s.crackStorage += c.surfaceToCracks +
                      ((in.NETRAIN + in.IRRFLUX) * c.areaFraction - c.totalInflow - c.bypassFlow) * in.dt;
    if (s.crackStorage < 0.0) s.crackStorage = 0.0;
}

}  // namespace orvan::soil
