// The messages of stops on bad input, as a user meets them: the bundled example with one small
// mistake, run by the program. Each message names the file, the line and the keyword in one
// form, on the screen and in the log; `orvan check` reports every fault of a case at once; the
// command line takes help, --version, a key file named with its extension, and refuses unknown
// options.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/program_case.hpp"
#include "support/temp_dir.hpp"

namespace fs = std::filesystem;
using orvan::testing::TempDir;
using orvan::testing::textLines;

namespace {

// Runs the program through the shell with the case directory as its working directory, so the
// files a test has written there are the ones it opens. Both output streams land in screen.txt,
// which each run overwrites: read it before the next call. The result is the exit code, which the
// tests compare with 0, 1 or 2.
int runProgram(const TempDir& dir, const std::string& args) {
    // ORVAN_BINARY has to be a string literal, since it is joined to its neighbours by literal
    // concatenation. The quotes keep a path with blanks in one piece, while args stays unquoted,
    // so "orvan other" reaches the program as two arguments. With input from /dev/null the program
    // finds the end of input at once instead of waiting for a key.
    const std::string cmd =
        "cd '" + dir.path().string() + "' && '" ORVAN_BINARY "' " + args + " < /dev/null > screen.txt 2>&1";
    const int status = std::system(cmd.c_str());
    // std::system returns a wait status, not the exit code itself. A program ended by a signal has
    // no exit code and gives -1, which differs from every code the tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Replaces the first `from` of a file of the case by `to`.
void edit(const TempDir& dir, const std::string& file, const std::string& from, const std::string& to) {
    std::string text = dir.read(file);
    const auto at = text.find(from);
    // Without this check a changed example would leave the mistake out unnoticed, and the test
    // would fail later for another reason. ASSERT_NE leaves only this helper, with the file
    // unchanged; the calling test goes on, already marked as failed.
    ASSERT_NE(at, std::string::npos) << file << " has no " << from;
    // Only the first match changes, so `from` must hold enough text to hit the intended place.
    // `to` may differ in length or hold line breaks, which shift the numbers of the lines below
    // it.
    text.replace(at, from.size(), to);
    dir.write(file, text);
}

// The mistake of a case that replaces one text of a file.
std::function<void(const TempDir&)> replacing(std::string file, std::string from, std::string to) {
    // The capture is by value because the returned function runs long after this call has ended,
    // inside the test body; references to the three parameters would dangle by then.
    return [=](const TempDir& d) { edit(d, file, from, to); };
}

void removeLine(const TempDir& dir, const std::string& file, int line) {
    std::vector<std::string> lines = textLines(dir.read(file));
    ASSERT_LT(line - 1, static_cast<int>(lines.size()));
    lines.erase(lines.begin() + line - 1);
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    dir.write(file, text);
}

// Gives the directory as an absolute path with "." and ".." parts resolved in the text alone;
// symbolic links are not followed. The result has to equal, character for character, what the
// program prints after "looked for ... in".
std::string directoryOf(const TempDir& dir) {
    return fs::absolute(dir.path()).lexically_normal().string();
}

// Compares whole lines, not parts of them, so a message with a word too many, or a prefix the test
// does not expect, counts as absent.
bool hasLine(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// One row of the table below, filled by position, so the order of the fields matters. The name
// becomes part of the test name, for which GoogleTest takes only letters, digits and underscores,
// and which must be unique in the suite.
struct FaultCase {
    const char* name;
    std::function<void(const TempDir&)> mistake;
    // The located message; "DIR" stands for the case directory.
    std::string message;
    const char* routine;  // of the log line " ERROR in ROUTINE: message" ("" for " ERROR: ")
    // Stands last so that the rows for the bare-soil example can leave it out. A row for another
    // example must give the routine first, even when that is "".
    const char* example = "bare_soil";
};

class LocatedMessages : public ::testing::TestWithParam<FaultCase> {};

// Follows one mistake from the edited file to its message: exit code 2, the bare message as a line
// of the screen, and the same text behind its prefix as a line of the log. Each row gets a fresh
// directory, so no mistake or log carries over to the next.
TEST_P(LocatedMessages, NameFileLineAndKeywordOnScreenAndInLog) {
    const FaultCase& c = GetParam();
    TempDir dir;
    orvan::testing::copyExample(dir, c.example);
    // Comes after the copy, because it edits, renames or removes the copied files, and before the
    // run that has to meet the mistake.
    c.mistake(dir);
    std::string message = c.message;
    // The temporary directory is known only now, so the table cannot hold it. Only the first DIR
    // is replaced; a message naming the directory twice would need a loop here.
    if (const auto at = message.find("DIR"); at != std::string::npos)
        message.replace(at, 3, directoryOf(dir));

    EXPECT_EQ(runProgram(dir, ""), 2) << dir.read("screen.txt");
    const std::vector<std::string> screen = textLines(dir.read("screen.txt"));
    EXPECT_TRUE(hasLine(screen, message)) << dir.read("screen.txt");
    // With the routine RDSDOR the log line starts " ERROR in RDSDOR: topsoil.sol:5: "; with "" it
    // starts " ERROR: ". The leading blank counts, since hasLine compares the full line.
    const std::string prefix = *c.routine ? " ERROR in " + std::string(c.routine) + ": " : " ERROR: ";
    EXPECT_TRUE(hasLine(textLines(dir.read("orvan.log")), prefix + message)) << dir.read("orvan.log");
    // A successful run leaves orvan.oke, as the command-line test shows, so a stopped one must not
    // have it.
    EXPECT_FALSE(dir.exists("orvan.oke"));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, LocatedMessages,
    ::testing::Values(
        FaultCase{"range_of_a_soil_parameter", replacing("topsoil.sol", "cofgen3 = 15.0", "cofgen3 = -15.0"),
                  "topsoil.sol:5: cofgen3 = -15.0 is outside 0.01 .. 10000 (saturated conductivity, cm/d); "
                  "write a value from 0.01 to 10000",
                  "RDSDOR"},
        FaultCase{
            "bottom_boundary_switch", replacing("free.bbc", "swbotb = 7 ", "swbotb = 12"),
            "free.bbc:6: swbotb = 12 is outside 1 .. 9 (kind of bottom boundary); write a value from 1 to 9",
            "RDSINR"},
        FaultCase{
            "weather_value_on_the_line_of_its_row", replacing("real.016", "4.19    8.8", "4.19   -8.8"),
            "real.016:26: rain(3) = -8.8 is outside 0 .. 1000 (rainfall, mm/d); write a value from 0 to 1000",
            "RDFDOR"},
        FaultCase{
            "absent_keyword_points_to_the_misspelt_one", replacing("topsoil.sol", "cofgen4 =", "cofgen4x ="),
            "topsoil.sol: cofgen4: is not in the file; add the line cofgen4 = ... (line 6 has cofgen4x: "
            "misspelt?)",
            "RDSDOR"},
        FaultCase{"real_for_an_integer", replacing("bare.pfd", "swredu    = 1  ", "swredu    = 1.0"),
                  "bare.pfd:6: swredu: holds a real number, a whole number is needed; write a whole number, "
                  "without a decimal point",
                  "RDSINR"},
        FaultCase{"consistency_of_a_reader",
                  [](const TempDir& d) {
                      // Both limits have to move to make them contradict each other: dtmin rises
                      // to 0.05 and dtmax falls to 0.02. With the first edit alone, 0.05 would
                      // still lie below the old dtmax of 0.2.
                      edit(d, "bare.pfd", "dtmin     = 1.0e-5", "dtmin     = 0.05  ");
                      edit(d, "bare.pfd", "dtmax     = 0.2 ", "dtmax     = 0.02");
                  },
                  "bare.pfd:9: dtmin: is larger than dtmax; write a dtmin of at most dtmax", ""},
        FaultCase{"syntax_error", replacing("bare.pfd", "pondmx    = 0.2 ", "pondmx    = 0.2,"),
                  "bare.pfd:5: There must be another value at 'swcfbs    = 0'", "RDINDX"},
        FaultCase{
            "file_name_in_another_letter_case",
            [](const TempDir& d) {
                // The profile and the file on disk get the same spelling, yet the program looks
                // for topsoil.sol in lower case and has to point to the file that differs only in
                // case. This needs a file system that tells upper from lower case; elsewhere the
                // file would simply be found.
                edit(d, "bare.pfd", "'topsoil'", "'TopSoil'");
                fs::rename(d / "topsoil.sol", d / "TopSoil.sol");
            },
            "TopSoil.sol: missing file: looked for topsoil.sol in DIR; rename TopSoil.sol to topsoil.sol "
            "(file names are opened in lower case)",
            "FOPENG"},
        FaultCase{
            "weather_file_of_a_later_year", [](const TempDir& d) { fs::remove(d / "real.017"); },
            "real.017: missing weather file of 2017: looked for real.017 in DIR; create it, or correct the "
            "name that points to it",
            "METEO"},
        FaultCase{"weather_file_of_the_period",
                  replacing("orvan.kfl", "metfil  = 'real'", "metfil  = 'none.csv'"),
                  "none.csv: missing weather file of the period: looked for none.csv in DIR; create it, or "
                  "correct the name that points to it",
                  "METEO"},
        FaultCase{
            "missing_weather_row", [](const TempDir& d) { removeLine(d, "real.016", 33); },
            "real.016:33: the row of 10/1/2016 is expected here (row 10; the file starts on 1 January with a "
            "row for every day), 11/1/2016 found; add the missing row of 10/1/2016",
            "METEO"},
        // A consistency check and a range check of each reader of the crops, the irrigation, the
        // drainage, the heat, the solute and the crop calendar, the range with its description.
        FaultCase{
            "detailed_crop_table_column",
            replacing("potato.crp", "slatb  = 0.00 0.0030", "slatb  = 0.00 0.30  "),
            "potato.crp:30: slatb(2) = 0.3 is outside 0 .. 0.1 (value of pair 1; specific leaf area, ha/kg); "
            "write a value from 0 to 0.1",
            "", "detailed_crop"},
        FaultCase{
            "detailed_crop_range", replacing("potato.crp", "dvsend = 2.0", "dvsend = 4.0"),
            "potato.crp:22: dvsend = 4.0 is outside 0 .. 3 (development stage at harvest, -); write a value "
            "from 0 to 3",
            "RDSDOR", "detailed_crop"},
        FaultCase{
            "simple_crop_temperature_sums",
            replacing("potato.crp", "idev   = 1 ", "idev = 2\ntsumea = 0.0\ntsumam = 900.0\ntbase = 5.0\n"),
            "potato.crp:9: tsumea: is not above 0 with idev = 2 (development by temperature sums); write a "
            "temperature sum above 0",
            "", "simple_crop"},
        FaultCase{
            "simple_crop_range", replacing("potato.crp", "lcc    = 140", "lcc    = 400"),
            "potato.crp:9: lcc = 400 is outside 1 .. 366 (length of the crop cycle, d); write a value from 1 "
            "to 366",
            "RDSINR", "simple_crop"},
        FaultCase{"grass_divisor", replacing("grass.crp", "cvl    = 0.685", "cvl    = 0.0  "),
                  "grass.crp:44: cvl = 0.0 is not above 0 (conversion efficiency of assimilates into leaves, "
                  "kg/kg); write a value above 0, at most 1",
                  "", "grass"},
        FaultCase{
            "grass_range", replacing("grass.crp", "span   = 30.0", "span   = 400.0"),
            "grass.crp:23: span = 400.0 is outside 0 .. 366 (life span of leaves (physiological days), d); "
            "write a value from 0 to 366",
            "RDSDOR", "grass"},
        FaultCase{
            "calendar_crop_ends_before_it_starts", replacing("field.cal", "m2_cal = 1*9", "m2_cal = 1*4"),
            "field.cal:11: d2_cal(1): with m2_cal ends crop 1 (potato) on 30/04/2016, before its start on "
            "01/05/2016 (d1_cal, m1_cal); write an end on or after the start of the crop",
            "", "detailed_crop"},
        FaultCase{
            "calendar_range", replacing("field.cal", "m1_cal = 1*5", "m1_cal = 1*13"),
            "field.cal:10: m1_cal(1) = 13 is outside 1 .. 12 (month of date 1); write a value from 1 to 12",
            "RDFINR", "detailed_crop"},
        FaultCase{
            "calendar_crop_starts_while_the_one_before_grows",
            replacing("field.cal", "m1_cal = 5  10", "m1_cal = 5  9 "),
            "field.cal:12: d1_cal(2): with m1_cal starts crop 2 (rye) on 10/09/2016 while crop 1 (potato) is "
            "still growing; start a crop on the day after the crop before it has ended, at the earliest",
            "", "simple_crop"},
        FaultCase{
            "fixed_irrigation_date", replacing("summer.irg", "dd_irg = 15  15", "dd_irg = 31  15"),
            "summer.irg:8: dd_irg(1) = 31 with mm_irg 6 gives the date 31/6, which does not exist; write a "
            "day of the month from 1 to 30",
            "", "fixed_irrigation"},
        FaultCase{
            "fixed_irrigation_range", replacing("summer.irg", "depth  = 25.0 25.0", "depth  = 25.0 2500."),
            "summer.irg:10: depth(2) = 2500.0 is outside 0 .. 1000 (irrigation depth, mm); write a value "
            "from "
            "0 to 1000",
            "RDFDOR", "fixed_irrigation"},
        FaultCase{
            "scheduled_irrigation_stages",
            [](const TempDir& d) {
                // The stage starts rise from 0.0 to 1.0 and then drop to 0.5, so the third value
                // is the one reported. One value, as in the example, could not be out of order.
                edit(d, "potato.cap", "dvs_tc4 = 1*0.0", "dvs_tc4 = 0.0 1.0 0.5");
                // Gives dwa three values as well, one for each of the three stage starts, so that
                // the falling start remains the fault of the case.
                edit(d, "potato.cap", "dwa     = 1*20.0", "dwa     = 3*20.0");
            },
            "potato.cap:24: dvs_tc4(3) = 0.5 falls below the stage start before it; write the stage starts "
            "rising",
            "", "scheduled_irrigation"},
        FaultCase{
            "scheduled_irrigation_range", replacing("potato.cap", "dwa     = 1*20.0", "dwa     = 1*600."),
            "potato.cap:25: dwa(1) = 600.0 is outside 0 .. 500 (depletion below field capacity, mm); write a "
            "value from 0 to 500",
            "RDFDOR", "scheduled_irrigation"},
        FaultCase{"basic_drainage_divisor", replacing("drain.drb", "wetper = 30.0", "wetper = 0.0 "),
                  "drain.drb:33: wetper = 0.0 is not above 0 (wet perimeter of the drain, cm); write a value "
                  "above 0",
                  "", "drained_field"},
        FaultCase{
            "basic_drainage_range", replacing("drain.drb", "lm2    = 10.0", "lm2    = 0.5 "),
            "drain.drb:32: lm2 = 0.5 is outside 1 .. 1000 (drain spacing, m); write a value from 1 to 1000",
            "RDSDOR", "drained_field"},
        FaultCase{
            "surface_water_periods_out_of_order",
            replacing("ditch.dre", "    2     15   10     1", "    2     15    3     1"),
            "ditch.dre:55: dd_MP(2): with mm_MP ends period 2 not after period 1 in the agricultural year "
            "from month 1; write the end dates of the periods in their order from the first month fmay on",
            "", "ditch_weir"},
        FaultCase{
            "surface_water_range",
            replacing("ditch.dre", "    2     -80.0   1.7    1.5", "    2     -80.0   1.7    5.5"),
            "ditch.dre:63: betaw(2) = 5.5 is outside 0.5 .. 3 (exponent beta of the weir formula, -); write "
            "a value from 0.5 to 3",
            "RDFDOR", "ditch_weir"},
        FaultCase{
            "heat_damping_depth",
            [](const TempDir& d) {
                edit(d, "heat.hea", "swshf  = 2", "swshf  = 1");
                // These keywords stand in the example as comment lines; taking the "* " away makes
                // them active for swshf = 1. The blank after tmean is part of the text searched
                // for.
                for (const char* k : {"tampli", "tmean ", "timref"})
                    edit(d, "heat.hea", std::string("* ") + k, k);
                // Activates ddamp too, but with 0.0, which leaves it as the one wrong value among
                // the keywords switched on here.
                edit(d, "heat.hea", "* ddamp  = 150.0", "ddamp = 0.0     ");
            },
            "heat.hea:21: ddamp = 0.0 is not above 0 (damping depth, cm), which the yearly wave of swshf = 1 "
            "divides by; write a damping depth above 0",
            "", "soil_heat"},
        FaultCase{
            "heat_range", replacing("heat.hea", "tempi  = 10*4.0", "tempi  = 10*60."),
            "heat.hea:16: tempi(1) = 60.0 is outside -20 .. 50 (initial temperature of each compartment, "
            "degrees C); write a value from -20 to 50",
            "RDFDOR", "soil_heat"},
        FaultCase{
            "solute_aquifer",
            replacing("tracer.slt", "swbr   = 0 ",
                      "swbr = 1\nhaquif = 0.0\nporos = 0.3\nkfsat = 0.0\ndecsat = 0.0\ncdraini = 0.0\n"),
            "tracer.slt:29: haquif = 0.0 is not above 0 (thickness of the aquifer, cm) with the "
            "aquifer "
            "reservoir (swbr = 1); write a value above 0",
            "", "solute_tracer"},
        FaultCase{"solute_range", replacing("tracer.slt", "ddif   = 0.0 ", "ddif   = 20.0"),
                  "tracer.slt:17: ddif = 20.0 is outside 0 .. 10 (diffusion coefficient in free water, "
                  "cm2/d); write "
                  "a value from 0 to 10",
                  "RDSDOR", "solute_tracer"}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// Each fault (the start of its message) stands once on the screen of a check and once in its log.
void expectEachFaultOnce(const TempDir& dir, const std::vector<std::string>& faults) {
    // The check writes a log of its own, orvan_check.log, apart from the orvan.log of a run. Both
    // files must come from the same call of the program, so call this right after the check.
    const std::vector<std::string> screen = textLines(dir.read("screen.txt"));
    const std::vector<std::string> log = textLines(dir.read("orvan_check.log"));
    for (const std::string& fault : faults) {
        // Builds the test for one line from a prefix. The returned function keeps its own copy of
        // prefix, so it does not depend on how long the argument lives; fault is held by
        // reference, so the function is good only within this turn of the loop.
        const auto starts = [&](const std::string& prefix) {
            return [&, prefix](const std::string& l) { return l.starts_with(prefix + fault); };
        };
        // A count of exactly 1 catches a fault reported twice as well as one left out. Only the
        // start is compared, so the advice at the end of a message may be left out of the list.
        EXPECT_EQ(std::count_if(screen.begin(), screen.end(), starts("")), 1) << fault << "\n"
                                                                              << dir.read("screen.txt");
        // The log lines of a check carry no routine: the cofgen3 fault, logged by a run as " ERROR
        // in RDSDOR: ", is expected here behind " ERROR: ".
        EXPECT_EQ(std::count_if(log.begin(), log.end(), starts(" ERROR: ")), 1) << fault;
    }
}

// One check of a case with three faults in three files reports all three, located, on the
// screen and in its log; a misspelt optional keyword is pointed to the keyword the reader tests.
TEST(CaseCheckInOnePass, ReportsEveryFault) {
    // The three wrong values repeat mistakes of the table above, where each stops a run on its
    // own. Here they sit together in one case, so a check that stopped at the first would miss the
    // other two.
    TempDir dir;
    orvan::testing::copyExample(dir, "bare_soil");
    edit(dir, "topsoil.sol", "cofgen3 = 15.0", "cofgen3 = -15.0");
    edit(dir, "free.bbc", "swbotb = 7 ", "swbotb = 12");
    edit(dir, "real.016", "4.19    8.8", "4.19   -8.8");
    dir.write("bare.pfd", dir.read("bare.pfd") + "swsolvr = 1\n");
    // Code 2 comes from the three errors; an unused name without any error gives 1, as the last
    // check test shows.
    EXPECT_EQ(runProgram(dir, "check"), 2) << dir.read("screen.txt");
    expectEachFaultOnce(dir, {"topsoil.sol:5: cofgen3 = -15.0 is outside 0.01 .. 10000",
                              "free.bbc:6: swbotb = 12 is outside 1 .. 9",
                              "real.016:26: rain(3) = -8.8 is outside 0 .. 1000"});
    const std::vector<std::string> screen = textLines(dir.read("screen.txt"));
    // The line number of swsolvr is left open, because the keyword is appended to bare.pfd and its
    // line depends on the length of the example. The start and the end of the message must still
    // be on one line.
    EXPECT_TRUE(std::any_of(screen.begin(), screen.end(), [](const std::string& l) {
        return l.find("swsolvr = 1 in bare.pfd line ") != std::string::npos &&
               l.ends_with("did you mean swsolver?");
    })) << dir.read("screen.txt");
    // The switch fault of free.bbc is the only one of that file: what it would read next is not
    // reported as missing.
    EXPECT_EQ(dir.read("screen.txt").find("free.bbc: "), std::string::npos) << dir.read("screen.txt");
    // The totals confirm the separate searches: three wrong values, one misspelt name, and nothing
    // missing. A missing keyword would be reported without a line number, as in "topsoil.sol:
    // cofgen4: is not in the file", which is why the search above looks for "free.bbc: " with a
    // blank after the colon.
    EXPECT_NE(dir.read("screen.txt").find("0 missing, 3 errors, 1 unused name: the case would not start"),
              std::string::npos);
}

// The checks of the crop calendar and of a crop file are read past too: one check reports the
// calendar's fault and the crop file's consistency and table faults together (a table of an odd
// number of values is read on as its whole pairs).
TEST(CaseCheckInOnePass, ReportsTheFaultsOfTheCalendarAndTheCropFile) {
    // Five edits in two files make five faults of different kinds: a date order, a relation
    // between two values, a table value, an odd table and a single value out of range. The order
    // of the expected list is free, since each fault is counted by itself.
    TempDir dir;
    orvan::testing::copyExample(dir, "detailed_crop");
    edit(dir, "field.cal", "m2_cal = 1*9", "m2_cal = 1*4");
    // Puts hlim1 below the limits it is compared with; the message names both, hlim2u and hlim2l.
    edit(dir, "potato.crp", "hlim1  =   -10.0", "hlim1  =   -30.0");
    edit(dir, "potato.crp", "slatb  = 0.00 0.0030", "slatb  = 0.00 0.30  ");
    // Blanks out one number of the table, so that seven values remain: three whole pairs and one
    // left over. The padding keeps the line as long as it was.
    edit(dir, "potato.crp", "dtsmtb =  0.0  0.0", "dtsmtb =  0.0     ");
    // Out of its range, and then at its bound 0, which a temperature sum may not be: one fault.
    edit(dir, "potato.crp", "tsumea = 150.0", "tsumea = -5.0");
    EXPECT_EQ(runProgram(dir, "check"), 2) << dir.read("screen.txt");
    expectEachFaultOnce(dir, {"field.cal:11: d2_cal(1): with m2_cal ends crop 1 (potato) on 30/04/2016",
                              "potato.crp:18: dtsmtb: holds an odd number of values (7)",
                              "potato.crp:30: slatb(2) = 0.3 is outside 0 .. 0.1",
                              "potato.crp:102: hlim1 = -30.0 lies below hlim2u or hlim2l",
                              "potato.crp:16: tsumea = -5.0 is outside 0 .. 10000"});
    // After the report of -5.0 the check reads on with the bound 0, which the test for a sum above
    // 0 would refuse in turn. That second message would contain "tsumea = 0.0", so its absence
    // shows that one wrong value gives one fault.
    EXPECT_EQ(dir.read("screen.txt").find("tsumea = 0.0"), std::string::npos) << dir.read("screen.txt");
    EXPECT_NE(dir.read("screen.txt").find("0 missing, 5 errors, 0 unused names: the case would not start"),
              std::string::npos)
        << dir.read("screen.txt");
}

// A crop of fixed duration is not asked its temperature sums; a misspelling of one in its file is
// pointed to the name asked of the other crop's file.
TEST(CaseCheckInOnePass, SuggestsNamesAskedOfAnotherFileOfTheSameKind) {
    TempDir dir;
    orvan::testing::copyExample(dir, "simple_crop");
    // Adds the misspelt name as a new last line and leaves all else as it was, so the case itself
    // has no error.
    dir.write("potato.crp", dir.read("potato.crp") + "tsumae = 900.0\n");
    // An unused name alone gives 1, between the 0 of success and the 2 of a case that would not
    // start.
    EXPECT_EQ(runProgram(dir, "check"), 1) << dir.read("screen.txt");
    // The search stops before the line number, which depends on the length of potato.crp; the
    // suggestion after it is looked for separately.
    EXPECT_NE(dir.read("screen.txt").find("unused: tsumae = 900.0 in potato.crp line "), std::string::npos);
    EXPECT_NE(dir.read("screen.txt").find(" is not used; did you mean tsumea?"), std::string::npos)
        << dir.read("screen.txt");
}

TEST(CommandLine, HelpVersionKeyFileNameAndUnknownOptions) {
    TempDir dir;
    orvan::testing::copyExample(dir, "bare_soil");
    for (const char* help : {"help", "--help", "-h"}) {
        EXPECT_EQ(runProgram(dir, help), 0) << help;
        EXPECT_TRUE(dir.read("screen.txt").starts_with("Usage: orvan")) << help;
    }
    EXPECT_EQ(runProgram(dir, "--version"), 0);
    EXPECT_NE(dir.read("screen.txt").find("Orvan version"), std::string::npos);
    EXPECT_FALSE(dir.exists("orvan.log"));  // none of them starts a run

    // The first two are unknown options; the third is a key file name followed by one word too
    // many. Each must print its complaint first and the usage after it.
    for (const char* bad : {"--bogus", "-x", "orvan other"}) {
        EXPECT_EQ(runProgram(dir, bad), 2) << bad;
        const std::string screen = dir.read("screen.txt");
        EXPECT_TRUE(screen.starts_with("orvan: ")) << screen;
        EXPECT_NE(screen.find("Usage: orvan"), std::string::npos) << screen;
    }
    // screen.txt holds the output of the last turn of the loop, so "orvan other" has to stay the
    // last entry of the list above.
    EXPECT_NE(dir.read("screen.txt").find("other is not expected"), std::string::npos);
    EXPECT_FALSE(dir.exists("orvan.log"));

    // A name ending in .kfl is the key file itself; the run goes as with its base name.
    edit(dir, "orvan.kfl", "esrun   = 31-dec-2017", "esrun   = 10-jan-2016");
    // With the end moved to 10 January 2016 the run covers days instead of two years, but it still
    // goes through to its regular end, which the mark file and the closing message confirm.
    EXPECT_EQ(runProgram(dir, "orvan.kfl"), 0) << dir.read("screen.txt");
    EXPECT_TRUE(dir.exists("orvan.oke"));
    EXPECT_NE(dir.read("screen.txt").find("simulation successfully terminated!"), std::string::npos);
}

}  // namespace
