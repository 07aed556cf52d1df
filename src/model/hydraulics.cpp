#include "model/hydraulics.hpp"

#include <cmath>

namespace orvan::soil {

namespace {

constexpr double kSaturatedHead = -0.01;             // cm: THENODE gives SATWC at and above it
constexpr double kSaturatedTheta = 1.0e-6;           // PRHNODE: saturated within this of SATWC
constexpr double kResidualHead = -1.0e12;            // cm: head at or below residual water content
constexpr double kMinCapacity = 1.0e-7;              // 1/cm: capacity of saturated soil
constexpr double kMinConductivity = 1.0e-10;         // cm/d: below relative saturation 0.001
constexpr double kSe99 = 0.99;                       // linear conductivity above this saturation
constexpr double kSe99Width = 0.009999999776482582;  // 1 - 0.99 in single precision
constexpr double kDiffStep = 0.0010000000474974513;  // relative step of the capacity difference
constexpr double kNoTerm = -1.0;                     // no Mualem term from the node update
constexpr int kFatalCode = 9999;
constexpr const char* kOutOfRangeText = "calculated water content outside range";

// Whether a function layer's water content `theta` of the function at head h counts as
// saturation: from a head of -0.01 cm up, as far as the function lies within the saturation
// threshold of PRHNODE (1e-6) below SATWC. For the soils of practice that is the whole band up to
// 0; a curve this steep near saturation (alpha near 1 1/cm with n below 2, where the function at
// -0.01 cm lies 1e-4 below saturation) keeps its function value in the band, so that the water
// content has no step there that the capacity does not see (such a step is water that no flux
// moves, and it ends up as an error of the water balance).
inline bool saturatedBand(double h, double sat, double theta) {
    return h >= 0.0 || (h >= kSaturatedHead && sat - theta < kSaturatedTheta);
}

// Mualem-Van Genuchten water content for given branch parameters: res + (sat - res) S,
// S = (1 + |alpha h|^n)^(-m) from the layer's table.
inline double vgTheta(const SoilLayer& L, double res, double sat, double alpha, double h) {
    if (h >= 0.0) return sat;
    const double theta = res + (sat - res) * L.vgTable.at(std::fabs(alpha * h)).se;
    return saturatedBand(h, sat, theta) ? sat : theta;
}

// x^(n-1) from x and x^n; 0 for x = 0 (an alpha scaled by a factor 0), as n > 1.
inline double powNMinus1(double x, double xn) {
    return x > 0.0 ? xn / x : 0.0;
}

// |n m alpha (sat - res) T / (1 + x^n)| = |n m alpha (sat - res) x^(n-1) / (1 + x^n)^(m+1)|, from
// T = x^(n-1) S and 1/(1 + x^n), S = (1 + x^n)^(-m).
inline double vgCapacityOfTerms(double nm, double res, double sat, double alpha, double t, double invBase) {
    return std::fabs(nm * alpha * (sat - res) * t * invBase);
}

// The same from x, x^n and S.
inline double vgCapacity(const VanGenuchtenExponents& vg, double res, double sat, double alpha, double x,
                         double xn, double se) {
    return vgCapacityOfTerms(vg.nm, res, sat, alpha, powNMinus1(x, xn) * se, 1.0 / (1.0 + xn));
}

inline double tableTheta(const SoilLayer& L, double sat, double h) {
    if (h >= kSaturatedHead) return sat;
    int k = L.ITLO;
    if (h <= L.HTAB[k]) return k / 100.0;
    // The mirrored rows beyond saturation hold positive heads, so the search ends there.
    while (k < kTableRows && h > L.HTAB[k]) ++k;
    return ((k - 1) + (h - L.HTAB[k - 1]) / (L.HTAB[k] - L.HTAB[k - 1])) / 100.0;
}

inline double tableCapacity(const SoilLayer& L, double h) {
    if (h >= 0.0) return kMinCapacity;
    int k = L.ITLO + 1;
    while (k < L.ITHI && h > L.HMID[k]) ++k;
    return L.CTAB[k - 1] + (h - L.HMID[k - 1]) * (L.CTAB[k] - L.CTAB[k - 1]) / (L.HMID[k] - L.HMID[k - 1]);
}

// Capacity of the preferential-flow option: forward difference of the water content, the
// water content at h + dh taken at the mobile fraction of h + dh.
inline double mobileCapacity(const SoilLayer& L, double alpha, double thetaNow, double h) {
    double dh = kDiffStep * (1.0 + kDiffStep * std::fabs(h));
    double h2 = h + dh;
    if (h2 > 0.0) {
        dh = -dh;
        h2 = h + dh;
    }
    const double f = mobileFraction(L, h2);
    const double theta2 = vgTheta(L, f * L.cofgen[1], f * L.cofgen[2], alpha, h2);
    return (theta2 - thetaNow) / dh;
}

inline double floorCapacity(double cap, double h) {
    return (cap < kMinCapacity && h > -1.0) ? kMinCapacity : cap;
}

// KSAT Se^l (1 - (1 - Se^(1/m))^m)^2. When the node update left its term (term >= 0), THETA(i)
// belongs to H(i) and the factor 1 - (1 - Se^(1/m))^m is taken from the layer's table at
// x = |ALPHAC h|, with its full precision also where the term approaches 1 in dry soil. The
// exponent l is 1/2 for most soils: Se^(1/2) is a square root.
inline double mualemConductivity(const SoilLayer& L, const SoilWaterState& s, int i, double se, double term) {
    const double t = term >= 0.0 ? L.vgTable.oneMinusTerm(std::fabs(s.ALPHAC[i] * s.H[i]))
                                 : 1.0 - std::pow(1.0 - std::pow(se, L.vg.invM), L.vg.m);
    const double sel = L.vg.l == 0.5 ? std::sqrt(se) : std::pow(se, L.vg.l);
    return L.cofgen[3] * sel * t * t;
}

// Conductivity of a table layer, linear in theta between the rows; sets outOfRange below the
// lowest row.
inline double tableConductivity(const SoilLayer& L, double sat, double theta, bool& outOfRange) {
    if (L.ITLO / 100.0 > theta) {
        outOfRange = true;
        return L.KTAB[L.ITLO];
    }
    if (theta >= sat - 0.001) return L.KTAB[L.ITHI];
    const double c = 100.0 * theta;
    const int k = static_cast<int>(c);
    return L.KTAB[k] + (L.KTAB[k + 1] - L.KTAB[k]) * (c - k);
}

// Conductivity; sets outOfRange for a table layer below its lowest row.
// term: (1 - Se^(1/m))^m of the compartment's last node update, or kNoTerm.
inline double conductivity(const SoilProfile& p, const SoilWaterState& s, int i, double theta, double term,
                           bool& outOfRange) {
    const SoilLayer& L = p.layerOf(i);
    if (L.isFunctionLayer()) {
        const double res = s.RESWC[i];
        const double se = (theta - res) / (s.SATWC[i] - res);
        if (se > kSe99) return L.K99 + (L.KSAT - L.K99) * (se - kSe99) / kSe99Width;
        if (se < 0.001) return kMinConductivity;
        double k = mualemConductivity(L, s, i, se, term);
        if (p.swmobi == 1) k *= s.FMOB[i];
        return k;
    }
    return tableConductivity(L, s.SATWC[i], theta, outOfRange);
}

}  // namespace

double THENODE(const SoilProfile& p, const SoilWaterState& s, int i, double h) {
    const SoilLayer& L = p.layerOf(i);
    if (L.isFunctionLayer()) return vgTheta(L, s.RESWC[i], s.SATWC[i], s.ALPHAC[i], h);
    return tableTheta(L, s.SATWC[i], h);
}

double PRHNODE(const SoilProfile& p, const SoilWaterState& s, int i, double theta) {
    if (s.SATWC[i] - theta < kSaturatedTheta) return i == 1 ? p.DNODE[1] : s.H[i - 1] + p.DNODE[i];
    const SoilLayer& L = p.layerOf(i);
    if (L.isFunctionLayer()) {
        const double res = s.RESWC[i];
        if (theta - res < kSaturatedTheta) return kResidualHead;
        const double se = (theta - res) / (s.SATWC[i] - res);
        return -std::fabs(std::pow(std::pow(se, -L.vg.invM) - 1.0, L.vg.invN) / s.ALPHAC[i]);
    }
    int k = static_cast<int>(100.0 * theta);
    if (k < 1) k = 1;
    if (k > kTableRows - 1) k = kTableRows - 1;
    return L.HTAB[k] + (theta - k / 100.0) * (L.HTAB[k + 1] - L.HTAB[k]) / 0.01;
}

double DMCNODE(const SoilProfile& p, const SoilWaterState& s, int i, double h) {
    const SoilLayer& L = p.layerOf(i);
    if (!L.isFunctionLayer()) return tableCapacity(L, h);
    if (h > -1.0e-8) return kMinCapacity;
    if (p.swmobi == 1) return floorCapacity(mobileCapacity(L, s.ALPHAC[i], s.THETA[i], h), h);
    const double alpha = s.ALPHAC[i];
    const double x = std::fabs(alpha * h);
    const VanGenuchtenTable::Powers v = L.vgTable.at(x);
    return floorCapacity(vgCapacity(L.vg, s.RESWC[i], s.SATWC[i], alpha, x, v.xn, v.se), h);
}

double HCONODE(const SoilProfile& p, const SoilWaterState& s, ErrorRegistry& errors, int i, double theta) {
    bool outOfRange = false;
    const double k = conductivity(p, s, i, theta, kNoTerm, outOfRange);
    if (outOfRange) errors.SETFATALERROR(kFatalCode, kOutOfRangeText, "HCONODE");
    return k;
}

WaterContentAndCapacity waterContentAndCapacity(const SoilProfile& p, const SoilWaterState& s, int i,
                                                double h) {
    const SoilLayer& L = p.layerOf(i);
    if (!L.isFunctionLayer()) return {tableTheta(L, s.SATWC[i], h), tableCapacity(L, h)};
    const double res = s.RESWC[i];
    const double sat = s.SATWC[i];
    const double alpha = s.ALPHAC[i];
    if (h > -1.0e-8) return {sat, kMinCapacity};
    if (p.swmobi == 1) {
        const double theta = vgTheta(L, res, sat, alpha, h);
        return {theta, floorCapacity(mobileCapacity(L, alpha, theta, h), h)};
    }
    const double x = std::fabs(alpha * h);
    const VanGenuchtenTable::Powers v = L.vgTable.at(x);
    const double function = res + (sat - res) * v.se;
    const double theta = saturatedBand(h, sat, function) ? sat : function;
    return {theta, floorCapacity(vgCapacity(L.vg, res, sat, alpha, x, v.xn, v.se), h)};
}

double mobileFraction(const SoilLayer& L, double h) {
    const double pF = h <= -1.0 ? std::log10(std::fabs(h)) : 0.0;
    const double f = L.fm1 + (pF - L.pf1) * L.FMSLOPE;
    if (f < 0.3) return 0.3;
    if (f > 1.0) return 1.0;
    return f;
}

void setMobileFraction(const SoilProfile& p, SoilWaterState& s, int i) {
    const SoilLayer& L = p.layerOf(i);
    const double f = mobileFraction(L, s.H[i]);
    s.FMOB[i] = f;
    s.RESWC[i] = f * L.cofgen[1];
    s.SATWC[i] = f * L.cofgen[2];
}

namespace {

// Last compartment of the run of compartments from first on that share its layer. The bottom
// compartment botcom of the layer ends the run when LAYER agrees with it (as the geometry sets
// it); otherwise the run is found by scanning LAYER.
int lastOfLayerRun(const SoilProfile& p, int first) {
    const int lay = p.LAYER[first];
    const int bottom = lay >= 1 && lay < static_cast<int>(p.botcom.size()) ? p.botcom[lay] : 0;
    if (bottom >= first && bottom <= p.numnod && p.LAYER[bottom] == lay &&
        (bottom == p.numnod || p.LAYER[bottom + 1] != lay) && p.LAYER[first - 1] != lay) {
        // LAYER never falls with depth, so equal ends mean the run first..bottom.
        return bottom;
    }
    int last = first;
    while (last < p.numnod && p.LAYER[last + 1] == lay) ++last;
    return last;
}

// Node update of the compartments first..last of one function layer without preferential flow.
// Per compartment, with x = |ALPHAC h|, the two powers x^n and (1 + x^n)^m give the water
// content, the capacity and, stored in term (when not null), the Mualem conductivity term
// (1 - Se^(1/m))^m = x^(n-1) / (1 + x^n)^m (as n m = n - 1).
// With shape not null it also keeps 1 - Se^(1/m) = x^n/(1 + x^n), which the slope of the
// conductivity needs.
// kTerms: term and shape are given (both), so that the loop stores them without testing.
template <bool kTerms>
void functionLayerNodesOf(const SoilLayer& L, SoilWaterState& s, int first, int last, double* term,
                          double* shape) {
    const VanGenuchtenTable& table = L.vgTable;
    const double nm = L.vg.nm;
    const double* H = s.H.data();
    const double* RESWC = s.RESWC.data();
    const double* SATWC = s.SATWC.data();
    const double* ALPHAC = s.ALPHAC.data();
    double* THETA = s.THETA.data();
    double* CAP = s.CAP.data();
    for (int i = first; i <= last; ++i) {
        const double h = H[i];
        if (h > -1.0e-8) {
            THETA[i] = SATWC[i];
            CAP[i] = kMinCapacity;
            if (kTerms || term) term[i] = kNoTerm;
            if (kTerms || shape) shape[i] = kNoTerm;
            continue;
        }
        const double alpha = ALPHAC[i];
        const double x = std::fabs(alpha * h);
        const VanGenuchtenTable::Powers v = table.at(x);
        const double xn = v.xn;
        const double se = v.se;
        const double sat = SATWC[i];
        const double res = RESWC[i];
        const double invBase = 1.0 / (1.0 + xn);
        const double t = powNMinus1(x, xn) * se;  // x^(n-1)/(1 + x^n)^m
        const double function = res + (sat - res) * se;
        THETA[i] = saturatedBand(h, sat, function) ? sat : function;
        CAP[i] = floorCapacity(vgCapacityOfTerms(nm, res, sat, alpha, t, invBase), h);
        if (kTerms || term) term[i] = t;
        if (kTerms || shape) shape[i] = xn * invBase;
    }
}

void functionLayerNodes(const SoilLayer& L, SoilWaterState& s, int first, int last, double* term,
                        double* shape) {
    if (term && shape)
        functionLayerNodesOf<true>(L, s, first, last, term, shape);
    else
        functionLayerNodesOf<false>(L, s, first, last, term, shape);
}

// Conductivities KC(first..last) of one function layer from THETA, with the Mualem terms of the
// node update when given.
void functionLayerConductivities(const SoilProfile& p, const SoilLayer& L, SoilWaterState& s, int first,
                                 int last, const double* term) {
    const bool mobile = p.swmobi == 1;
    for (int i = first; i <= last; ++i) {
        const double res = s.RESWC[i];
        const double se = (s.THETA[i] - res) / (s.SATWC[i] - res);
        double k;
        if (se > kSe99) {
            k = L.K99 + (L.KSAT - L.K99) * (se - kSe99) / kSe99Width;
        } else if (se < 0.001) {
            k = kMinConductivity;
        } else {
            k = mualemConductivity(L, s, i, se, term ? term[i] : kNoTerm);
            if (mobile) k *= s.FMOB[i];
        }
        s.KC[i] = k;
    }
}

void nodeWater(const SoilProfile& p, SoilWaterState& s, double* term, double* shape) {
    const bool mobile = p.swmobi == 1;
    for (int first = 1; first <= p.numnod;) {
        const int last = lastOfLayerRun(p, first);
        const SoilLayer& L = p.layerOf(first);
        if (L.isFunctionLayer() && !mobile) {
            functionLayerNodes(L, s, first, last, term, shape);
        } else {
            for (int i = first; i <= last; ++i) {
                if (mobile) setMobileFraction(p, s, i);
                const WaterContentAndCapacity w = waterContentAndCapacity(p, s, i, s.H[i]);
                s.THETA[i] = w.theta;
                s.CAP[i] = w.cap;
                if (term) term[i] = kNoTerm;
                if (shape) shape[i] = kNoTerm;
            }
        }
        first = last + 1;
    }
}

bool conductivities(const SoilProfile& p, SoilWaterState& s, ErrorRegistry& errors, const double* term) {
    const int n = p.numnod;
    for (int first = 1; first <= n;) {
        const int last = lastOfLayerRun(p, first);
        const SoilLayer& L = p.layerOf(first);
        if (L.isFunctionLayer()) {
            functionLayerConductivities(p, L, s, first, last, term);
        } else {
            for (int i = first; i <= last; ++i) {
                bool outOfRange = false;
                s.KC[i] = tableConductivity(L, s.SATWC[i], s.THETA[i], outOfRange);
                if (outOfRange) {
                    errors.SETFATALERROR(kFatalCode, kOutOfRangeText, "HCONODE");
                    // The interfaces above the failing compartment are complete.
                    for (int j = 2; j < i; ++j) s.KMEAN[j] = 0.5 * (s.KC[j - 1] + s.KC[j]);
                    return false;
                }
            }
        }
        first = last + 1;
    }
    updateInterfaceConductivities(p, s);
    return true;
}

}  // namespace

void updateInterfaceConductivities(const SoilProfile& p, SoilWaterState& s) {
    const int n = p.numnod;
    const double* KC = s.KC.data();
    double* KMEAN = s.KMEAN.data();
    double above = n >= 1 ? KC[1] : 0.0;
    for (int i = 2; i <= n; ++i) {
        const double k = KC[i];
        KMEAN[i] = 0.5 * (above + k);
        above = k;
    }
    if (n >= 1) KMEAN[n + 1] = KC[n];
}

void updateNodeWater(const SoilProfile& p, SoilWaterState& s) {
    nodeWater(p, s, nullptr, nullptr);
}

void updateNodeWater(const SoilProfile& p, SoilWaterState& s, std::span<double> mualemTerm) {
    nodeWater(p, s, mualemTerm.data(), nullptr);
}

void updateNodeWater(const SoilProfile& p, SoilWaterState& s, std::span<double> mualemTerm,
                     std::span<double> shapeTerm) {
    nodeWater(p, s, mualemTerm.data(), shapeTerm.data());
}

bool updateConductivities(const SoilProfile& p, SoilWaterState& s, ErrorRegistry& errors) {
    return conductivities(p, s, errors, nullptr);
}

bool updateConductivities(const SoilProfile& p, SoilWaterState& s, ErrorRegistry& errors,
                          std::span<const double> mualemTerm) {
    return conductivities(p, s, errors, mualemTerm.data());
}

double nodeConductivity(const SoilProfile& p, const SoilWaterState& s, ErrorRegistry& errors, int i,
                        std::span<const double> mualemTerm) {
    bool outOfRange = false;
    const double k = conductivity(p, s, i, s.THETA[i], mualemTerm[i], outOfRange);
    if (outOfRange) errors.SETFATALERROR(kFatalCode, kOutOfRangeText, "HCONODE");
    return k;
}

namespace {

constexpr double kLn10 = 2.302585092994046;

// Conductivity of a function layer at relative saturation se, as HCONODE computes it;
// term: (1 - Se^(1/m))^m of the node update, or kNoTerm.
inline double functionConductivity(const SoilLayer& L, const SoilWaterState& s, int i, bool mobile, double se,
                                   double term) {
    if (se > kSe99) return L.K99 + (L.KSAT - L.K99) * (se - kSe99) / kSe99Width;
    if (se < 0.001) return kMinConductivity;
    const double k = mualemConductivity(L, s, i, se, term);
    return mobile ? k * s.FMOB[i] : k;
}

// Slope dK/dh of a table layer at head h and water content theta = THENODE(h): K is linear in
// theta between the rows, and theta linear in h between the tabulated heads, at the rate
// 0.01/(HTAB(k) - HTAB(k-1)) in the interval that holds h.
inline double tableSlope(const SoilLayer& L, double sat, double theta, double h) {
    if (h >= kSaturatedHead || L.ITLO / 100.0 > theta || theta >= sat - 0.001) return 0.0;
    int k = L.ITLO;
    if (h <= L.HTAB[k]) return 0.0;
    while (k < kTableRows && h > L.HTAB[k]) ++k;
    const double c = 100.0 * theta;
    const int row = static_cast<int>(c);
    return 100.0 * (L.KTAB[row + 1] - L.KTAB[row]) * 0.01 / (L.HTAB[k] - L.HTAB[k - 1]);
}

// Slope dK/dh of compartment i of a function layer at head h, water content theta and
// conductivity k = HCONODE(i, theta). With x = |ALPHAC h|, Se = (1 + x^n)^(-m),
// T = (1 - Se^(1/m))^m and u = 1 - Se^(1/m) = x^n/(1 + x^n):
//   dSe/dh = n m ALPHAC x^(n-1)/(1 + x^n)^(m+1) = n m ALPHAC T (1 - u);
//   Se > 0.99 (linear rule): dK/dh = (KSAT - K99)/0.01 dSe/dh;
//   Mualem range, K = KSAT Se^l (1 - T)^2 with dT/dSe = -T (1 - u)/(u Se):
//     dK/dh = K (l + 2 T (1 - u)/((1 - T) u)) / Se dSe/dh,
//   and with preferential flow (K = FMOB K_Mualem) also K_Mualem dFMOB/dh,
//   dFMOB/dh = FMSLOPE/(h ln 10), while the mobile fraction lies inside its limits.
// term and shape are T and u of the node update at h, or kNoTerm (then computed here); mobile:
// preferential flow is on.
inline double functionSlope(const SoilLayer& L, const SoilWaterState& s, int i, double h, double theta,
                            double k, double term, double shape, bool mobile) {
    if (saturatedBand(h, s.SATWC[i], theta)) return 0.0;  // theta = SATWC does not change with h
    const double res = s.RESWC[i];
    const double se = (theta - res) / (s.SATWC[i] - res);
    if (se < 0.001) return 0.0;
    const double alpha = s.ALPHAC[i];
    if (term < 0.0 || shape < 0.0) {
        const double xn = L.vgTable.at(std::fabs(alpha * h)).xn;
        shape = xn / (1.0 + xn);
        term = std::pow(shape, L.vg.m);
    }
    const double dse = L.vg.nm * alpha * term * (1.0 - shape);
    if (se > kSe99) return (L.KSAT - L.K99) / kSe99Width * dse;
    const double oneMinusT = 1.0 - term;
    // K vanishes with (1 - T)^2: no slope where 1 - T or u is lost to rounding.
    if (!(oneMinusT > 0.0) || !(shape > 0.0)) return 0.0;
    double slope = k * (L.vg.l + 2.0 * term * (1.0 - shape) / (oneMinusT * shape)) / se * dse;
    if (mobile) {
        const double f = s.FMOB[i];
        if (h <= -1.0 && f > 0.3 && f < 1.0) slope += k / f * L.FMSLOPE / (h * kLn10);
    }
    return slope;
}

// functionSlope (and, with kOut, functionConductivity) for the compartments first..last of a
// function layer without preferential flow, with the terms of the node update: the same
// arithmetic with the layer's constants taken out of the loop.
void functionLayerSlopes(const SoilLayer& L, const SoilWaterState& s, int first, int last, const double* term,
                         const double* shape, const double* kGiven, double* kOut, double* dKdh) {
    const double nm = L.vg.nm;
    const double l = L.vg.l;
    const double slope99 = (L.KSAT - L.K99) / kSe99Width;
    const double* H = s.H.data();
    const double* THETA = s.THETA.data();
    const double* RESWC = s.RESWC.data();
    const double* SATWC = s.SATWC.data();
    const double* ALPHAC = s.ALPHAC.data();
    for (int i = first; i <= last; ++i) {
        const double res = RESWC[i];
        const double se = (THETA[i] - res) / (SATWC[i] - res);
        const double t = term[i];
        if (kOut) kOut[i] = functionConductivity(L, s, i, false, se, t);
        const double k = kOut ? kOut[i] : kGiven[i];
        const double u = shape[i];
        if (saturatedBand(H[i], SATWC[i], THETA[i]) || se < 0.001 || t < 0.0 || u < 0.0) {
            dKdh[i] = t < 0.0 || u < 0.0 ? functionSlope(L, s, i, H[i], THETA[i], k, t, u, false) : 0.0;
            continue;
        }
        const double dse = nm * ALPHAC[i] * t * (1.0 - u);
        if (se > kSe99) {
            dKdh[i] = slope99 * dse;
            continue;
        }
        const double oneMinusT = 1.0 - t;
        dKdh[i] =
            oneMinusT > 0.0 && u > 0.0 ? k * (l + 2.0 * t * (1.0 - u) / (oneMinusT * u)) / se * dse : 0.0;
    }
}

// dK/dh of every compartment at H(i) and THETA(i), with the conductivities kGiven, or with
// conductivities computed into kOut when it is not null. Returns false when a table layer's
// water content lies below its lowest row (its K is then that row's value).
bool conductivityAndSlopeLoop(const SoilProfile& p, const SoilWaterState& s, const double* term,
                              const double* shape, const double* kGiven, double* kOut, double* dKdh) {
    const double* K = kOut ? kOut : kGiven;
    const bool mobile = p.swmobi == 1;
    bool inRange = true;
    for (int first = 1; first <= p.numnod;) {
        const int last = lastOfLayerRun(p, first);
        const SoilLayer& L = p.layerOf(first);
        if (L.isFunctionLayer() && !mobile && term && shape) {
            functionLayerSlopes(L, s, first, last, term, shape, kGiven, kOut, dKdh);
        } else if (L.isFunctionLayer()) {
            for (int i = first; i <= last; ++i) {
                const double t = term ? term[i] : kNoTerm;
                const double u = shape ? shape[i] : kNoTerm;
                const double theta = s.THETA[i];
                if (kOut) {
                    const double res = s.RESWC[i];
                    kOut[i] = functionConductivity(L, s, i, mobile, (theta - res) / (s.SATWC[i] - res), t);
                }
                dKdh[i] = functionSlope(L, s, i, s.H[i], theta, K[i], t, u, mobile);
            }
        } else {
            for (int i = first; i <= last; ++i) {
                const double theta = s.THETA[i];
                if (kOut) {
                    bool outOfRange = false;
                    kOut[i] = tableConductivity(L, s.SATWC[i], theta, outOfRange);
                    if (outOfRange) inRange = false;
                }
                dKdh[i] = tableSlope(L, s.SATWC[i], theta, s.H[i]);
            }
        }
        first = last + 1;
    }
    return inRange;
}

const double* termsOrNull(std::span<const double> terms) {
    return terms.empty() ? nullptr : terms.data();
}

}  // namespace

void conductivitySlopes(const SoilProfile& p, const SoilWaterState& s, std::span<const double> K,
                        std::span<const double> mualemTerm, std::span<const double> shapeTerm,
                        std::span<double> dKdh) {
    conductivityAndSlopeLoop(p, s, termsOrNull(mualemTerm), termsOrNull(shapeTerm), K.data(), nullptr,
                             dKdh.data());
}

bool conductivitiesAndSlopes(const SoilProfile& p, const SoilWaterState& s,
                             std::span<const double> mualemTerm, std::span<const double> shapeTerm,
                             std::span<double> K, std::span<double> dKdh) {
    return conductivityAndSlopeLoop(p, s, termsOrNull(mualemTerm), termsOrNull(shapeTerm), nullptr, K.data(),
                                    dKdh.data());
}

void UPDATE(const SoilProfile& p, SoilWaterState& s) {
    for (int i = 1; i <= p.numnod; ++i) {
        const double h = s.H[i];
        if (!(h > -1000.0 && h < -10.0 && (s.HPREV[i] - h) / s.BRANCH[i] > p.tau)) continue;
        const SoilLayer& L = p.layerOf(i);
        const double alphaDry = L.cofgen[4];
        const double alphaWet = L.cofgen[8];
        if (std::fabs(alphaDry - alphaWet) < 1.0e-4) continue;
        s.BRANCH[i] = -s.BRANCH[i];
        bool limited = false;
        if (s.BRANCH[i] == 1) {
            const double sw = L.vgTable.at(alphaWet * std::fabs(h)).se;
            s.ALPHAC[i] = alphaWet;
            s.SATWC[i] = L.cofgen[2];
            const double computed = (s.THETA[i] - sw * s.SATWC[i]) / (1.0 - sw);
            double res = computed < L.cofgen[1] ? L.cofgen[1] : computed;
            if (res > s.SATWC[i]) res = s.SATWC[i];
            s.RESWC[i] = res;
            limited = std::fabs(res - computed) > 1.0e-10;
        } else {
            const double sd = L.vgTable.at(alphaDry * std::fabs(h)).se;
            s.ALPHAC[i] = alphaDry;
            s.RESWC[i] = L.cofgen[1];
            const double computed = (s.THETA[i] - s.RESWC[i]) / sd + s.RESWC[i];
            double sat = computed < s.RESWC[i] ? s.RESWC[i] : computed;
            if (sat > L.cofgen[2]) sat = L.cofgen[2];
            s.SATWC[i] = sat;
            limited = std::fabs(sat - computed) > 1.0e-10;
        }
        if (limited) s.H[i] = PRHNODE(p, s, i, s.THETA[i]);
        s.CAP[i] = DMCNODE(p, s, i, s.H[i]);
    }
}

void WATCON(const SoilProfile& p, SoilWaterState& s) {
    s.storagePrevious = s.storage;
    double sum = 0.0;
    const double* THETA = s.THETA.data();
    const double* FMOB = s.FMOB.data();
    const double* dz = p.dz.data();
    // Layer by layer, the immobile water content of the layer at hand; the sum in compartment order.
    for (int first = 1; first <= p.numnod;) {
        const int last = lastOfLayerRun(p, first);
        const double thetim = p.layerOf(first).thetim;
        for (int i = first; i <= last; ++i) sum += (THETA[i] + (1.0 - FMOB[i]) * thetim) * dz[i];
        first = last + 1;
    }
    s.storage = sum;
}

}  // namespace orvan::soil
