#pragma once
// Weather of the whole period from one comma-separated file: a `metfil` ending in ".csv" names
// it. Lines starting with '#' and blank lines are skipped; the first other line is the header,
// naming the columns in any order: `date` (ISO form yyyy-mm-dd), `rad` (kJ/m2/d), `tmin`,
// `tmax` (degC), `hum` (kPa), `wind` (m/s), `rain` (mm/d), `etref` (mm/d), and optionally
// `station` and `wet` (accepted and not used; `wet` with a warning in the log, as the wet
// fraction of the canopy follows from its interception). Then one row per day, the days
// following each other without a gap. An empty field or `-` is the missing value (-99.99), as
// `-` in the yearly weather files; a number written as -99.99 is range-checked like any other.
//
// The file is read once; each calendar year is then handed to METEO as the table of the yearly
// file would be, with the same range checks applied when the year begins.
#include <array>
#include <string>

#include "model/meteo_state.hpp"

namespace orvan {
class Simulation;
}

namespace orvan::weather {

// True when `metfil` names one comma-separated weather file (it ends in ".csv", any case).
bool isWeatherCsv(const std::string& metfil);

// The weather file that holds `year`: path + metfil for a CSV file, else the yearly file
// path + metfil + "." + three-digit year.
std::string dailyWeatherFileName(const std::string& path, const std::string& metfil, int year);

// The base name of the sub-day rainfall files: metfil without its ".csv".
std::string subDayRainBase(const std::string& metfil);

// Reads and checks the whole file (header, field counts, dates, numbers) into `series`. Stops
// (orvan::Stop, message on the screen and in the log) naming file, line and column.
void readWeatherSeries(Simulation& sim, const std::string& fileName, WeatherSeries& series);

// Range limits of one value column.
struct ColumnLimits {
    double min, max;
};

// Fills `year` with the rows of calendar year `calendarYear`: the entries of each row go to
// its day number, firstDay and lastDay are the day numbers of the year's first and last row.
// Every value (not missing) must lie within its column's limits; the first that does not stops
// the run, naming file, line, column and date. A year without rows stops the run as well.
void takeWeatherYear(Simulation& sim, const WeatherSeries& series, int calendarYear,
                     const std::array<ColumnLimits, kWeatherCsvColumns.size()>& limits, WeatherYear& year);

}  // namespace orvan::weather
