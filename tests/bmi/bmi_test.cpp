// ORVAN through its Basic Model Interface: a run advanced a day at a time writes the files of the
// same run from the command line; levels, fluxes and weather given through the interface take the
// place of the input files' tables; every variable answers its type, unit, size and grid.
#include "bmi/bmi.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/stop.hpp"
#include "support/program_case.hpp"
#include "support/temp_dir.hpp"

using namespace orvan::testing;

namespace {

namespace fs = std::filesystem;

// Every file a run left in its directory, by name. The log's line with the time of the run and
// the screen of the command-line run are left out.
std::map<std::string, std::string> runFiles(const TempDir& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
        if (name == "screen.txt") continue;
        std::string text = dir.read(name);
        if (name == "orvan.log") text = std::regex_replace(text, std::regex("Generated on:.*"), "");
        files[name] = text;
    }
    return files;
}

// The same files with the same contents, but for the input files the two cases hold differently.
void expectSameFiles(const TempDir& expected, const TempDir& actual,
                     const std::set<std::string>& differentInputs = {}) {
    auto want = runFiles(expected), got = runFiles(actual);
    for (const std::string& name : differentInputs) {
        ASSERT_EQ(want.erase(name) + got.erase(name), 2u) << name;
    }
    std::vector<std::string> wantNames, gotNames;
    for (const auto& [name, text] : want) wantNames.push_back(name);
    for (const auto& [name, text] : got) gotNames.push_back(name);
    ASSERT_EQ(gotNames, wantNames);
    for (const auto& [name, text] : want) EXPECT_TRUE(got.at(name) == text) << name << " differs";
}

// A bundled example with optional replacements of whole input files.
struct Case {
    std::string example;
    std::map<std::string, std::string> files;
};

void makeCase(const TempDir& dir, const Case& c) {
    copyExample(dir, c.example);
    for (const auto& [name, text] : c.files) dir.write(name, text);
}

std::string keyFile(const TempDir& dir) {
    return (dir / "orvan.kfl").string();
}

// A component whose screen goes nowhere.
struct Component {
    std::ostringstream screen;
    orvan::Bmi bmi{screen};
};

void runToEnd(orvan::Bmi& bmi) {
    while (bmi.GetCurrentTime() < bmi.GetEndTime()) bmi.Update();
}

double value(orvan::Bmi& bmi, const std::string& name) {
    double v = 0.0;
    bmi.GetValue(name, &v);
    return v;
}

const std::string kLevel = "soil_water_table__elevation_wrt_land_surface";
const std::string kBottomFlux = "soil_water__bottom_flux";
const std::string kRain = "atmosphere_water__precipitation_leq-volume_flux";
const std::string kEtref = "land_surface__reference_evapotranspiration_volume_flux";

}  // namespace

// The bare soil over half a year run twice (two sub-runs that each start a new soil state).
void repeatHalfYear(const TempDir& dir) {
    replaceLine(dir, "orvan.kfl", "esrun", "esrun = 30-jun-2016");
    replaceLine(dir, "orvan.kfl", "outdat", "outdat = 30-jun-2016 30-jun-2016");
}

// Day by day to the end: bare soil over two consecutive years (two sub-runs), the same half year
// twice, a crop, drains.
TEST(BmiRun, DayByDayWritesTheFilesOfTheCommandLineRun) {
    struct DayCase {
        const char* example;
        void (*edit)(const TempDir&);
        double days;
    };
    for (const DayCase& dc : std::vector<DayCase>{{"bare_soil", nullptr, 731},
                                                  {"bare_soil", repeatHalfYear, 2 * 182},
                                                  {"simple_crop", nullptr, 366},
                                                  {"drained_field", nullptr, 731}}) {
        SCOPED_TRACE(std::string(dc.example) + (dc.edit ? " repeated" : ""));
        TempDir cli, coupled;
        copyExample(cli, dc.example);
        copyExample(coupled, dc.example);
        if (dc.edit) {
            dc.edit(cli);
            dc.edit(coupled);
        }
        ASSERT_EQ(runOrvan(cli.path()), 0);
        Component c;
        c.bmi.Initialize(keyFile(coupled));
        EXPECT_EQ(c.bmi.GetStartTime(), 0.0);
        EXPECT_EQ(c.bmi.GetEndTime(), dc.days);
        EXPECT_EQ(c.bmi.GetTimeStep(), 1.0);
        runToEnd(c.bmi);
        EXPECT_THROW(c.bmi.Update(), std::logic_error);
        c.bmi.Finalize();
        expectSameFiles(cli, coupled);
    }
}

