/*
 * Joins the yearly weather files of one case into a single CSV file. runWeatherCsvCommand checks
 * the arguments and sets up a Simulation for the directory; convert then takes the path, file name
 * and period from the key file, writes the comments and header, and adds the rows year by year.
 * The columns follow kWeatherCsvColumns in both the header and the rows, which keeps the two in
 * step. Exceptions from the conversion are caught in the command and become a message and an exit
 * status.
 */
#include "weather/weather_csv_command.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <span>
#include <vector>

#include "core/stop.hpp"
#include "datafile/datetime.hpp"
#include "datafile/rddata.hpp"
#include "datafile/units.hpp"
#include "model/simulation.hpp"
#include "textfmt/fixed_format.hpp"
#include "weather/daily_forcing.hpp"
#include "weather/weather_csv.hpp"

namespace orvan::weather {

namespace {

constexpr int kUsageError = 2;

// The shortest text that reads back as the same double; "-" for the missing value.
std::string csvValue(double v) {
    // Writing "-" lets the CSV reader flag the value as missing; as the number -99.99 it would be
    // range-checked. The tolerance absorbs rounding in the value read.
    if (std::abs(v - kMissingValue) < 1e-9) return "-";
    // The shortest form of a double takes at most 24 characters, so 32 are enough and the error
    // code needs no test.
    std::array<char, 32> buffer{};
    const auto r = std::to_chars(buffer.data(), buffer.data() + buffer.size(), v);
    // to_chars writes no terminating zero; r.ptr marks the end of the text.
    return std::string(buffer.data(), r.ptr);
}

int yearOf(Simulation& sim, double dateValue) {
    datafile::DateTimeFields fields{};
    float fraction = 0.0f;
    datafile::DTDPAR(sim.io, dateValue, fields, fraction);
    return fields[0];
}

// The comment lines at the head of a yearly file (its description and the acknowledgement of
// its source), which the CSV file keeps.
std::vector<std::string> leadingComments(Simulation& sim, const std::string& fileName) {
    // Collects lines that start with '*' or '!' up to the first line of another kind, passing over
    // blank ones. The marker is dropped here and convert puts '#' in its place, so "* Source"
    // becomes "# Source".
    std::vector<std::string> comments;
    const int unit = datafile::GETUN(sim.io, 10, 19);
    datafile::FOPNTX(sim.io, unit, fileName, "old", "");
    std::string line;
    while (datafile::readLine(sim.io, unit, line)) {
        const std::size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos) continue;
        if (line[first] != '*' && line[first] != '!') break;
        comments.push_back(std::string(textfmt::trimRight(line.substr(first + 1))));
    }
    datafile::closeUnit(sim.io, unit);
    return comments;
}

// What convert reports back for the closing message.
struct Conversion {
    std::string csvName;
    int days = 0;
    std::string firstFile, lastFile;
};

Conversion convert(Simulation& sim, const std::string& baseName) {
    // This unit serves the key file and then each yearly file in turn, while the output has its
    // own from another range because both are in use at once.
    const int unit = datafile::GETUN2(sim.io, 10, 19, 2);
    datafile::RDINIT(sim, unit, 0, baseName + ".kfl");
    std::string path, metfil;
    double ssrun = 0.0, esrun = 0.0;
    datafile::RDSCHA(sim, "path", path, 50);
    datafile::RDSTIM(sim, "ssrun", ssrun);
    datafile::RDSTIM(sim, "esrun", esrun);
    datafile::RDSCHA(sim, "metfil", metfil, 15);
    // Tested before the output is opened: the yearly files are found through the base name, and
    // ".csv" would be appended a second time.
    if (isWeatherCsv(metfil)) throw Stop("metfil '" + metfil + "' names a CSV file already");
    const int firstYear = yearOf(sim, ssrun), lastYear = yearOf(sim, esrun);

    Conversion c;
    c.csvName = std::string(textfmt::trimRight(path)) + std::string(textfmt::trimRight(metfil)) + ".csv";
    c.firstFile = weatherFileName(path, metfil, firstYear);
    c.lastFile = weatherFileName(path, metfil, lastYear);
    const int out = datafile::GETUN(sim.io, 20, 30);
    datafile::FOPNTX(sim.io, out, c.csvName, "new", "del");
    for (const std::string& comment : leadingComments(sim, c.firstFile))
        datafile::writeLine(sim.io, out, "#" + comment);
    datafile::writeLine(sim.io, out,
                        "# converted by orvan weather-csv from " + c.firstFile + " .. " + c.lastFile);
    std::string header = "date";
    for (const char* column : kWeatherCsvColumns) header += std::string(",") + column;
    datafile::writeLine(sim.io, out, header);

    // Room for the days of a leap year.
    constexpr int kRows = 366;
    for (int year = firstYear; year <= lastYear; ++year) {
        datafile::RDINIT(sim, unit, 0, weatherFileName(path, metfil, year));
        std::vector<std::string> station(kRows);
        // The station column comes first and sets n, which is then handed to the reads of the
        // other columns and bounds the loop over the rows.
        int n = 0;
        datafile::RDACHA(sim, "station", station, n, 80);
        std::vector<int> dd(kRows), mm(kRows), yyyy(kRows);
        datafile::RDFINR(sim, "dd", 1, 31, dd, n);
        datafile::RDFINR(sim, "mm", 1, 12, mm, n);
        // The year is passed as both lower and upper bound, since a yearly file belongs to one
        // year.
        datafile::RDFINR(sim, "yyyy", year, year, yyyy, n);
        std::array<std::vector<double>, kWeatherCsvColumns.size()> values;
        for (std::size_t v = 0; v < values.size(); ++v) {
            values[v].assign(kRows, 0.0);
            // The bounds are wide on purpose: the real limits are applied when a run takes the
            // year from the CSV file.
            datafile::RDFDOR(sim, kWeatherCsvColumns[v], -1.0e30, 1.0e30, values[v], n);
        }
        // Month and day are written with two digits, because the reader expects dates of exactly
        // ten characters.
        for (int i = 0; i < n; ++i) {
            std::string row =
                textfmt::I(year, 4, 4) + "-" + textfmt::I(mm[i], 2, 2) + "-" + textfmt::I(dd[i], 2, 2);
            for (const std::vector<double>& column : values)
                row += "," + csvValue(column[static_cast<std::size_t>(i)]);
            datafile::writeLine(sim.io, out, row);
        }
        c.days += n;
    }
    datafile::closeUnit(sim.io, out);
    datafile::closeUnit(sim.io, unit);
    return c;
}

}  // namespace

int runWeatherCsvCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const char* usage = "Usage: orvan weather-csv DIR [name]\n";
    // Help is recognised only as the sole argument; "--help" with a second one falls through to
    // the usage error below.
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        out << usage
            << "  Writes the yearly weather files of the case in DIR (key file name.kfl, default orvan.kfl;\n"
               "  its metfil and the years from ssrun to esrun) into one file path + metfil + \".csv\",\n"
               "  which the case reads after setting metfil to that name. The comments at the head of the\n"
               "  first yearly file (the source of the data) are kept as '#' lines.\n";
        return 0;
    }
    // A first argument starting with '-' is taken for an unknown option, so a directory with such
    // a name has to be given as "./-name".
    if (args.empty() || args.size() > 2 || args[0].starts_with('-')) {
        err << usage;
        return kUsageError;
    }
    const std::string baseName = args.size() == 2 ? args[1] : "orvan";
    Simulation sim(std::filesystem::absolute(args[0]), std::cin, out);
    try {
        const Conversion c = convert(sim, baseName);
        datafile::removeScratchFiles(sim);
        out << " wrote " << c.csvName << " (" << c.days << " days from " << c.firstFile << " .. "
            << c.lastFile << "); set metfil = '" << c.csvName
            << "' in the key file (without its path prefix)\n";
        return 0;
    } catch (const std::exception& e) {
        // Scratch files are removed after a stop as well as after success.
        datafile::removeScratchFiles(sim);
        err << " orvan weather-csv stopped: " << e.what() << "\n";
        return kUsageError;
    }
}

}  // namespace orvan::weather
