// Long runs: the weather of the whole period from one CSV file, a century of sub-runs from
// key-file lists of one value, and a restart from the state an earlier run saved. The weather is
// that of De Bilt 2016-2017 in the bare-soil example (source: Royal Netherlands Meteorological
// Institute (KNMI), see examples/bare_soil/WEATHER-DATA.md); longer series are built from it here.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/dates.hpp"
#include "support/program_case.hpp"
#include "support/temp_dir.hpp"
#include "textfmt/fixed_format.hpp"

namespace orvan {
namespace {

namespace fs = std::filesystem;
using testing::copyExample;
using testing::runOrvan;
using testing::TempDir;
using testing::textLines;

// The output files of the bare-soil example, without their "generated on" lines.
std::string outputsOf(const TempDir& dir, const std::string& base) {
    std::string all;
    for (const std::string ext : {".wba", ".inc", ".bal", ".vap"}) {
        all += "== " + ext + "\n";
        for (const std::string& line : textLines(dir.read(base + ext)))
            if (line.find("enerated on") == std::string::npos) all += line + "\n";
    }
    return all + "== hfinal.dat\n" + dir.read("hfinal.dat");
}

int runCommand(const TempDir& dir, const std::string& args) {
    const std::string cmd =
        "cd '" + dir.path().string() + "' && '" ORVAN_BINARY "' " + args + " > screen.txt 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The daily rows of a yearly weather file of the example: "yyyy-mm-dd,rad,...,etref".
std::vector<std::string> csvRows(const TempDir& dir, const std::string& file) {
    std::vector<std::string> rows;
    for (const std::string& line : textLines(dir.read(file))) {
        std::istringstream in(line);
        std::string station;
        int dd = 0, mm = 0, yyyy = 0;
        if (!(in >> station >> dd >> mm >> yyyy) || station.front() != '\'') continue;
        char date[16];
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", yyyy, mm, dd);
        std::string row = date;
        for (std::string v; in >> v;) row += "," + v;
        rows.push_back(row);
    }
    return rows;
}

// A weather series of the years first..last built from the two example years: a leap year
// takes the days of 2016, any other year those of 2017, under its own year.
std::string centuryWeather(const TempDir& dir, int first, int last) {
    const std::vector<std::string> leap = csvRows(dir, "real.016"), common = csvRows(dir, "real.017");
    std::string csv =
        "# Generated from the daily weather of De Bilt 2016 (leap years) and 2017 (other years).\n"
        "# Source: Royal Netherlands Meteorological Institute (KNMI).\n"
        "date,rad,tmin,tmax,hum,wind,rain,etref\n";
    for (int year = first; year <= last; ++year) {
        const std::string y = std::to_string(year);
        for (const std::string& row : daysInYear(year) == 366 ? leap : common)
            csv += y + row.substr(4) + "\n";
    }
    return csv;
}

// Sets `key = value` on the line of the data file that starts with the keyword; with a new
// keyword the line becomes `newKey = value`.
void setKey(const TempDir& dir, const std::string& file, const std::string& key, const std::string& value,
            const std::string& newKey = "") {
    std::string text = "\n" + dir.read(file);
    const std::regex line("\n" + key + "[ \t]*=[^\r\n]*");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(text, m, line)) << key;
    text.replace(static_cast<std::size_t>(m.position(0)), static_cast<std::size_t>(m.length(0)),
                 "\n" + (newKey.empty() ? key : newKey) + " = " + value);
    dir.write(file, text.substr(1));
}

// Every per-sub-run list of the key file becomes one value, its last one, with `outfil` given.
void setOneValueLists(const TempDir& dir, const std::string& outfil) {
    const std::string text = dir.read("orvan.kfl");
    for (const std::string key : {"irgfil", "calfil", "drfil", "bbcfil"}) {
        std::smatch m;
        ASSERT_TRUE(std::regex_search(text, m, std::regex("\n" + key + "[ \t]*=[^'\n]*('[^'\n]*'[ \t]*)+")))
            << key;
        setKey(dir, "orvan.kfl", key, "1*" + std::string(textfmt::trimRight(m[1].str())));
    }
    setKey(dir, "orvan.kfl", "outfil", "1*'" + outfil + "'");
}

TEST(CsvWeather, GivesTheOutputsOfTheYearlyFiles) {
    TempDir yearly, csv;
    copyExample(yearly, "bare_soil");
    copyExample(csv, "bare_soil");
    ASSERT_EQ(runOrvan(yearly.path()), 0);

    ASSERT_EQ(runCommand(csv, "weather-csv ."), 0) << csv.read("screen.txt");
    const std::string converted = csv.read("real.csv");
    EXPECT_NE(converted.find("# Source: Royal Netherlands Meteorological Institute (KNMI)"),
              std::string::npos);
    EXPECT_NE(converted.find("\n2017-12-31,"), std::string::npos);
    fs::remove(csv / "real.016");
    fs::remove(csv / "real.017");
    setKey(csv, "orvan.kfl", "metfil", "'real.csv'");
    ASSERT_EQ(runOrvan(csv.path()), 0) << csv.read("screen.txt");

    EXPECT_EQ(outputsOf(csv, "bare"), outputsOf(yearly, "bare"));
}

// A bad row, header or value names file, line and column; the run stops before its first day.
TEST(CsvWeather, BadRowsNameFileLineAndColumn) {
    struct Case {
        const char* name;
        int line;  // line of the file to replace (1-based; line 1 is the header)
        std::string with;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"not a number", 15, "2016-01-14,1620,2.4,x,0.704,2.62,2.8,0.62",
         "weather file real.csv, line 15: column 4 (tmax): 'x' is not a number (date 2016-01-14)"},
        {"too few fields", 15, "2016-01-14,1620,2.4,7.0,0.704,2.62,2.8",
         "weather file real.csv, line 15: the row has 7 fields, the header 8"},
        {"a day left out", 15, "2016-01-15,1620,2.4,7.0,0.704,2.62,2.8,0.62",
         "weather file real.csv, line 15: column 1 (date): 2016-01-15 does not follow 2016-01-13"},
        {"a date that does not exist", 15, "2016-02-30,1620,2.4,7.0,0.704,2.62,2.8,0.62",
         "line 15: column 1 (date): '2016-02-30' is not a date of the form yyyy-mm-dd"},
        {"rain out of range", 15, "2016-01-14,1620,2.4,7.0,0.704,2.62,-1,0.62",
         "weather file real.csv, line 15, column 7 (rain), date 2016-01-14: value -1 outside the range [0, "
         "1000]"},
        {"the missing-value substitute written as a number", 15,
         "2016-01-14,1620,2.4,7.0,0.704,2.62,-99.99,0.62",
         "line 15, column 7 (rain), date 2016-01-14: value -99.99 outside the range [0, 1000]"},
        {"unknown column", 1, "date,rad,tmin,tmax,hum,wind,rain,etref,snow",
         "line 1: unknown column 'snow' (column 9)"},
        {"missing column", 1, "date,rad,tmin,tmax,hum,wind,rain", "line 1: the header has no column etref"},
    };
    TempDir source;
    copyExample(source, "bare_soil");
    std::vector<std::string> lines = {"date,rad,tmin,tmax,hum,wind,rain,etref"};
    for (const char* file : {"real.016", "real.017"})
        for (const std::string& row : csvRows(source, file)) lines.push_back(row);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        copyExample(dir, "bare_soil");
        std::vector<std::string> edited = lines;
        edited[static_cast<std::size_t>(c.line - 1)] = c.with;
        std::string text;
        for (const std::string& l : edited) text += l + "\n";
        dir.write("real.csv", text);
        setKey(dir, "orvan.kfl", "metfil", "'real.csv'");
        EXPECT_EQ(runOrvan(dir.path()), 2);
        EXPECT_NE(dir.read("orvan.log").find(c.message), std::string::npos) << dir.read("orvan.log");
        EXPECT_FALSE(dir.exists("orvan.oke"));
    }
}

