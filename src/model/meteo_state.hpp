#pragma once
// Settings, daily results and persistent state of the weather routine METEO.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvan::weather {

inline constexpr int kMaxWeatherRows = 366;      // rows of a yearly weather file
inline constexpr int kRainPeriods = 100;         // sub-day rainfall periods of one day
inline constexpr int kMaxSubDayRecords = 99;     // sub-day rainfall records of one day
inline constexpr double kMissingValue = -99.99;  // value of the missing marker `-` in a weather file

// Crop parameters that the weather part uses; refreshed from the present crop (simple crop,
// detailed crop or grass) and irrelevant while the soil is bare (LAI 0).
struct CropWeatherParameters {
    double kdif = 0.0;   // extinction coefficient for diffuse visible light (-)
    double kdir = 0.0;   // extinction coefficient for direct visible light (-)
    double cofab = 0.0;  // interception coefficient (mm)
    double rsc = 0.0;    // minimum canopy resistance (s/m)
    int swgc = 1;        // simple crop: 1 leaf area index given, 2 soil cover given
    int swcf = 1;        // 1 CFH is a crop factor, 2 CFH is the crop height (cm)
    int idev = 2;        // simple crop development: 1 fixed length of the cycle, 2 temperature sums
};

// Everything METEO needs that is not part of the run state: the key-file settings, the soil
// evaporation coefficient of the profile data, the method of the soil heat part and the
// parameters of the present crop. The day's clock, crop state (CROPFLAG, CROPTYPE, LAI, CFH,
// SOILCOVER) and irrigation come from the run state.
struct MeteoSettings {
    std::string path;    // directory prefix of the input files (key file `path`)
    std::string metfil;  // base name of the weather files (key file `metfil`)
    double lat = 0.0;    // latitude (degrees, -60..60; key file `lat`)
    double alt = 0.0;    // altitude (m; key file `alt`)
    int swetr = 0;       // 1 reference evapotranspiration from the file, 0 Penman-Monteith
    int swrai = 0;       // 1 rainfall within the day from the sub-day file (key file `swrai`)
    int swcfbs = 0;      // 1 soil evaporation coefficient cfbs given (profile data)
    double cfbs = 1.0;   // coefficient for potential soil evaporation (-; profile data)
    int swshf = 0;       // soil heat method: 1 analytical, 2 numerical; 0 without soil heat
    CropWeatherParameters crop;
};

// The day's atmospheric forcing, as METEO leaves it for the other parts of the model.
struct DailyForcing {
    double RADGLOB = 0.0;   // global radiation (J/m2/d)
    double TMEAN = 0.0;     // mean air temperature (tmax + tmin)/2 (degC)
    double TDAYTIME = 0.0;  // daytime temperature (tmax + TMEAN)/2 (degC)
    double TMIN7 = 0.0;     // mean minimum temperature of the last 7 days, today included (degC)

    double GROSSRAIN = 0.0;   // rainfall (cm/d)
    double INTERC = 0.0;      // interception of rain and sprinkling (cm)
    double DAYNETRAIN = 0.0;  // rainfall minus its share of the interception (cm/d)
    double IRRFLUX = 0.0;     // irrigation minus its share of the interception (cm/d)

    double ETSOIL = 0.0, ETDRY = 0.0, ETWET = 0.0;  // potential rates: soil, dry and wet crop (mm/d)
    double ETPOT = 0.0;                             // potential evapotranspiration of the dry crop (cm/d)
    double WETFRAC = 0.0;                           // fraction of the day the canopy is wet (-)
    double PEVA = 0.0;                              // potential soil evaporation (cm/d)
    double TRPOT = 0.0;                             // potential transpiration (cm/d); also in the run state

    // Sub-day rainfall: with SUBDAYRAIN 1, period k (1..100) starts at RAINTIME[k] (fraction of
    // the day) with the rate RAINFLUX[k] (cm/d); periods after the last start at 2.0. Entry 0
    // is unused, entry 101 stays 2.0 so that the start of the period after the last is defined.
    int SUBDAYRAIN = 0;
    std::array<double, kRainPeriods + 2> RAINTIME{};
    std::array<double, kRainPeriods + 2> RAINFLUX{};
    double NETRAIN = 0.0;  // rainfall rate of the first step (cm/d)
    int RAINBREAK = 0;     // 1 when METEO cut the first step at the end of the first rainfall period
};

// The weather file of the current year, held in memory from one NEWYEAR to the next.
struct WeatherYear {
    std::string fileName;  // as opened: path + metfil + "." + three-digit year
    int year = 0;
    int rows = 0;                   // number of rows (days) in the file
    int firstDay = 0, lastDay = 0;  // day numbers of the first and last row
    int rainDecimals = 0;           // decimals in which the rain column is written (its rounding)
    // Row i (1..rows) is day i of the year; entry 0 is unused.
    std::array<int, kMaxWeatherRows + 1> dd{}, mm{};
    std::array<double, kMaxWeatherRows + 1> rad{}, tmin{}, tmax{}, hum{}, wind{}, rain{}, etref{};
};

// The value columns of a CSV weather file, in the order of WeatherSeries::Row::values.
inline constexpr std::array<const char*, 7> kWeatherCsvColumns = {"rad",  "tmin", "tmax", "hum",
                                                                  "wind", "rain", "etref"};

// The days of the one CSV weather file of the whole period (metfil ending in ".csv"), read once.
struct WeatherSeries {
    struct Row {
        int year = 0, month = 0, day = 0;
        int line = 0;  // line number in the file (1-based)
        std::array<double, kWeatherCsvColumns.size()> values{};
        // Bit v set: value column v was given as missing (an empty field or `-`); a number
        // written as the substitute -99.99 is a number and range-checked.
        std::uint8_t missing = 0;
    };
    std::string fileName;  // as opened; empty until the file is read
    std::vector<Row> rows;
    // Column number (1-based) of each value column in the file, for the messages.
    std::array<int, kWeatherCsvColumns.size()> column{};
};

// Weather of the next day of the actual pass given by a coupled model instead of the weather
// file's columns (mm/d, as in the file); the coupler clears them after the day. A given rain falls
// evenly over the day (no sub-day periods); a given reference evapotranspiration is used as with
// swetr = 1 for that day.
struct GivenWeather {
    std::optional<double> rain;
    std::optional<double> etref;
};

// Persistent state of METEO, owned by the simulation.
struct MeteoState {
    WeatherYear table;
    WeatherSeries series;  // the one weather file of the period (metfil ending in ".csv")
    DailyForcing forcing;
    GivenWeather given;
};

}  // namespace orvan::weather
