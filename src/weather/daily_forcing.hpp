#pragma once
// The day's forcing from the day's weather: interception of rain and sprinkling, the three
// potential evapotranspiration rates, and their partition into soil evaporation and
// transpiration. Pure functions; METEO applies them to the row of the day.
#include <span>
#include <string>

#include "model/meteo_state.hpp"
#include "weather/penmon.hpp"

namespace orvan::weather {

// Name of the weather file of a year: path + metfil (both without trailing blanks) + separator
// + the year modulo 1000 in three digits. The separator is "." for the daily file and "R." for
// the sub-day rainfall file.
std::string weatherFileName(const std::string& path, const std::string& metfil, int year,
                            const std::string& separator = ".");

// Irrigation kinds of the irrigation part.
inline constexpr int kSprinkling = 0;         // water applied over the canopy
inline constexpr int kSurfaceIrrigation = 1;  // water applied at the soil surface

// Interception (cm) of P mm of water on a canopy of leaf area index LAI:
//   b = min(1, LAI/3);  INTERC = cofab LAI (1 - 1/(1 + b P/(cofab LAI)))/10,
// 0 when cofab <= 1e-6 (cofab in mm).
double canopyInterception(double P, double LAI, double cofab);

struct RainSplit {
    double GROSSRAIN = 0.0;   // cm/d
    double INTERC = 0.0;      // cm
    double DAYNETRAIN = 0.0;  // cm/d
    double IRRFLUX = 0.0;     // cm/d
};

// Shares an interception INTERC (cm) between rain and irrigation (cm): below 0.001 cm nothing
// is intercepted; sprinkled water shares it with the rain in proportion to the amounts; surface
// irrigation is not intercepted, the rain carries it all.
void shareInterception(double INTERC, double GROSSRAIN, double irrigation, int irrigationKind,
                       double& DAYNETRAIN, double& IRRFLUX);

// Rain of `rainMm` mm and irrigation of `irrigation` cm of the given kind on a canopy with leaf
// area index LAI: GROSSRAIN = rain/10, interception of rain plus sprinkled water (none for
// LAI < 0.001), and the net amounts.
RainSplit splitRainfall(double rainMm, double irrigation, int irrigationKind, double LAI, double cofab);

// The weather values of one day that the evapotranspiration uses.
struct WeatherDay {
    int DAYNR = 0;
    double RADGLOB = 0.0;  // J/m2/d
    double TMEAN = 0.0;    // degC
    double hum = 0.0;      // kPa
    double wind = 0.0;     // m/s
    double etref = 0.0;    // mm/d
};

// The Angstrom coefficients of a latitude: a = 0.4885 - 0.0052 lat, b = 0.1563 + 0.0074 lat.
double angstromA(double lat);
double angstromB(double lat);

// Potential rates ETSOIL, ETDRY, ETWET (mm/d) of the day.
//   swetr 1: ETSOIL = etref; with a crop ETDRY = ETWET = etref (times CFH when swcf = 1), bare
//            soil 0; with swcfbs = 1, ETSOIL = etref cfbs.
//   swetr 0: Penman-Monteith (albedo 0.15 soil, 0.23 crop); bare soil: ETDRY = ETWET = 0 and with
//            swcfbs = 1 ETSOIL times cfbs; crop: with swcf = 1 ETDRY and ETWET times CFH, with
//            swcfbs = 1 ETSOIL = ETDRY cfbs.
PotentialRates potentialRates(const MeteoSettings& settings, const WeatherDay& day, int CROPFLAG, double CFH);

struct EvaporationSplit {
    double ETPOT = 0.0;    // cm/d
    double WETFRAC = 0.0;  // -
    double PEVA = 0.0;     // cm/d
    double TRPOT = 0.0;    // cm/d
};

// Partition of the potential rates (mm/d) with interception INTERC (cm):
//   ETPOT = ETDRY/10;  WETFRAC = limit(0, 1, 10 INTERC/ETWET), 0 when ETWET < 0.0001
//   PEVA = max(0, ETSOIL exp(-kdir kdif LAI))/10;  TRPOT = max(1e-9, (1 - WETFRAC) ETDRY - 10 PEVA)/10
// With the soil cover given (simple crop with swgc = 2):
//   PEVA = (1 - WETFRAC)(1 - SOILCOVER) ETSOIL/10;  TRPOT = max(1e-9, (1 - WETFRAC) SOILCOVER ETDRY)/10.
EvaporationSplit partitionEvapotranspiration(const PotentialRates& rates, double INTERC, double LAI,
                                             double kdir, double kdif, bool soilCoverGiven, double SOILCOVER);

// One record of the sub-day rainfall file: cumulative rainfall (mm) of the day up to a moment.
struct SubDayRecord {
    int day = 0, month = 0, year = 0, hour = 0, minute = 0;
    double amount = 0.0;
    int decimals = 0;  // digits after the decimal point of the amount as written
};

// Reads a record from a line "station day month year hour minute amount" (blanks or commas
// between the fields; the station may be quoted). False when the line does not hold one.
bool parseSubDayRecord(const std::string& line, SubDayRecord& record);

// Rainfall periods of the day from today's records (in time order), scaled to the net rain:
// period k runs from the previous record (0 for the first) to record k with the rate
// (amount - previous amount)/(t - previous t) (DAYNETRAIN/GROSSRAIN)/10 cm/d (0 when
// GROSSRAIN < 1e-6), t = hour/24 + minute/1440; a record less than 1e-6 d after the previous is
// skipped; when the last record ends before the end of the day a dry period follows.
// Sets SUBDAYRAIN (1 when there are records), RAINTIME and RAINFLUX (unused periods: start 2.0,
// rate 0). At most kMaxSubDayRecords records. Returns the rainfall of the day (mm) that the
// periods carry before the scaling to the net rain: the amount of the last record not skipped.
double buildRainPeriods(std::span<const SubDayRecord> records, double GROSSRAIN, double DAYNETRAIN,
                        DailyForcing& forcing);

// Decimals (0..6) in which a list of values is written: the fewest for which every value is a
// whole multiple of 10^-decimals, within the rounding of the double itself.
int decimalsOf(std::span<const double> values);

}  // namespace orvan::weather
