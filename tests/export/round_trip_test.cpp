// The export of the bundled examples read back: every CSV value equals the field of the
// fixed-column file it came from, for every file kind, with the sub-runs and a leap day.
#include <gtest/gtest.h>
#include <netcdf.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "datafile/units.hpp"
#include "export/csv_export.hpp"
#include "export/export_command.hpp"
#include "export/output_tables.hpp"
#include "export_test_support.hpp"
#include "output/balance_output.hpp"
#include "output/external_output.hpp"
#include "model/simulation.hpp"

namespace fs = std::filesystem;

namespace orvan::testing {
namespace {

// An empty CSV cell stands for asterisks or the writer's "no value" text. Depths are the exact
// centres, which the file prints to 0.1 cm.
void expectSameValue(const std::string& cell, const std::string& field, const std::string& where) {
    // The name matches because compareLines puts the column name, blank on both sides, into
    // `where`. The tolerance is half of the last printed digit, 0.05 cm, and the 1e-9 absorbs
    // binary rounding: a centre of -0.15 printed as -0.2 differs by 0.05 and must still pass.
    if (where.find(" depth [cm] ") != std::string::npos && !cell.empty()) {
        EXPECT_NEAR(std::stod(cell), std::stod(field), 0.05 + 1e-9) << where;
    } else if (cell.empty()) {
        // find_first_not_of gives npos when the field holds nothing but asterisks, however wide it
        // is. An empty cell beside an ordinary number is a failure, since a value would have been
        // lost.
        const bool noValue =
            field == "-99.9" || field == "999.0" || field.find_first_not_of('*') == std::string::npos;
        EXPECT_TRUE(noValue) << where << ": empty cell for field '" << field << "'";
    } else {
        // Compared as text, not as numbers, so a cell of 1.0 for a printed 1.00 fails: the export
        // has to keep the digits of the file.
        EXPECT_EQ(cell, field) << where;
    }
}

// Compares a file of one line per row: the words of each data line, in order, are the CSV
// columns `order` ("date" converts, "" is a word that is not exported).
void compareLines(const std::string& fixed, const Csv& csv, const std::vector<std::string>& order,
                  const std::string& kind) {
    const std::vector<std::string> lines = dataLines(fixed);
    // Equal counts make csv.rows[i] valid below. A failed ASSERT leaves this function but not the
    // test that called it, so the comparisons of the other file kinds still run.
    ASSERT_EQ(lines.size(), csv.rows.size()) << kind;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::vector<std::string> w = words(lines[i]);
        // Words that are not exported count here too, which is why `order` needs a "" for each of
        // them. An extra or missing column in the fixed file fails here instead of shifting the
        // comparison.
        ASSERT_EQ(w.size(), order.size()) << kind << " line " << lines[i];
        for (std::size_t k = 0; k < order.size(); ++k) {
            if (order[k].empty()) continue;
            // The cell is found by column name, so the CSV may hold further columns, such as
            // sub_run, or another column order without upsetting the comparison.
            const std::string& cell = csv.rows[i][static_cast<std::size_t>(csv.column(order[k]))];
            if (order[k] == "date")
                EXPECT_EQ(cell, isoOf(w[k])) << kind << " line " << lines[i];
            else
                expectSameValue(cell, w[k], kind + " " + order[k] + " of " + lines[i]);
        }
    }
}

TEST(ExportRoundTrip, BareSoilExampleBalanceIncrementsProfilesAndReport) {
    TempDir dir;
    runExample(dir, "bare_soil");
    std::ostringstream told;
    const exporting::ExportSummary s =
        exporting::exportCase(dir.path(), "orvan", dir / "out", true, false, told);
    EXPECT_EQ(s.filesRead, 4);  // .wba, .inc, .vap, .bal

    const Csv wba = readCsv(dir.read("out/bare_wba.csv"));
    // The closing "" is the date that each .wba line repeats at its end, as the lines built by
    // wbaLine further down show.
    compareLines(
        dir.read("bare.wba"), wba,
        {"date", "day [d]", "rain_gross [cm]", "rain_net [cm]", "irrigation_gross [cm]",
         "irrigation_net [cm]", "runoff [cm]", "transpiration_potential [cm]", "transpiration_actual [cm]",
         "evaporation_potential [cm]", "evaporation_actual [cm]", "drainage_lateral [cm]", "bottom_flux [cm]",
         "storage_change [cm]", "groundwater_level [cm]", "balance_error [cm]", ""},
        "wba");
    compareLines(
        dir.read("bare.inc"), readCsv(dir.read("out/bare_inc.csv")),
        {"date", "day [d]", "rain_gross [cm]", "irrigation_gross [cm]", "interception [cm]", "runoff [cm]",
         "transpiration_potential [cm]", "transpiration_actual [cm]", "evaporation_potential [cm]",
         "evaporation_actual [cm]", "drainage [cm]", "bottom_flux [cm]"},
        "inc");
    compareLines(dir.read("bare.vap"), readCsv(dir.read("out/bare_vap.csv")),
                 {"date", "day [d]", "depth [cm]", "water_content [cm3/cm3]", "pressure_head [cm]",
                  "solute_concentration [mg/cm3]", "soil_temperature [degC]", "water_flux [cm/d]",
                  "solute_flux [mg/cm2/d]"},
                 "vap");

    // Two agricultural years in one set of files: the sub-run changes with the year; the
    // leap day of 2016 is an output day.
    const int date = wba.column("date"), subRun = wba.column("sub_run");
    int leapDays = 0;
    for (const auto& row : wba.rows) {
        // ISO dates sort as text: "2016-12-31" is below "2017", while "2017-01-01" is above it
        // because it is the longer string with the same start. No date needs to be parsed.
        EXPECT_EQ(row[static_cast<std::size_t>(subRun)],
                  row[static_cast<std::size_t>(date)] < "2017" ? "1" : "2");
        leapDays += row[static_cast<std::size_t>(date)] == "2016-02-29";
    }
    // Exactly one row, so a leap day that is skipped fails and so does one written twice.
    EXPECT_EQ(leapDays, 1);
    // The tests below read the date and the sub-run by position, as row[0] and row[1], and rely on
    // this order.
    EXPECT_EQ(wba.header[0], "date");
    EXPECT_EQ(wba.header[1], "sub_run");

    // The balance report: one block of terms per sub-run, with its period.
    const Csv bal = readCsv(dir.read("out/bare_bal.csv"));
    // The keys join columns 3 to 5 with slashes and the value is column 6. A term with an empty
    // middle column keeps both slashes, as in profile//depth.
    std::map<std::string, std::string> first, second;
    for (const auto& row : bal.rows) {
        ASSERT_EQ(row.size(), 8u);
        (row[0] == "1" ? first : second)[row[3] + "/" + row[4] + "/" + row[5]] = row[6];
        EXPECT_EQ(row[1], row[0] == "1" ? "2016-01-01" : "2017-01-01");
        EXPECT_EQ(row[2], row[0] == "1" ? "2016-12-31" : "2017-12-31");
    }
    // Compares the number of different terms, not their names or values: a term exported for one
    // sub-run and missing for the other shows up here.
    EXPECT_EQ(first.size(), second.size());
    const std::vector<std::string> balLines = splitOn(dir.read("bare.bal"), '\n');
    // Gives the first word after the first colon on the nth line, counted from 0, that starts with
    // the label. nth goes down only on matching lines, because && stops early on the others: for
    // ("Rain ", 1) the first match turns 1 into 0 and the second match is returned.
    const auto after = [&](const std::string& label, int nth) {
        for (const std::string& l : balLines)
            if (l.rfind(label, 0) == 0 && nth-- == 0) return words(l.substr(l.find(':') + 1))[0];
        // No number prints as "?", so a label that is not in the report fails the comparison with
        // a readable message.
        return std::string("?");
    };
    // Looking up a missing key in the map gives an empty string, so a term that was not exported
    // fails as a mismatch. The second argument picks the block of the report: 0 for the first
    // sub-run, 1 for the second.
    EXPECT_EQ(first["profile//depth"], after("Depth soil profile", 0));
    EXPECT_EQ(first["water/in/rain"], after("Rain ", 0));
    EXPECT_EQ(second["water/in/rain"], after("Rain ", 1));
    EXPECT_EQ(second["water/storage/final"], after("Final", 1));
    EXPECT_EQ(second["water/in/bottom_flux"], after("Bottom flux", 1));
    // A term of the Out column, on the line of an In term.
    for (const std::string& l : balLines)
        if (l.find("Interception") != std::string::npos) {
            // The last colon is used because the Out term stands to the right of an In term with a
            // colon of its own; `after` would return the In value. The first matching line belongs
            // to the first sub-run, hence the break.
            EXPECT_EQ(first["water/out/interception"], words(l.substr(l.rfind(':') + 1))[0]);
            break;
        }
}

TEST(ExportRoundTrip, FilesOfTheirOwnPerSubRun) {
    TempDir dir;
    fs::copy(fs::path(ORVAN_SOURCE_DIR) / "examples" / "bare_soil", dir.path(), fs::copy_options::recursive);
    std::string key = dir.read("orvan.kfl");
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"sw1fil  = 1", "sw1fil  = 0"},
                                   {"outfil  = 'bare' 'bare'", "outfil  = 'y16' 'y17'  "}}) {
        // Checked before the replacement, since replace throws when it is given npos as its
        // position. It also shows when the example's key file has changed its spacing.
        ASSERT_NE(key.find(from), std::string::npos) << from;
        key.replace(key.find(from), from.size(), to);
    }
    dir.write("orvan.kfl", key);
    ASSERT_EQ(runProgram(dir.path()), 0) << dir.read("screen.txt");
    std::ostringstream told;
    const exporting::ExportSummary s =
        exporting::exportCase(dir.path(), "orvan", dir / "out", true, true, told);
    // Four file kinds for each of the two output names.
    EXPECT_EQ(s.filesRead, 8);
    for (const auto& [file, subRun] : {std::pair<std::string, std::string>{"y16", "1"}, {"y17", "2"}}) {
        const Csv wba = readCsv(dir.read("out/" + file + "_wba.csv"));
        // Without rows the loop below would pass without checking anything, and front() would have
        // no element to return.
        ASSERT_FALSE(wba.rows.empty());
        for (const auto& row : wba.rows) EXPECT_EQ(row[1], subRun) << file;
        EXPECT_EQ(wba.rows.front()[0].substr(0, 4), file == "y16" ? "2016" : "2017");
        const Csv bal = readCsv(dir.read("out/" + file + "_bal.csv"));
        // In the balance report the sub-run is column 0, whereas the daily tables have the date
        // there and the sub-run in column 1.
        for (const auto& row : bal.rows) EXPECT_EQ(row[0], subRun) << file;
    }
    // The NetCDF file holds both sub-runs in one time series.
    const std::size_t rows16 = readCsv(dir.read("out/y16_wba.csv")).rows.size();
    const std::size_t rows17 = readCsv(dir.read("out/y17_wba.csv")).rows.size();
    int id = -1, group = -1, dim = -1, var = -1;
    ASSERT_EQ(nc_open((dir / "out" / "orvan.nc").c_str(), NC_NOWRITE, &id), NC_NOERR);
    // Each file kind is looked up as a group of its own, so the time dimension and the variables
    // are asked from the group and not from the file.
    ASSERT_EQ(nc_inq_grp_ncid(id, "wba", &group), NC_NOERR);
    ASSERT_EQ(nc_inq_dimid(group, "time", &dim), NC_NOERR);
    std::size_t times = 0;
    nc_inq_dimlen(group, dim, &times);
    EXPECT_EQ(times, rows16 + rows17);
    ASSERT_EQ(nc_inq_varid(group, "sub_run", &var), NC_NOERR);
    // nc_get_var_int writes the whole variable, so the vector must already have one element per
    // time.
    std::vector<int> subRuns(times);
    nc_get_var_int(group, var, subRuns.data());
    // The two records on either side of the join: with 40 rows in y16, index 39 is still sub-run 1
    // and index 40 is the first of sub-run 2.
    EXPECT_EQ(subRuns[rows16 - 1], 1);
    EXPECT_EQ(subRuns[rows16], 2);
    nc_close(id);
}

