#pragma once
// Astronomy of a day: day length and the sine and cosine products of latitude and solar
// declination from which the daily course of the solar elevation follows. Used by the
// evapotranspiration of the weather part and by the assimilation of the detailed crop and grass.

namespace orvan::weather {

struct DayAstronomy {
    double DAYLEN = 0.0;   // astronomical day length (h)
    double DAYLENP = 0.0;  // photoperiodic day length, sun up to 4 degrees below the horizon (h)
    double SINPROD = 0.0;  // sin(latitude) sin(declination) (-)
    double COSPROD = 0.0;  // cos(latitude) cos(declination) (-)
};

// Day length and solar products of day of year `day` at latitude `lat` (degrees, -60..60):
//   SOLDECL = -asin(sin 23.45deg * cos(2 pi (day + 10) / 365))
//   SINPROD = sin(lat) sin(SOLDECL),  COSPROD = cos(lat) cos(SOLDECL)
//   DAYLEN  = 12 (1 + 2 asin(SINPROD / COSPROD) / pi)                      (h)
//   DAYLENP = 12 (1 + 2 asin((SINPROD + sin 4deg) / COSPROD) / pi)         (h)
// with pi and 2 pi taken as 3.1415926 and 6.2831852 and degrees converted by 0.017453292.
DayAstronomy ASTRO(int day, double lat);

// The same with the results in separate arguments.
void ASTRO(int day, double lat, double& DAYLEN, double& DAYLENP, double& SINPROD, double& COSPROD);

}  // namespace orvan::weather
