#include "crop/assimilation.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace orvan::crop {

namespace {

constexpr double kPi = 3.1415926;
constexpr double kTwoPi = 6.2831852;
// Gaussian points and weights on 0..1 (the weights' sum 3.6 divides).
constexpr std::array<double, 3> kGaussPoints = {-1.0, 0.0, 1.0};
constexpr double kGaussOffset = 0.3872983;
constexpr double kGaussMiddleWeight = 1.600000023841858;
constexpr double kGaussWeightSum = 3.5999999046325684;

constexpr double kSolarConstant = 1370.0;  // W/m2
constexpr double kSolarEccentricity = 0.032999999821186066;
constexpr double kLowElevationA = 0.4000000059604645;  // lower transmission at low elevation
constexpr double kLowElevationB = 1.2000000476837158;
constexpr double kDiffuseSlope = 1.4600000381469727;
constexpr double kDiffuseCurve = 2.299999952316284;

constexpr double kUnscattered = 0.8;               // 1 - the scattering coefficient 0.2 of leaves
constexpr double kCanopyReflection2 = 0.11145618;  // twice the reflection of a horizontal canopy
constexpr double kSqrtOneMinusScatter = 0.8944271909999159;
constexpr double kBlackLeafDiffuse = 0.7155417634623357;  // kdif of black leaves over kdif

// Sub-layers of the canopy: at most this extinction of light (k LAI) in one, at most this many.
constexpr double kMaxLayerExtinction = 4.0;
constexpr int kMaxLayers = 100;

double gaussWeight(double x) {
    return x == 0.0 ? kGaussMiddleWeight : 1.0;
}

}  // namespace

InstantRadiation RADIAT(int day, double hour, double DAYLEN, double SINPROD, double COSPROD, double RADGLOB) {
    InstantRadiation out;
    const double ratio = SINPROD / COSPROD;
    const double root = std::sqrt(1.0 - ratio * ratio);
    out.SINELEV = std::max(0.0, SINPROD + COSPROD * std::cos(kTwoPi * (hour + 12.0) / 24.0));
    const double INTSINE = 3600.0 * (DAYLEN * SINPROD + 24.0 * COSPROD * root / kPi);
    const double INTSINEC =
        3600.0 * (DAYLEN * (SINPROD + kLowElevationA * (SINPROD * SINPROD + 0.5 * COSPROD * COSPROD)) +
                  12.0 * COSPROD * (2.0 + kLowElevationB * SINPROD) * root / kPi);
    const double SOLCON = kSolarConstant * (1.0 + kSolarEccentricity * std::cos(kTwoPi * day / 365.0));
    const double TRANSM = RADGLOB / (SOLCON * INTSINE);
    double DIFFRAC = 1.0;
    if (TRANSM > 0.75)
        DIFFRAC = 0.23;
    else if (TRANSM > 0.35)
        DIFFRAC = 1.33 - kDiffuseSlope * TRANSM;
    else if (TRANSM > 0.07)
        DIFFRAC = 1.0 - kDiffuseCurve * (TRANSM - 0.07) * (TRANSM - 0.07);
    const double PARTOT = 0.5 * RADGLOB * out.SINELEV * (1.0 + kLowElevationA * out.SINELEV) / INTSINEC;
    out.PARDIFFUSE = std::min(PARTOT, out.SINELEV * DIFFRAC * TRANSM * 0.5 * SOLCON);
    out.PARBEAM = PARTOT - out.PARDIFFUSE;
    return out;
}

double ASSIM(double AMAXDAY, double eff, double LAI, double kdif, double SINELEV, double PARBEAM,
             double PARDIFFUSE) {
    if (!(SINELEV > 0.0)) return 0.0;
    const double CANREFL = kCanopyReflection2 / (1.0 + 1.6 * SINELEV);
    const double KBEAMBL = (0.5 / SINELEV) * kdif / kBlackLeafDiffuse;
    const double KBEAMTOT = KBEAMBL * kSqrtOneMinusScatter;
    const double BEAMPERP = kUnscattered * PARBEAM / SINELEV;
    // The canopy is integrated in sub-layers of equal leaf area, three Gaussian depths in each:
    // one layer (the plain three-point rule) while neither light extinguishes by more than
    // exp(-4) over the canopy, more when the sun is low or the canopy dense, where the three
    // depths of one layer miss the steep fall of the sunlit fraction near the top.
    const double extinction = std::max(KBEAMBL, kdif) * LAI;
    const int layers =
        std::clamp(static_cast<int>(std::ceil(extinction / kMaxLayerExtinction)), 1, kMaxLayers);
    const double thickness = LAI / layers;
    double sum = 0.0;
    for (int layer = 0; layer < layers; ++layer) {
        for (const double x : kGaussPoints) {
            const double LAIDEPTH = thickness * (layer + 0.5 + kGaussOffset * x);
            const double ABSDIFF = (1.0 - CANREFL) * PARDIFFUSE * kdif * std::exp(-kdif * LAIDEPTH);
            const double ABSBEAMTOT = (1.0 - CANREFL) * PARBEAM * KBEAMTOT * std::exp(-KBEAMTOT * LAIDEPTH);
            const double ABSBEAMDIR = kUnscattered * PARBEAM * KBEAMBL * std::exp(-KBEAMBL * LAIDEPTH);
            const double ABSSHADE = ABSDIFF + ABSBEAMTOT - ABSBEAMDIR;
            const double ASSSHADE = AMAXDAY * (1.0 - std::exp(-ABSSHADE * eff / AMAXDAY));
            double ASSSUN = ASSSHADE;
            if (BEAMPERP > 0.0)
                ASSSUN = AMAXDAY * (1.0 - (AMAXDAY - ASSSHADE) * (1.0 - std::exp(-BEAMPERP * eff / AMAXDAY)) /
                                              (eff * BEAMPERP));
            const double SUNFRAC = std::exp(-KBEAMBL * LAIDEPTH);
            sum += (SUNFRAC * ASSSUN + (1.0 - SUNFRAC) * ASSSHADE) * gaussWeight(x);
        }
    }
    return sum * thickness / kGaussWeightSum;
}

double TOTASS(int day, double DAYLEN, double AMAXDAY, double eff, double LAI, double kdif, double RADGLOB,
              double SINPROD, double COSPROD) {
    double GROSSDAY = 0.0;
    if (AMAXDAY < 1e-10) return GROSSDAY;
    for (const double x : kGaussPoints) {
        const double GHOUR = 12.0 + 0.5 * DAYLEN * (0.5 + kGaussOffset * x);
        const InstantRadiation rad = RADIAT(day, GHOUR, DAYLEN, SINPROD, COSPROD, RADGLOB);
        GROSSDAY += ASSIM(AMAXDAY, eff, LAI, kdif, rad.SINELEV, rad.PARBEAM, rad.PARDIFFUSE) * gaussWeight(x);
    }
    return GROSSDAY * DAYLEN / kGaussWeightSum;
}

}  // namespace orvan::crop
