/*
 * Turns a day's weather record into the water terms of a soil model: net rain and irrigation after
 * canopy interception, potential soil evaporation and transpiration, and rain rates within the
 * day. splitRainfall has to come first, since its interception feeds partitionEvapotranspiration
 * and its gross and net rain scale the rates in buildRainPeriods. Rain and evapotranspiration come
 * in as mm and leave as cm, hence the many factors of 10. The functions share no state; text
 * records are parsed separately, before the rain periods are built.
 */
#include "weather/daily_forcing.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "core/dates.hpp"
#include "textfmt/fixed_format.hpp"

namespace orvan::weather {

namespace {
constexpr double kAlbedoSoil = 0.15;
constexpr double kAlbedoCrop = 0.23;
// Both slopes are the single-precision values held as doubles; writing the short decimals instead
// would shift the results slightly.
constexpr double kLatitudeSlopeA = 0.005200000014156103;  // 0.0052
constexpr double kLatitudeSlopeB = 0.007400000002235174;  // 0.0074
constexpr double kMinTranspiration = 0.000000001;         // mm/d
}  // namespace

// The extension is the year modulo 1000 in three digits: 1998 gives 998, 2005 gives 005.
std::string weatherFileName(const std::string& path, const std::string& metfil, int year,
                            const std::string& separator) {
    return std::string(textfmt::trimRight(path)) + std::string(textfmt::trimRight(metfil)) + separator +
           textfmt::I(((year % 1000) + 1000) % 1000, 3, 3);
}

// P is in mm, the result in cm. Interception rises with P towards cofab * LAI mm and stays below
// P: P = 10, LAI = 3, cofab = 0.25 give 0.75 * (1 - 1 / 14.33) = 0.70 mm, or 0.070 cm. LAI must be
// above 0, or the inner quotient is 0/0; splitRainfall returns earlier for a bare soil.
double canopyInterception(double P, double LAI, double cofab) {
    if (cofab <= 0.000001) return 0.0;
    const double b = std::min(1.0, LAI / 3);
    return cofab * LAI * (1 - 1 / (1 + b * P / (cofab * LAI))) / 10;
}

void shareInterception(double INTERC, double GROSSRAIN, double irrigation, int irrigationKind,
                       double& DAYNETRAIN, double& IRRFLUX) {
    if (INTERC < 0.001) {
        DAYNETRAIN = GROSSRAIN;
        IRRFLUX = irrigation;
    } else if (irrigationKind == kSprinkling) {
        // Sprinkled water wets the canopy like rain, so both lose in proportion: rain 1,
        // irrigation 3 and INTERC 0.08 leave 0.98 and 2.94.
        DAYNETRAIN = GROSSRAIN - INTERC * GROSSRAIN / (GROSSRAIN + irrigation);
        IRRFLUX = irrigation - INTERC * irrigation / (GROSSRAIN + irrigation);
    } else {
        DAYNETRAIN = GROSSRAIN - INTERC;
        IRRFLUX = irrigation;
    }
}

RainSplit splitRainfall(double rainMm, double irrigation, int irrigationKind, double LAI, double cofab) {
    RainSplit s;
    s.GROSSRAIN = rainMm / 10;
    if (LAI < 0.001) {
        s.DAYNETRAIN = s.GROSSRAIN;
        s.IRRFLUX = irrigation;
        return s;
    }
    double P = rainMm;
    // Irrigation is in cm, P in mm. Other kinds of irrigation stay out of P, so the interception
    // then taken from rain alone cannot exceed the rain.
    if (irrigationKind == kSprinkling) P += 10 * irrigation;
    s.INTERC = canopyInterception(P, LAI, cofab);
    shareInterception(s.INTERC, s.GROSSRAIN, irrigation, irrigationKind, s.DAYNETRAIN, s.IRRFLUX);
    return s;
}

double angstromA(double lat) {
    return 0.4885 - kLatitudeSlopeA * lat;
}
double angstromB(double lat) {
    return 0.1563 + kLatitudeSlopeB * lat;
}

PotentialRates potentialRates(const MeteoSettings& settings, const WeatherDay& day, int CROPFLAG,
                              double CFH) {
    const bool crop = CROPFLAG == 2;
    const bool cropFactor = settings.crop.swcf == 1;
    PotentialRates r;
    if (settings.swetr == 1) {
        r.ETSOIL = day.etref;
        if (crop) {
            r.ETDRY = r.ETWET = cropFactor ? day.etref * CFH : day.etref;
        }
        if (settings.swcfbs == 1) r.ETSOIL = day.etref * settings.cfbs;
        return r;
    }
    r = PENMON(day.DAYNR, settings.lat, settings.alt, angstromA(settings.lat), angstromB(settings.lat),
               kAlbedoSoil, kAlbedoCrop, day.RADGLOB, day.TMEAN, day.hum, day.wind, settings.crop.rsc,
               settings.crop.swcf, CFH, CROPFLAG);
    if (!crop) {
        r.ETDRY = r.ETWET = 0.0;
        if (settings.swcfbs == 1) r.ETSOIL *= settings.cfbs;
    } else {
        if (cropFactor) {
            r.ETDRY *= CFH;
            r.ETWET *= CFH;
        }
        // Must follow the scaling by CFH: under a crop the soil rate derives from the scaled ETDRY
        // and replaces the one from PENMON.
        if (settings.swcfbs == 1) r.ETSOIL = r.ETDRY * settings.cfbs;
    }
    return r;
}

EvaporationSplit partitionEvapotranspiration(const PotentialRates& rates, double INTERC, double LAI,
                                             double kdir, double kdif, bool soilCoverGiven,
                                             double SOILCOVER) {
    EvaporationSplit s;
    s.ETPOT = rates.ETDRY / 10;
    // Fraction of the day needed to evaporate the intercepted water: INTERC 0.05 cm at ETWET 2
    // mm/d gives 0.25. The threshold avoids dividing by a zero rate.
    s.WETFRAC = rates.ETWET < 0.0001 ? 0.0 : LIMITR8(0, 1, 10 * INTERC / rates.ETWET);
    if (soilCoverGiven) {
        s.PEVA = (1 - s.WETFRAC) * (1 - SOILCOVER) * rates.ETSOIL / 10;
        s.TRPOT = std::max(kMinTranspiration, (1 - s.WETFRAC) * SOILCOVER * rates.ETDRY) / 10;
    } else {
        s.PEVA = std::max(0.0, rates.ETSOIL * std::exp(-kdir * kdif * LAI)) / 10;
        // PEVA is already in cm, so it goes back to mm before the subtraction. The floor keeps
        // TRPOT above zero even when soil evaporation takes the whole demand.
        s.TRPOT = std::max(kMinTranspiration, (1 - s.WETFRAC) * rates.ETDRY - 10 * s.PEVA) / 10;
    }
    return s;
}

namespace {

// Splits a line into fields separated by blanks, tabs or commas; a field in quotes keeps its
// blanks and commas.
std::vector<std::string> splitFields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t i = 0;
    // Runs of separators count as one, so "a,,b" gives two fields; an empty field needs quotes to
    // hold its place. The carriage return is listed so that Windows line ends don't stick to the
    // last field.
    const auto separator = [](char c) { return c == ' ' || c == ',' || c == '\t' || c == '\r'; };
    while (i < line.size()) {
        while (i < line.size() && separator(line[i])) ++i;
        if (i >= line.size()) break;
        if (line[i] == '\'' || line[i] == '"') {
            const char quote = line[i++];
            const std::size_t close = line.find(quote, i);
            if (close == std::string::npos) {
                fields.push_back(line.substr(i));
                break;
            }
            fields.push_back(line.substr(i, close - i));
            i = close + 1;
        } else {
            const std::size_t start = i;
            while (i < line.size() && !separator(line[i])) ++i;
            fields.push_back(line.substr(start, i - start));
        }
    }
    return fields;
}

bool toInt(const std::string& s, int& v) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, v);
    // The whole text must be consumed, so "12.0" is no integer.
    return ec == std::errc() && p == end;
}