// A hundred agricultural years, one value in every per-sub-run list, the weather in one file.
TEST(LongRun, ACenturyOfSubRunsCompletes) {
    TempDir dir;
    copyExample(dir, "bare_soil");
    dir.write("century.csv", centuryWeather(dir, 1920, 2019));
    setKey(dir, "orvan.kfl", "ssrun", "1-jan-1920");
    setKey(dir, "orvan.kfl", "esrun", "31-dec-2019");
    setKey(dir, "orvan.kfl", "period", "365");
    setKey(dir, "orvan.kfl", "outdat", "29-feb-1920 29-feb-2000 31-dec-2019");
    setKey(dir, "orvan.kfl", "metfil", "'century.csv'");
    setOneValueLists(dir, "century");
    ASSERT_EQ(runOrvan(dir.path()), 0) << dir.read("screen.txt");

    const std::vector<std::string> wba = textLines(dir.read("century.wba"));
    ASSERT_FALSE(wba.empty());
    EXPECT_EQ(wba.back().substr(0, 11), " 31/12/2019");
    EXPECT_NE(dir.read("century.wba").find(" 29/02/2000"), std::string::npos);
    // Every sub-run closes its water balance (WBAL, the column before the last date).
    for (const std::string& line : wba) {
        if (line.empty() || line[0] == '*') continue;
        std::istringstream in(line.substr(line.size() - 18, 6));
        double wbal = 1.0;
        in >> wbal;
        EXPECT_LT(std::abs(wbal), 0.005) << line;
    }
}

