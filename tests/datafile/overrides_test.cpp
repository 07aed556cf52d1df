// Values set for a run: parsed from FILE:KEYWORD=VALUE, applied to the parsed values of their
// file before the readers ask (replaced or added), the file on disk untouched; and the relaxed
// reading of literals where nothing is lost.
#include "datafile/overrides.hpp"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>

#include "datafile/rddata_fixture.hpp"

namespace orvan::datafile {
namespace {

using testing::ReaderTest;

// In c:/case/a.kfl:x=a=b the colon of the drive stays in the file name and the first = ends the
// keyword, so the value is a=b. Plain text comes back in quotes, real as 'real', while numbers,
// repeat counts, dates, logicals and text already quoted pass unchanged. Blanks around the = are
// dropped, those inside a list are kept.
TEST(OverrideText, SplitsFileKeywordAndValue) {
    struct Case {
        const char* text;
        const char* file;
        const char* keyword;
        const char* value;
    };
    for (const Case& c : {Case{"topsoil.sol:cofgen3=20.0", "topsoil.sol", "cofgen3", "20.0"},
                          Case{"bare.pfd:dz = 10*1.0 90*2.0", "bare.pfd", "dz", "10*1.0 90*2.0"},
                          Case{"data/orvan.kfl:metfil=real", "data/orvan.kfl", "metfil", "'real'"},
                          Case{"orvan.kfl:metfil='real'", "orvan.kfl", "metfil", "'real'"},
                          Case{"orvan.kfl:esrun=31-dec-2016", "orvan.kfl", "esrun", "31-dec-2016"},
                          Case{"a.kfl:s=.TRUE.", "a.kfl", "s", ".TRUE."},
                          Case{"c:/case/a.kfl:x=a=b", "c:/case/a.kfl", "x", "'a=b'"}}) {
        const KeywordOverride o = parseOverride(c.text);
        EXPECT_EQ(o.file, c.file) << c.text;
        EXPECT_EQ(o.keyword, c.keyword) << c.text;
        EXPECT_EQ(o.value, c.value) << c.text;
    }
    // Refused in turn: no =, no colon, an empty file name, an empty keyword, a keyword that starts
    // with a digit, an empty value.
    for (const char* bad :
         {"topsoil.sol:cofgen3", "cofgen3=20", ":cofgen3=1", "a.sol:=1", "a.sol:3x=1", "a.sol:x="})
        EXPECT_THROW(parseOverride(bad), std::invalid_argument) << bad;
}

class Overrides : public ReaderTest {
  protected:
    // RDINIT applies the list when it opens a file, so the calls must come before it.
    void set(const std::string& text) { sim().reader.overrides.push_back(parseOverride(text)); }
};

TEST_F(Overrides, ReplaceAndAddBeforeTheReadersAskAndLeaveTheFile) {
    const std::string text = "x = 1.0 ! one\ndz = 3*1.0\nname = 'a'\n";
    writeFile("soil.dat", text);
    set("soil.dat:x=20.0");
    set("SOIL.DAT:dz=2*1.0 2.0");
    set("soil.dat:extra=5");
    set("other.dat:x=3.0");  // another file
    RDINIT(sim(), 10, kLogUnit, "soil.dat");
    double x = 0;
    RDSDOR(sim(), "x", 0, 100, x);
    EXPECT_EQ(x, 20.0);
    std::array<double, 5> dz{};
    int n = 0;
    RDADOR(sim(), "dz", 0, 10, dz, n);
    EXPECT_EQ(n, 3);
    // The value set, 2*1.0 2.0, replaces the whole list 3*1.0 of the file and expands to 1, 1, 2;
    // the two elements past n = 3 are filled with the missing value.
    EXPECT_EQ(dz, (std::array<double, 5>{1.0, 1.0, 2.0, kMissingDouble, kMissingDouble}));
    int extra = 0;
    RDSINR(sim(), "extra", 0, 10, extra);
    EXPECT_EQ(extra, 5);
    std::string name;
    RDSCHA(sim(), "name", name);
    EXPECT_EQ(name, "a");
    // The file name is logged as the override spells it, though it matches in either case. The
    // override of other.dat leaves no line, and the added variable counts: x, dz, name and extra
    // make 4.
    EXPECT_EQ(newLogLines(), (std::vector<std::string>{
                                 " Override of soil.dat: x = 20.0", " Override of SOIL.DAT: dz = 2*1.0 2.0",
                                 " Override of soil.dat: extra = 5 (added)",
                                 " Data file   SOIL.DAT with   4 variables parsed by RDINDX"}));
    // A second initialisation recovers the values set from the scratch file.
    RDINIT(sim(), 10, kLogUnit, "soil.dat");
    RDSDOR(sim(), "x", 0, 100, x);
    EXPECT_EQ(x, 20.0);
    std::ifstream in(dir_.path() / "soil.dat", std::ios::binary);
    std::ostringstream onDisk;
    onDisk << in.rdbuf();
    EXPECT_EQ(onDisk.str(), text);
}

TEST_F(Overrides, AValueThatIsNotOneListStopsTheRun) {
    // parseOverride lets these through; RDINIT finds that the first starts a second statement, the
    // second mixes a real with a string and the third holds no value.
    for (const char* bad : {"soil.dat:x=1.0 ; y = 2.0", "soil.dat:x=1.0 'a'", "soil.dat:x=,"}) {
        sim().reader.overrides = {parseOverride(bad)};
        writeFile("soil.dat", "x = 1.0\n");
        EXPECT_TRUE(stops([](Simulation& s) { RDINIT(s, 10, kLogUnit, "soil.dat"); })) << bad;
        // The next round must parse soil.dat anew, so neither a scratch file nor a list entry may
        // remain from which it could be recovered.
        removeScratchFiles(sim());
        sim().reader.files.clear();
    }
}

// ---- literals read where nothing is lost ----

class RelaxedLiterals : public ReaderTest {};

TEST_F(RelaxedLiterals, IntegerForARealAndOneValueForAListAreRead) {
    init("relaxed.dat", "k = 15\nks = 10 20\nmixed = 1.5 2\nd = 31-dec-2019\nname = 'a'\n");
    double k = 0;
    RDSDOR(sim(), "k", 0, 100, k);
    EXPECT_EQ(k, 15.0);
    std::array<double, 3> ks{};
    RDFDOR(sim(), "ks", 0, 100, ks, 2);
    EXPECT_EQ(ks, (std::array<double, 3>{10.0, 20.0, kMissingDouble}));
    int n = 0;
    // The first value, 1.5, makes the list real, so the integer 2 after it is read as 2.0.
    RDADOR(sim(), "mixed", 0, 100, ks, n);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(ks[1], 2.0);
    std::array<double, 2> dates{};
    RDATIM(sim(), "d", dates, n);
    EXPECT_EQ(n, 1);
    // Days count from 1 January 1900 as day 1: the 120 years up to the end of 2019 have 120 * 365
    // + 29 leap days = 43829.
    EXPECT_EQ(dates[0], 43829.0);  // 31 December 2019
    std::array<std::string, 2> names;
    RDFCHA(sim(), "name", names, 1);
    EXPECT_EQ(names[0], "a");
    // The range check applies to the value taken.
    EXPECT_TRUE(stops([](Simulation& s) {
        double v = 0;
        // The integer 15 is taken as 15.0, which lies within 0 to 100 above but outside 0 to 10
        // here.
        RDSDOR(s, "k", 0, 10, v);
    }));
}

}  // namespace
}  // namespace orvan::datafile