TEST(ExportRoundTrip, SoilHeatExampleTemperatureProfileInLongForm) {
    TempDir dir;
    runExample(dir, "soil_heat");
    std::ostringstream told;
    exporting::exportCase(dir.path(), "orvan", dir / "out", true, false, told);
    const Csv tep = readCsv(dir.read("out/heat_tep.csv"));
    ASSERT_EQ(tep.header, (std::vector<std::string>{"date", "sub_run", "compartment", "depth [cm]", "day [d]",
                                                    "soil_temperature [degC]"}));
    const Csv vap = readCsv(dir.read("out/heat_vap.csv"));
    // Depth of each compartment as the profile file prints it.
    std::map<std::string, std::string> depthOf;
    // The map serves as a set of the depth texts; its values stay empty.
    for (const auto& row : vap.rows) depthOf[row[static_cast<std::size_t>(vap.column("depth [cm]"))]] = "";
    // Counts CSV rows across all lines of heat.tep: one line with a date, a day and n temperatures
    // becomes n successive rows.
    std::size_t r = 0;
    for (const std::string& line : dataLines(dir.read("heat.tep"))) {
        const std::vector<std::string> w = words(line);
        for (std::size_t k = 2; k < w.size(); ++k, ++r) {
            ASSERT_LT(r, tep.rows.size());
            const auto& row = tep.rows[r];
            EXPECT_EQ(row[0], isoOf(w[0]));
            // The temperatures start at word 2 and stand for every fifth compartment: k = 2 gives
            // 1, k = 3 gives 6, k = 4 gives 11.
            EXPECT_EQ(row[2], std::to_string(1 + 5 * (k - 2)));
            // Shows that the depth is one the profile file also has, in the same text, but not
            // that it belongs to this compartment.
            EXPECT_TRUE(depthOf.count(row[3])) << row[3];
            EXPECT_EQ(row[4], w[1]);
            expectSameValue(row[5], w[k], "tep " + line);
        }
    }
    // The check inside the loop catches too few CSV rows, this one catches rows left over. The
    // minimum below keeps an empty file from passing.
    EXPECT_EQ(r, tep.rows.size());
    EXPECT_GT(r, 700u);
}

