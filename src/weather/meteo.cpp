#include "weather/meteo.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "core/dates.hpp"
#include "core/stop.hpp"
#include "datafile/input_fault.hpp"
#include "datafile/messages.hpp"
#include "datafile/rddata.hpp"
#include "datafile/units.hpp"
#include "datafile/value_lines.hpp"
#include "model/simulation.hpp"
#include "textfmt/fixed_format.hpp"
#include "weather/daily_forcing.hpp"
#include "weather/weather_csv.hpp"

namespace orvan::weather {

namespace {

using textfmt::I;

// A line to the console and, when the log is open, to the log.
void tell(Simulation& sim, const std::string& line) {
    sim.screen() << line << "\n";
    if (sim.run.logUnit > 0 && datafile::unitOpen(sim.io, sim.run.logUnit))
        datafile::writeLine(sim.io, sim.run.logUnit, line);
}

[[noreturn]] void stopWith(Simulation& sim, const std::string& line) {
    tell(sim, line);
    sim.screen().flush();
    throw Stop(line);
}

std::string dateText(int day, int month, int year) {
    return std::to_string(day) + "/" + std::to_string(month) + "/" + std::to_string(year);
}

// A value in a message: up to six significant digits, without padding.
std::string number(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

int daysInMonth(int year, int month) {
    return month == 12 ? 31 : DATONR(year, month + 1, 1) - DATONR(year, month, 1);
}

bool isMissing(double v) {
    return std::abs(v - kMissingValue) < 1e-9;
}

// Range of a column of the weather file.
struct Range {
    double min, max;
};

// Ranges of the weather columns, chosen by the evapotranspiration source and by the crop
// situation of the day the file is read.
struct ColumnRanges {
    Range rad{-100000, 5000000}, tmin{-100000, 100000}, tmax{-100000, 100000}, hum{-100000, 100000},
        wind{-100000, 100000}, rain{0, 1000}, etref{-100000, 100000};
};

ColumnRanges columnRanges(const Simulation& sim, const MeteoSettings& s, int cropType) {
    const RunState& r = sim.run;
    ColumnRanges c;
    if (s.swetr == 0) {
        c.rad = {0, 5000000};
        c.tmin = {-50, 35};
        c.tmax = {-30, 60};
        c.hum = {0, 10};
        c.wind = {0, 50};
    } else {
        c.etref = {-0.00001, 100};
    }
    // Temperatures drive the numerical soil heat flow of the bare soil and the development of
    // every crop except a simple crop of fixed duration.
    const bool temperatureUsed = (s.swshf == 2 && r.IPASS == 2 && r.CROPFLAG == 1) ||
                                 (r.CROPFLAG == 2 && !(cropType == 1 && s.crop.idev == 1));
    if (temperatureUsed) {
        c.tmin = {-60, 50};
        c.tmax = {-50, 60};
    }
    if (r.CROPFLAG == 2 && (cropType == 2 || cropType == 3)) c.rad = {0, 5000000};
    return c;
}

// Decimals in which the rain column of the year is written, from its values.
int rainDecimalsOf(const WeatherYear& y) {
    std::vector<double> rain;
    for (int i = y.firstDay; i <= y.lastDay; ++i)
        if (!isMissing(y.rain[i])) rain.push_back(y.rain[i]);
    return decimalsOf(rain);
}

// The year of the one weather file of the whole period, read when first needed.
void takeYearOfSeries(Simulation& sim, const MeteoSettings& s, const ColumnRanges& c) {
    WeatherSeries& series = sim.meteo.series;
    const std::string name = dailyWeatherFileName(s.path, s.metfil, sim.run.IYEAR);
    if (series.fileName != name) readWeatherSeries(sim, name, series);
    WeatherYear& y = sim.meteo.table;
    y = WeatherYear{};
    takeWeatherYear(sim, series, sim.run.IYEAR,
                    {{{c.rad.min, c.rad.max},
                      {c.tmin.min, c.tmin.max},
                      {c.tmax.min, c.tmax.max},
                      {c.hum.min, c.hum.max},
                      {c.wind.min, c.wind.max},
                      {c.rain.min, c.rain.max},
                      {c.etref.min, c.etref.max}}},
                    y);
    y.rainDecimals = rainDecimalsOf(y);
}

void readWeatherYear(Simulation& sim, const MeteoSettings& s, int cropType) {
    RunState& r = sim.run;
    WeatherYear& y = sim.meteo.table;
    const ColumnRanges c = columnRanges(sim, s, cropType);
    if (isWeatherCsv(s.metfil)) {
        takeYearOfSeries(sim, s, c);
        return;
    }
    y = WeatherYear{};
    y.year = r.IYEAR;
    y.fileName = weatherFileName(s.path, s.metfil, r.IYEAR);

    const int unit = datafile::GETUN2(sim.io, 10, 19, 2);
    datafile::RDINIT(sim, unit, r.logUnit, y.fileName);
    std::vector<std::string> station(kMaxWeatherRows);
    int n = 0;
    datafile::RDACHA(sim, "station", station, n, 80);
    const auto rows = [](auto& column) { return std::span(column).subspan(1, kMaxWeatherRows); };
    datafile::RDFINR(sim, "dd", 1, 31, rows(y.dd), n, "day of the month");
    datafile::RDFINR(sim, "mm", 1, 12, rows(y.mm), n, "month");
    std::vector<int> yyyy(kMaxWeatherRows);
    datafile::RDFINR(sim, "yyyy", r.IYEAR, r.IYEAR, yyyy, n, "the year of the file");
    datafile::RDFDOR(sim, "rad", c.rad.min, c.rad.max, rows(y.rad), n, "global radiation, kJ/m2/d");
    datafile::RDFDOR(sim, "tmin", c.tmin.min, c.tmin.max, rows(y.tmin), n, "minimum temperature, degrees C");
    datafile::RDFDOR(sim, "tmax", c.tmax.min, c.tmax.max, rows(y.tmax), n, "maximum temperature, degrees C");
    datafile::RDFDOR(sim, "hum", c.hum.min, c.hum.max, rows(y.hum), n, "vapour pressure, kPa");
    datafile::RDFDOR(sim, "wind", c.wind.min, c.wind.max, rows(y.wind), n, "wind speed at 2 m, m/s");
    datafile::RDFDOR(sim, "rain", c.rain.min, c.rain.max, rows(y.rain), n, "rainfall, mm/d");
    datafile::RDFDOR(sim, "etref", c.etref.min, c.etref.max, rows(y.etref), n,
                     "reference evapotranspiration, mm/d");
    datafile::closeUnit(sim.io, unit);
    y.rows = n;

    // The file starts on 1 January and has no gaps: row i is day i. A missing day or month
    // (read as -99) is a wrong date as well.
    if (n < 1) return;  // the reading calls do not deliver an empty table
    const auto dayNumber = [&](int i) {
        return y.mm[i] >= 1 && y.mm[i] <= 12 && y.dd[i] >= 1 ? DATONR(y.year, y.mm[i], y.dd[i]) : 0;
    };
    y.firstDay = dayNumber(1);
    y.lastDay = dayNumber(n);
    for (int i = 1; i <= n; ++i) {
        if (dayNumber(i) == i) continue;
        const std::string line = "in meteo file " + textfmt::padded(y.fileName, 80) + "the date of " +
                                 I(y.dd[i], 2) + "/" + I(y.mm[i], 2) + " is not correct!";
        if (sim.run.logUnit > 0 && datafile::unitOpen(sim.io, sim.run.logUnit))
            datafile::writeLine(sim.io, sim.run.logUnit, line);
        // The located form: the row's line, the date expected there and the date found.
        int month = 0, day = 0;
        NRTODA(y.year, i, month, day);
        const std::string expected = dateText(day, month, y.year);
        const std::string found = dateText(y.dd[i], y.mm[i], y.year);
        datafile::InputFault f;
        f.file = y.fileName;
        f.line = datafile::valueLine(sim.io, y.fileName, "DD", i, datafile::keywordLine(sim, "dd"));
        f.problem = "the row of " + expected + " is expected here (row " + std::to_string(i) +
                    "; the file starts on 1 January with a row for every day), " + found + " found";
        f.remedy = dayNumber(i) > i ? "add the missing row of " + expected
                                    : "correct the date of this row or remove it";
        datafile::showFault(sim.io, "METEO", f);
        sim.screen() << "  interrupt: first adapt meteo file !\n";
        sim.screen().flush();
        throw Stop(line, datafile::faultText(f));
    }
    y.rainDecimals = rainDecimalsOf(y);
}

}  // namespace

void requireWeatherFiles(Simulation& sim) {
    datafile::IoState& io = sim.io;
    if (io.faults.collecting) return;
    const KeySettings& key = sim.run.key;
    // One CSV file holds every year of the period; otherwise each year has a file of its own.
    const bool oneFile = isWeatherCsv(key.metfil);
    std::string first;
    for (int year = key.SSYEAR; year <= (oneFile ? key.SSYEAR : key.ESYEAR); ++year) {
        const std::string name = dailyWeatherFileName(key.path, key.metfil, year);
        std::ifstream in(datafile::resolveName(io, name), std::ios::binary);
        if (in && !std::filesystem::is_directory(datafile::resolveName(io, name))) continue;
        datafile::InputFault f = datafile::missingFileFault(io, name);
        const bool exists = std::filesystem::exists(datafile::resolveName(io, name));
        const std::string which = oneFile ? "of the period" : "of " + std::to_string(year);
        f.problem = (exists ? "weather file " + which + " cannot be read: "
                            : "missing weather file " + which + ": ") +
                    f.problem.substr(f.problem.find("looked for"));
        f.remedy = exists ? "make it readable" : f.remedy;
        datafile::showFault(io, "METEO", f);
        if (first.empty()) first = datafile::faultText(f);
    }
    if (!first.empty()) datafile::fatalStop(io, "", "", first, first);
}

namespace {

// A missing value of a column that today's forcing uses stops the run.
void requirePresent(Simulation& sim, const WeatherYear& y, int row, const char* column, double value,
                    const char* use) {
    if (!isMissing(value)) return;
    stopWith(sim, "METEO - missing value of " + std::string(column) + " in meteo file " + y.fileName +
                      " on " + dateText(y.dd[row], y.mm[row], y.year) + ": " + use);
}

// Today's records of the sub-day rainfall file, in file order. Every record read is checked:
// its date must exist, its time lie within a day and its amount be 0 or more.
std::vector<SubDayRecord> readSubDayRecords(Simulation& sim, const std::string& name) {
    const RunState& r = sim.run;
    const int unit = datafile::GETUN2(sim.io, 10, 19, 2);
    datafile::FOPNTX(sim.io, unit, name, "old", "");
    std::vector<SubDayRecord> today;
    std::string line;
    int lineNumber = 0;
    int month = 0, dayOfMonth = 0;
    NRTODA(r.IYEAR, r.DAYNR, month, dayOfMonth);
    const auto fail = [&](const std::string& why) {
        datafile::closeUnit(sim.io, unit);
        stopWith(sim, "METEO - " + why + " in sub-day rainfall file " + name + " on " +
                          dateText(dayOfMonth, month, r.IYEAR) + " (line " + std::to_string(lineNumber) +
                          ")");
    };
    const auto badRecord = [&](const std::string& why) {
        datafile::closeUnit(sim.io, unit);
        stopWith(sim, "METEO - " + why + " in sub-day rainfall file " + name + " at line " +
                          std::to_string(lineNumber) + ": " + std::string(textfmt::trimRight(line)));
    };
    while (datafile::readLine(sim.io, unit, line)) {
        ++lineNumber;
        bool blank = false, comment = false;
        ANALIN(line, blank, comment);
        if (blank || comment) continue;
        SubDayRecord rec;
        if (!parseSubDayRecord(line, rec)) badRecord("unreadable record");
        if (rec.month < 1 || rec.month > 12 || rec.day < 1 || rec.day > daysInMonth(rec.year, rec.month))
            badRecord("date " + dateText(rec.day, rec.month, rec.year) + " does not exist");
        if (rec.amount < 0.0) badRecord("negative cumulative rainfall");
        const bool isToday = rec.year == r.IYEAR && DATONR(rec.year, rec.month, rec.day) == r.DAYNR;
        if (!isToday) {
            if (!today.empty()) break;  // today's records have passed
            continue;
        }
        // A moment after midnight would carry rain past the end of the day, where no step takes it.
        if (rec.hour < 0 || rec.hour > 24 || rec.minute < 0 || rec.minute > 59 ||
            rec.hour * 60 + rec.minute > 1440)
            fail("time outside the day");
        if (!today.empty() && rec.amount < today.back().amount) fail("cumulative rainfall decreases");
        today.push_back(rec);
        if (static_cast<int>(today.size()) > kMaxSubDayRecords)
            fail("more than " + std::to_string(kMaxSubDayRecords) + " records");
    }
    datafile::closeUnit(sim.io, unit);
    return today;
}

// The rainfall of the day in the sub-day file must be that of the weather file, within the
// rounding of the two files (half a unit of the last decimal of each): the periods are scaled
// with the net rain of the weather file, so any larger difference would put more or less net
// rain on the soil than the gross rain of the day.
void requireSameDayTotal(Simulation& sim, const std::string& subDayFile,
                         std::span<const SubDayRecord> records, double subDayTotal, const WeatherYear& y,
                         int row) {
    int subDayDecimals = 0;
    for (const SubDayRecord& rec : records) subDayDecimals = std::max(subDayDecimals, rec.decimals);
    const double rounding = 0.5 * std::pow(10.0, -y.rainDecimals) + 0.5 * std::pow(10.0, -subDayDecimals);
    const double dailyTotal = y.rain[row];
    if (std::abs(subDayTotal - dailyTotal) <= rounding * (1.0 + 1e-9)) return;
    stopWith(sim, "METEO - the rainfall of " + dateText(y.dd[row], y.mm[row], y.year) +
                      " in sub-day rainfall file " + subDayFile + " (" + number(subDayTotal) +
                      " mm) differs from the rainfall in meteo file " + y.fileName + " (" +
                      number(dailyTotal) + " mm)");
}

}  // namespace

void METEO(Simulation& sim, const MeteoSettings& s) {
    RunState& r = sim.run;
    DailyForcing& f = sim.meteo.forcing;
    const bool validCrop =
        r.ICROP >= 0 && r.ICROP <= kMaxCalendarCrops && r.IRUN >= 0 && r.IRUN <= r.subRunSlots();
    const int cropType = validCrop ? r.CROPTYPE[r.ICROP][r.IRUN] : 0;

    if (r.NEWYEAR != 0) {
        readWeatherYear(sim, s, cropType);
        r.NEWYEAR = 0;
    }
    const WeatherYear& y = sim.meteo.table;
    if (y.rows < 1 || r.DAYNR < y.firstDay || r.DAYNR > y.lastDay)
        stopWith(sim, "METEO - no meteo data for today available");
    const int d = r.DAYNR;

    // Radiation and temperatures.
    f.RADGLOB = y.rad[d] * 1000;
    f.TMEAN = (y.tmax[d] + y.tmin[d]) / 2;
    f.TDAYTIME = (y.tmax[d] + f.TMEAN) / 2;
    const int m = std::min(7, d - y.firstDay + 1);
    double sum = 0.0;
    for (int i = d - m + 1; i <= d; ++i) sum += y.tmin[i];
    f.TMIN7 = sum / m;

    // The assimilation of a detailed crop or grass takes the day's radiation, its temperatures
    // and the minimum temperatures of the last seven days. The ranges of the columns were fixed
    // on the day the file was read, before a crop sown later existed.
    if (r.CROPFLAG == 2 && (cropType == 2 || cropType == 3)) {
        const char* use = "the crop's assimilation cannot be computed";
        requirePresent(sim, y, d, "rad", y.rad[d], use);
        if (y.rad[d] < 0.0)
            stopWith(sim, "METEO - negative value of rad in meteo file " + y.fileName + " on " +
                              dateText(y.dd[d], y.mm[d], y.year) + ": " + use);
        requirePresent(sim, y, d, "tmax", y.tmax[d], use);
        for (int i = d - m + 1; i <= d; ++i) requirePresent(sim, y, i, "tmin", y.tmin[i], use);
    }

    // Rainfall, irrigation and interception; a coupled model may give the actual pass its own.
    const GivenWeather& given = sim.meteo.given;
    const bool givenRain = r.IPASS == 2 && given.rain.has_value();
    const bool givenEtref = r.IPASS == 2 && given.etref.has_value();
    if (!givenRain) requirePresent(sim, y, d, "rain", y.rain[d], "the rainfall of the day is unknown");
    const double rainOfDay = givenRain ? *given.rain : y.rain[d];
    const RainSplit rain =
        splitRainfall(rainOfDay, r.irrigationAmount, r.irrigationKind, r.LAI, s.crop.cofab);
    f.GROSSRAIN = rain.GROSSRAIN;
    f.INTERC = rain.INTERC;
    f.DAYNETRAIN = rain.DAYNETRAIN;
    f.IRRFLUX = rain.IRRFLUX;

    // The numerical soil heat flow takes the day's mean air temperature as the temperature of the
    // soil surface, whatever the crop.
    if (s.swshf == 2 && r.IPASS == 2) {
        const char* heatUse = "the soil temperature cannot be computed";
        requirePresent(sim, y, d, "tmin", y.tmin[d], heatUse);
        requirePresent(sim, y, d, "tmax", y.tmax[d], heatUse);
    }

    // Potential evapotranspiration and its partition.
    const char* etUse = "evapotranspiration cannot be computed";
    // A given reference evapotranspiration takes the place of the file's columns for the day.
    MeteoSettings daySettings = s;
    if (givenEtref) daySettings.swetr = 1;
    if (givenEtref) {
        // Nothing of the file is needed.
    } else if (s.swetr == 1) {
        requirePresent(sim, y, d, "etref", y.etref[d], etUse);
    } else {
        requirePresent(sim, y, d, "rad", y.rad[d], etUse);
        requirePresent(sim, y, d, "tmin", y.tmin[d], etUse);
        requirePresent(sim, y, d, "tmax", y.tmax[d], etUse);
        requirePresent(sim, y, d, "hum", y.hum[d], etUse);
        requirePresent(sim, y, d, "wind", y.wind[d], etUse);
        // Penman-Monteith takes the day's mean of both temperatures.
        if (y.tmin[d] > y.tmax[d])
            stopWith(sim, "METEO - tmin above tmax in meteo file " + y.fileName + " on " +
                              dateText(y.dd[d], y.mm[d], y.year) + ": tmin " + number(y.tmin[d]) + ", tmax " +
                              number(y.tmax[d]));
    }
    const WeatherDay day{d, f.RADGLOB, f.TMEAN, y.hum[d], y.wind[d], givenEtref ? *given.etref : y.etref[d]};
    const PotentialRates et = potentialRates(daySettings, day, r.CROPFLAG, r.CFH);
    f.ETSOIL = et.ETSOIL;
    f.ETDRY = et.ETDRY;
    f.ETWET = et.ETWET;
    const bool soilCoverGiven = s.crop.swgc == 2 && r.CROPFLAG == 2 && cropType == 1;
    const EvaporationSplit split = partitionEvapotranspiration(et, f.INTERC, r.LAI, s.crop.kdir, s.crop.kdif,
                                                               soilCoverGiven, r.SOILCOVER);
    f.ETPOT = split.ETPOT;
    f.WETFRAC = split.WETFRAC;
    f.PEVA = split.PEVA;
    f.TRPOT = split.TRPOT;
    r.TRPOT = split.TRPOT;

    // Rainfall within the day (actual pass only).
    f.SUBDAYRAIN = 0;
    if (s.swrai == 1 && r.IPASS == 2 && !givenRain) {
        const std::string subDayFile = weatherFileName(s.path, subDayRainBase(s.metfil), r.IYEAR, "R.");
        const std::vector<SubDayRecord> today = readSubDayRecords(sim, subDayFile);
        const double subDayTotal = buildRainPeriods(today, f.GROSSRAIN, f.DAYNETRAIN, f);
        if (f.SUBDAYRAIN == 1) requireSameDayTotal(sim, subDayFile, today, subDayTotal, y, d);
    }
    f.NETRAIN = f.SUBDAYRAIN == 1 ? f.RAINFLUX[1] : f.DAYNETRAIN;

    // The first step of the day ends at the first change of the rainfall rate.
    f.RAINBREAK = 0;
    if (f.SUBDAYRAIN == 1) {
        const double X = std::trunc(r.T) + f.RAINTIME[2];
        if (r.T + r.DT > X - 0.0001) {
            r.DT = X - r.T;
            f.RAINBREAK = 1;
        }
    }
}

}  // namespace orvan::weather