// The two-year run of an example with a state file at the end of each year and output files
// per year, and a copy that restarts on 1 January 2017 from a saved state (inifil).
struct RestartCase {
    TempDir twoYears, restart;
    std::string profile;

    explicit RestartCase(const std::string& example = "bare_soil",
                         const std::string& profileFile = "bare.pfd")
        : profile(profileFile) {
        copyExample(twoYears, example);
        setKey(twoYears, "orvan.kfl", "sw1fil", "0");
        setKey(twoYears, "orvan.kfl", "swres", "1");
        setKey(twoYears, "orvan.kfl", "outfil", "'y2016' 'y2017'");
        twoYears.write("orvan.kfl", twoYears.read("orvan.kfl") + "swstate = 1\n");
        EXPECT_EQ(runOrvan(twoYears.path()), 0);

        copyExample(restart, example);
        setKey(restart, "orvan.kfl", "ssrun", "1-jan-2017");
        setKey(restart, "orvan.kfl", "swres", "1");
        setOneValueLists(restart, "y2017");
        restart.write("orvan.kfl", restart.read("orvan.kfl") + "swstate = 1\n");
        fs::copy_file(twoYears / "y2016.state", restart / "y2016.state");
    }
    int runFrom(const std::string& inifil) {
        setKey(restart, profile, "swinco", "3");
        setKey(restart, profile, "gwli", "'" + inifil + "'", "inifil");
        return runOrvan(restart.path());
    }
    // The lines of an output file without comments (the initial profile of a new run is one),
    // blank lines and "generated on" lines.
    static std::vector<std::string> body(const TempDir& dir, const std::string& file) {
        std::vector<std::string> out;
        for (const std::string& line : textLines(dir.read(file)))
            if (!line.empty() && line[0] != '*' && line.find_first_not_of(' ') != std::string::npos &&
                line.find("enerated on") == std::string::npos)
                out.push_back(line);
        return out;
    }
};

// Whatever the processes carry from one day to the next (soil heat, solutes, cracks, drainage
// to a ditch), the restart gives the output files of the continued run.
TEST(Restart, FromTheStateFileReproducesTheSecondYear) {
    struct Case {
        const char* example;
        const char* profile;
    };
    for (const Case& e :
         {Case{"bare_soil", "bare.pfd"}, Case{"soil_heat", "heat.pfd"}, Case{"solute_tracer", "tracer.pfd"},
          Case{"cracking_clay", "clay.pfd"}, Case{"ditch_weir", "ditch.pfd"}}) {
        SCOPED_TRACE(e.example);
        RestartCase c(e.example, e.profile);
        const std::string state = c.restart.read("y2016.state");
        EXPECT_EQ(state.rfind("* ORVAN soil state at the start of 01/01/2017", 0), 0u)
            << state.substr(0, 100);
        EXPECT_NE(state.find("* crop at the end: none"), std::string::npos);
        ASSERT_EQ(c.runFrom("y2016.state"), 0) << c.restart.read("screen.txt");
        int compared = 0;
        for (const auto& f : fs::directory_iterator(c.twoYears.path())) {
            const std::string file = f.path().filename().string();
            if (file.rfind("y2017.", 0) != 0 && file != "hfinal.dat") continue;
            SCOPED_TRACE(file);
            ASSERT_TRUE(c.restart.exists(file));
            EXPECT_EQ(RestartCase::body(c.restart, file), RestartCase::body(c.twoYears, file));
            ++compared;
        }
        EXPECT_GE(compared, 4);
    }
}

