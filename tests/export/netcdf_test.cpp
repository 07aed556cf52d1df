// The NetCDF file of a case read back through the C library: groups, dimensions, units,
// coordinates and values equal to the CSV values; and ncdump accepts it.
#include <gtest/gtest.h>
#include <netcdf.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "export/export_command.hpp"
#include "export_test_support.hpp"

namespace orvan::testing {
namespace {

std::string textAttribute(int id, int var, const char* name) {
    std::size_t n = 0;
    // A missing attribute is not a failure here; the caller's comparison with "(none)" reports it
    // together with the text it expected.
    if (nc_inq_attlen(id, var, name, &n) != NC_NOERR) return "(none)";
    std::string s(n, '\0');
    EXPECT_EQ(nc_get_att_text(id, var, name, s.data()), NC_NOERR);
    return s;
}

int group(int id, const char* name) {
    // The id starts as -1, which is no valid id, so after a failed lookup the later calls fail as
    // well and are reported. EXPECT is used because ASSERT cannot stand in a function that returns
    // a value.
    int g = -1;
    EXPECT_EQ(nc_inq_grp_ncid(id, name, &g), NC_NOERR) << name;
    return g;
}

int variable(int g, const char* name) {
    int v = -1;
    EXPECT_EQ(nc_inq_varid(g, name, &v), NC_NOERR) << name;
    return v;
}

std::size_t dimension(int g, const char* name) {
    int d = -1;
    std::size_t n = 0;
    // The library looks for a dimension in the group and then in the groups above it, so the name
    // need not be defined in `g` itself.
    EXPECT_EQ(nc_inq_dimid(g, name, &d), NC_NOERR) << name;
    EXPECT_EQ(nc_inq_dimlen(g, d, &n), NC_NOERR);
    return n;
}

double valueAt(int g, int var, std::vector<std::size_t> index) {
    // The index needs one entry per dimension of the variable, the outermost first, because the
    // library reads that many from the array.
    double v = 0.0;
    EXPECT_EQ(nc_get_var1_double(g, var, index.data(), &v), NC_NOERR);
    return v;
}

TEST(ExportNetcdf, BareSoilCaseReadsBackThroughTheLibrary) {
    TempDir dir;
    runExample(dir, "bare_soil");
    std::ostringstream told;
    // Both forms are written from the same run, so the CSV cells can serve as the expected values
    // of the NetCDF file.
    exporting::exportCase(dir.path(), "orvan", dir / "out", true, true, told);
    const Csv wba = readCsv(dir.read("out/bare_wba.csv"));
    const Csv vap = readCsv(dir.read("out/bare_vap.csv"));

    int id = -1;
    ASSERT_EQ(nc_open((dir / "out" / "orvan.nc").c_str(), NC_NOWRITE, &id), NC_NOERR);
    int format = 0;
    nc_inq_format(id, &format);
    EXPECT_EQ(format, NC_FORMAT_NETCDF4);
    EXPECT_EQ(textAttribute(id, NC_GLOBAL, "Conventions"), "CF-1.8");
    EXPECT_EQ(textAttribute(id, NC_GLOBAL, "project"), "bare");
    EXPECT_NE(textAttribute(id, NC_GLOBAL, "program_version").find("Orvan version 2.09d"), std::string::npos);

    // Time series: one time per output day, values as in the CSV file.
    const int w = group(id, "wba");
    // The loops below use a CSV row number as the time index, which is right only while the two
    // lengths agree.
    ASSERT_EQ(dimension(w, "time"), wba.rows.size());
    const int time = variable(w, "time");
    EXPECT_EQ(textAttribute(w, time, "units"), "days since 2016-01-01 00:00:00");
    EXPECT_EQ(textAttribute(w, time, "calendar"), "proleptic_gregorian");
    const int rain = variable(w, "rain_gross");
    EXPECT_EQ(textAttribute(w, rain, "units"), "cm");
    EXPECT_EQ(textAttribute(w, rain, "long_name"), "cumulative gross rain");
    const int gwl = variable(w, "groundwater_level");
    const int subRun = variable(w, "sub_run");
    std::size_t leapDay = 0;
    while (leapDay < wba.rows.size() && wba.rows[leapDay][0] != "2016-02-29") ++leapDay;
    ASSERT_LT(leapDay, wba.rows.size());
    for (std::size_t i : {std::size_t{0}, leapDay, wba.rows.size() - 1}) {
        const auto& row = wba.rows[i];
        EXPECT_DOUBLE_EQ(valueAt(w, rain, {i}),
                         std::stod(row[static_cast<std::size_t>(wba.column("rain_gross [cm]"))]));
        EXPECT_DOUBLE_EQ(valueAt(w, subRun, {i}), std::stod(row[1]));
        // The fill value stands for a missing number; a zero here would read as a water table at
        // the surface.
        EXPECT_DOUBLE_EQ(valueAt(w, gwl, {i}), NC_FILL_DOUBLE);  // no groundwater in the profile
    }
    // From 1 January to 29 February are 31 + 28 = 59 days.
    EXPECT_DOUBLE_EQ(valueAt(w, time, {leapDay}), 59.0);
    // 2016 has 366 days, so 1 January 2017 is day 366 and 31 December is 366 + 364 = 730.
    EXPECT_DOUBLE_EQ(valueAt(w, time, {wba.rows.size() - 1}), 730.0);  // 31 December 2017

    // Profiles over time and compartment, with the centre heights and their bounds.
    const int p = group(id, "vap");
    ASSERT_EQ(dimension(p, "time"), wba.rows.size());
    ASSERT_EQ(dimension(p, "compartment"), 100u);
    const int depth = variable(p, "z");
    EXPECT_EQ(textAttribute(p, depth, "units"), "cm");
    EXPECT_EQ(textAttribute(p, depth, "standard_name"), "height");
    EXPECT_EQ(textAttribute(p, depth, "positive"), "up");
    EXPECT_EQ(textAttribute(p, depth, "axis"), "Z");
    // Heights are negative below the surface. The last compartment has its centre at -297.5 and
    // its lower bound at -300, so it is 5 cm thick.
    EXPECT_DOUBLE_EQ(valueAt(p, depth, {0}), -0.5);
    EXPECT_DOUBLE_EQ(valueAt(p, depth, {99}), -297.5);
    EXPECT_DOUBLE_EQ(valueAt(p, variable(p, "z_bounds"), {99, 1}), -300.0);
    EXPECT_DOUBLE_EQ(valueAt(p, variable(p, "compartment"), {99}), 100.0);
    const int theta = variable(p, "water_content");
    int dims = 0;
    nc_inq_varndims(p, theta, &dims);
    EXPECT_EQ(dims, 2);
    const int column = vap.column("water_content [cm3/cm3]");
    // The CSV file has 100 rows for each time, the compartments in order, so time 40 and
    // compartment index 57 are found in row 40 * 100 + 57 = 4057.
    for (std::size_t t : {std::size_t{0}, std::size_t{40}})
        for (std::size_t z : {std::size_t{0}, std::size_t{57}, std::size_t{99}})
            EXPECT_DOUBLE_EQ(valueAt(p, theta, {t, z}),
                             std::stod(vap.rows[t * 100 + z][static_cast<std::size_t>(column)]))
                << t << " " << z;

    // The balance report per sub-run.
    const int b = group(id, "bal");
    EXPECT_EQ(dimension(b, "sub_run"), 2u);
    EXPECT_EQ(textAttribute(b, variable(b, "water_in_rain"), "units"), "cm");
    nc_close(id);

    // ncdump reads the header, where it is installed.
    if (std::system("command -v ncdump > /dev/null 2>&1") == 0) {
        // Only the header is dumped, into a file in the test directory; without ncdump this part
        // is skipped and the test can still pass.
        const std::string cmd = "ncdump -h '" + (dir / "out" / "orvan.nc").string() + "' > '" +
                                (dir / "header.txt").string() + "' 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        EXPECT_NE(dir.read("header.txt").find("group: vap {"), std::string::npos);
        EXPECT_NE(dir.read("header.txt").find("double water_content(time, compartment) ;"),
                  std::string::npos);
    }
}

TEST(ExportNetcdf, RepeatedPeriodsUseARecordDimension) {
    // A period repeated in every sub-run repeats the times: they are then an auxiliary
    // coordinate over a record dimension.
    TempDir dir;
    runExample(dir, "bare_soil");
    std::string key = dir.read("orvan.kfl");
    const std::string esrun = "esrun   = 31-dec-2017";
    // The replacement depends on the exact spacing of this line in the example, so a changed
    // example stops the test here.
    ASSERT_NE(key.find(esrun), std::string::npos);
    key.replace(key.find(esrun), esrun.size(), "esrun   = 30-jun-2016");
    dir.write("orvan.kfl", key);
    // The case must run again after the edit: the outputs of the first run are older than the new
    // key file, and an export without --force refuses such outputs.
    ASSERT_EQ(runProgram(dir.path()), 0) << dir.read("screen.txt");
    std::ostringstream told;
    exporting::exportCase(dir.path(), "orvan", dir / "out", false, true, told);
    int id = -1;
    ASSERT_EQ(nc_open((dir / "out" / "orvan.nc").c_str(), NC_NOWRITE, &id), NC_NOERR);
    const int w = group(id, "wba");
    int d = -1;
    // The lookup must fail: repeated times cannot form a coordinate, so the group has no dimension
    // called time.
    EXPECT_NE(nc_inq_dimid(w, "time", &d), NC_NOERR);
    const std::size_t records = dimension(w, "record");
    EXPECT_FALSE(dir.exists("out/bare_wba.csv"));
    EXPECT_EQ(textAttribute(w, variable(w, "rain_gross"), "coordinates"), "time sub_run");
    const int subRun = variable(w, "sub_run");
    EXPECT_DOUBLE_EQ(valueAt(w, subRun, {0}), 1.0);
    // The records follow the sub-runs in order, so the last one belongs to the second sub-run
    // although its date also occurs in the first.
    EXPECT_DOUBLE_EQ(valueAt(w, subRun, {records - 1}), 2.0);
    nc_close(id);
}

}  // namespace
}  // namespace orvan::testing

namespace orvan::testing {
namespace {

// The starting line of each sub-run in the surface-water files (day 0) repeats a date: it stays
// out of the time axis, which remains a coordinate.
TEST(ExportNetcdf, SurfaceWaterGroupsKeepTheirTimeAxis) {
    TempDir dir;
    runExample(dir, "ditch_weir");
    std::ostringstream told;
    exporting::exportCase(dir.path(), "orvan", dir / "out", true, true, told);
    int id = -1;
    ASSERT_EQ(nc_open((dir / "out" / "orvan.nc").c_str(), NC_NOWRITE, &id), NC_NOERR);
    for (const char* kind : {"swb", "man"}) {
        const int g = group(id, kind);
        int d = -1;
        // A record dimension would mean that the export had found repeated times and given up the
        // time axis.
        EXPECT_NE(nc_inq_dimid(g, "record", &d), NC_NOERR) << kind;
        const Csv csv = readCsv(dir.read(std::string("out/ditch_") + kind + ".csv"));
        std::size_t starts = 0;
        for (const auto& row : csv.rows)
            starts += row[static_cast<std::size_t>(csv.column("day [d]"))] == "0";
        // If no row had day 0, the equality of lengths below would hold without showing that
        // anything was left out.
        EXPECT_GT(starts, 0u) << kind;
        // With 50 rows of which 2 are starting lines, the time axis must have 48 entries. The CSV
        // file keeps the starting lines.
        EXPECT_EQ(dimension(g, "time") + starts, csv.rows.size()) << kind;
        // NC_GLOBAL with a group id reads the attribute of that group, which has to tell the
        // reader about the lines of day 0.
        EXPECT_NE(textAttribute(g, NC_GLOBAL, "comment").find("day 0"), std::string::npos) << kind;
    }
    nc_close(id);
}

}  // namespace
}  // namespace orvan::testing
