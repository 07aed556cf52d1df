// Whole cases with one faulty input each, made from the bundled examples with their period
// shortened: the run must stop on the input with a message that names it, and the case check
// must report the same case as one that would not start (exit 2), leaving no scratch files of
// the reader behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/program_case.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using orvan::testing::TempDir;

// `from` replaced by `to` in `file` of the case.
struct Edit {
    const char* file;
    const char* from;
    const char* to;
};

struct FaultCase {
    const char* what;
    const char* example;
    const char* esrun;  // last day of the shortened period
    std::vector<Edit> edits;
    const char* message;  // on the screen or in the log of the run
};

int runIn(const fs::path& dir, const std::string& args, const std::string& out) {
    const std::string cmd =
        "cd '" + dir.string() + "' && '" ORVAN_BINARY "' " + args + " < /dev/null > " + out + " 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> scratchFiles(const fs::path& dir) {
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("rd$", 0) == 0 || name.rfind("RD$", 0) == 0) left.push_back(name);
    }
    return left;
}

void edit(const TempDir& dir, const Edit& e) {
    std::string text = dir.read(e.file);
    const auto at = text.find(e.from);
    ASSERT_NE(at, std::string::npos) << e.file << " has no " << e.from;
    text.replace(at, std::string(e.from).size(), e.to);
    dir.write(e.file, text);
}

class InputFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(InputFaults, StopTheRunAndFailTheCheck) {
    const FaultCase& c = GetParam();
    TempDir dir;
    orvan::testing::copyExample(dir, c.example);
    orvan::testing::replaceLine(dir, "orvan.kfl", "esrun", std::string("esrun = ") + c.esrun);
    for (const Edit& e : c.edits) edit(dir, e);

    EXPECT_EQ(runIn(dir.path(), "check", "check.txt"), 2) << dir.read("check.txt");
    EXPECT_EQ(scratchFiles(dir.path()), std::vector<std::string>{});
    EXPECT_EQ(runIn(dir.path(), "", "screen.txt"), 2) << dir.read("screen.txt");
    // The reading library writes its messages to the log, the readers' own stops to both.
    const std::string shown = dir.read("screen.txt") + (dir.exists("orvan.log") ? dir.read("orvan.log") : "");
    EXPECT_NE(shown.find(c.message), std::string::npos) << shown;
    EXPECT_FALSE(dir.exists("orvan.oke"));
    EXPECT_EQ(scratchFiles(dir.path()), std::vector<std::string>{});
}

const char* const kWinter = "29-feb-2016";
const char* const kSummer = "30-jun-2016";

