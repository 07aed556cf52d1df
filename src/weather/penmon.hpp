#pragma once
// Penman-Monteith evaporation of a wet bare soil, a dry crop and a wet crop from the daily
// weather; the soil heat flux is taken as zero for daily totals.

namespace orvan::weather {

struct PotentialRates {
    double ETSOIL = 0.0;  // bare wet soil (mm/d)
    double ETDRY = 0.0;   // dry canopy, with the minimum canopy resistance (mm/d)
    double ETWET = 0.0;   // wet canopy, without canopy resistance (mm/d)
};

// Daily Penman-Monteith rates (mm/d, none below 0).
//   DAYNR day of year; lat latitude (degrees); alt altitude (m); a, b Angstrom coefficients;
//   albedoSoil, albedoCrop; RADGLOB global radiation (J/m2/d); TMEAN (degC); hum actual vapour
//   pressure (kPa); wind (m/s); rsc minimum canopy resistance (s/m); swcf 1: CFH is a crop factor
//   (reference height 12 cm), 2: CFH is the crop height (cm, at most 295); CROPFLAG 1 bare, 2 crop.
// With T = TMEAN, TK = T + 273:
//   p = 101.3 ((TK - 0.0065 alt)/TK)^5.26 (kPa);  lambda = 2.501 - 0.002361 T (MJ/kg)
//   es = 0.611 exp(17.27 T/(T + 237.3));  ea = min(es, hum);  vpd = es - ea (kPa)
//   Delta = 4098 es/(T + 237.3)^2;  gamma = 0.00163 p/lambda (kPa/degC)
//   rho = 3.486 p/(TK/(1 - 0.378 ea/p));  cp = gamma 622 lambda/p
//   u = max(0.0001, 1.33 wind);  ku = 0.1681 u
//   ra_soil = 116.34128169288178/ku;  zd = 200 - 0.67 h
//   ra_crop = ln(zd/(0.0123 h)) ln(zd/(0.123 h))/ku (s/m);  gamma* = gamma (1 + rsc/ra_crop)
//   Rns = (1 - albedo) RADGLOB/1e6 (MJ/m2/d)
//   Ra = 1370 (1 + 0.033 cos(2 pi DAYNR/365)) INTSINE (J/m2/d), INTSINE from the day's astronomy
//   n/N = limit(0, 1, (RADGLOB/Ra - a)/b)
//   Rnl = (0.34 - 0.14 sqrt(ea)) 4.9e-9 TK^4 (0.9 n/N + 0.1) (MJ/m2/d)
//   ET = max(0, 86.4/lambda cp rho vpd/ra/(Delta + g) + Delta/(Delta + g) (Rns - Rnl)/lambda)
// with (ra_soil, gamma) for ETSOIL, (ra_crop, gamma*) for ETDRY and (ra_crop, gamma) for ETWET.
PotentialRates PENMON(int DAYNR, double lat, double alt, double a, double b, double albedoSoil,
                      double albedoCrop, double RADGLOB, double TMEAN, double hum, double wind, double rsc,
                      int swcf, double CFH, int CROPFLAG);

// The same in the argument order of the weather part.
void PENMON(int DAYNR, double lat, double alt, double a, double b, double albedoSoil, double albedoCrop,
            double RADGLOB, double TMEAN, double hum, double wind, double rsc, double& ETSOIL, double& ETDRY,
            double& ETWET, int swcf, double CFH, int CROPFLAG);

}  // namespace orvan::weather