// The solute balance and irrigation files, written by their writers (no bundled example has
// them yet), read back by their layouts.
TEST(ExportRoundTrip, SoluteBalanceAndIrrigationFilesFromTheirWriters) {
    TempDir dir;
    std::istringstream console;
    std::ostringstream screen;
    Simulation sim(dir.path(), console, screen);
    // Each writer has its own state, passed again on every call; the unit it holds is needed
    // afterwards to close the file.
    output::OutputFileState sba, air;
    output::OutputContext ctx;
    ctx.outfil = "case";
    ctx.IYEAR = 2016;
    output::SoluteBalanceValues s;
    s.rain = 1.25;
    s.decomposition = 0.0125;
    s.profile = 12345.678;
    s.bottom = -0.5e-7;
    s.initial = 10.0;
    // In the leap year 2016 these are 28 February, 29 February and 31 December.
    for (int day : {59, 60, 366}) {
        ctx.DAYNR = day;
        ctx.T = day - 1;
        output::OUTSBA(sim.io, ctx, s, sba);
        output::OUTAIR(sim.io, "case.air", {2016, day, day}, 2.5 * day, 0.125, air);
        // Rain becomes 1.25, -3.75 and 11.25, so the three rows differ and both signs are written.
        s.rain *= -3.0;
    }
    // Closed before the files are read back by name, so that no line is still waiting in a buffer.
    datafile::closeUnit(sim.io, sba.unit);
    datafile::closeUnit(sim.io, air.unit);

    const exporting::SubRunCalendar calendar;
    const std::vector<std::string> depths;
    std::ostringstream csv;
    exporting::writeCsv(
        csv, exporting::readTable(*exporting::findLayout("sba"), dir / "case.sba", 0, calendar, depths));
    const Csv sbaCsv = readCsv(csv.str());
    compareLines(dir.read("case.sba"), sbaCsv,
                 {"date", "day [d]", "solute_top [mg/cm2]", "decomposition [mg/cm2]", "root_uptake [mg/cm2]",
                  "amount_profile [mg/cm2]", "amount_cracks [mg/cm2]", "bottom_flux [mg/cm2]",
                  "drainage [mg/cm2]", "rapid_drainage [mg/cm2]", "amount_aquifer [mg/cm2]",
                  "surface_water_flux [mg/cm2]", "balance_error [mg/cm2]", ""},
                 "sba");
    // compareLines converts dates with the test's own isoOf; the literal date here checks day 60
    // without that helper.
    EXPECT_EQ(sbaCsv.rows[1][0], "2016-02-29");

    // Empties the stream, otherwise the irrigation table would follow the solute table in the same
    // text.
    csv.str("");
    exporting::writeCsv(
        csv, exporting::readTable(*exporting::findLayout("air"), dir / "case.air", 0, calendar, depths));
    const Csv airCsv = readCsv(csv.str());
    ASSERT_EQ(airCsv.rows.size(), 3u);
    std::size_t i = 0;
    for (const std::string& line : dataLines(dir.read("case.air"))) {
        const std::vector<std::string> w = words(line.substr(12));  // after 'IRRIGATION'
        const auto& row = airCsv.rows[i++];
        // i was already raised on the line above, so it is 1 for the first row, day 59.
        EXPECT_EQ(row[0], i == 1 ? "2016-02-28" : i == 2 ? "2016-02-29" : "2016-12-31");
        EXPECT_EQ(row[2], w[2]);
        EXPECT_EQ(row[3], w[3]);
        EXPECT_EQ(row[4], w[4]);
    }
}