// From "hfinal.dat" the run starts from the heads as printed (3 decimals); the rest of the state
// starts as for given heads, so the year differs a little from the continued run.
TEST(Restart, FromFinalHeadsStartsFromThemWithinTheirPrecision) {
    RestartCase c;
    // The final heads of 2016: the first sub-run's, in the layout of hfinal.dat.
    std::istringstream state(c.restart.read("y2016.state"));
    std::vector<double> saved;
    for (std::string line; std::getline(state, line);) {
        if (line.rfind("H ", 0) != 0) continue;
        std::istringstream in(line.substr(2));
        int n = 0;
        in >> n;
        for (double v; in >> v;) saved.push_back(v);
    }
    ASSERT_EQ(saved.size(), 100u);
    std::string heads;
    for (std::size_t i = 0; i < saved.size(); ++i) {
        char field[16];
        std::snprintf(field, sizeof field, "%11.3f", saved[i]);
        heads += field;
        if (i % 10 == 9) heads += "\n";
    }
    c.restart.write("hfinal.dat", heads);
    ASSERT_EQ(c.runFrom("hfinal.dat"), 0) << c.restart.read("screen.txt");

    // The initial profile of the run (the first block of the .vap, day 0) holds the start heads.
    std::vector<double> start;
    for (const std::string& line : textLines(c.restart.read("y2017.vap")))
        if (line.rfind("* 1/01/2017   0", 0) == 0) start.push_back(std::stod(line.substr(30, 11)));
    ASSERT_EQ(start.size(), saved.size());
    for (std::size_t i = 0; i < saved.size(); ++i) EXPECT_NEAR(start[i], saved[i], 0.0005 + 1e-9) << i + 1;
}

TEST(Restart, MismatchedFilesStop) {
    struct Case {
        const char* name;
        std::string file, text, message;
    };
    TempDir source;
    copyExample(source, "bare_soil");
    std::string state;
    {
        RestartCase c;
        state = c.restart.read("y2016.state");
    }
    const auto edited = [&](const std::string& from, const std::string& to) {
        std::string s = state;
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    const std::vector<Case> cases = {
        {"final heads of another profile", "hfinal.dat",
         std::string(99, ' ') + "\n" + "  -100.000  -100.000\n",
         "initial state file hfinal.dat: it holds 2 heads, the profile of this run has 100 compartments"},
        {"state of fewer compartments", "old.state", edited("numnod 1 100", "numnod 1 90"),
         "initial state file old.state: its profile has 90 compartments, the profile of this run 100"},
        {"state of other depths", "old.state", edited("dz 100 1 1 1", "dz 100 1 2 1"),
         "initial state file old.state: compartment 2 reaches -3 cm there, -2 cm in the profile of this run"},
        {"state without a record", "old.state", edited("\nEVAMAX", "\nEVAMIN"),
         "initial state file old.state: holds no record EVAMAX"},
        {"a head that is not a number", "hfinal.dat", "  -100.000  ***********\n",
         "initial state file hfinal.dat: line 1: '***********' is not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        copyExample(dir, "bare_soil");
        dir.write(c.file, c.text);
        setKey(dir, "bare.pfd", "swinco", "3");
        setKey(dir, "bare.pfd", "gwli", "'" + c.file + "'", "inifil");
        EXPECT_EQ(runOrvan(dir.path()), 2);
        EXPECT_NE(dir.read("orvan.log").find(c.message), std::string::npos) << dir.read("orvan.log");
        EXPECT_FALSE(dir.exists("orvan.oke"));
    }
}

}  // namespace
}  // namespace orvan