bool toDouble(const std::string& s, double& v) {
    std::string t = s;
    for (char& c : t)
        if (c == 'd' || c == 'D') c = 'e';  // exponent letter of double-precision numbers
    const char* end = t.data() + t.size();
    auto [p, ec] = std::from_chars(t.data(), end, v);
    // from_chars also accepts "inf" and "nan", which are refused here.
    return ec == std::errc() && p == end && std::isfinite(v);
}

// Digits after the decimal point of a number as written (an exponent shifts them).
int writtenDecimals(const std::string& text) {
    const std::size_t point = text.find('.');
    const std::size_t exponent = text.find_first_of("eEdD");
    const std::size_t mantissaEnd = exponent == std::string::npos ? text.size() : exponent;
    int decimals = 0;
    if (point != std::string::npos && point < mantissaEnd)
        decimals = static_cast<int>(mantissaEnd - point - 1);
    if (exponent != std::string::npos) {
        int shift = 0;
        std::string e = text.substr(exponent + 1);
        if (!e.empty() && e[0] == '+') e.erase(0, 1);
        // "1.25E-2" has 2 + 2 = 4 decimals, as in 0.0125. The plus sign went first because
        // from_chars rejects it.
        if (toInt(e, shift)) decimals -= std::clamp(shift, -30, 30);
    }
    return std::clamp(decimals, 0, 30);
}

}  // namespace

