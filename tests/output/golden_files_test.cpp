// Golden-file tests of the balance and profile files of a small run. The expected files were
// written by hand from the file layouts: for every data line each field was laid out in its
// own columns (the column ranges are noted above each expected line), with its width and
// decimals, and the header lines copied letter for letter. Independently of that text, every
// data line is also read back field by field against the layout (readByLayout), which checks
// the width, alignment and notation of each column and the value it holds.
#include <gtest/gtest.h>

#include <vector>

#include "datafile/units.hpp"
#include "output/balance_output.hpp"
#include "output_test_support.hpp"

namespace orvan::output {
namespace {

using orvan::testing::Field;
using orvan::testing::OutputFixture;
using orvan::testing::readByLayout;
using orvan::testing::splitLines;

// Cumulative sums and profile water of the two output days, 10 and 20 January 2002.
soil::CumulativeWaterSums cumulativeDay10() {
    soil::CumulativeWaterSums c;
    // Rain and irrigation get different gross and net amounts, so a swap of the two columns would
    // show. The file prints both members of each pair, while the screen line takes only the gross
    // ones: 1.25 and 2.00.
    c.rainGross = 1.25, c.rainNet = 1.05, c.irrigationGross = 2.0, c.irrigationNet = 1.9;
    c.interception = 0.3, c.runoff = 0.0;
    c.transpirationPotential = 0.8, c.transpirationActual = 0.75;
    c.evaporationPotential = 0.6, c.evaporationActual = 0.45;
    // The lateral column is a sum: 0.3 + 0.05 gives the 0.35 expected in the file and on the
    // screen. The bottom flux keeps its sign and is printed as -0.40.
    c.drainageTotal = 0.3, c.rapidDrainage = 0.05, c.bottomFlux = -0.4;
    return c;
}
// These sums run on from day 10, so the difference between the two functions is the second period
// typed by hand in IncrementsFile: rain 3.5 - 1.25 = 2.25, bottom flux -1.15 + 0.4 = -0.75. The
// two tests share no data; a value changed here does not change there.
soil::CumulativeWaterSums cumulativeDay20() {
    soil::CumulativeWaterSums c;
    c.rainGross = 3.5, c.rainNet = 3.1, c.irrigationGross = 2.0, c.irrigationNet = 1.9;
    c.interception = 0.5, c.runoff = 0.12;
    c.transpirationPotential = 1.9, c.transpirationActual = 1.6;
    c.evaporationPotential = 1.4, c.evaporationActual = 1.05;
    c.drainageTotal = 0.9, c.rapidDrainage = 0.1, c.bottomFlux = -1.15;
    // Levels are counted from 1. The two add up to the drainage total, 0.6 + 0.3 = 0.9, and only
    // the balance report prints them one by one.
    c.drainagePerLevel[1] = 0.6, c.drainagePerLevel[2] = 0.3;
    return c;
}
// The first three numbers make the DSTOR column: 30.0 + 0.1 - 29.5 = 0.60. The last two are
// printed as GWL and WBAL and have more decimals than their columns, so they also test rounding:
// -85.26 becomes -85.3 and 0.0012 becomes 0.00.
ProfileWaterStatus statusDay10() {
    return {30.0, 0.1, 29.5, -85.26, 0.0012};
}
// This gives a negative storage change, 29.0 + 0.0 - 29.5 = -0.50, and a WBAL that stays visible
// after rounding: -0.0123 becomes -0.01. BalanceReportOfAYear uses the same status for its final
// and initial water storage.
ProfileWaterStatus statusDay20() {
    return {29.0, 0.0, 29.5, -90.04, -0.0123};
}

// The layout of a ".wba" data line.
const std::vector<Field> kWbaLayout = {
    {'L', 0, 0, " "}, {'I', 2},         {'L', 0, 0, "/"}, {'I', 2},         {'L', 0, 0, "/"}, {'I', 4},
    {'I', 6},         {'L', 0, 0, " "}, {'F', 6, 2},      {'L', 0, 0, " "}, {'F', 6, 2},  // rain
    {'L', 0, 0, " "}, {'F', 5, 1},      {'L', 0, 0, " "}, {'F', 5, 1},                    // irrigation
    {'L', 0, 0, " "}, {'F', 7, 2},                                                        // runoff
    {'L', 0, 0, " "}, {'F', 6, 2},      {'L', 0, 0, " "}, {'F', 6, 2},                    // transpiration
    {'L', 0, 0, " "}, {'F', 6, 2},      {'L', 0, 0, " "}, {'F', 6, 2},                    // evaporation
    {'L', 0, 0, " "}, {'F', 7, 2},      {'L', 0, 0, " "}, {'F', 7, 2},                    // lateral, bottom
    {'L', 0, 0, " "}, {'F', 7, 2},      {'L', 0, 0, " "}, {'F', 7, 1},                    // DSTOR, GWL
    {'L', 0, 0, " "}, {'F', 5, 2},                                                        // WBAL
    {'L', 0, 0, " "}, {'I', 3},         {'L', 0, 0, "/"}, {'I', 2},         {'L', 0, 0, "/"}, {'I', 4}};

// Two output days go through the same file state, fx.sim.soilOutput.wba. The first call opens the
// file and writes the headings, the second may only add a line, so a heading written twice would
// break both the file and the screen comparison.
TEST(BalanceFilesGolden, WaterBalanceFileAndScreen) {
    OutputFixture fx;
    OutputContext ctx = fx.context("case1", 10, 2002, 10.0);
    // With this switch on, OUTWBA also writes its short table to the screen, which the fixture
    // captures in fx.screen.
    ctx.swscre = 1;
    OUTWBA(fx.sim.io, ctx, cumulativeDay10(), statusDay10(), fx.sim.soilOutput.wba);
    // The context is reused for the second day, so day number, day count and time have to be moved
    // on together. The year and the file name stay as they were.
    ctx.DAYNR = 20, ctx.DAYCUM = 20, ctx.T = 20.0;
    OUTWBA(fx.sim.io, ctx, cumulativeDay20(), statusDay20(), fx.sim.soilOutput.wba);

    // The marker line is kept as it is; its second marker is one column wider than the day
    // field (I6, columns 12-17), so the markers after it sit one column to the right.
    const std::string expected =
        "*    DATE     DAY    RAIN [cm]     IRR [cm]     RUO    TRA [cm]      EVS [cm]      FLUX [cm]      "
        "DSTOR"
        "    GWL   WBAL     Date\n"
        "*dd/mm/yyyy    nr   gro....net    gro...net      cm   pot....act    pot....act    lat.....bot      "
        "cm"
        "      cm      cm  dd/mm/yyyy\n"
        "*<========><=====><=====><=====><====><====><======><=====><=====><=====><=====><======><======><==="
        "===>"
        "<======><====><==========>\n"
        // 1-11 date | 12-17 day | 18-31 rain | 32-43 irrigation | 44-51 runoff | 52-65 transpiration
        // | 66-79 evaporation | 80-87 lateral | 88-95 bottom | 96-103 DSTOR | 104-111 GWL | 112-117 WBAL
        // | 118-129 date
        " 10/01/2002    10   1.25   1.05   2.0   1.9    0.00   0.80   0.75   0.60   0.45    0.35   -0.40"
        "    0.60   -85.3  0.00  10/01/2002\n"
        " 20/01/2002    20   3.50   3.10   2.0   1.9    0.12   1.90   1.60   1.40   1.05    1.00   -1.15"
        "   -0.50   -90.0 -0.01  20/01/2002\n";
    // The unit is still open at this point. fx.file flushes all units before it reads, otherwise
    // the text could still sit in a buffer.
    EXPECT_EQ(fx.file("case1.wba"), expected);

    const auto lines = splitLines(expected);
    // Three heading lines come first, so index 3 is the line of 10 January. The line is taken from
    // the expected text, which the comparison above has already tied to the file; this step
    // therefore checks the hand-written text against the layout.
    const std::vector<double> day10 = readByLayout(lines[3], kWbaLayout);
    // Exact comparison of doubles works here because both sides are the nearest double to the same
    // short decimal number. The values are those printed, not those passed in: -85.3 instead of
    // -85.26, and 0.0 instead of 0.0012.
    EXPECT_EQ(day10, (std::vector<double>{10,  1,    2002, 10,   1.25, 1.05,  2.0, 1.9, 0.0, 0.8, 0.75,
                                          0.6, 0.45, 0.35, -0.4, 0.6,  -85.3, 0.0, 10,  1,   2002}));
    // The returned numbers are not needed. The call is made for the checks inside readByLayout,
    // which report a wrong width, alignment or notation themselves.
    readByLayout(lines[4], kWbaLayout);

    // Screen: heading when the file is opened, then one line per output day.
    const std::string screen =
        "\n"
        "   RUN  1            Cumulative water balance components (cm)\n"
        "\n"
        "         Date   Rain  Irrig Runoff Transp Evapor  Drain   Qbot    Gwl   WBal\n"
        "               gross  gross        actual actual    net    net           cum\n"
        // 1-2 blanks | 3-13 date | seven F7.2 14-62 | GWL F7.1 63-69 | WBAL F7.2 70-76
        "   10/01/2002   1.25   2.00   0.00   0.75   0.45   0.35  -0.40  -85.3   0.00\n"
        "   20/01/2002   3.50   2.00   0.12   1.60   1.05   1.00  -1.15  -90.0  -0.01\n";
    // The whole captured screen is compared, so any other message written during the run would
    // fail the test too. GWL has one decimal here, as in the file, but irrigation has two decimals
    // instead of one.
    EXPECT_EQ(fx.screen.str(), screen);
}

// The amounts of each period are printed as they are given, without adding up. The drainage column
// is again a sum of two members: 0.3 + 0.05 = 0.350 in the first period and 0.6 + 0.05 = 0.650 in
// the second.
TEST(BalanceFilesGolden, IncrementsFile) {
    OutputFixture fx;
    soil::PeriodWaterSums p;
    p.rainGross = 1.25, p.irrigationGross = 2.0, p.interception = 0.3, p.runoff = 0.0;
    p.transpirationPotential = 0.8, p.transpirationActual = 0.75;
    p.evaporationPotential = 0.6, p.evaporationActual = 0.45;
    p.drainageTotal = 0.3, p.rapidDrainage = 0.05, p.bottomFlux = -0.4;
    OUTINC(fx.sim.io, fx.context("case1", 10, 2002, 10.0), p, fx.sim.soilOutput.inc);
    // The period sums must be cleared between the two output days. Irrigation is not set again
    // below, so the 0.000 expected in the second line depends on this reset; without it the 2.0 of
    // the first period would be printed again.
    soil::ZEROINTR(12, p);
    p.rainGross = 2.25, p.interception = 0.2, p.runoff = 0.12;
    p.transpirationPotential = 1.1, p.transpirationActual = 0.85;
    p.evaporationPotential = 0.8, p.evaporationActual = 0.6;
    p.drainageTotal = 0.6, p.rapidDrainage = 0.05, p.bottomFlux = -0.75;
    OUTINC(fx.sim.io, fx.context("case1", 20, 2002, 20.0), p, fx.sim.soilOutput.inc);

    const std::string expected =
        "* Water balance increments (cm/period)\n"
        "\n"
        "*      Date Day    Rain   Irrig  Interc  Runoff   Transpiration     Evaporation Drainage QBottom\n"
        "*dd/mm/yyyy  nr   gross   gross                     pot     act     pot     act      net     net\n"
        "*<========><==><======><======><======><======><======><======><======><======><=======><======>\n"
        // 1-11 date | 12-15 nr | eight F8.3 16-79 | drainage F9.3 80-88 | bottom F8.3 89-96
        " 10/01/2002  10   1.250   2.000   0.300   0.000   0.800   0.750   0.600   0.450    0.350  -0.400\n"
        " 20/01/2002  20   2.250   0.000   0.200   0.120   1.100   0.850   0.800   0.600    0.650  -0.750\n";
    EXPECT_EQ(fx.file("case1.inc"), expected);

    // The day is read as I3 because its field includes the leading blank in column 1. The date and
    // day number take 15 columns, eight F8.3 fields reach column 79, and the last two end at 88
    // and 96, which must be the length of the line.
    std::vector<Field> layout = {{'I', 3}, {'L', 0, 0, "/"}, {'I', 2}, {'L', 0, 0, "/"}, {'I', 4}, {'I', 4}};
    for (int k = 0; k < 8; ++k) layout.push_back({'F', 8, 3});
    layout.push_back({'F', 9, 3});
    layout.push_back({'F', 8, 3});
    const auto lines = splitLines(expected);
    // The heading has five lines, one of them empty, and splitLines keeps empty lines. The data
    // lines are therefore at indexes 5 and 6.
    EXPECT_EQ(readByLayout(lines[6], layout),
              (std::vector<double>{20, 1, 2002, 20, 2.25, 0.0, 0.2, 0.12, 1.1, 0.85, 0.8, 0.6, 0.65, -0.75}));
    readByLayout(lines[5], layout);
}

// OUTTEP prints every fifth compartment starting with the first. With 12 compartments these are 1,
// 6 and 11, so the data lines end after three values although the heading has room for eight.
TEST(BalanceFilesGolden, TemperatureFileWithTwelveCompartments) {
    OutputFixture fx;
    // The arrays are counted from 1, so 12 compartments need 13 elements and element 0 stays
    // unused.
    std::vector<double> t(13, 0.0);
    for (int i = 1; i <= 12; ++i) t[i] = 10.0 + 0.5 * i;  // 1: 10.5, 6: 13.0, 11: 15.5
    OUTTEP(fx.sim.io, fx.context("case1", 10, 2002, 10.0), 12, t, fx.sim.soilOutput.tep);
    // Only the printed compartments change. The values test a negative number, rounding to one
    // decimal (-1.24 becomes -1.2) and a wide number: 100.04 becomes 100.0, which leaves a single
    // blank in its F6.1 field.
    t[1] = 7.7, t[6] = -1.24, t[11] = 100.04;
    OUTTEP(fx.sim.io, fx.context("case1", 20, 2002, 20.0), 12, t, fx.sim.soilOutput.tep);

    const std::string expected =
        "*DATE      DAY Compartment number------------------------------\n"
        "*dd/mm/yyyy nr      1     6    11    16    21    26    31    36\n"
        "*<========><==><====><====><====><====><====><====><====><====>\n"
        // 1-11 date | 12-15 nr | compartments 1, 6, 11 in F6.1: 16-21, 22-27, 28-33
        " 10/01/2002  10  10.5  13.0  15.5\n"
        " 20/01/2002  20   7.7  -1.2 100.0\n";
    EXPECT_EQ(fx.file("case1.tep"), expected);
    const std::vector<Field> layout = {{'I', 3}, {'L', 0, 0, "/"}, {'I', 2},    {'L', 0, 0, "/"}, {'I', 4},
                                       {'I', 4}, {'F', 6, 1},      {'F', 6, 1}, {'F', 6, 1}};
    EXPECT_EQ(readByLayout(splitLines(expected)[4], layout),
              (std::vector<double>{20, 1, 2002, 20, 7.7, -1.2, 100.0}));
}

// The first block is written as comment lines starting with an asterisk, the second as data lines,
// and each ends with a line of two blanks. The heading appears once, because both calls share
// fx.sim.soilOutput.vap.
TEST(BalanceFilesGolden, ProfileFileWithInitialCommentBlock) {
    OutputFixture fx;
    std::vector<double> z{0, -5, -15, -25}, theta{0, 0.35, 0.3, 0.25}, h{0, -100.0, -150.5, -200.25};
    // The water flux has one value more than there are compartments, since it belongs to their
    // boundaries. The Wflux column is the mean of the two boundaries: (-0.2 - 0.1) / 2 = -0.15 for
    // the first compartment. Sflux is this mean times the concentration, so the second compartment
    // gives -0.05 * 0.5 = -0.025.
    std::vector<double> qflux{0, -0.2, -0.1, 0.0, 0.1}, conc{0, 1.0, 0.5, 0.0}, temp{0, 11.0, 12.0, 13.0};
    // The profile refers to the vectors above and does not hold its own copies. The new values
    // assigned below reach the second OUTVAP call through the same object, and the writer changes
    // temp through it.
    ProfileColumns profile{3, z, theta, h, qflux, conc, temp, 0};
    // The initial block shows day count 0, although the context has DAYCUM 1 for 1 January.
    OUTVAP(fx.sim.io, fx.context("case1", 1, 2002, 0.0), profile, ProfileBlock::Initial,
           fx.sim.soilOutput.vap);
    // Each vector gets as many elements as it had before, so the profile still describes the same
    // three compartments.
    theta = {0, 0.34, 0.31, 0.262}, h = {0, -110.125, -140.0, -190.5};
    qflux = {0, -0.3, -0.2, -0.1, 0.0}, conc = {0, 0.5, 0.25, 0.125};
    OUTVAP(fx.sim.io, fx.context("case1", 10, 2002, 10.0), profile, ProfileBlock::OutputDay,
           fx.sim.soilOutput.vap);

    const std::string expected =
        "*      date       depth  water       head     solute  temp       Wflux       Sflux\n"
        "*                    cm    (-)         cm     mg/cm3     C        cm/d    mg/cm2/d\n"
        // 1 "*" | 2-3 day | 4-11 /mm/yyyy | 12-15 nr | 16 blank | 17-23 depth F7.1 | 24-30 theta F7.3
        // | 31-41 head F11.3 | 42-52 solute E11.3 | 53-58 temp F6.1 | 59-70 Wflux E12.3 | 71-82 Sflux E12.3
        "* 1/01/2002   0    -5.0  0.350   -100.000  0.100E+01 -99.9  -0.150E+00  -0.150E+00\n"
        "* 1/01/2002   0   -15.0  0.300   -150.500  0.500E+00 -99.9  -0.500E-01  -0.250E-01\n"
        "* 1/01/2002   0   -25.0  0.250   -200.250  0.000E+00 -99.9   0.500E-01   0.000E+00\n"
        "  \n"
        // 1-3 day | the rest as above
        " 10/01/2002  10    -5.0  0.340   -110.125  0.500E+00 -99.9  -0.250E+00  -0.125E+00\n"
        " 10/01/2002  10   -15.0  0.310   -140.000  0.250E+00 -99.9  -0.150E+00  -0.375E-01\n"
        " 10/01/2002  10   -25.0  0.262   -190.500  0.125E+00 -99.9  -0.500E-01  -0.625E-02\n"
        "  \n";
    EXPECT_EQ(fx.file("case1.vap"), expected);
    // Without heat flow the soil temperatures are set to -99.9 as well.
    EXPECT_EQ(temp, (std::vector<double>{0, -99.9, -99.9, -99.9}));

    // These fields are common to both kinds of line, from the blank in column 16 to the end in
    // column 82.
    const std::vector<Field> tail = {{'L', 0, 0, " "}, {'F', 7, 1}, {'F', 7, 3},  {'F', 11, 3},
                                     {'E', 11, 3},     {'F', 6, 1}, {'E', 12, 3}, {'E', 12, 3}};
    // The asterisk and an I2 day take the same three columns as the I3 day of a data line. The
    // common tail therefore starts at the same column in both layouts.
    std::vector<Field> comment = {{'L', 0, 0, "*"}, {'I', 2}, {'L', 0, 0, "/"}, {'I', 2},
                                  {'L', 0, 0, "/"}, {'I', 4}, {'I', 4}};
    std::vector<Field> data = {{'I', 3}, {'L', 0, 0, "/"}, {'I', 2}, {'L', 0, 0, "/"}, {'I', 4}, {'I', 4}};
    comment.insert(comment.end(), tail.begin(), tail.end());
    data.insert(data.end(), tail.begin(), tail.end());
    const auto lines = splitLines(expected);
    EXPECT_EQ(readByLayout(lines[3], comment),
              (std::vector<double>{1, 1, 2002, 0, -15.0, 0.3, -150.5, 0.5, -99.9, -0.05, -0.025}));
    EXPECT_EQ(readByLayout(lines[8], data),
              (std::vector<double>{10, 1, 2002, 10, -25.0, 0.262, -190.5, 0.125, -99.9, -0.05, -0.00625}));
}

// Input is 0.5 + 0.25 - 0.1 = 0.65 and output 0.01 + 0.02 + 0.03 = 0.06, a net gain of 0.59. The
// profile gains 10.2 - 9.5 = 0.7, and the difference, 0.11, is the SOLBAL expected below. A change
// to any of these members changes that column, and the report of the year as well.
SoluteBalanceValues soluteDay10() {
    SoluteBalanceValues s;
    s.rain = 0.5, s.irrigation = 0.25, s.decomposition = 0.01, s.rootUptake = 0.02;
    s.profile = 10.2, s.cracks = 0.0, s.bottom = -0.1, s.drainage = 0.03, s.rapidDrainage = 0.0;
    s.aquifer = 0.0, s.surfaceWater = 0.03, s.initial = 9.5;
    return s;
}

// Rain and irrigation are printed as one amount in the SQTOP column, 0.5 + 0.25 = 0.75. SOLBAL is
// worked out by the writer, since the input holds no such member.
TEST(BalanceFilesGolden, SoluteBalanceFile) {
    OutputFixture fx;
    OUTSBA(fx.sim.io, fx.context("case1", 10, 2002, 10.0), soluteDay10(), fx.sim.soilOutput.sba);
    const std::string expected =
        "*DATE       DAY      SQTOP      DECTOT      ROTTOT       SAMPRO      SAMCRA       SQBOT       SQDRA"
        "       SQRAP       SAMAQ       SQSUR     SOLBAL      DATE*\n"
        "*dd/mm/yyyy  nr      mg/cm2      mg/cm2      mg/cm2      mg/cm2      mg/cm2      mg/cm2      mg/cm2"
        "      mg/cm2      mg/cm2      mg/cm2     mg/cm2 dd/mm/yyyy\n"
        "*<========><==><==========><==========><==========><==========><==========><==========><==========>"
        "<==========><==========><==========><=========><=========>\n"
        // 1-11 date | 12-15 nr | ten E12.4 16-135 | SOLBAL E11.2 136-146 | 147-157 date
        " 10/01/2002  10  0.7500E+00  0.1000E-01  0.2000E-01  0.1020E+02  0.0000E+00 -0.1000E+00  0.3000E-01"
        "  0.0000E+00  0.0000E+00  0.3000E-01   0.11E+00 10/01/2002\n";
    EXPECT_EQ(fx.file("case1.sba"), expected);
    std::vector<Field> layout = {{'I', 3}, {'L', 0, 0, "/"}, {'I', 2}, {'L', 0, 0, "/"}, {'I', 4}, {'I', 4}};
    for (int k = 0; k < 10; ++k) layout.push_back({'E', 12, 4});
    for (Field f :
         std::vector<Field>{{'E', 11, 2}, {'I', 3}, {'L', 0, 0, "/"}, {'I', 2}, {'L', 0, 0, "/"}, {'I', 4}})
        layout.push_back(f);
    // Index 3 is the only data line, after three heading lines.
    const auto values = readByLayout(splitLines(expected)[3], layout);
    // There are 4 numbers of the date and day, 10 amounts, SOLBAL and 3 numbers of the closing
    // date. The test stops here on another count, since values[14] might then not exist.
    ASSERT_EQ(values.size(), 18u);
    EXPECT_DOUBLE_EQ(values[14], 0.11);  // SOLBAL
}

// The report of a sub-run from 1 January to 31 December 2002, with solutes and two drainage
// levels; the clock already points at 1 January 2003.
TEST(BalanceFilesGolden, BalanceReportOfAYear) {
    // The report has to step back one day from the clock, and here this crosses the year: day 1 of
    // 2003 must give 31/12/2002 as the end of the period.
    OutputFixture fx;
    const OutputContext ctx = fx.context("case1", 1, 2003, 365.0);
    const BalancePeriodStart start{1, 2002, 1, 2002};
    const SoluteBalanceValues solute = soluteDay10();
    // The solute block is written because a pointer to the solute values is passed. The bottom
    // flux stands under In with its sign, so the sum is 3.50 + 2.00 - 1.15 = 4.35. Interception,
    // runoff, transpiration, evaporation, crack flux and the two levels add up to 4.27.
    OUTBAL(fx.sim.io, ctx, start, 120.0, statusDay20(), cumulativeDay20(), DrainageLevels{1, 2}, &solute,
           fx.sim.soilOutput.bal);
    // With sw1fil = 0 the report closes its file.
    EXPECT_FALSE(fx.sim.soilOutput.bal.opened);
    // The opened flag alone would not show a unit left open in the unit table, so the units 20 to
    // 29 are looked up as well.
    for (int u = 20; u < 30; ++u) EXPECT_FALSE(datafile::unitOpen(fx.sim.io, u));

    // Columns: ":" at 20 and dates from 22 on the first two lines; storage ":" at 9, water
    // F8.2 at 15-22, solute E12.4 at 31-42; water block ":" at 16 and 48, F9.2 at 17-25 and
    // 49-57, Out labels from 30; solute block ":" at 13 and 45, E12.4 at 14-25 and 46-57.
    const std::string expected =
        "Period             :  1/01/2002 until  31/12/2002\n"
        "Depth soil profile :  120.00 cm\n"
        "\n"
        "            Water storage          Solute storage\n"
        "Final   :        29.00 cm       0.1020E+02 mg/cm2\n"
        "Initial :        29.50 cm       0.9500E+01 mg/cm2\n"
        "            =============       =================\n"
        "Change  :        -0.50 cm       0.7000E+00 mg/cm2\n"
        "\n"
        "\n"
        "Water balance components (cm)\n"
        "\n"
        "In                           Out\n"
        "=========================    ============================\n"
        "Rain           :     3.50    Interception      :     0.50\n"
        "Irrigation     :     2.00    Runoff            :     0.12\n"
        "Bottom flux    :    -1.15    Transpiration     :     1.60\n"
        "                             Soil evaporation  :     1.05\n"
        "                             Crack flux        :     0.10\n"
        "                             Drainage level 1  :     0.60\n"
        "                             Drainage level 2  :     0.30\n"
        "=========================    ============================\n"
        "Sum            :     4.35    Sum               :     4.27\n"
        "\n"
        "\n"
        "Solute balance components (mg/cm2)\n"
        "\n"
        "In                           Out\n"
        "=========================    ============================\n"
        "Rain        :  0.5000E+00    Decomposition  :  0.1000E-01\n"
        "Irrigation  :  0.2500E+00    Root uptake    :  0.2000E-01\n"
        "Bottom flux : -0.1000E+00    Cracks         :  0.0000E+00\n"
        "                             Drainage       :  0.3000E-01\n"
        "=========================    ============================\n"
        "Sum         :  0.6500E+00    Sum            :  0.6000E-01\n"
        "\n";
    EXPECT_EQ(fx.file("case1.bal"), expected);

    // Positions in the strings count from 0, columns from 1: position 19 is column 20.
    const auto lines = splitLines(expected);
    EXPECT_EQ(lines[0].find(':'), 19u);
    EXPECT_EQ(lines[4].find(':'), 8u);
    // These are the water lines with both an In and an Out part: rain, irrigation, bottom flux and
    // the sums. One more drainage level would move the sums and the whole solute block down by a
    // line, and the indexes here and below with them.
    for (int k : {14, 15, 16, 22}) {
        EXPECT_EQ(lines[k][15], ':') << lines[k];
        EXPECT_EQ(lines[k][47], ':') << lines[k];
        EXPECT_EQ(lines[k].size(), 57u);
    }
    for (int k : {29, 30, 31, 34}) {
        EXPECT_EQ(lines[k][12], ':') << lines[k];
        EXPECT_EQ(lines[k][44], ':') << lines[k];
        EXPECT_EQ(lines[k].size(), 57u);
    }
}

}  // namespace
}  // namespace orvan::output