// Two components in one process, advanced in turn, each write the files of their own run.
TEST(BmiRun, TwoInstancesInOneProcessEqualTwoSingleRuns) {
    TempDir cliA, cliB, dirA, dirB;
    copyExample(cliA, "bare_soil");
    copyExample(cliB, "simple_crop");
    copyExample(dirA, "bare_soil");
    copyExample(dirB, "simple_crop");
    ASSERT_EQ(runOrvan(cliA.path()), 0);
    ASSERT_EQ(runOrvan(cliB.path()), 0);
    Component a, b;
    a.bmi.Initialize(keyFile(dirA));
    b.bmi.Initialize(keyFile(dirB));
    bool lai = false;
    while (a.bmi.GetCurrentTime() < a.bmi.GetEndTime() || b.bmi.GetCurrentTime() < b.bmi.GetEndTime()) {
        if (a.bmi.GetCurrentTime() < a.bmi.GetEndTime()) a.bmi.Update();
        if (b.bmi.GetCurrentTime() < b.bmi.GetEndTime()) b.bmi.Update();
        EXPECT_EQ(value(a.bmi, "land_vegetation__leaf_area_index"), 0.0);
        lai = lai || value(b.bmi, "land_vegetation__leaf_area_index") > 0.0;
    }
    EXPECT_TRUE(lai) << "the crop of the second run never had leaves";
    a.bmi.Finalize();
    b.bmi.Finalize();
    expectSameFiles(cliA, dirA);
    expectSameFiles(cliB, dirB);
    // A second component in a directory where a run is active is refused.
    Component c, d;
    c.bmi.Initialize(keyFile(dirA));
    EXPECT_THROW(d.bmi.Initialize(keyFile(dirA)), orvan::Stop);
    c.bmi.Finalize();
}

// A bottom boundary given through the interface replaces the file's table: the coupled run has a
// table that differs from the given value after the first day, the command-line run a table of
// that value throughout. The initial heads come from the table's first value in both.
TEST(BmiRun, GivenBottomBoundaryEqualsTheSameValuesInTheTable) {
    struct BottomCase {
        const char* name;
        std::string tableOfValue, otherTable, variable;
        double given;
    };
    const std::vector<BottomCase> cases = {
        {"given level", "swbotb = 1\ndate_bbc1 = 2016-01-01 2017-12-31\ngwlevel = -120.0 -120.0\n",
         "swbotb = 1\ndate_bbc1 = 2016-01-01 2016-06-01 2017-12-31\ngwlevel = -120.0 -300.0 -40.0\n", kLevel,
         -120.0},
        {"given flux", "swbotb = 2\nswc2 = 2\ndate_bbc2 = 2016-01-01 2017-12-31\nqbot = -0.05 -0.05\n",
         "swbotb = 2\nswc2 = 2\ndate_bbc2 = 2016-01-01 2016-06-01 2017-12-31\nqbot = -0.05 0.1 -0.4\n",
         kBottomFlux, -0.05},
    };
    for (const BottomCase& bc : cases) {
        SCOPED_TRACE(bc.name);
        TempDir cli, coupled;
        makeCase(cli, {"bare_soil", {{"free.bbc", bc.tableOfValue}}});
        makeCase(coupled, {"bare_soil", {{"free.bbc", bc.otherTable}}});
        ASSERT_EQ(runOrvan(cli.path()), 0);
        Component c;
        c.bmi.Initialize(keyFile(coupled));
        double given = bc.given;
        c.bmi.SetValue(bc.variable, &given);  // holds for every day until given again
        runToEnd(c.bmi);
        c.bmi.Finalize();
        expectSameFiles(cli, coupled, {"free.bbc"});
    }
}

