// The NetCDF file a run writes itself (swnetcdf = 1, orvan --netcdf): the model's doubles of
// every output day, its CF layout, and a run without it that neither changes nor loads anything.
#include <gtest/gtest.h>
#include <netcdf.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "export_test_support.hpp"
#include "model/simulation.hpp"
#include "run/model_routines.hpp"

namespace fs = std::filesystem;

namespace orvan::testing {
namespace {

// A bundled example copied into the directory, with text replaced in its files.
struct Edit {
    std::string file, from, to;
};
void copyExample(const TempDir& dir, const std::string& name, const std::vector<Edit>& edits = {}) {
    fs::copy(fs::path(ORVAN_SOURCE_DIR) / "examples" / name, dir.path(), fs::copy_options::recursive);
    for (const Edit& e : edits) {
        std::string text = dir.read(e.file);
        const std::size_t at = text.find(e.from);
        ASSERT_NE(at, std::string::npos) << e.file << ": " << e.from;
        text.replace(at, e.from.size(), e.to);
        dir.write(e.file, text);
    }
}

const Edit kNetcdfOn{"orvan.kfl", "swair   = 0", "swair   = 0\nswnetcdf = 1"};

// A NetCDF file opened for reading, closed at the end.
class Nc {
  public:
    explicit Nc(const fs::path& p) { EXPECT_EQ(nc_open(p.c_str(), NC_NOWRITE, &id_), NC_NOERR) << p; }
    ~Nc() {
        if (id_ >= 0) nc_close(id_);
    }
    int var(const char* name) const {
        int v = -1;
        EXPECT_EQ(nc_inq_varid(id_, name, &v), NC_NOERR) << name;
        return v;
    }
    std::size_t dim(const char* name) const {
        int d = -1;
        std::size_t n = 0;
        EXPECT_EQ(nc_inq_dimid(id_, name, &d), NC_NOERR) << name;
        nc_inq_dimlen(id_, d, &n);
        return n;
    }
    std::vector<double> values(const char* name) const {
        const int v = var(name);
        int ndims = 0;
        nc_inq_varndims(id_, v, &ndims);
        std::vector<int> dims(static_cast<std::size_t>(ndims));
        nc_inq_vardimid(id_, v, dims.data());
        std::size_t n = 1;
        for (int d : dims) {
            std::size_t len = 0;
            nc_inq_dimlen(id_, d, &len);
            n *= len;
        }
        std::vector<double> out(n);
        if (n > 0) {
            EXPECT_EQ(nc_get_var_double(id_, v, out.data()), NC_NOERR) << name;
        }
        return out;
    }
    std::string text(const char* var, const char* name) const {
        const int v = var ? this->var(var) : NC_GLOBAL;
        std::size_t n = 0;
        if (nc_inq_attlen(id_, v, name, &n) != NC_NOERR) return "(none)";
        std::string s(n, '\0');
        nc_get_att_text(id_, v, name, s.data());
        return s;
    }
    int integer(const char* name) const {
        int x = -1;
        EXPECT_EQ(nc_get_att_int(id_, NC_GLOBAL, name, &x), NC_NOERR) << name;
        return x;
    }
    int id() const { return id_; }

