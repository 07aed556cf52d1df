#include "datafile/messages.hpp"

#include <gtest/gtest.h>

#include "datafile/units.hpp"
#include "io_fixture.hpp"
#include "core/stop.hpp"

namespace orvan::datafile {
namespace {

using testing::IoFixture;

class Messages : public IoFixture {};

TEST_F(Messages, MessageAndWarningLines) {
    struct Case {
        std::string module, message, messwrt, warning;
    };
    const std::vector<Case> cases = {
        {"", "  ", " WARNING from MESSWRT: both strings EMPTY", " WARNING from unspecified source"},
        {"RDKEY   ", "", " RDKEY", " WARNING from RDKEY"},
        {"MESSINI", "abc", " MESSINI: abc", " WARNING from MESSINI: abc"},
        {"", "abc  ", " : abc", " WARNING from : abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.messwrt);
        IoState& io = makeIo();
        MESSWRT(io, c.module, c.message);
        WARNING(io, c.module, c.message);
        EXPECT_EQ(consoleLines(), (std::vector<std::string>{c.messwrt, c.warning}));
    }
}

TEST_F(Messages, SettingsDecideWhereLinesGo) {
    IoState& io = makeIo();
    bool screen = false, log = true;
    int unit = -1;
    MESSTA(io, screen, log, unit);
    EXPECT_TRUE(screen);
    EXPECT_FALSE(log);
    EXPECT_EQ(unit, 0);

    FOPNTX(io, 20, "ORVAN.LOG", "new", "del");
    MESSINI(io, false, true, -20);  // the unit is taken as its absolute value
    MESSTA(io, screen, log, unit);
    EXPECT_FALSE(screen);
    EXPECT_TRUE(log);
    EXPECT_EQ(unit, 20);
    MESSWRT(io, "RDKEY", "to the log only");
    EXPECT_EQ(out.str(), "");
    // Each message line is in the file as soon as it is written.
    EXPECT_EQ(readFile("orvan.log"), " RDKEY: to the log only\n");

    MESSINI(io, true, true, 20);
    WARNING(io, "X", "both");
    EXPECT_EQ(out.str(), " WARNING from X: both\n");
    EXPECT_EQ(readFile("orvan.log"), " RDKEY: to the log only\n WARNING from X: both\n");
}

TEST_F(Messages, InitialisationWithoutAnOpenLog) {
    // Log wanted on unit 0: the defaults stay and the screen is told.
    IoState& io = makeIo();
    MESSINI(io, false, true, 0);
    bool screen = false, log = true;
    int unit = -1;
    MESSTA(io, screen, log, unit);
    EXPECT_TRUE(screen);
    EXPECT_FALSE(log);
    EXPECT_EQ(out.str(), " MESSINI: DORVIK messages to default\n");

    // Log wanted on a unit that is not open: DORVIK.LOG is created on it.
    IoState& io2 = makeIo();
    MESSINI(io2, false, true, 25);
    EXPECT_TRUE(unitOpen(io2, 25));
    EXPECT_EQ(unitFileName(io2, 25), "dorvik.log");
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(readFile("dorvik.log"),
              " WARNING from MESSINI: logfile unit not open\n MESSINI: logfile DORVIK.LOG created\n");
}

TEST_F(Messages, FatalErrorTexts) {
    struct Case {
        std::string module, message;
        std::vector<std::string> screenOn;  // screen on, log off
        std::string log;                    // screen off, log on
        std::vector<std::string> notice;    // the console with screen off
        std::string stop;
    };
    const std::vector<Case> cases = {
        {"",
         "",
         {" Fatal execution error, press <Enter>"},
         " Fatal execution error\n",
         {" Fatal execution error, see also log-file"},
         "Fatal execution error"},
        {"RDSINR",
         "",
         {" Fatal execution error in RDSINR, press <Enter>"},
         " Fatal execution error in RDSINR\n",
         {" Fatal execution error in RDSINR, see also log-file"},
         "Fatal execution error in RDSINR"},
        {"RDSINR",
         "value out of range",
         {" ERROR in RDSINR: value out of range", " Press <Enter>"},
         " ERROR in RDSINR: value out of range\n",
         {" ERROR in RDSINR: value out of range", " See also log-file"},
         "ERROR in RDSINR: value out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stop);
        // Screen on: the texts go to the console, which is then read once (Enter).
        IoState& io = makeIo("\nnot read\n");
        try {
            FATALERR(io, c.module, c.message);
            ADD_FAILURE() << "no stop";
        } catch (const Stop& e) {
            EXPECT_EQ(e.what(), c.stop);
        }
        EXPECT_EQ(consoleLines(), c.screenOn);
        std::string rest;
        std::getline(in, rest);
        EXPECT_EQ(rest, "not read");

        // Screen on, but no terminal to answer (a pipeline, a scheduler): the same texts and the
        // same stop, without waiting for the console.
        IoState& batch = makeIo("\nnot read\n");
        batch.consoleIsTerminal = false;
        try {
            FATALERR(batch, c.module, c.message);
            ADD_FAILURE() << "no stop";
        } catch (const Stop& e) {
            EXPECT_EQ(e.what(), c.stop);
        }
        EXPECT_EQ(consoleLines(), c.screenOn);
        std::getline(in, rest);
        EXPECT_EQ(rest, "") << "the console was read";

        // Screen off, log on: the log gets the error, the console a notice.
        IoState& io2 = makeIo();
        FOPNTX(io2, 20, "ORVAN.LOG", "new", "del");
        MESSINI(io2, false, true, 20);
        EXPECT_THROW(FATALERR(io2, c.module, c.message), Stop);
        EXPECT_EQ(readFile("orvan.log"), c.log);
        EXPECT_EQ(consoleLines(), c.notice);
    }
}

TEST_F(Messages, StopLeavesOpenFilesWithWholeLines) {
    IoState& io = makeIo();
    FOPNTX(io, 21, "result.out", "new", "del");
    std::string expected;
    for (int i = 0; i < 5000; ++i) {
        const std::string line = "line " + std::to_string(i) + std::string(20, 'x');
        writeLine(io, 21, line);
        expected += line + "\n";
    }
    EXPECT_THROW(FATALERR(io, "SOIL", "stop"), Stop);
    // The unit is still open (nothing is closed by a stop) but everything written is on disk.
    EXPECT_TRUE(unitOpen(io, 21));
    EXPECT_EQ(readFile("result.out"), expected);
}

TEST_F(Messages, NamedRegistry) {
    IoState& io = makeIo("\n\n");
    int code = 7;
    AMBUSY(io, 1, "abcdefGH", code);
    code = 0;
    AMBUSY(io, 2, "ABCDEF", code);  // keys are upper case and 6 characters
    EXPECT_EQ(code, 7);
    AMBUSY(io, 2, "unknown", code);
    EXPECT_EQ(code, 0);
    for (int k = 0; k < 9; ++k) {
        code = k;
        AMBUSY(io, 1, "KEY" + std::to_string(k), code);
    }
    code = 3;
    AMBUSY(io, 1, "abcdef", code);  // an existing key is updated, not added
    AMBUSY(io, 2, "ABCDEF", code);
    EXPECT_EQ(code, 3);
    EXPECT_THROW(AMBUSY(io, 1, "ELEVEN", code), Stop);
    EXPECT_EQ(consoleLines(),
              (std::vector<std::string>{" ERROR in AMBUSY: too many names", " Press <Enter>"}));
    out.str("");
    EXPECT_THROW(AMBUSY(io, 3, "KEY1", code), Stop);
    EXPECT_EQ(consoleLines(),
              (std::vector<std::string>{" ERROR in AMBUSY: illegal ITASK value", " Press <Enter>"}));
}

}  // namespace
}  // namespace orvan::datafile
