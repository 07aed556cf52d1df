/*
 * Checks how files are opened on numbered units and how free unit numbers are found. The failure
 * table drives FOPENG through its argument checks and system errors, and builds the whole console
 * text to expect: message, argument report, system status if there is one, and prompt. Other tests
 * switch the messages from the screen to a log unit, or play the overwrite dialog with prepared
 * console input. The opening tests look at the files on disk afterwards, because a refused or
 * redirected open must leave existing files as they were.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "datafile/messages.hpp"
#include "datafile/units.hpp"
#include "io_fixture.hpp"
#include "core/stop.hpp"
#include "textfmt/fixed_format.hpp"

namespace orvan::datafile {
namespace {

using testing::IoFixture;
namespace fs = std::filesystem;

// One failing FOPENG call: what is prepared, the call, and the lines written before the
// argument report.
struct OpenFailure {
    // The label names the row in a failure report, and one label is also compared in the test
    // loop. Renaming that row means changing the comparison too.
    const char* label;
    // Runs after the io state of the row is made and before the call. It gets the fixture to place
    // files and the state to open units.
    std::function<void(IoFixture&, IoState&)> setup;
    int unit;
    // These are passed on as written and appear in the same letter case in the argument report;
    // only a blank name is shown as empty.
    std::string name, status, type;
    int recordLength;
    std::string privilege;
    // The lines before the argument report. The report, the status line and the prompt are added
    // in the loop, so they are not repeated in each row.
    std::vector<std::string> message;
    int iostat;  // 0: no IOSTAT line
};

class FopengFailure : public IoFixture {};

TEST_F(FopengFailure, EachCheckWritesItsMessageAndTheArgumentReport) {
    auto none = [](IoFixture&, IoState&) {};
    // Unit 12, a.txt, new, FS, length 0 and del form a valid call, and the rows for the arguments
    // depart from it in the one under test. Direct access needs a record length and sequential
    // access must have none. A blank privilege is refused with new but accepted with old and rdo.
    // The last rows provoke system errors: a directory in place of the file, a missing directory,
    // and a link that points to itself, so that even the question whether the file exists fails.
    const std::vector<OpenFailure> cases = {
        {"name too long",
         none,
         12,
         std::string(133, 'a'),
         "new",
         "FS",
         0,
         "del",
         {" ERROR in FOPENG: File name too long for internal buffer"},
         0},
        {"unit below 10",
         none,
         5,
         "a.txt",
         "new",
         "FS",
         0,
         "del",
         {" ERROR in FOPENG: Unit number is < 10 or > 99 !"},
         0},
        {"unit above 99",
         none,
         100,
         "a.txt",
         "new",
         "FS",
         0,
         "del",
         {" ERROR in FOPENG: Unit number is < 10 or > 99 !"},
         0},
        {"unit in use",
         [](IoFixture&, IoState& io) { FOPNTX(io, 12, "Busy.txt", "new", "del"); },
         12,
         "b.txt",
         "new",
         "FS",
         0,
         "del",
         {" ERROR in FOPENG: Unit number is already in use for file: busy.txt"},
         0},
        {"status", none, 12, "a.txt", "xyz", "FS", 0, "del", {" ERROR in FOPENG: illegal file status"}, 0},
        {"one type letter",
         none,
         12,
         "a.txt",
         "new",
         "F",
         0,
         "del",
         {" ERROR in FOPENG: Illegal TYPE description"},
         0},
        {"no form", none, 12, "a.txt", "new", "XS", 0, "del", {" ERROR in FOPENG: No FORM specified"}, 0},
        {"no access", none, 12, "a.txt", "new", "fx", 0, "del", {" ERROR in FOPENG: No ACCESS specified"}, 0},
        {"direct without length",
         none,
         12,
         "a.txt",
         "new",
         "UD",
         0,
         "del",
         {" ERROR in FOPENG: Illegal record length for direct access file"},
         0},
        {"sequential with length",
         none,
         12,
         "a.txt",
         "new",
         "FS",
         80,
         "del",
         {" ERROR in FOPENG: Illegal record length for direct access file"},
         0},
        {"privilege", none, 12, "a.txt", "new", "FS", 0, "yes", {" ERROR in FOPENG: illegal privilege"}, 0},
        {"blank privilege with new",
         none,
         12,
         "a.txt",
         "new",
         "FS",
         0,
         "   ",
         {" ERROR in FOPENG: illegal privilege"},
         0},
        {"empty name",
         none,
         12,
         "   ",
         "new",
         "FS",
         0,
         "del",
         {" ERROR in FOPENG: zero length file name"},
         0},
        {"file open on another unit",
         [](IoFixture&, IoState& io) { FOPNTX(io, 20, "twice.txt", "new", "del"); },
         21,
         "TWICE.txt",
         "old",
         "FS",
         0,
         "",
         {" ERROR in FOPENG: File is already open"},
         0},
        {"old file missing",
         none,
         12,
         "Missing.dat",
         "old",
         "FS",
         0,
         "",
         {" ERROR in FOPENG: File does not exist"},
         0},
        {"rdo file missing",
         none,
         12,
         "missing.dat",
         "RDO",
         "FS",
         0,
         "",
         {" ERROR in FOPENG: File does not exist"},
         0},
        {"existing file, no delete",
         [](IoFixture& f, IoState&) { f.writeFile("keep.txt", "x\n"); },
         12,
         "keep.txt",
         "new",
         "FS",
         0,
         "NOD",
         {" ERROR in FOPENG: Existing file cannot be deleted"},
         0},
        {"existing directory is never deleted",
         [](IoFixture& f, IoState&) { fs::create_directories(f.dir / "sub" / "inner"); },
         12,
         "sub",
         "new",
         "FS",
         0,
         "del",
         {" ERROR in FOPENG: Existing file cannot be deleted"},
         EISDIR},
        {"open fails",
         none,
         12,
         "nodir/a.txt",
         "new",
         "FS",
         0,
         "del",
         {" ERROR in FOPENG: system error while trying to open file"},
         ENOENT},
        {"existence cannot be asked",
         [](IoFixture& f, IoState&) { fs::create_symlink(f.dir / "loop", f.dir / "loop"); },
         12,
         "loop/a.txt",
         "old",
         "FS",
         0,
         "",
         {" ERROR in FOPENG: INQUIRE for file existence not successfull, check IOS value"},
         ELOOP},
    };
    for (const OpenFailure& c : cases) {
        SCOPED_TRACE(c.label);
        // Each row needs a fresh state, because most of them use unit 12 and one setup leaves that
        // unit open. The line end answers the prompt.
        IoState& io = makeIo("\n");
        c.setup(*this, io);
        // Anything the setup wrote is dropped, so that only the lines of the failing call are
        // compared.
        out.str("");
        EXPECT_THROW(FOPENG(io, c.unit, c.name, c.status, c.type, c.recordLength, c.privilege), Stop);
        std::vector<std::string> expected = c.message;
        const std::string trimmedName = c.name.find_first_not_of(' ') == std::string::npos ? "" : c.name;
        // The report opens with an empty line and repeats the arguments as the caller gave them.
        // Numbers are set right in a fixed width, so unit 12 in width 5 comes out with three
        // blanks before it.
        const std::vector<std::string> report = {
            "",
            " Arguments of the CALL to FOPENG leading to this error:",
            "   Unit             = " + textfmt::I(c.unit, 5),
            "   File name        =    " + trimmedName,
            "   File status      =    " + c.status,
            "   File type        =    " + c.type,
            "   Record length    = " + textfmt::I(c.recordLength, 4),
            "   Delete privilege =    " +
                std::string(c.privilege.find_first_not_of(' ') == std::string::npos ? "" : c.privilege),
        };
        expected.insert(expected.end(), report.begin(), report.end());
        // Only failures of the system carry a status, written after the arguments. The value is
        // taken from the error constants of the platform, not written as a number in the table.
        if (c.iostat != 0)
            expected.push_back("   IOSTAT           = " + textfmt::I(c.iostat, 6) +
                               " <-- system I/O status code");
        // This prompt has its own wording, unlike the plain one used by the unit search and the
        // file helpers.
        expected.push_back(" Fatal execution error, press <Enter>");
        EXPECT_EQ(consoleLines(), expected);
        // A failed open must leave its unit free. The row left out is the one whose setup opened
        // the unit for another file, which must stay open.
        if (std::string_view(c.label) != "unit in use") {
            EXPECT_FALSE(unitOpen(io, c.unit));
        }
    }
}

TEST_F(FopengFailure, StopCarriesTheCauseAndTheLogGetsTheReportWhenScreenIsOff) {
    IoState& io = makeIo();
    FOPNTX(io, 20, "ORVAN.LOG", "new", "del");
    // From here on messages go to the log on unit 20 and no longer to the screen. The log has to
    // be open before this call can name its unit.
    MESSINI(io, false, true, 20);
    try {
        FOPENG(io, 12, "Missing.dat", "old", "FS", 0, "");
        FAIL() << "no stop";
    } catch (const Stop& e) {
        // The text carried by the exception is the error line without its leading blank.
        EXPECT_STREQ(e.what(), "ERROR in FOPENG: File does not exist");
    }
    // The located message names the file, the name looked for (lower case) and the directory.
    const std::string located = "Missing.dat: missing file: looked for missing.dat in " +
                                std::filesystem::absolute(dir).lexically_normal().string() +
                                "; create it, or correct the name that points to it";
    // Even with the screen off, the console gets the located message and a pointer to the log. No
    // Enter is asked for, so this test needs no console input.
    EXPECT_EQ(out.str(), located + "\n Fatal execution error, see also log-file\n");
    // The log gets the full report followed by the located message. It is read while unit 20 has
    // not been closed here, so the lines must already have reached the disk when the stop arrives.
    EXPECT_EQ(readFile("orvan.log"),
              " ERROR in FOPENG: File does not exist\n"
              "\n"
              " Arguments of the CALL to FOPENG leading to this error:\n"
              "   Unit             =    12\n"
              "   File name        =    Missing.dat\n"
              "   File status      =    old\n"
              "   File type        =    FS\n"
              "   Record length    =    0\n"
              "   Delete privilege =    \n"
              " ERROR in FOPENG: " +
                  located + "\n Fatal execution error\n");
}

TEST_F(FopengFailure, OverwriteQuestionNeedsTheScreen) {
    IoState& io = makeIo();
    writeFile("ask.txt", "old\n");
    FOPNTX(io, 20, "run.log", "new", "del");
    MESSINI(io, false, true, 20);
    // The privilege unk means that the user is asked before a file is replaced. With the screen
    // off nobody can answer, so the run stops rather than choosing by itself.
    EXPECT_THROW(FOPNTX(io, 12, "ask.txt", "new", "unk"), Stop);
    const std::string log = readFile("run.log");
    // The argument report starts with an empty line, so cutting at the first pair of line ends
    // keeps just the message in front of it.
    EXPECT_EQ(log.substr(0, log.find("\n\n")),
              " File ask.txt already exists\n"
              " FOPENG: Screen i/o disabled ; cannot ask overwrite permission");
    // The file must not have been emptied before the stop.
    EXPECT_EQ(readFile("ask.txt"), "old\n");
}

class FopengOpen : public IoFixture {};

TEST_F(FopengOpen, NamesAreLowerCasedAndTypeLettersMayComeInEitherOrder) {
    IoState& io = makeIo();
    // Status, type and privilege are accepted in any letter case, and sf means the same as FS.
    FOPENG(io, 12, "Out.TXT", "New", "sf", 0, "Del");
    writeLine(io, 12, "first");
    closeUnit(io, 12);
    EXPECT_EQ(readFile("out.txt"), "first\n");
    // This check needs a file system that tells upper case from lower case; elsewhere the two
    // names would be one file.
    EXPECT_FALSE(fs::exists(dir / "Out.TXT"));

    FOPENG(io, 13, "OUT.txt", "rdo", "FS", 0, "");
    EXPECT_EQ(unitFileName(io, 13), "out.txt");
    std::string line;
    EXPECT_TRUE(readLine(io, 13, line));
    EXPECT_EQ(line, "first");
    EXPECT_FALSE(readLine(io, 13, line));
    EXPECT_EQ(out.str(), "");

    // Directories keep their letter case; only the file name itself is lower-cased.
    fs::create_directories(dir / "Field1");
    FOPENG(io, 14, "Field1/Soil.SOL", "new", "FS", 0, "del");
    closeUnit(io, 14);
    EXPECT_TRUE(fs::exists(dir / "Field1" / "soil.sol"));
    // A backslash separates directories as well, so only the part after the last one changes.
    EXPECT_EQ(lowerCaseFileName("C:\\Data\\Run.KFL"), "C:\\Data\\run.kfl");
}

TEST_F(FopengOpen, StatusNewWithDeleteReplacesWithoutAsking) {
    IoState& io = makeIo();
    // The old text is longer than the new one, so anything left over from it would show in the
    // result.
    writeFile("data.out", "old contents that are longer\n");
    FOPNTX(io, 20, "data.out", "new", "del");
    writeLine(io, 20, "new");
    closeUnit(io, 20);
    EXPECT_EQ(readFile("data.out"), "new\n");
    EXPECT_EQ(out.str(), "");
}

TEST_F(FopengOpen, StatusOldWithPrivilegeOnlyWarns) {
    IoState& io = makeIo();
    writeFile("in.dat", "x\n");
    // An existing file needs no privilege. Giving one is reported, but the open goes on.
    FOPNTX(io, 12, "in.dat", "old", "del");
    EXPECT_TRUE(unitOpen(io, 12));
    EXPECT_EQ(out.str(), " WARNING from FOPENG: status OLD does not require a privilege\n");
}

TEST_F(FopengOpen, OverwriteDialogAnswers) {
    // Yes after an unclear answer: the file is replaced.
    IoState& io = makeIo("maybe\ny\n");
    writeFile("a.txt", "old\n");
    FOPNTX(io, 12, "a.txt", "new", "unk");
    writeLine(io, 12, "new");
    closeUnit(io, 12);
    EXPECT_EQ(readFile("a.txt"), "new\n");
    // The question shows its default in brackets and is padded with 30 blanks before the colon.
    const std::string question = " Overwrite (Y/N) [N]" + std::string(30, ' ') + ": ";
    // The question appears twice because maybe is neither yes nor no, but the line about the
    // existing file is written once.
    EXPECT_EQ(out.str(), " File a.txt already exists\n" + question + question);

    // No, then the offered names: a.001 also exists, so the question comes again and a.002 is used.
    IoState& io2 = makeIo("n\n\n\n\n");
    writeFile("a.001", "keep\n");
    // The four input lines are used in turn: n refuses to replace a.txt, Enter takes the offered
    // a.001, Enter again takes the default no because that file exists too, and the last Enter
    // takes a.002.
    FOPNTX(io2, 12, "A.txt", "new", "unk");
    EXPECT_EQ(unitFileName(io2, 12), "a.002");
    // Neither of the two files that were refused may change.
    EXPECT_EQ(readFile("a.txt"), "new\n");
    EXPECT_EQ(readFile("a.001"), "keep\n");
    EXPECT_NE(out.str().find(" Enter new file name [a.001]"), std::string::npos);
    EXPECT_NE(out.str().find(" Enter new file name [a.002]"), std::string::npos);

    // End of input on the console stops the run.
    IoState& io3 = makeIo("");
    // With no input left the dialog cannot fall back on its default answer; it stops and leaves
    // the file alone.
    EXPECT_THROW(FOPNTX(io3, 12, "a.txt", "new", "unk"), Stop);
    EXPECT_NE(out.str().find(" End_Of_File detected ; program STOP"), std::string::npos);
    EXPECT_EQ(readFile("a.txt"), "new\n");
}

TEST_F(FopengOpen, DirectoryOfTheRunKeepsItsCase) {
    fs::create_directories(dir / "Run");
    std::istringstream cin;
    std::ostringstream cout;
    // The state is built by hand here, because its directory must be Run and not the one the
    // fixture uses.
    IoState io(dir / "Run", cin, cout);
    FOPNTX(io, 12, "Sub.TXT", "new", "del");
    closeUnit(io, 12);
    // Lower-casing applies to the name given in the call, not to the directory the state works in.
    EXPECT_TRUE(fs::exists(dir / "Run" / "sub.txt"));
}

class UnitSearch : public IoFixture {};

TEST_F(UnitSearch, FreeUnitRules) {
    IoState& io = makeIo();
    EXPECT_EQ(GETUN(io, 20, 30), 20);
    // Units 10 and 12 are taken, which leaves a gap of exactly one unit at 11 for the searches
    // below.
    FOPNTX(io, 10, "u10", "new", "del");
    FOPNTX(io, 12, "u12", "new", "del");
    EXPECT_EQ(GETUN(io, 10, 19), 11);
    EXPECT_EQ(GETUN2(io, 10, 19, 1), 11);
    // Two units in a row are wanted. 11 is free but 12 is not, so the first block that fits starts
    // at 13.
    EXPECT_EQ(GETUN2(io, 10, 19, 2), 13);
    // The block may reach past last-1: only its start must lie below last.
    EXPECT_EQ(GETUN2(io, 13, 14, 3), 13);
    // Start plus count does not fit in an int here, so the search must not depend on that sum.
    // With no unit open from 20 upwards, the first start is accepted.
    EXPECT_EQ(GETUN2(io, 20, 30, std::numeric_limits<int>::max()), 20);
    closeUnit(io, 12);
    // Closing unit 12 makes the pair 11 and 12 free, so the answer moves down again.
    EXPECT_EQ(GETUN2(io, 10, 19, 2), 11);
}

TEST_F(UnitSearch, Failures) {
    struct Case {
        std::function<void(IoState&)> call;
        std::string line;
    };
    // The upper bound itself is not tried, so a range from 20 to 20 is valid but holds no
    // candidate. Bounds below 10, above 99 or in the wrong order are refused before any search,
    // and so is a block of zero units.
    const std::vector<Case> cases = {
        {[](IoState& io) { GETUN(io, 20, 20); }, " ERROR in GETUN: cannot find free unit number"},
        {[](IoState& io) { GETUN(io, 9, 20); }, " ERROR in GETUN: unit number outside range"},
        {[](IoState& io) { GETUN(io, 20, 100); }, " ERROR in GETUN: unit number outside range"},
        {[](IoState& io) { GETUN(io, 30, 20); }, " ERROR in GETUN: unit number outside range"},
        {[](IoState& io) { GETUN2(io, 9, 19, 2); }, " ERROR in GETUN2: unit number range invalid"},
        {[](IoState& io) { GETUN2(io, 10, 19, 0); }, " ERROR in GETUN2: invalid value of NUM"},
        {[](IoState& io) {
             // With the odd units from 11 to 19 open, each pair of neighbours that starts at 10 to
             // 18 contains one of them, so no block of two is left.
             for (int u = 11; u <= 19; u += 2) FOPNTX(io, u, "u" + std::to_string(u), "new", "del");
             GETUN2(io, 10, 19, 2);
         },
         " ERROR in GETUN2: cannot find free unit number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        IoState& io = makeIo("\n");
        EXPECT_THROW(c.call(io), Stop);
        // These errors write one line and the prompt, without the argument report that FOPENG
        // adds.
        EXPECT_EQ(consoleLines(), (std::vector<std::string>{c.line, " Press <Enter>"}));
    }
}

}  // namespace
}  // namespace orvan::datafile