  private:
    int id_ = -1;
};

// Column k (0-based, blank-separated) of the data lines of a fixed-column file, as numbers.
std::vector<double> column(const std::string& text, std::size_t k) {
    std::vector<double> out;
    for (const std::string& line : dataLines(text)) out.push_back(std::stod(words(line).at(k)));
    return out;
}

TEST(RunNetcdf, HoldsTheModelsDoublesOfEveryOutputDay) {
    TempDir dir;
    copyExample(dir, "bare_soil", {kNetcdfOn});
    std::istringstream in;
    std::ostringstream screen;
    Simulation sim(dir.path(), in, screen);
    OrvanRoutines routines;
    ASSERT_EQ(ORVAN(sim, routines, "orvan"), kRunCompleted) << screen.str();

    const Nc nc(dir / "bare.nc");
    EXPECT_EQ(nc.integer("run_complete"), 1);
    const std::string wba = dir.read("bare.wba");
    const std::size_t days = dataLines(wba).size();
    ASSERT_EQ(nc.dim("time"), days);
    const std::size_t n = nc.dim("compartment");
    ASSERT_EQ(n, 100u);

    // The last output day (31 December 2017, the end of the run) is the state the run ended with.
    const std::vector<double> bottom = nc.values("bottom_flux_cumulative");
    EXPECT_EQ(bottom.back(), sim.soil.task.balance.cumulative.bottomFlux);
    const std::vector<double> theta = nc.values("water_content"), head = nc.values("pressure_head");
    for (std::size_t i = 0; i < n; ++i) {
        EXPECT_EQ(theta[(days - 1) * n + i], sim.soil.water.THETA[i + 1]) << i;
        EXPECT_EQ(head[(days - 1) * n + i], sim.soil.water.H[i + 1]) << i;
    }
    EXPECT_EQ(nc.values("z")[99], sim.soil.profile.Z[100]);
    EXPECT_EQ(nc.values("time").back(), 731.0);  // the end of the 731st day

    // The sums of the output periods of the second sub-run (2017) add up to its cumulative flux:
    // the records follow one another without a gap or a repeat.
    const std::vector<double> period = nc.values("bottom_flux"), subRun = nc.values("sub_run");
    double sum = 0.0;
    for (std::size_t t = 0; t < days; ++t)
        if (subRun[t] == 2.0) sum += period[t];
    EXPECT_NEAR(sum, bottom.back(), 1e-9);

    // Every output day and compartment rounds to what the text files print.
    const std::vector<double> printedBottom = column(wba, 12), printedRain = column(wba, 2);
    const std::vector<double> rain = nc.values("rain_gross_cumulative");
    for (std::size_t t = 0; t < days; ++t) {
        EXPECT_NEAR(bottom[t], printedBottom[t], 0.005 + 1e-9) << t;
        EXPECT_NEAR(rain[t], printedRain[t], 0.005 + 1e-9) << t;
    }
    const std::vector<double> printedTheta = column(dir.read("bare.vap"), 3);
    ASSERT_EQ(printedTheta.size(), days * n);
    for (std::size_t k = 0; k < printedTheta.size(); ++k)
        ASSERT_NEAR(theta[k], printedTheta[k], 0.0005 + 1e-9) << k;

    // The same case without the switch writes the same text files.
    TempDir plain;
    copyExample(plain, "bare_soil");
    ASSERT_EQ(runProgram(plain.path()), 0);
    EXPECT_FALSE(plain.exists("bare.nc"));
    for (const char* f : {"bare.wba", "bare.inc", "bare.vap", "bare.bal"})
        EXPECT_EQ(dir.read(f), plain.read(f)) << f;
}

// Every bundled example writes the same files with its NetCDF file as without it (the log aside,
// which has the time of the run).
TEST(RunNetcdf, EveryExampleWritesTheSameTextFilesWithIt) {
    for (const auto& example : fs::directory_iterator(fs::path(ORVAN_SOURCE_DIR) / "examples")) {
        if (!fs::is_regular_file(example.path() / "orvan.kfl")) continue;
        const std::string name = example.path().filename().string();
        TempDir plain, with;
        copyExample(plain, name);
        copyExample(with, name);
        ASSERT_EQ(runProgram(plain.path()), 0) << name;
        ASSERT_EQ(runProgram(with.path(), "--netcdf"), 0) << name << with.read("screen.txt");
        std::size_t netcdf = 0, compared = 0;
        for (const auto& f : fs::directory_iterator(with.path())) {
            const std::string file = f.path().filename().string();
            if (f.path().extension() == ".nc") {
                ++netcdf;
                EXPECT_FALSE(plain.exists(file)) << name;
                continue;
            }
            if (file == "orvan.log" || file == "screen.txt") continue;
            ASSERT_TRUE(plain.exists(file)) << name << ": " << file;
            EXPECT_EQ(with.read(file), plain.read(file)) << name << ": " << file;
            ++compared;
        }
        EXPECT_GE(netcdf, 1u) << name;
        EXPECT_GT(compared, 0u) << name;
    }
}

TEST(RunNetcdf, FollowsTheCfConventions) {
    TempDir dir;
    copyExample(dir, "bare_soil", {kNetcdfOn});
    ASSERT_EQ(runProgram(dir.path()), 0) << dir.read("screen.txt");
    const Nc nc(dir / "bare.nc");
    EXPECT_EQ(nc.text(nullptr, "Conventions"), "CF-1.8");
    EXPECT_EQ(nc.text(nullptr, "featureType"), "timeSeriesProfile");
    EXPECT_EQ(nc.text("time", "units"), "days since 2016-01-01 00:00:00");
    EXPECT_EQ(nc.text("time", "bounds"), "time_bnds");
    struct Attribute {
        const char *var, *name, *value;
    };
    for (const Attribute& a : std::vector<Attribute>{
             {"z", "standard_name", "height"},
             {"z", "positive", "up"},
             {"z", "bounds", "z_bounds"},
             {"water_content", "standard_name", "volume_fraction_of_condensed_water_in_soil"},
             {"water_content", "cell_methods", "time: point"},
             {"rain_gross", "standard_name", "thickness_of_rainfall_amount"},
             {"rain_gross", "cell_methods", "time: sum"},
             {"bottom_flux_cumulative", "cell_methods",
              "time: sum (comment: accumulated since the start of the sub-run)"},
             {"latitude", "standard_name", "latitude"},
             {"longitude", "standard_name", "longitude"},
         })
        EXPECT_EQ(nc.text(a.var, a.name), a.value) << a.var << ":" << a.name;
    EXPECT_NE(nc.text("longitude", "comment"), "(none)");
    EXPECT_DOUBLE_EQ(nc.values("latitude")[0], 52.1);

    // Periods: from the previous output day (every 10 days, the extra dates in between) to this one.
    const std::vector<double> time = nc.values("time"), bounds = nc.values("time_bnds");
    EXPECT_EQ(bounds[0], 0.0);
    EXPECT_EQ(bounds[1], time[0]);
    for (std::size_t t = 1; t < time.size(); ++t) {
        EXPECT_EQ(bounds[2 * t], time[t - 1]) << t;
        EXPECT_EQ(bounds[2 * t + 1], time[t]) << t;
    }
    const std::vector<double> zb = nc.values("z_bounds");
    EXPECT_EQ(zb[0], 0.0);
    EXPECT_EQ(zb[2 * 99 + 1], -300.0);

    // Compressed: zlib level 4 with the shuffle.
    int shuffle = 0, deflate = 0, level = 0;
    ASSERT_EQ(nc_inq_var_deflate(nc.id(), nc.var("water_content"), &shuffle, &deflate, &level), NC_NOERR);
    EXPECT_EQ(shuffle, 1);
    EXPECT_EQ(deflate, 1);
    EXPECT_EQ(level, 4);
}

TEST(RunNetcdf, CommandLineOptionWritesAFilePerSubRunAndOnlyItLoadsTheLibrary) {
    TempDir dir;
    copyExample(dir, "bare_soil",
                {{"orvan.kfl", "sw1fil  = 1", "sw1fil  = 0"},
                 {"orvan.kfl", "outfil  = 'bare' 'bare'", "outfil  = 'y16' 'y17'"}});
    // The dynamic loader lists the libraries it opens.
    const auto loads = [&](const std::string& args) {
        const std::string cmd = "cd '" + dir.path().string() + "' && LD_DEBUG=files '" ORVAN_BINARY "' " +
                                args + " > screen.txt 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << dir.read("screen.txt");
        return dir.read("screen.txt").find("libnetcdf") != std::string::npos;
    };
    EXPECT_FALSE(loads(""));
    EXPECT_FALSE(dir.exists("y16.nc"));
    const std::string vap = dir.read("y17.vap");
    EXPECT_TRUE(loads("--netcdf"));
    EXPECT_EQ(dir.read("y17.vap"), vap);
    for (const auto& [file, subRun, last] :
         {std::tuple{"y16.nc", 1.0, 366.0}, std::tuple{"y17.nc", 2.0, 731.0}}) {
        const Nc nc(dir / file);
        EXPECT_EQ(nc.integer("run_complete"), 1) << file;
        EXPECT_EQ(nc.values("sub_run").back(), subRun) << file;
        EXPECT_EQ(nc.values("time").back(), last) << file;
    }
}

// A field of the text file's rows of one output day: the compartment numbers the CSV export
// and both NetCDF files keep, whatever the printed depths.
TEST(RunNetcdf, EveryCompartmentIsKeptInTheCsvAndBothNetcdfFiles) {
    struct Column {
        const char* label;
        int numnod;
        const char* botcom;
        const char* dz;
        double secondCentre;
    };
    for (const Column& c : {Column{"109 compartments", 109, "29 109", "10*0.1 19*1.0 40*2.0 40*5.0", -0.15},
                            Column{"5000 compartments", 5000, "333 5000", "5000*0.06", -0.09}}) {
        TempDir dir;
        copyExample(dir, "bare_soil",
                    {kNetcdfOn,
                     {"bare.pfd", "numnod    = 100", "numnod    = " + std::to_string(c.numnod)},
                     {"bare.pfd", "botcom    = 30 100", std::string("botcom    = ") + c.botcom},
                     {"bare.pfd", "dz        = 20*1.0 40*2.0 40*5.0", std::string("dz        = ") + c.dz},
                     {"orvan.kfl", "esrun   = 31-dec-2017", "esrun   = 20-jan-2016"},
                     {"orvan.kfl", "swodat  = 1", "swodat  = 0"}});
        ASSERT_EQ(runProgram(dir.path()), 0) << c.label << dir.read("screen.txt");
        ASSERT_EQ(runProgram(dir.path(), "export --out out"), 0) << c.label << dir.read("screen.txt");
        const std::size_t n = static_cast<std::size_t>(c.numnod);

        const Csv csv = readCsv(dir.read("out/bare_vap.csv"));
        ASSERT_GE(csv.rows.size(), n) << c.label;
        ASSERT_EQ(csv.rows.size() % n, 0u) << c.label;  // whole profiles of the output days
        const int comp = csv.column("compartment"), depth = csv.column("depth [cm]");
        for (std::size_t i = 0; i < n; ++i) {
            EXPECT_EQ(csv.rows[i][static_cast<std::size_t>(comp)], std::to_string(i + 1)) << c.label;
            if (i == 0) continue;
            EXPECT_LT(std::stod(csv.rows[i][static_cast<std::size_t>(depth)]),
                      std::stod(csv.rows[i - 1][static_cast<std::size_t>(depth)]))
                << c.label << " " << i;
        }
        EXPECT_DOUBLE_EQ(std::stod(csv.rows[1][static_cast<std::size_t>(depth)]), c.secondCentre) << c.label;

        const Nc run(dir / "bare.nc");
        EXPECT_EQ(run.dim("compartment"), n) << c.label;
        EXPECT_DOUBLE_EQ(run.values("z")[1], c.secondCentre) << c.label;
        int group = -1;
        const Nc exported(dir / "out" / "orvan.nc");
        ASSERT_EQ(nc_inq_grp_ncid(exported.id(), "vap", &group), NC_NOERR);
        int d = -1, v = -1;
        std::size_t len = 0;
        ASSERT_EQ(nc_inq_dimid(group, "compartment", &d), NC_NOERR);
        nc_inq_dimlen(group, d, &len);
        EXPECT_EQ(len, n) << c.label;
        // Compartment 2 of the first day: the printed value, and the run's double rounds to it.
        ASSERT_EQ(nc_inq_varid(group, "water_content", &v), NC_NOERR);
        double printed = 0.0;
        const std::size_t at[2] = {0, 1};
        nc_get_var1_double(group, v, at, &printed);
        EXPECT_DOUBLE_EQ(
            printed, std::stod(csv.rows[1][static_cast<std::size_t>(csv.column("water_content [cm3/cm3]"))]));
        EXPECT_NEAR(run.values("water_content")[1], printed, 0.0005 + 1e-9) << c.label;
    }
}

// A rain of 9999 mm on 2 January 2017: the run stops when it reads the weather of its second year.
void breakSecondYear(const TempDir& d) {
    std::string weather = d.read("real.017");
    const std::string day = "  'DeBilt'    2    1  2017   3200.0   -0.3    6.8   0.629   1.65    0.5 ";
    const std::size_t at = weather.find(day);
    ASSERT_NE(at, std::string::npos);
    weather.replace(at, day.size(),
                    "  'DeBilt'    2    1  2017   3200.0   -0.3    6.8   0.629   1.65 9999.0 ");
    d.write("real.017", weather);
}

// Outputs that are not those of the last run that ended normally are refused, and exported
// marked incomplete with --force.
TEST(ExportStaleOutputs, AreRefusedUnlessForced) {
    struct Case {
        const char* label;
        std::function<void(const TempDir&)> after;  // what happens after a good run
    };
    const std::vector<Case> cases = {
        {"a later run stopped on bad input",
         [](const TempDir& d) {
             d.write("topsoil.sol", d.read("topsoil.sol") + "\ncofgen3 = oops\n");
             EXPECT_NE(runProgram(d.path()), 0);
         }},
        {"a later run stopped after its first year",
         [](const TempDir& d) {
             breakSecondYear(d);
             EXPECT_NE(runProgram(d.path(), "--netcdf"), 0);
             // Its own NetCDF file has the days of the first year and says it is not complete.
             const Nc nc(d / "bare.nc");
             EXPECT_EQ(nc.integer("run_complete"), 0);
             EXPECT_EQ(nc.values("time").back(), 366.0);
         }},
        {"an input changed after the run",
         [](const TempDir& d) {
             fs::last_write_time(d / "free.bbc",
                                 fs::last_write_time(d / "orvan.oke") + std::chrono::seconds(5));
         }},
    };
    for (const Case& c : cases) {
        TempDir dir;
        copyExample(dir, "bare_soil");
        ASSERT_EQ(runProgram(dir.path()), 0);
        c.after(dir);
        EXPECT_EQ(runProgram(dir.path(), "export --out out"), 2) << c.label;
        EXPECT_NE(dir.read("screen.txt").find("the outputs are from an earlier or unfinished run"),
                  std::string::npos)
            << c.label << ": " << dir.read("screen.txt");
        EXPECT_FALSE(dir.exists("out/orvan.nc")) << c.label;
        EXPECT_EQ(runProgram(dir.path(), "export --force --out out"), 0) << c.label;
        const Nc nc(dir / "out" / "orvan.nc");
        EXPECT_EQ(nc.integer("outputs_complete"), 0) << c.label;
    }
}

}  // namespace
}  // namespace orvan::testing
