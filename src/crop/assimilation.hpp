#pragma once
// Canopy photosynthesis of the crops that grow from assimilation (detailed crop, grass): the
// photosynthetically active radiation at an instant of the day, the instantaneous gross CO2
// assimilation of a canopy with sunlit and shaded leaves, and its integral over the day.
//
// Single leaves follow a negative exponential light response,
//   A(I) = AMAX (1 - exp(-EFF I / AMAX))          (kg CO2/ha leaf/h, I absorbed PAR in J/m2/s),
// shaded leaves absorbing diffuse light and scattered direct light, sunlit leaves in addition
// the direct beam on leaves of all inclinations (spherical leaf angle distribution, scattering
// coefficient of leaves 0.2). Both the depth in the canopy and the daylight period are
// integrated by three-point Gaussian quadrature (points 0.5 -/+ 0.3872983, weights 1, 1.6, 1
// over 3.6); the depth in layers of equal leaf area, one while the extinction of direct and of
// diffuse light over the canopy, max(KBEAMBL, kdif) LAI, is at most 4, and as many more as keep
// it at most 4 in each layer: with a low sun over a dense canopy one set of three depths misses
// the sunlit leaves near the top (at 60 degrees latitude in December by a third).
namespace orvan::crop {

// PAR at one instant.
struct InstantRadiation {
    double SINELEV = 0.0;     // sine of the solar elevation (-)
    double PARBEAM = 0.0;     // direct PAR on a horizontal plane (J/m2/s)
    double PARDIFFUSE = 0.0;  // diffuse PAR on a horizontal plane (J/m2/s)
};

// RADIAT: PAR at `hour` (solar time, h) of day of year `day` with day length DAYLEN (h), the
// solar products SINPROD and COSPROD of ASTRO and the daily global radiation RADGLOB (J/m2/d):
//   SINELEV = max(0, SINPROD + COSPROD cos(2 pi (hour + 12) / 24))
//   INTSINE, INTSINEC  integrals (s) of SINELEV over the day, plain and weighted for the lower
//                      transmission at low elevation
//   TRANSM  = RADGLOB / (SOLCON INTSINE),  SOLCON = 1370 (1 + 0.033 cos(2 pi day / 365)) W/m2
//   PARTOT  = 0.5 RADGLOB SINELEV (1 + 0.4 SINELEV) / INTSINEC,  the diffuse part
//             min(PARTOT, SINELEV DIFFRAC TRANSM 0.5 SOLCON) with DIFFRAC from TRANSM.
InstantRadiation RADIAT(int day, double hour, double DAYLEN, double SINPROD, double COSPROD, double RADGLOB);

// ASSIM: instantaneous gross assimilation of the canopy (kg CO2/ha/h) of leaf area index LAI,
// maximum leaf assimilation AMAXDAY (kg CO2/ha leaf/h), initial light-use efficiency eff
// (kg CO2/ha/h per J/m2/s) and extinction coefficient for diffuse light kdif, under the
// radiation of RADIAT. 0 without light (SINELEV 0).
double ASSIM(double AMAXDAY, double eff, double LAI, double kdif, double SINELEV, double PARBEAM,
             double PARDIFFUSE);

// TOTASS: daily gross assimilation of the canopy (kg CO2/ha/d): ASSIM at the three Gaussian
// instants of the afternoon half of the daylight period, hour 12 + 0.5 DAYLEN (0.5 + 0.3872983 x),
// x = -1, 0, 1, times DAYLEN / 3.6 (the day is symmetric about noon). 0 when AMAXDAY < 1e-10.
double TOTASS(int day, double DAYLEN, double AMAXDAY, double eff, double LAI, double kdif, double RADGLOB,
              double SINPROD, double COSPROD);

}  // namespace orvan::crop