bool parseSubDayRecord(const std::string& line, SubDayRecord& record) {
    const std::vector<std::string> f = splitFields(line);
    if (f.size() < 7) return false;
    SubDayRecord r;
    if (!toInt(f[1], r.day) || !toInt(f[2], r.month) || !toInt(f[3], r.year) || !toInt(f[4], r.hour) ||
        !toInt(f[5], r.minute) || !toDouble(f[6], r.amount))
        return false;
    r.decimals = writtenDecimals(f[6]);
    // Assigned only after every field has parsed, so a failed line leaves the caller's record
    // unchanged.
    record = r;
    return true;
}

int decimalsOf(std::span<const double> values) {
    constexpr int kMostDecimals = 6;
    for (int d = 0; d < kMostDecimals; ++d) {
        const double scale = std::pow(10.0, d);
        bool whole = true;
        for (double v : values) {
            const double x = v * scale;
            // The tolerance absorbs binary rounding of decimal values. For 1.5 and 0.25 the loop
            // ends at d = 2, where both are whole; an empty span gives 0.
            if (std::abs(x - std::round(x)) > 1e-6 * std::max(1.0, std::abs(x))) {
                whole = false;
                break;
            }
        }
        if (whole) return d;
    }
    return kMostDecimals;
}

double buildRainPeriods(std::span<const SubDayRecord> records, double GROSSRAIN, double DAYNETRAIN,
                        DailyForcing& forcing) {
    // Unused entries keep time 2.0, beyond the end of the day; filling starts at index 1.
    forcing.RAINTIME.fill(2.0);
    forcing.RAINFLUX.fill(0.0);
    forcing.SUBDAYRAIN = records.empty() ? 0 : 1;
    double tp = 0.0, Pp = 0.0;
    int k = 1;
    for (const SubDayRecord& r : records) {
        if (k > kRainPeriods) break;  // callers pass at most kMaxSubDayRecords records
        const double t = r.hour / 24.0 + r.minute / 1440.0;
        // Skips midnight and repeated times, which would divide by zero. Pp stays as it was, so
        // the skipped amount counts in the next period.
        if (t - tp < 0.000001) continue;
        // Amounts are cumulative mm, each record closing a period. 2 mm at 6:00 and 5 mm at 12:00
        // with a net share of 0.9 give 0.72 and 1.08 cm/d.
        const double rate =
            GROSSRAIN < 0.000001 ? 0.0 : (r.amount - Pp) / (t - tp) * (DAYNETRAIN / GROSSRAIN) / 10;
        forcing.RAINTIME[k] = tp;
        forcing.RAINFLUX[k] = rate;
        tp = t;
        Pp = r.amount;
        ++k;
    }
    // Unless the records reach 24:00 to within a minute, a dry period closes the day; otherwise
    // the last rate would have no end.
    if (forcing.SUBDAYRAIN == 1 && std::abs(tp - 1) > 1.0 / 1440 && k <= kRainPeriods) {
        forcing.RAINTIME[k] = tp;
        forcing.RAINFLUX[k] = 0.0;
    }
    return Pp;
}

}  // namespace orvan::weather
