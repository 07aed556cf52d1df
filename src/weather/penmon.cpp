/*
 * Computes the Penman-Monteith rates of one day in mm/d, for the soil, a dry canopy and a wet
 * canopy. Temperature, altitude and vapour pressure give the air properties, wind and crop height
 * the aerodynamic resistances, and radiation with day and latitude the net energy. The three rates
 * share these terms and differ only in albedo, resistance and psychrometric term. No state is kept
 * between calls.
 */
#include "weather/penmon.hpp"

#include <algorithm>
#include <cmath>

#include "core/dates.hpp"
#include "core/astro.hpp"

namespace orvan::weather {

namespace {
// Constants that enter with the value of their single-precision form.
constexpr double kSeaLevelPressure = 101.30000305175781;     // 101.3 kPa
constexpr double kPressureExponent = 5.260000228881836;      // 5.26
constexpr double kLapseRate = 0.006500000134110451;          // 0.0065 K/m
constexpr double kLatentHeatSlope = 0.0023610000498592854;   // 0.002361
constexpr double kMagnusA = 17.270000457763672;              // 17.27
constexpr double kMagnusE0 = 0.6110000014305115;             // 0.611 kPa
constexpr double kPsychrometric = 0.0016299999551847577;     // 0.00163
constexpr double kAirDensity = 3.4860000610351562;           // 3.486
constexpr double kVapourDensity = 0.3779999911785126;        // 0.378
constexpr double kWindHeight = 1.3300000429153442;           // 1.33: wind at 2 m to the reference height
constexpr double kKarmanSquared = 0.1680999994277954;        // 0.1681 = 0.41^2
constexpr double kDisplacement = 0.6700000166893005;         // 0.67
constexpr double kRoughnessMomentum = 0.012299999594688416;  // 0.0123
constexpr double kRoughnessVapour = 0.12300000339746475;     // 0.123
constexpr double kEccentricity = 0.032999999821186066;       // 0.033
constexpr double kLongwaveVapour = 0.14000000059604645;      // 0.14
constexpr double kCloudSlope = 0.8999999761581421;           // 0.9
constexpr double kSecondsPerDayMega = 86.4000015258789;      // 86.4
// Constants used as written (3.1415962 and 6.2831924 stand for pi and 2 pi).
constexpr double kPi = 3.1415962;
constexpr double kTwoPi = 6.2831924;
constexpr double kSoilAerodynamic = 116.34128169288178;
constexpr double kReferenceCropHeight = 12.0;  // cm
constexpr double kMaxCropHeight = 295.0;       // cm
}  // namespace

PotentialRates PENMON(int DAYNR, double lat, double alt, double a, double b, double albedoSoil,
                      double albedoCrop, double RADGLOB, double TMEAN, double hum, double wind, double rsc,
                      int swcf, double CFH, int CROPFLAG) {
    const double T = TMEAN;
    // With swcf 1, CFH serves as a crop factor, so it cannot be a height here and the 12 cm
    // reference stands in, as it does without a crop. The 295 cm cap keeps zd positive: 200 - 0.67
    // x 295 = 2.35, so both logarithms below exist.
    const double h = (CROPFLAG == 1 || swcf == 1) ? kReferenceCropHeight : std::min(CFH, kMaxCropHeight);
    const double TK = T + 273;
    const double p = kSeaLevelPressure * std::pow((TK - kLapseRate * alt) / TK, kPressureExponent);
    const double lambda = 2.501 - kLatentHeatSlope * T;
    const double es = kMagnusE0 * std::exp(kMagnusA * T / (T + 237.3));
    // Vapour pressure above saturation counts as saturated air, so vpd never goes negative.
    const double ea = std::min(es, hum);
    const double vpd = es - ea;
    const double delta = 4098 * es / ((T + 237.3) * (T + 237.3));
    const double gamma = kPsychrometric * p / lambda;
    const double rho = kAirDensity * p / (TK / (1 - kVapourDensity * ea / p));
    // p and lambda cancel against those inside gamma, which leaves 0.00163 x 622 = 1.01386
    // whatever the weather.
    const double cp = gamma * 622 * lambda / p;
    // The floor keeps a windless day from dividing by zero in both resistances.
    const double u = std::max(kWindHeight * wind, 0.0001);
    const double ku = kKarmanSquared * u;
    const double raSoil = kSoilAerodynamic / ku;
    const double zd = 200 - kDisplacement * h;
    const double raCrop =
        std::log(zd / (kRoughnessMomentum * h)) * std::log(zd / (kRoughnessVapour * h)) / ku;
    // The canopy resistance rsc enters here only; with rsc = 0 ETDRY equals ETWET.
    const double gammaStar = gamma * (1 + rsc / raCrop);
    const double rnsSoil = (1 - albedoSoil) * RADGLOB / 1000000;
    const double rnsCrop = (1 - albedoCrop) * RADGLOB / 1000000;

    const DayAstronomy astro = ASTRO(DAYNR, lat);
    const double ratio = astro.SINPROD / astro.COSPROD;
    const double intSine =
        3600 * (astro.DAYLEN * astro.SINPROD + 24 * astro.COSPROD * std::sqrt(1 - ratio * ratio) / kPi);
    const double ra = 1370 * (1 + kEccentricity * std::cos(kTwoPi * DAYNR / 365)) * intSine;
    // Inverts RADGLOB/ra = a + b n for the sunshine fraction n. At latitude 52 a = 0.2181 and b =
    // 0.5411, so a ratio of 0.5 gives n = 0.521. RADGLOB and ra must both be in J/m2/d.
    const double relSunshine = LIMITR8(0, 1, (RADGLOB / ra - a) / b);
    // An overcast day (relSunshine 0) keeps a tenth of the clear-sky longwave loss.
    const double rnl = (0.34 - kLongwaveVapour * std::sqrt(ea)) * 4.9e-9 * std::pow(TK, 4) *
                       (kCloudSlope * relSunshine + 0.1);

    const double X = cp * rho * vpd;
    const double c = kSecondsPerDayMega / lambda;
    PotentialRates r;
    // Longwave loss can exceed the absorbed radiation on a dark day; the sum may then be negative
    // and is cut to 0.
    r.ETSOIL =
        std::max(0.0, c * X / raSoil / (delta + gamma) + delta / (delta + gamma) * (rnsSoil - rnl) / lambda);
    r.ETDRY = std::max(
        0.0, c * X / raCrop / (delta + gammaStar) + delta / (delta + gammaStar) * (rnsCrop - rnl) / lambda);
    r.ETWET =
        std::max(0.0, c * X / raCrop / (delta + gamma) + delta / (delta + gamma) * (rnsCrop - rnl) / lambda);
    return r;
}

// Same calculation with the rates returned through references; here swcf, CFH and CROPFLAG follow
// the outputs.
void PENMON(int DAYNR, double lat, double alt, double a, double b, double albedoSoil, double albedoCrop,
            double RADGLOB, double TMEAN, double hum, double wind, double rsc, double& ETSOIL, double& ETDRY,
            double& ETWET, int swcf, double CFH, int CROPFLAG) {
    const PotentialRates r = PENMON(DAYNR, lat, alt, a, b, albedoSoil, albedoCrop, RADGLOB, TMEAN, hum, wind,
                                    rsc, swcf, CFH, CROPFLAG);
    ETSOIL = r.ETSOIL;
    ETDRY = r.ETDRY;
    ETWET = r.ETWET;
}

}  // namespace orvan::weather
