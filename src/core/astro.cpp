/*
 * Turns a day of the year and a latitude into the solar declination, then into two products whose
 * ratio gives the day lengths; the overload with separate results calls the first and copies.
 */
#include "core/astro.hpp"

#include <cmath>

namespace orvan::weather {

namespace {
constexpr double kPi = 3.1415926;
constexpr double kTwoPi = 6.2831852;
constexpr double kDegreesToRadians = 0.017453292;
constexpr double kSinAxialTilt = 0.39794863711869644;      // sin 23.45 degrees
constexpr double kSinCivilTwilight = 0.06975647255614194;  // sin 4 degrees
}  // namespace

DayAstronomy ASTRO(int day, double lat) {
    DayAstronomy a;
    const double soldecl = -std::asin(kSinAxialTilt * std::cos(kTwoPi * (day + 10) / 365));
    a.SINPROD = std::sin(lat * kDegreesToRadians) * std::sin(soldecl);
    a.COSPROD = std::cos(lat * kDegreesToRadians) * std::cos(soldecl);
    a.DAYLEN = 12 * (1 + 2 * std::asin(a.SINPROD / a.COSPROD) / kPi);
    // The added term brings this argument nearest to 1: about 0.90 at latitude 60 in midsummer,
    // above 1 at 63, where asin gives NaN.
    a.DAYLENP = 12 * (1 + 2 * std::asin((a.SINPROD + kSinCivilTwilight) / a.COSPROD) / kPi);
    return a;
}

void ASTRO(int day, double lat, double& DAYLEN, double& DAYLENP, double& SINPROD, double& COSPROD) {
    const DayAstronomy a = ASTRO(day, lat);
    DAYLEN = a.DAYLEN;
    DAYLENP = a.DAYLENP;
    SINPROD = a.SINPROD;
    COSPROD = a.COSPROD;
}

}  // namespace orvan::weather