// A level given on a later day holds from that day on, and over into the new soil state of the
// next sub-run, whose initial heads stand on it instead of the table's level.
TEST(BmiRun, GivenLevelHoldsUntilGivenAgain) {
    TempDir dir;
    makeCase(dir,
             {"bare_soil",
              {{"free.bbc", "swbotb = 1\ndate_bbc1 = 2016-01-01 2017-12-31\ngwlevel = -150.0 -150.0\n"}}});
    repeatHalfYear(dir);
    Component c;
    c.bmi.Initialize(keyFile(dir));
    c.bmi.UpdateUntil(10);
    EXPECT_NEAR(value(c.bmi, kLevel), -150.0, 5.0);
    double level = -60.0;
    c.bmi.SetValue(kLevel, &level);
    c.bmi.Update();
    // Water enters from below while the level rises.
    EXPECT_GT(value(c.bmi, kBottomFlux), 0.0);
    c.bmi.UpdateUntil(40);
    EXPECT_NEAR(value(c.bmi, kLevel), -60.0, 5.0);
    c.bmi.UpdateUntil(183);  // the first day of the second sub-run
    EXPECT_NEAR(value(c.bmi, kLevel), -60.0, 5.0);
    // The new state starts in equilibrium with the given level: the top compartment's head after
    // the day is near -60 cm, not near the -150 cm that the table's level would give.
    std::vector<double> h(c.bmi.GetGridSize(0));
    c.bmi.GetValue("soil_water__pressure_head", h.data());
    EXPECT_GT(h[0], -100.0);
    c.bmi.Finalize();
}

// A run ended before its end time closes its sub-run as at its end: the files hold the days
// simulated and the run counts as completed. A run interrupted by a simulation error refuses
// further days, and Finalize writes the error report instead of the success marker.
TEST(BmiRun, EarlyAndInterruptedEnds) {
    {
        TempDir dir;
        copyExample(dir, "bare_soil");
        Component c;
        c.bmi.Initialize(keyFile(dir));
        c.bmi.UpdateUntil(45);
        c.bmi.Finalize();
        EXPECT_TRUE(dir.exists("orvan.oke"));
        EXPECT_FALSE(dir.exists("orvan.lck"));
        // Output every 10 days: four output days, and the balance report of the sub-run.
        const auto wba = textLines(dir.read("bare.wba"));
        EXPECT_EQ(wba.back().rfind(" 09/02/2016    40", 0), 0u) << wba.back();
        EXPECT_NE(dir.read("bare.bal").find("2016"), std::string::npos);
    }
    {
        TempDir dir;
        copyExample(dir, "bare_soil");
        replaceLine(dir, "bare.pfd", "msteps", "msteps    = 2");
        Component c;
        c.bmi.Initialize(keyFile(dir));
        EXPECT_THROW(c.bmi.Update(), std::runtime_error);
        EXPECT_THROW(c.bmi.Update(), std::runtime_error);
        c.bmi.Finalize();
        EXPECT_FALSE(dir.exists("orvan.oke"));
        EXPECT_NE(dir.read("orvan.log").find("simulation interrupted"), std::string::npos);
    }
}

