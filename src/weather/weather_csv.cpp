/*
 * Turns a comma-separated weather file into checked daily rows and hands them out one calendar
 * year at a time. readWeatherSeries goes through the file once, maps the header names to column
 * numbers and stores rows whose dates are proved consecutive. takeWeatherYear finds a year by
 * binary search and relies on that order, so it must follow a completed read. Value limits are
 * applied only in this second step, so an extreme number in a year that is not taken does not stop
 * the run. Failures found here go through stopWith, which throws Stop and does not return.
 */
#include "weather/weather_csv.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>
#include <string_view>

#include "core/dates.hpp"
#include "core/stop.hpp"
#include "datafile/messages.hpp"
#include "datafile/units.hpp"
#include "model/simulation.hpp"
#include "textfmt/fixed_format.hpp"
#include "weather/daily_forcing.hpp"

namespace orvan::weather {

namespace {

// Kept in lower case, because isWeatherCsv compares it with a name already put in lower case.
constexpr std::string_view kCsvExtension = ".csv";

std::string lower(std::string_view text) {
    std::string s(text);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for non-ASCII letters.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The result is a view into the text passed in, so that text must outlive it. Stripping "\r" lets
// files with CRLF line ends read like the others.
std::string_view trimmed(std::string_view s) {
    const std::size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// Empty fields are kept, so positions stay aligned with the header: "a,,b" gives three fields and
// "a," gives two, the last one empty. The result holds at least one field, even for an empty line.
// Quotes have no special meaning, so a comma inside them still separates.
std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = line.find(',', start);
        out.push_back(trimmed(line.substr(start, comma == std::string_view::npos ? comma : comma - start)));
        if (comma == std::string_view::npos) return out;
        start = comma + 1;
    }
}

std::string isoDate(int year, int month, int day) {
    return textfmt::I(year, 4, 4) + "-" + textfmt::I(month, 2, 2) + "-" + textfmt::I(day, 2, 2);
}

// Default stream formatting gives six significant digits, enough for a message: 1234567 shows as
// 1.23457e+06.
std::string number(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// The message goes to the screen and the log; the run stops.
[[noreturn]] void stopWith(Simulation& sim, const std::string& line) {
    sim.screen() << line << "\n";
    sim.screen().flush();
    // A stop can come before the log is open; the message then goes to the screen alone.
    if (sim.run.logUnit > 0 && datafile::unitOpen(sim.io, sim.run.logUnit))
        datafile::writeLine(sim.io, sim.run.logUnit, line);
    throw Stop(line);
}

std::string where(const std::string& file, int line) {
    return "METEO - weather file " + file + ", line " + std::to_string(line);
}

// The end pointer must reach the end of the text, so "12x" is refused although from_chars reads 12
// from it.
bool parseInt(std::string_view s, int& v) {
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// yyyy-mm-dd of a day that exists.
bool parseDate(std::string_view s, int& year, int& month, int& day) {
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
    if (!parseInt(s.substr(0, 4), year) || !parseInt(s.substr(5, 2), month) || !parseInt(s.substr(8, 2), day))
        return false;
    if (month < 1 || month > 12 || day < 1) return false;
    // The length of a month is the distance between two firsts of the month: for February 2016, 61
    // - 32 = 29. December is set apart because month + 1 would be 13.
    const int monthDays = month == 12 ? 31 : DATONR(year, month + 1, 1) - DATONR(year, month, 1);
    return day <= monthDays;
}

// A value of a row; an empty field or `-` is the missing value.
bool parseValue(std::string_view s, double& v, bool& missing) {
    // Missing counts as a successful parse; the flag, not the number stored in v, tells it from a
    // written value.
    missing = s.empty() || s == "-";
    if (missing) {
        v = kMissingValue;
        return true;
    }
    // from_chars does not accept a leading plus sign, so it is taken off first. A lone "+" leaves
    // empty text, which fails to parse.
    if (s.front() == '+') s.remove_prefix(1);
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars also reads "inf" and "nan"; isfinite refuses both, so the later range comparison
    // never meets a NaN, which would pass it.
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(v);
}

// The day after (year, month, day).
void nextDay(int& year, int& month, int& day) {
    // Works through the day number, so leap years need no case of their own: 28 February 2016 is
    // day 59, and day 60 turns back into 29 February. On 31 December 2016 the sum 367 exceeds 366,
    // and the date becomes 1 January 2017.
    const int daynr = DATONR(year, month, day) + 1;
    if (daynr > daysInYear(year)) {
        ++year;
        month = 1;
        day = 1;
        return;
    }
    NRTODA(year, daynr, month, day);
}

}  // namespace

bool isWeatherCsv(const std::string& metfil) {
    const std::string name = lower(textfmt::trimRight(metfil));
    // The strict comparison demands at least one character before the extension, so a bare ".csv"
    // does not count as a CSV file.
    return name.size() > kCsvExtension.size() && name.ends_with(kCsvExtension);
}

std::string dailyWeatherFileName(const std::string& path, const std::string& metfil, int year) {
    if (isWeatherCsv(metfil))
        return std::string(textfmt::trimRight(path)) + std::string(textfmt::trimRight(metfil));
    return weatherFileName(path, metfil, year);
}

std::string subDayRainBase(const std::string& metfil) {
    const std::string name(textfmt::trimRight(metfil));
    // Cuts by length and not by text, so the extension goes in any case: "field.CSV" gives
    // "field".
    return isWeatherCsv(name) ? name.substr(0, name.size() - kCsvExtension.size()) : name;
}

void readWeatherSeries(Simulation& sim, const std::string& fileName, WeatherSeries& series) {
    series = WeatherSeries{};
    const int unit = datafile::GETUN2(sim.io, 10, 19, 2);
    datafile::FOPNTX(sim.io, unit, fileName, "old", "");
    // Closes the weather file before the stop is thrown, since the throw skips the closeUnit after
    // the loop.
    const auto fail = [&](int line, const std::string& why) {
        datafile::closeUnit(sim.io, unit);
        stopWith(sim, where(fileName, line) + ": " + why);
    };

    std::string text;
    int lineNumber = 0;
    std::vector<std::string> header;
    // Column numbers count from 1, as in the messages, which leaves 0 to mean "not in the header".
    // Indexing into the fields therefore subtracts 1.
    int dateColumn = 0;
    series.column.fill(0);
    while (datafile::readLine(sim.io, unit, text)) {
        // Counted before comments and blank lines are skipped, so that messages give the line
        // number an editor shows.
        ++lineNumber;
        const std::string_view line = trimmed(text);
        if (line.empty() || line.front() == '#') continue;
        const std::vector<std::string_view> f = fields(line);
        // An empty header means that it is still to be read. The first line that is neither blank
        // nor a comment fills it with at least one name, so this branch runs once.
        if (header.empty()) {
            for (std::size_t k = 0; k < f.size(); ++k) {
                const std::string name = lower(f[k]);
                const int column = static_cast<int>(k) + 1;
                // Names are compared in lower case, so "Rain" and "rain" are duplicates. The check
                // covers the unused columns too.
                if (std::find(header.begin(), header.end(), name) != header.end())
                    fail(lineNumber, "column " + name + " named twice in the header");
                header.push_back(name);
                const auto value = std::find(kWeatherCsvColumns.begin(), kWeatherCsvColumns.end(), name);
                if (name == "date") {
                    dateColumn = column;
                } else if (value != kWeatherCsvColumns.end()) {
                    // Stored by the position in kWeatherCsvColumns, not by the order in the file.
                    // The rest of the code can then loop over v whatever order the header has.
                    series.column[static_cast<std::size_t>(value - kWeatherCsvColumns.begin())] = column;
                } else if (name == "wet") {
                    datafile::WARNING(sim.io, "METEO",
                                      "weather file " + fileName +
                                          ": column wet is not used (the wet fraction of the canopy "
                                          "follows from its interception)");
                } else if (name != "station") {
                    fail(lineNumber, "unknown column '" + std::string(f[k]) + "' (column " +
                                         std::to_string(column) +
                                         ") in the header; the columns are date, rad, tmin, tmax, hum, wind, "
                                         "rain, etref and optionally station and wet");
                }
            }
            if (dateColumn == 0) fail(lineNumber, "the header has no column date");
            for (std::size_t v = 0; v < kWeatherCsvColumns.size(); ++v)
                if (series.column[v] == 0)
                    fail(lineNumber, std::string("the header has no column ") + kWeatherCsvColumns[v]);
            continue;
        }
        // Must precede the field lookups below, which index f with column numbers taken from the
        // header.
        if (f.size() != header.size())
            fail(lineNumber, "the row has " + std::to_string(f.size()) + " fields, the header " +
                                 std::to_string(header.size()));
        WeatherSeries::Row row;
        row.line = lineNumber;
        const std::string_view date = f[static_cast<std::size_t>(dateColumn - 1)];
        if (!parseDate(date, row.year, row.month, row.day))
            fail(lineNumber, "column " + std::to_string(dateColumn) + " (date): '" + std::string(date) +
                                 "' is not a date of the form yyyy-mm-dd");
        // The first row may have any date; each later one must be the day after its predecessor.
        // This refuses gaps, repeats and steps back, and gives takeWeatherYear its sorted rows.
        if (!series.rows.empty()) {
            WeatherSeries::Row expected = series.rows.back();
            nextDay(expected.year, expected.month, expected.day);
            if (row.year != expected.year || row.month != expected.month || row.day != expected.day)
                fail(lineNumber,
                     "column " + std::to_string(dateColumn) +
                         " (date): " + isoDate(row.year, row.month, row.day) + " does not follow " +
                         isoDate(series.rows.back().year, series.rows.back().month, series.rows.back().day) +
                         "; the rows are consecutive days");
        }
        for (std::size_t v = 0; v < kWeatherCsvColumns.size(); ++v) {
            const int column = series.column[v];
            const std::string_view field = f[static_cast<std::size_t>(column - 1)];
            bool missing = false;
            if (!parseValue(field, row.values[v], missing))
                fail(lineNumber, "column " + std::to_string(column) + " (" + kWeatherCsvColumns[v] + "): '" +
                                     std::string(field) + "' is not a number (date " +
                                     isoDate(row.year, row.month, row.day) + ")");
            // One bit for each value column: a missing value at index 5 sets 32. takeWeatherYear
            // tests the same bits.
            if (missing) row.missing = static_cast<std::uint8_t>(row.missing | (1u << v));
        }
        series.rows.push_back(row);
    }
    datafile::closeUnit(sim.io, unit);
    if (header.empty()) stopWith(sim, "METEO - weather file " + fileName + " has no header");
    if (series.rows.empty()) stopWith(sim, "METEO - weather file " + fileName + " has no rows");
    series.fileName = fileName;
}

void takeWeatherYear(Simulation& sim, const WeatherSeries& series, int calendarYear,
                     const std::array<ColumnLimits, kWeatherCsvColumns.size()>& limits, WeatherYear& y) {
    // Binary search for the first row not before the wanted year. If that year is absent, this is
    // a row of a later year or the end, and the next search stops at once, leaving first equal to
    // last.
    const auto first = std::lower_bound(series.rows.begin(), series.rows.end(), calendarYear,
                                        [](const WeatherSeries::Row& r, int year) { return r.year < year; });
    const auto last = std::find_if(first, series.rows.end(),
                                   [&](const WeatherSeries::Row& r) { return r.year != calendarYear; });
    if (first == last)
        stopWith(sim, "METEO - weather file " + series.fileName + " holds no day of " +
                          std::to_string(calendarYear));
    y.fileName = series.fileName;
    y.year = calendarYear;
    y.rows = static_cast<int>(last - first);
    // The rows have no gaps, so the last day follows from the count: 31 rows from 1 March 2016
    // give days 61 to 91.
    y.firstDay = DATONR(first->year, first->month, first->day);
    y.lastDay = y.firstDay + y.rows - 1;
    // The order must match kWeatherCsvColumns, since index v selects the column, its limits and
    // its target array alike.
    std::array<double*, kWeatherCsvColumns.size()> columns{y.rad.data(),  y.tmin.data(), y.tmax.data(),
                                                           y.hum.data(),  y.wind.data(), y.rain.data(),
                                                           y.etref.data()};
    for (auto row = first; row != last; ++row) {
        // The day number itself is the index, so 1 January goes to element 1. Only entries from
        // firstDay to lastDay are written.
        const int d = DATONR(row->year, row->month, row->day);
        y.dd[static_cast<std::size_t>(d)] = row->day;
        y.mm[static_cast<std::size_t>(d)] = row->month;
        for (std::size_t v = 0; v < kWeatherCsvColumns.size(); ++v) {
            const double value = row->values[v];
            const bool missing = (row->missing & (1u << v)) != 0;
            // The limits themselves are allowed. A missing value skips the test and is stored
            // below as kMissingValue.
            if (!missing && (value < limits[v].min || value > limits[v].max))
                stopWith(sim, where(series.fileName, row->line) + ", column " +
                                  std::to_string(series.column[v]) + " (" + kWeatherCsvColumns[v] +
                                  "), date " + isoDate(row->year, row->month, row->day) + ": value " +
                                  number(value) + " outside the range [" + number(limits[v].min) + ", " +
                                  number(limits[v].max) + "]");
            columns[v][d] = value;
        }
    }
}

}  // namespace orvan::weather
