// The names of a data file that no reader asks for: which are found, with what line, text and
// suggestion, over several initialisations of one file and after a stop.
#include "datafile/keyword_use.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datafile/messages.hpp"
#include "datafile/rddata.hpp"
#include "datafile/units.hpp"
#include "model/simulation.hpp"
#include "core/stop.hpp"
#include "support/temp_dir.hpp"

namespace orvan::datafile {
namespace {

// Checks how misspelt or superfluous names in a data file are found and reported. closestKeyword
// is tested alone on a short list; the fixture tests write a file, open it with RDINIT, request
// some names and ask unusedKeywords which names were left over. The requests gather in sim.reader,
// so that question can be put after the unit is closed, after a second RDINIT or after a Stop. In
// the first test PONDINGMAX finds nothing, because pondmx is four removals away, more than a third
// of its ten letters.
TEST(ClosestKeyword, PicksTheNearestNameWithinAThirdOfItsLetters) {
    const std::vector<std::string> known = {"pondmx", "dtmin", "dtmax", "swcrack", "gwli"};
    struct Case {
        const char* name;
        const char* expected;
    } cases[] = {
        {"PONDINGMAX", ""},                         // too far from any
        {"PONDMAX", "pondmx"},                      // one letter too many, letter case ignored
        {"PNODMX", "pondmx"},                       // two neighbours swapped
        {"DTMAXX", "dtmax"},   {"DTMIM", "dtmin"},  // nearer to dtmin than to dtmax
        {"SWCRAK", "swcrack"}, {"GWL", "gwli"},    {"XYZ", ""}, {"RAIN", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(closestKeyword(c.name, known), c.expected) << c.name;
    EXPECT_EQ(closestKeyword("pondmax", {}), "");
}

class KeywordUseTest : public ::testing::Test {
  protected:
    static constexpr int kLogUnit = 20;
    void SetUp() override {
        // The log is opened before MESSINI is given its unit, since on a unit that is not open
        // MESSINI creates a log of its own. With these flags messages go to the log and not to the
        // screen.
        FOPNTX(sim.io, kLogUnit, "test.log", "NEW", "DEL");
        MESSINI(sim.io, false, true, kLogUnit);
    }
    void TearDown() override { RDDTMP(sim, 12); }

    // The directory and both streams are declared before sim because members are initialised in
    // declaration order and sim's initialiser uses them.
    testing::TempDir dir;
    std::istringstream console;
    std::ostringstream screen;
    Simulation sim{dir.path(), console, screen};
};

TEST_F(KeywordUseTest, ReportsEveryNameNoReaderAskedWithLineTextAndSuggestion) {
    dir.write("case.pfd",
              "* profile\n"
              "pondmx  = 0.2      ! ponding\n"
              "pondmax = 0.3      ! misspelt, not used\n"
              "\n"
              "Dtmin = 1.0E-5\n"
              "depth  value       ! a table\n"
              " 1.0   2.0\n"
              "title = 'a ! inside quotes'  ! comment\n");
    double v = 0.0;
    double table[2] = {};
    RDINIT(sim, 12, kLogUnit, "case.pfd");
    RDSDOR(sim, "pondmx", 0.0, 10.0, v);
    RDSDOR(sim, " dtmin ", 0.0, 1.0, v);  // blanks and letter case do not matter
    // Asks for one of the two columns, which leaves value as the unused one.
    RDFDOR(sim, "depth", 0.0, 10.0, table, 1);
    closeUnit(sim.io, 12);

    const std::vector<UnusedKeyword> unused = unusedKeywords(sim.io, sim.reader);
    ASSERT_EQ(unused.size(), 3u);
    EXPECT_EQ(unusedKeywordMessage(unused[0]),
              "pondmax = 0.3 in case.pfd line 3 is not used; did you mean pondmx?");
    // A table column is reported without a value. The message keeps the file's spelling, while the
    // name field holds upper case.
    EXPECT_EQ(unusedKeywordMessage(unused[1]), "value in case.pfd line 6 is not used");
    EXPECT_EQ(unused[1].name, "VALUE");
    // The exclamation mark inside the quotes belongs to the value; the one after the closing quote
    // starts the comment.
    EXPECT_EQ(unusedKeywordMessage(unused[2]), "title = 'a ! inside quotes' in case.pfd line 8 is not used");

    writeUnusedKeywords(sim.io, kLogUnit, unused);
    flushUnit(sim.io, kLogUnit);
    EXPECT_NE(dir.read("test.log")
                  .find(" WARNING from RDDATA: pondmax = 0.3 in case.pfd line 3 is not used; "
                        "did you mean pondmx?\n"),
              std::string::npos);
}

TEST_F(KeywordUseTest, NamesAskedAtALaterInitialisationOfTheSameFileCount) {
    dir.write("free.bbc", "swbotb = 7\ngwlevel = -100.0\n");
    int option = 0;
    double level = 0.0;
    RDINIT(sim, 12, kLogUnit, "free.bbc");
    RDSINR(sim, "swbotb", 1, 8, option);
    // Only swbotb has been asked so far, so gwlevel is left over. The second RDINIT has to keep
    // this earlier request, or swbotb would be reported at the end.
    EXPECT_EQ(unusedKeywords(sim.io, sim.reader).size(), 1u);
    RDINIT(sim, 12, kLogUnit, "free.bbc");  // recovered from the scratch file
    RDSDOR(sim, "gwlevel", -1000.0, 0.0, level);
    closeUnit(sim.io, 12);
    EXPECT_TRUE(unusedKeywords(sim.io, sim.reader).empty());
}

TEST_F(KeywordUseTest, AfterAStopOnlyNamesCloseToTheMissingOneAreReported) {
    dir.write("case.pfd", "pondmax = 0.2\ndtmin = 1.0E-5\nnumnod = 10\n");
    double v = 0.0;
    RDINIT(sim, 12, kLogUnit, "case.pfd");
    RDSDOR(sim, "dtmin", 0.0, 1.0, v);
    // The failed request is recorded before the stop, and the leftover names are then compared
    // with it.
    EXPECT_THROW(RDSDOR(sim, "pondmx", 0.0, 10.0, v), Stop);

    const std::vector<UnusedKeyword> close = unusedKeywords(sim.io, sim.reader, UnusedScope::CloseToAbsent);
    ASSERT_EQ(close.size(), 1u);  // numnod was never reached: not reported
    EXPECT_EQ(unusedKeywordMessage(close[0]),
              "pondmax = 0.2 in case.pfd line 1 is not used; did you mean pondmx?");
    // The default scope also counts numnod, which gives two.
    EXPECT_EQ(unusedKeywords(sim.io, sim.reader).size(), 2u);
}

TEST_F(KeywordUseTest, AfterAStopTheClosestOfTwoNearNamesStandsForTheMissingOne) {
    // kdiff and kdir are both one edit from kdif; kdiff shares the longer beginning.
    dir.write("crop.crp", "kdir = 0.75\nkdiff = 1.0\n");
    double v = 0.0;
    RDINIT(sim, 12, kLogUnit, "crop.crp");
    EXPECT_THROW(RDSDOR(sim, "kdif", 0.0, 2.0, v), Stop);
    const std::vector<UnusedKeyword> close = unusedKeywords(sim.io, sim.reader, UnusedScope::CloseToAbsent);
    ASSERT_EQ(close.size(), 1u);
    // kdir comes first in the file, so this shows that file order does not decide.
    EXPECT_EQ(close[0].name, "KDIFF");
    EXPECT_EQ(close[0].suggestion, "kdif");
}

}  // namespace
}  // namespace orvan::datafile