TEST(ExportTables, SubRunsFollowTheDatesAndTheirStarts) {
    TempDir dir;
    const auto wbaLine = [](int d, int m, int y) {
        char buf[200];
        // A line comes to about 130 characters, well within the buffer. The runs of blanks in the
        // format belong to the data, because the file has fixed columns.
        std::snprintf(
            buf, sizeof buf,
            " %02d/%02d/%04d    10   1.00   1.00   0.0   0.0    0.00   0.00   0.00   0.00   0.00    0.00"
            "    0.00    0.00  -100.0  0.00 %3d/%02d/%04d\n",
            d, m, y, d, m, y);
        return std::string(buf);
    };
    // The starts are those of the second and later sub-runs: 4 January 2017 has passed one start
    // and is in sub-run 2, 1 April 2018 has passed two and is in 3. A date equal to a start
    // already belongs to the new sub-run. Without starts, a step back in time, from 31 December to
    // 10 June, begins the next one.
    struct Case {
        const char* what;
        // Day, month, year, the order in which wbaLine prints them; `starts` has the year first.
        std::vector<std::array<int, 3>> dates;
        std::vector<exporting::Date> starts;
        // With 0 the sub-run follows from the dates; any other number used here is given to every
        // row, whatever the dates and starts say.
        int fixed;
        std::vector<int> expected;
    } cases[] = {
        {"continuing years",
         {{31, 12, 2016}, {4, 1, 2017}, {1, 4, 2018}},
         {{2017, 1, 1}, {2018, 1, 1}},
         0,
         {1, 2, 3}},
        {"agricultural year from April", {{31, 3, 2016}, {1, 4, 2016}}, {{2016, 4, 1}}, 0, {1, 2}},
        {"a repeated period",
         {{10, 6, 2016}, {31, 12, 2016}, {10, 6, 2016}, {31, 12, 2016}},
         {},
         0,
         {1, 1, 2, 2}},
        {"a file of its own", {{10, 6, 2016}, {4, 1, 2017}}, {{2017, 1, 1}}, 3, {3, 3}},
    };
    for (const Case& c : cases) {
        std::string text = "* header\n";
        for (const auto& d : c.dates) text += wbaLine(d[0], d[1], d[2]);
        dir.write("x.wba", text);
        exporting::SubRunCalendar calendar{c.starts};
        const exporting::Table t =
            exporting::readTable(*exporting::findLayout("wba"), dir / "x.wba", c.fixed, calendar, {});
        ASSERT_EQ(t.rows.size(), c.expected.size()) << c.what;
        for (std::size_t i = 0; i < t.rows.size(); ++i)
            EXPECT_EQ(t.rows[i].subRun, c.expected[i]) << c.what << " " << i;
        // The values leave out the date and begin with the day number at index 0, which puts the
        // groundwater level at 13.
        EXPECT_EQ(t.rows[0].values[13], "-100.0") << c.what;  // groundwater level
    }
}

TEST(ExportTables, OverflowAndNoValueFieldsAreEmpty) {
    const exporting::FileLayout& vap = *exporting::findLayout("vap");
    // Here the date counts as field 0, unlike in the values of a table row, so the temperature is
    // 6. The name is asserted next, so that a change of the layout cannot leave the checks on
    // another field.
    const exporting::Field& temperature = vap.fields[6];
    ASSERT_EQ(temperature.name, "soil_temperature");
    EXPECT_EQ(exporting::fieldText(" -99.9", 0, temperature), "");
    EXPECT_EQ(exporting::fieldText("  12.5", 0, temperature), "12.5");
    EXPECT_EQ(exporting::fieldText("******", 0, temperature), "");
    // The text has six characters and the field would start at 10: a short line gives an empty
    // value instead of an exception.
    EXPECT_EQ(exporting::fieldText("  12.5", 10, temperature), "");  // beyond the line
}

}  // namespace
}  // namespace orvan::testing