// The day's rain and reference evapotranspiration given through the interface replace the weather
// file's: a run whose files hold other values, given the values of the original files each day,
// writes the files of the original run.
TEST(BmiRun, GivenWeatherOfTheDayReplacesTheWeatherFile) {
    TempDir cli, coupled;
    copyExample(cli, "bare_soil");
    copyExample(coupled, "bare_soil");
    ASSERT_EQ(runOrvan(cli.path()), 0);
    // The rain and etref columns of every day, in order, and the files with both set to 0.
    std::vector<std::pair<double, double>> weather;
    const std::regex row(R"(^(\s*'DeBilt'(?:\s+\S+){8})\s+(\S+)\s+(\S+)\s*$)");
    for (const char* file : {"real.016", "real.017"}) {
        std::istringstream in(coupled.read(file));
        std::string text;
        for (std::string line; std::getline(in, line);) {
            std::smatch m;
            if (std::regex_match(line, m, row)) {
                weather.emplace_back(std::stod(m[2]), std::stod(m[3]));
                line = m[1].str() + "    0.0   0.00";
            }
            text += line + "\n";
        }
        coupled.write(file, text);
    }
    Component c;
    c.bmi.Initialize(keyFile(coupled));
    ASSERT_EQ(static_cast<double>(weather.size()), c.bmi.GetEndTime());
    for (auto [rain, etref] : weather) {
        c.bmi.SetValue(kRain, &rain);
        c.bmi.SetValue(kEtref, &etref);
        EXPECT_EQ(value(c.bmi, kRain), rain);
        c.bmi.Update();
        // Given for one day only.
        EXPECT_TRUE(std::isnan(value(c.bmi, kRain)));
    }
    c.bmi.Finalize();
    expectSameFiles(cli, coupled, {"real.016", "real.017"});
}

// Every variable answers its type, unit, size and grid; the grids describe the column.
TEST(BmiVariables, TypeUnitsSizeAndGridOfEveryVariable) {
    struct Expected {
        std::string name, units;
        int grid;
        bool input, output;
    };
    const std::vector<Expected> expected = {
        {"soil_water__volume_fraction", "cm3 cm-3", 0, false, true},
        {"soil_water__pressure_head", "cm", 0, false, true},
        {kLevel, "cm", 1, true, true},
        {kBottomFlux, "cm d-1", 1, true, true},
        {"land_surface_water__runoff_volume_flux", "cm d-1", 1, false, true},
        {"land_surface_water__evaporation_volume_flux", "cm d-1", 1, false, true},
        {"land_vegetation__transpiration_volume_flux", "cm d-1", 1, false, true},
        {"soil_water__drainage_volume_flux", "cm d-1", 1, false, true},
        {"land_surface_water__depth", "cm", 1, false, true},
        {"land_vegetation__leaf_area_index", "m2 m-2", 1, false, true},
        {kRain, "mm d-1", 1, true, false},
        {kEtref, "mm d-1", 1, true, false},
    };
    TempDir dir;
    copyExample(dir, "simple_crop");
    Component c;
    c.bmi.Initialize(keyFile(dir));
    c.bmi.UpdateUntil(5);
    const int n = c.bmi.GetGridSize(0);
    ASSERT_GT(n, 1);
    const auto inputs = c.bmi.GetInputVarNames(), outputs = c.bmi.GetOutputVarNames();
    EXPECT_EQ(c.bmi.GetInputItemCount(), static_cast<int>(inputs.size()));
    EXPECT_EQ(c.bmi.GetOutputItemCount(), static_cast<int>(outputs.size()));
    std::size_t listedIn = 0, listedOut = 0;
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.name);
        const int size = e.grid == 0 ? n : 1;
        EXPECT_EQ(c.bmi.GetVarType(e.name), "double");
        EXPECT_EQ(c.bmi.GetVarUnits(e.name), e.units);
        EXPECT_EQ(c.bmi.GetVarGrid(e.name), e.grid);
        EXPECT_EQ(c.bmi.GetVarItemsize(e.name), 8);
        EXPECT_EQ(c.bmi.GetVarNbytes(e.name), 8 * size);
        EXPECT_EQ(c.bmi.GetVarLocation(e.name), "node");
        EXPECT_EQ(std::count(inputs.begin(), inputs.end(), e.name), e.input ? 1 : 0);
        EXPECT_EQ(std::count(outputs.begin(), outputs.end(), e.name), e.output ? 1 : 0);
        listedIn += e.input;
        listedOut += e.output;
        std::vector<double> values(size, -12345.0);
        c.bmi.GetValue(e.name, values.data());
        if (e.output) {
            for (double v : values) EXPECT_TRUE(std::isfinite(v));
        }
        if (e.output && !e.input) {
            // The model's own memory, and the same values by index.
            const double* p = static_cast<const double*>(c.bmi.GetValuePtr(e.name));
            EXPECT_EQ(std::vector<double>(p, p + size), values);
            int last = size - 1;
            double at = 0.0;
            c.bmi.GetValueAtIndices(e.name, &at, &last, 1);
            EXPECT_EQ(at, values.back());
        }
    }
    EXPECT_EQ(inputs.size(), listedIn);
    EXPECT_EQ(outputs.size(), listedOut);

    // The column: rank 1, n centres from the top down, below the surface; the scalar grid.
    EXPECT_EQ(c.bmi.GetGridType(0), "rectilinear");
    EXPECT_EQ(c.bmi.GetGridRank(0), 1);
    int shape = 0;
    c.bmi.GetGridShape(0, &shape);
    EXPECT_EQ(shape, n);
    std::vector<double> z(n);
    c.bmi.GetGridZ(0, z.data());
    EXPECT_LT(z[0], 0.0);
    for (int i = 1; i < n; ++i) EXPECT_LT(z[i], z[i - 1]);
    EXPECT_EQ(c.bmi.GetGridEdgeCount(0), n - 1);
    std::vector<int> edges(2 * (n - 1));
    c.bmi.GetGridEdgeNodes(0, edges.data());
    EXPECT_EQ(edges.back(), n - 1);
    EXPECT_EQ(c.bmi.GetGridType(1), "scalar");
    EXPECT_EQ(c.bmi.GetGridRank(1), 0);
    EXPECT_EQ(c.bmi.GetGridSize(1), 1);
    c.bmi.Finalize();
}

