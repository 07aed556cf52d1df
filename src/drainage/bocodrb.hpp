#pragma once
// BOCODRB: the lateral drainage flux QDRLEV(l) of each level of the basic drainage
// (swdra = 1) in a time step, from the groundwater level GWL (cm, negative below the surface)
// and the ponding depth POND (cm). Positive fluxes leave the soil, negative ones enter it. The
// soil part calls it only with a groundwater level in the profile.
//
// Method 1: QDRLEV(1) = AFGEN(flux table, |GWL|).
//
// Method 2 (one drain at zbotdr, spacing L): head DH = GWL - zbotdr (+ POND with the groundwater
// at the surface, |GWL| < 1e-7); QDRLEV(1) = DH / RES for DH >= 1e-10, else 0 (no infiltration).
// With the base ZBASE = max(basegw, zbotdr - L/4) and DBOT = zbotdr - ZBASE:
//   ipos 1      RES = L^2 / (4 khtop DH) + entres
//   ipos 2, 3   Hooghoudt: RES = L^2 / (8 K DEQ + 4 khtop DH) + entres, K = khtop (2) or khbot (3),
//               with the equivalent depth DEQ = pi L / (8 F), x = 2 pi DBOT / L,
//                 x > 0.5:          F = sum_{n=1,3,5} 4 e^(-2nx) / (n (1 - e^(-2nx))) + ln(L / wetper)
//                 1e-6 <= x <= 0.5: F = pi^2 / (4 x) + ln(x / (2 pi)) + ln(L / wetper)
//                 x < 1e-6:         DEQ = DBOT
//               and DEQ limited to 0..DBOT
//   ipos 4      Ernst, drain in the bottom layer: RES = RV + RH + RR + entres with
//                 RV = max(0, GWL - zintf) / kvtop + (min(zintf, GWL) - zbotdr) / kvbot
//                 RH = L^2 / (8 khbot DBOT)
//                 RR = L / (pi sqrt(khbot kvbot)) ln(DBOT / wetper)
//   ipos 5      Ernst, drain in the top layer:
//                 RV = (GWL - zbotdr) / kvtop
//                 RH = L^2 / (8 khtop (zbotdr - zintf) + 8 khbot (zintf - ZBASE))
//                 RR = L / (pi sqrt(khtop kvtop)) ln(geofac (zbotdr - zintf) / wetper)
// The radial resistance is at least 0, the layer thicknesses of the Ernst forms are at least 0,
// and a resistance that is not finite and positive (a drain on the base under Ernst, where no
// water flows below the drain) gives no drainage: the method never infiltrates.
//
// Method 3, per level i: DH = GWL - zbotdr(i) for a drain without its own water level; for open
// water with the level WL = AFGEN(level table, T + 1), DH = GWL - WL, or GWL - zbotdr(i) when
// the level is dry (WL - zbotdr(i) < 0.001); + POND with the groundwater at the surface. DH < 0:
// QDRLEV(i) = DH / infres(i), 0 when dry or drainage only (swallo 3); DH >= 0:
// QDRLEV(i) = DH / drares(i), 0 when infiltration only (swallo 2).
#include <array>

#include "model/drainage_state.hpp"

namespace orvan {
class ErrorRegistry;
}

namespace orvan::drainage {

// Computes QDRLEV[1..NRLEVS] at time T (d since the start of the agricultural year). Returns
// false after registering a fatal error (code 9999, source "BOCODRB": "DBOT negative" or
// "check ZINTF and ZBOTDR"), which the reader already refuses for input it has read.
bool BOCODRB(const BasicDrainage& drainage, double GWL, double POND, double T, ErrorRegistry& errors,
             std::array<double, kMaxLevels + 1>& QDRLEV);

}  // namespace orvan::drainage
