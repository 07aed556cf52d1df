// The files for external models written from a small column: records and their line splits,
// the field notations, the binary form beside the text form, and the temperature and
// irrigation files.
#include "output/external_output.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "datafile/units.hpp"
#include "external_reader.hpp"
#include "output_test_support.hpp"
#include "textfmt/fixed_format.hpp"

namespace orvan::output {
namespace {

using testing::ColumnShape;
using testing::OutputFixture;
using testing::splitLines;

// A column of 12 compartments of 2.5 cm in two layers (bottom compartments 5 and 12).
struct SmallColumn {
    // Index 0 is a filler in this and the other arrays of the column, because layers and
    // compartments count from 1. The 12 compartments therefore need 13 entries.
    std::vector<int> botcom = {0, 5, 12};
    std::vector<double> dz = std::vector<double>(13, 2.5);
    std::vector<double> theta, h, tempi, tsoil;
    soil::PeriodWaterSums sums;
    ExternalColumn c;

    // Fills the column completely, so a test only changes what it is about. Since c.sums points to
    // the sums member of this same object, a copy of the struct would still refer to the sums of
    // the original.
    explicit SmallColumn(int variant, int nrlevs = 0) {
        theta.push_back(0.0);
        h.push_back(0.0);
        for (int i = 1; i <= 12; ++i) {
            theta.push_back(0.30 + 0.005 * i);
            h.push_back(-10.0 * i);
        }
        // The first six heads replace the regular series to try the notation: both signs, a
        // negative exponent, an exact zero, a number too large for the field and one that is only
        // rounding noise.
        h[1] = -100.0;
        h[2] = 100.0;
        h[3] = -0.05;
        h[4] = 0.0;
        h[5] = -1.0e12;
        h[6] = -1.0e-17;
        tempi.assign(13, 0.0);
        tsoil.assign(13, 0.0);
        for (int i = 1; i <= 12; ++i) {
            tempi[i] = 4.0 + 0.25 * i;
            tsoil[i] = 10.0 - 0.5 * i;
        }
        c.variant = variant;
        c.SSYEAR = 2016;
        c.ESYEAR = 2017;
        c.SSDAY = 1;
        c.ESDAY = 365;
        c.period = 0;
        c.numnod = 12;
        c.numlay = 2;
        c.NRLEVS = nrlevs;
        c.botcom = botcom;
        c.dz = dz;
        c.THETA = theta;
        c.H = h;
        c.saturated = {0.0, 0.43, 0.38};
        c.thetaAt100 = {0.0, 0.25, 0.30};
        c.thetaAt15849 = {0.0, 0.05, 0.08};
        c.GWL = 999.0;
        c.POND = 0.0;
        // In cm, while the files use m: -0.0123 cm is -0.000123 m and appears as -0.0001 at the
        // end of the first daily record of variant 2.
        c.WBAL = -0.0123;
        c.initialTemperature = tempi;
        c.temperature = tsoil;
        // Four days: 2 cm gross rain, 0.2 cm of it intercepted, 1 cm irrigation (0.1 intercepted),
        // 0.4 cm soil evaporation of 0.8 potential, 1.2 cm potential transpiration, runoff of
        // rounding noise only; 0.8 cm downward through every interface; level l drains 0.04 l cm
        // from compartment 12.
        sums.days = 4;
        sums.rainGross = 2.0;
        sums.rainNet = 1.8;
        sums.irrigationGross = 1.0;
        sums.irrigationNet = 0.9;
        sums.evaporationActual = 0.4;
        sums.evaporationPotential = 0.8;
        sums.transpirationPotential = 1.2;
        sums.runoff = -1.0e-17;
        // There is one interface more than there are compartments. Downward flow is negative here
        // but positive in the file: 0.8 cm over 4 days is 0.2 cm/d, printed as 0.002000 m/d.
        for (int i = 1; i <= 13; ++i) sums.interfaceFlux[i] = -0.8;
        for (int l = 1; l <= nrlevs; ++l) sums.drainage[l][12] = 0.04 * l;
        c.sums = &sums;
        c.DAYCUM = 100;
        c.LAI = 1.5;
        c.CFH = 0.85;
        c.ZROOT = -30.0;
        c.TMEAN = 12.346;
    }
};

// Gives the number of text lines of each record in order, so that the line splits of a whole block
// can be compared in one step.
std::vector<std::size_t> lineCounts(const ExternalBlock& block) {
    std::vector<std::size_t> counts;
    for (const ExternalRecord& r : block) counts.push_back(textLines(r).size());
    return counts;
}

TEST(ExternalRecords, InitialBlockOfBothVariants) {
    for (int variant : {1, 2}) {
        SCOPED_TRACE(variant);
        SmallColumn s(variant);
        const ExternalBlock block = initialBlock(s.c);
        // Variant 2 closes the block with one more record, the initial temperatures.
        ASSERT_EQ(block.size(), variant == 2 ? 10u : 9u);
        // A period of 0 is written as -10.
        EXPECT_EQ(textLines(block[0]),
                  std::vector<std::string>{"     2016     2017       0.     365.     -10."});
        EXPECT_EQ(textLines(block[1]), std::vector<std::string>{"       12        2        0"});
        EXPECT_EQ(textLines(block[2]), std::vector<std::string>{"        5       12"});
        EXPECT_EQ(textLines(block[3]), std::vector<std::string>{"   0.4300   0.3800"});
        // Eight values fit on a line, so the 12 thicknesses split into 8 and 4. They are written
        // in m, 2.5 cm as 0.0250.
        const auto dz = textLines(block[6]);
        ASSERT_EQ(dz.size(), 2u);
        EXPECT_EQ(dz[1], "   0.0250   0.0250   0.0250   0.0250");
        // No groundwater (999 cm) is a depth of -9.99 m.
        EXPECT_EQ(textLines(block[8]), std::vector<std::string>{"  -9.9900   0.0000"});
        if (variant == 2) {
            EXPECT_EQ(textLines(block[9])[0].substr(0, 18), "   4.2500   4.5000");
        }
    }
}

TEST(ExternalRecords, DailyBlockRecordsAndLineSplits) {
    struct Case {
        int variant, nrlevs;
        // Every drainage level adds one record after the interface fluxes, and variant 2 adds four
        // shown by its longer list, so the length of this list also fixes the number of records.
        std::vector<std::size_t> lines;  // text lines per record
    };
    const Case cases[] = {
        {1, 0, {1, 2, 2, 2, 2}},
        {1, 2, {1, 2, 2, 2, 2, 2, 2}},
        {2, 1, {1, 2, 2, 2, 2, 2, 1, 1, 2}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.variant * 10 + k.nrlevs);
        SmallColumn s(k.variant, k.nrlevs);
        const ExternalBlock block = dailyBlock(s.c);
        EXPECT_EQ(lineCounts(block), k.lines);
        // 12 heads: 8 + 4; 13 interface fluxes: 10 + 3.
        EXPECT_EQ(textLines(block[1])[0],
                  " -.100E+3 0.100E+3 -.500E-1 0.000E+0 ******** 0.000E+0 -.700E+2 -.800E+2");
        EXPECT_EQ(textLines(block[4])[1], " 0.002000 0.002000 0.002000");
        const std::string drained[] = {"", " 0.000000 0.000100", " 0.000000 0.000200"};
        // The drainage records follow record 4. Ten values fill a line, which leaves compartments
        // 11 and 12 for the second, and only 12 drains: level 2 gives 0.08 cm in 4 days, or
        // 0.000200 m/d. The first entry of drained is a filler for the levels counted from 1.
        for (int l = 1; l <= k.nrlevs; ++l) EXPECT_EQ(textLines(block[4 + l])[1], drained[l]);
    }
}

TEST(ExternalRecords, DailyFirstRecordAndCropValues) {
    SmallColumn one(1);
    // Rates in m/d over 4 days: 3 cm -> .007500, interception 0.3 cm -> .000750; the runoff
    // noise is 0; GWL 999 -> -9.99.
    EXPECT_EQ(textLines(dailyBlock(one.c)[0]),
              std::vector<std::string>{
                  "   100. .007500 .000750 .001000 .000000 .002000 .003000 .000000 -9.9900  0.0000"});
    SmallColumn two(2, 1);
    // The change reaches the record through the pointer c.sums. The rate becomes -0.001 m/d, and
    // "-.001000" takes 8 characters where the field has 7, so asterisks are printed.
    two.sums.evaporationActual = -0.4;  // a negative rate has no room in the field
    const ExternalBlock block = dailyBlock(two.c);
    EXPECT_EQ(textLines(block[0]),
              std::vector<std::string>{"   100. .005000 .002500 .000500 .000250 ******* .000000 "
                                       ".002000 .003000 .000000 -9.9900  0.0000 -0.0001"});
    // Soil cover LAI/3 for the file, the rooting depth in m, the crop factor, the air temperature.
    EXPECT_EQ(textLines(block[6]), std::vector<std::string>{"     0.5000     1.5000     0.3000     0.8500"});
    EXPECT_EQ(textLines(block[7]), std::vector<std::string>{"   12.35"});
    // LAI/3 would be 1.5 here, but the soil cover is a fraction and stops at 1.
    two.c.LAI = 4.5;
    EXPECT_EQ(textLines(dailyBlock(two.c)[6])[0].substr(0, 11), "     1.0000");
}

// A value that rounds to zero loses its minus sign, whereas one that keeps a digit keeps the sign.
// At six decimals the border lies at 5e-7, with a case on either side of it.
TEST(ExternalRecords, FieldsThatRoundToZeroAreZero) {
    EXPECT_EQ(fixedField(-1.0e-17, 7, 6), ".000000");
    EXPECT_EQ(fixedField(-4.9e-7, 8, 6), "0.000000");
    EXPECT_EQ(fixedField(-5.1e-7, 8, 6), "-.000001");
    // Even without the zero before the point, "-.000400" needs 8 characters, one more than the
    // width.
    EXPECT_EQ(fixedField(-0.0004, 7, 6), "*******");
    EXPECT_EQ(fixedField(-0.04, 6, 1), "   0.0");
    EXPECT_EQ(headField(-1.0e-17), "0.000E+0");
    // The notation has room for one exponent digit. A head of -1.0e12 needs two and becomes
    // asterisks, while a tiny one such as -1.0e-17 is written as zero.
    EXPECT_EQ(headField(-1.0e12), "********");
}

// Writes the initial block and two daily blocks of both forms and reads them back.
TEST(ExternalFiles, BinaryRecordsMatchTheTextRecordByRecord) {
    for (int variant : {1, 2}) {
        for (int nrlevs : {0, 2}) {
            SCOPED_TRACE(variant * 10 + nrlevs);
            OutputFixture f;
            SmallColumn s(variant, nrlevs);
            // Each form keeps its own state over the three calls, so the later blocks are added to
            // the file begun by the first one.
            OutputFileState text, binary;
            for (int block = 0; block < 3; ++block) {
                const ExternalBlock b = block == 0 ? initialBlock(s.c) : dailyBlock(s.c);
                OUTAFO(f.sim.io, "col.afo", "base", b, variant, text);
                OUTAUN(f.sim.io, "col.aun", "base", b, variant, binary);
                // The day moves on after the initial block too, so the two daily blocks carry days
                // 104 and 108 and cannot be mistaken for each other.
                s.c.DAYCUM += 4;
            }
            // Both units have to be closed before the files are read back, so that all that was
            // written is on disk.
            datafile::closeUnit(f.sim.io, text.unit);
            datafile::closeUnit(f.sim.io, binary.unit);
            const std::vector<std::string> lines = splitLines(f.dir.read("col.afo"));
            const std::string bytes = f.dir.read("col.aun");
            std::size_t line = 0, pos = 0;
            std::vector<std::uint8_t> payload;
            // Only variant 2 starts with a heading: three text lines, matched by three binary
            // records. For variant 1 both readers begin at the first data record.
            if (variant == 2) {
                ASSERT_GE(lines.size(), 3u);
                EXPECT_EQ(lines[1], " Project Name:  base");
                line = 3;
                ASSERT_TRUE(testing::readFrame(bytes, pos, payload));
                EXPECT_EQ(std::string(payload.begin(), payload.end()),
                          "Orvan version 2.09dSeptember 2, 2002");
                ASSERT_TRUE(testing::readFrame(bytes, pos, payload));
                EXPECT_EQ(std::string(payload.begin(), payload.end()), "base");
                ASSERT_TRUE(testing::readFrame(bytes, pos, payload));
                // The time of generation is not known beforehand, so the text line is checked
                // against the binary record instead of a fixed value.
                EXPECT_EQ(lines[2], " Generated on:  " + std::string(payload.begin(), payload.end()));
            }
            const ColumnShape shape{variant, 12, 2, nrlevs};
            std::vector<testing::RecordLayout> layouts = testing::initialLayout(shape);
            // The layouts follow the order of writing: the initial block once, then the daily
            // block twice.
            for (int k = 0; k < 2; ++k)
                for (const auto& r : testing::dailyLayout(shape)) layouts.push_back(r);
            for (std::size_t r = 0; r < layouts.size(); ++r) {
                const std::size_t start = pos;
                const auto fromText = testing::readTextRecord(lines, line, layouts[r]);
                ASSERT_TRUE(testing::readFrame(bytes, pos, payload)) << "record " << r;
                const auto fromBinary = testing::decodeBinary(payload, layouts[r]);
                ASSERT_EQ(fromText.size(), fromBinary.size());
                for (std::size_t v = 0; v < fromText.size(); ++v)
                    testing::expectSameValue(fromText[v], fromBinary[v], layouts[r].fields[v],
                                             "record " + std::to_string(r) + " value " + std::to_string(v));
                // The first daily record of variant 1 takes 48 bytes on disk.
                if (variant == 1 && r == 9) {
                    EXPECT_EQ(pos - start, 48u);
                }
            }
            // Both readers must end exactly at the end of their file; anything left over would be
            // a record or line that the layouts do not describe.
            EXPECT_EQ(line, lines.size());
            EXPECT_EQ(pos, bytes.size());
        }
    }
}

TEST(ExternalFiles, BinaryFileReplacesALongerOldOne) {
    OutputFixture f;
    // The old file is far longer than the 240 bytes to be written, so any part of it that survives
    // shows in the file size.
    f.dir.write("col.aun", std::string(10000, 'x'));
    SmallColumn s(1);
    OutputFileState binary;
    OUTAUN(f.sim.io, "col.aun", "base", initialBlock(s.c), 1, binary);
    datafile::closeUnit(f.sim.io, binary.unit);
    // Records of 20, 12, 8, 8, 8, 8, 48, 48 and 8 bytes, each framed by two counts.
    EXPECT_EQ(std::filesystem::file_size(f.dir / "col.aun"), 20u + 12 + 4 * 8 + 2 * 48 + 8 + 9 * 8);
}

TEST(ExternalFiles, TemperatureFileHeaderInitialLineAndLongProfiles) {
    // The profile of 120 compartments gives lines of 14 + 6 * 121 = 740 characters, which shows
    // that long lines are not split either.
    for (int numnod : {3, 120}) {
        SCOPED_TRACE(numnod);
        OutputFixture f;
        std::filesystem::create_directories(f.dir / "dir");
        std::vector<double> tempi(static_cast<std::size_t>(numnod) + 1), tsoil(tempi.size());
        for (int i = 1; i <= numnod; ++i) {
            tempi[i] = 5.0 + 0.1 * i;
            tsoil[i] = -0.04 * i;
        }
        OutputFileState ate;
        // The flag asks for the initial profile before that of the day, so this call writes two
        // lines and the next one a single line. With the 4 heading lines that makes 7.
        OUTATE(f.sim.io, "dir/col.ate", {2016, 10, 10}, numnod, tempi, tsoil, 7.26, true, ate);
        OUTATE(f.sim.io, "dir/col.ate", {2016, 20, 20}, numnod, tempi, tsoil, 0.8, false, ate);
        datafile::closeUnit(f.sim.io, ate.unit);
        const auto lines = splitLines(f.dir.read("dir/col.ate"));
        ASSERT_EQ(lines.size(), 7u);
        EXPECT_EQ(lines[0], "* Filename     : " + textfmt::padded("dir/col.ate", 80));
        EXPECT_EQ(lines[1], "* FileContent  : soil temperature profiles");
        EXPECT_EQ(lines[2], "* ProducerId   :     ");
        EXPECT_EQ(lines[3], "* ProducerDate :");
        // All temperatures on one line: 14 columns of date, then 6 per value.
        for (int k = 4; k < 7; ++k) EXPECT_EQ(lines[k].size(), 14u + 6u * (numnod + 1)) << k;
        // The initial line has no surface temperature of its own and repeats that of compartment
        // 1, 5.1. The line after it starts with the surface value 7.26, rounded to 7.3, and shows
        // -0.04 as 0.0 without a sign.
        EXPECT_EQ(lines[4].substr(0, 26), "2016  10    10   5.1   5.1");
        EXPECT_EQ(lines[5].substr(0, 26), "2016  10    10   7.3   0.0");
        EXPECT_EQ(lines[6].substr(0, 20), "2016  20    20   0.8");
    }
}

TEST(ExternalFiles, IrrigationFileLines) {
    OutputFixture f;
    OutputFileState air;
    OUTAIR(f.sim.io, "col.air", {2016, 123, 45}, 2.5, 0.0, air);
    // The second call with the same state adds only its line, so the 4 heading lines appear once.
    // The amount is turned from cm into m, 12.0 into 0.120, while the last value is written as
    // given.
    OUTAIR(f.sim.io, "col.air", {2017, 5, 371}, 12.0, 1.25, air);
    datafile::closeUnit(f.sim.io, air.unit);
    const auto lines = splitLines(f.dir.read("col.air"));
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[1], "* FileContent  : irrigations");
    EXPECT_EQ(lines[4], "'IRRIGATION' 2016 123    45     0.025     0.000");
    EXPECT_EQ(lines[5], "'IRRIGATION' 2017   5   371     0.120     1.250");
}

}  // namespace
}  // namespace orvan::output