// Calls that cannot be honoured are refused with an exception and leave the run as it was.
TEST(BmiVariables, RefusedCalls) {
    Component fresh;
    double x = 0.0;
    EXPECT_THROW(fresh.bmi.GetValue("soil_water__pressure_head", &x), std::logic_error);
    EXPECT_THROW(fresh.bmi.GetVarUnits("soil_water__nothing"), std::invalid_argument);

    TempDir dir;
    copyExample(dir, "bare_soil");  // free drainage at the bottom (option 7)
    Component c;
    c.bmi.Initialize(keyFile(dir));
    struct Refused {
        const char* what;
        std::string name;
        double value;
    };
    for (const Refused& r : std::vector<Refused>{{"an output", "soil_water__pressure_head", -10.0},
                                                 {"a level without option 1", kLevel, -100.0},
                                                 {"a flux without option 2", kBottomFlux, -0.1},
                                                 {"negative rain", kRain, -1.0},
                                                 {"rain not a number", kRain, std::nan("")},
                                                 {"unknown", "soil_water__nothing", 1.0}}) {
        SCOPED_TRACE(r.what);
        double v = r.value;
        EXPECT_THROW(c.bmi.SetValue(r.name, &v), std::invalid_argument);
    }
    EXPECT_THROW(c.bmi.GetValuePtr(kRain), std::invalid_argument);
    int outside = 1;
    EXPECT_THROW(c.bmi.GetValueAtIndices(kLevel, &x, &outside, 1), std::invalid_argument);
    EXPECT_THROW(c.bmi.UpdateUntil(2.5), std::invalid_argument);
    EXPECT_THROW(c.bmi.UpdateUntil(c.bmi.GetEndTime() + 1), std::invalid_argument);
    EXPECT_THROW(c.bmi.GetGridType(2), std::invalid_argument);
    c.bmi.UpdateUntil(3);
    EXPECT_THROW(c.bmi.UpdateUntil(2), std::invalid_argument);
    EXPECT_EQ(c.bmi.GetCurrentTime(), 3.0);
    c.bmi.Finalize();
    EXPECT_THROW(c.bmi.Update(), std::logic_error);
}