INSTANTIATE_TEST_SUITE_P(
    Examples, InputFaults,
    ::testing::Values(
        // A missing value where the model needs one, and the substitutes written as numbers.
        FaultCase{"MissingMonth",
                  "bare_soil",
                  kWinter,
                  {{"orvan.kfl", "fmay    = 1", "fmay    = -"}},
                  "orvan.kfl:21: fmay: missing value"},
        FaultCase{"MonthWrittenAsSubstitute",
                  "bare_soil",
                  kWinter,
                  {{"orvan.kfl", "fmay    = 1", "fmay    = -99"}},
                  "Range error of identifier 'fmay'"},
        FaultCase{"MissingCalendarMonth",
                  "simple_crop",
                  kWinter,
                  {{"field.cal", "m3_cal = 9  12", "m3_cal = -  12"}},
                  "field.cal:17: m3_cal(1): missing value"},
        FaultCase{"MissingIrrigationMonth",
                  "fixed_irrigation",
                  kWinter,
                  {{"summer.irg", "mm_irg =  6   7", "mm_irg =  6   -"}},
                  "mm_irg(2): missing value"},
        FaultCase{"MissingAlpha",
                  "bare_soil",
                  kWinter,
                  {{"subsoil.sol", "cofgen4 = 0.018", "cofgen4 = -"}},
                  "subsoil.sol:6: cofgen4: missing value"},
        FaultCase{"MissingPondingDepth",
                  "bare_soil",
                  kWinter,
                  {{"bare.pfd", "pondmx    = 0.2", "pondmx    = -"}},
                  "pondmx: missing value"},
        FaultCase{"MissingCompartmentCount",
                  "bare_soil",
                  kWinter,
                  {{"bare.pfd", "numnod    = 100", "numnod    = -"}},
                  "numnod: missing value"},
        FaultCase{"BottomOptionWrittenAsSubstitute",
                  "bare_soil",
                  kWinter,
                  {{"free.bbc", "swbotb = 7", "swbotb = -99"}},
                  "Range error of identifier 'swbotb'"},
        // Soil parameters that make the hydraulic functions singular.
        FaultCase{"ConductivityRisingAsTheSoilDries",
                  "bare_soil",
                  kWinter,
                  {{"subsoil.sol", "cofgen5 = 0.5 ", "cofgen5 = -25.0"}},
                  "cofgen5 (l) should be greater than"},
        FaultCase{"TracerSubsoilOfCollapsingSoluteStep",
                  "solute_tracer",
                  kWinter,
                  {{"subsoil.sol", "cofgen5 = 0.5 ", "cofgen5 = -24.5"}},
                  "cofgen5 (l) should be greater than"},
        FaultCase{"ShapeExponentNearOne",
                  "bare_soil",
                  kWinter,
                  {{"subsoil.sol", "cofgen6 = 1.5 ", "cofgen6 = 1.000000004"}},
                  "cofgen6 (n) should be greater than"},
        FaultCase{"GrassSubsoilOfSteepConductivity",
                  "grass",
                  kWinter,
                  {{"subsoil.sol", "cofgen5 = 0.5 ", "cofgen5 = -24.5"},
                   {"subsoil.sol", "cofgen6 = 1.5 ", "cofgen6 = 3.0"}},
                  "cofgen5 (l) should be greater than"},
        // The reader's scratch files after a stop while a file is parsed.
        FaultCase{"TableOfFortyOneColumns",
                  "bare_soil",
                  kWinter,
                  {{"subsoil.sol", "cofgen1 = 0.03 ",
                    "c1 c2 c3 c4 c5 c6 c7 c8 c9 c10 c11 c12 c13 c14 c15 c16 c17 c18 c19 c20 c21 c22 c23 c24 "
                    "c25 c26 "
                    "c27 c28 c29 c30 c31 c32 c33 c34 c35 c36 c37 c38 c39 c40 c41\n"
                    "cofgen1 = 0.03 "}},
                  "Table has more than 40 columns"},
        // Keywords absent where the check reads on past the fault: the tables read after it are
        // empty and must not be read beyond their end.
        FaultCase{"SoilSwitchRemoved",
                  "bare_soil",
                  kWinter,
                  {{"subsoil.sol", "SWPHYS  = 1", ""}},
                  "Variable name not in data file"},
        FaultCase{"RootDensityRemoved",
                  "detailed_crop",
                  kSummer,
                  {{"potato.crp", "rdctb  =", "rdctbx ="}},
                  "Variable name not in data file"},
        // The index column of the weir table.
        FaultCase{"WeirRowsSwapped",
                  "ditch_weir",
                  kWinter,
                  {{"ditch.dre", "    2     -80.0   1.7    1.5\n    3    -110.0",
                    "    3     -80.0   1.7    1.5\n    2    -110.0"}},
                  "period index imper_4c not consistent"},
        // The index columns of the tables with rows per period: each period's rows together, the
        // periods in order.
        FaultCase{
            "QhTablesOfPeriodsOutOfOrder",
            "ditch_weir",
            kWinter,
            {{"ditch.dre", "swqhr  = 1", "swqhr  = 2"},
             {"ditch.dre",
              "imper_4c hbweir alphaw betaw    ! hbweir: crest level (cm)\n    1    -110.0   1.7    1.5\n"
              "    2     -80.0   1.7    1.5\n    3    -110.0   1.7    1.5",
              "imper_4d imptab htab qtab\n1 1 100.0 30.0\n1 2 -90.0 0.5\n1 3 -110.0 0.0\n"
              "3 1 100.0 30.0\n3 2 -90.0 0.5\n3 3 -110.0 0.0\n"
              "2 1 100.0 30.0\n2 2 -70.0 0.5\n2 3 -80.0 0.0"}},
            "period index imper_4d not consistent (row 7)"},
        FaultCase{"PhasesOfAutomaticWeirsOutOfOrder",
                  "ditch_weir",
                  kWinter,
                  {{"ditch.dre", "    1     15    4     1", "    1     15    4     2"},
                   {"ditch.dre", "    3     31   12     1", "    3     31   12     2"},
                   {"ditch.dre", "    3    -110.0   1.7    1.5",
                    "    3    -110.0   1.7    1.5\nimper_4e1 dropr hdepth\n1 0.0 0.0\n2 0.0 0.0\n3 0.0 0.0\n"
                    "imper_4e2 impphase wlsman gwlcrit hcrit vcrit\n"
                    "3 1 -100.0 0.0 0.0 0.0\n1 1 -100.0 0.0 0.0 0.0"}},
                  "period index imper_4e2 not consistent (row 2)"},
        // Weather ranges of the crop the calendar grows later in the year; weather values the run
        // needs on its days.
        FaultCase{"FrostOfAbsoluteZeroUnderALaterCrop",
                  "detailed_crop",
                  kSummer,
                  {{"real.016", "10    6  2016  24210.0   10.8", "10    6  2016  24210.0 -273.0"}},
                  "Range error of identifier 'tmin(162)'"},
        FaultCase{"MissingReferenceEvapotranspiration",
                  "bare_soil",
                  kWinter,
                  {{"real.016", "    1    2  2016   2010.0   10.6   11.9   1.123   6.21    0.5   1.13",
                    "    1    2  2016   2010.0   10.6   11.9   1.123   6.21    0.5   -"}},
                  "METEO - missing value of etref"},
        FaultCase{"MissingRain",
                  "bare_soil",
                  kWinter,
                  {{"real.016", "    1    2  2016   2010.0   10.6   11.9   1.123   6.21    0.5   1.13",
                    "    1    2  2016   2010.0   10.6   11.9   1.123   6.21    -   1.13"}},
                  "METEO - missing value of rain"},
        // Crop tables: partitioning that does not add up, and a column out of its own range.
        FaultCase{"StemShareTooLarge",
                  "detailed_crop",
                  kSummer,
                  {{"potato.crp", "fstb   = 0.00 0.20", "fstb   = 0.00 0.30"}},
                  "the partitioning does not add up to 1 at DVS 0"},
        FaultCase{"LeafAreaOfAHectarePerKilogram",
                  "detailed_crop",
                  kSummer,
                  {{"potato.crp", "slatb  = 0.00 0.0030", "slatb  = 0.00 1.10"}},
                  "the values of slatb must lie within 0..0.1"},
        FaultCase{"GrassLeafAreaOfACropDay",
                  "grass",
                  kSummer,
                  {{"grass.crp", "slatb  =   0.0 0.0015", "slatb  =   0.0 366.0"}},
                  "the values of slatb must lie within 0..0.1"}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.what); });

}  // namespace
