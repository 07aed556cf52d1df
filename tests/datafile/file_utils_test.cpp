/*
 * Checks the helpers that delete, copy and rename by file name, and the reads and writes that go
 * through numbered units. The tests place files in the fixture's directory, run the calls on an io
 * state, and compare the raw bytes on disk, the values read back or the console lines. A unit is
 * opened with a type that fixes how it may be used: framed binary records, records of fixed
 * length, plain bytes or text lines. A misuse ends in Stop after a prompt, so those tests put a
 * line end in the console input first.
 */
#include <gtest/gtest.h>

#include <functional>

#include "datafile/messages.hpp"
#include "datafile/units.hpp"
#include "io_fixture.hpp"
#include "core/stop.hpp"

namespace orvan::datafile {
namespace {

using testing::IoFixture;
namespace fs = std::filesystem;

class FileUtils : public IoFixture {
  protected:
    // Output and input are reset on each use, stream state included, so one test can check several
    // stops in a row and see only the lines of the latest.
    std::vector<std::string> stopLines(const std::function<void()>& call) {
        out.str("");
        in.str("\n");
        in.clear();
        EXPECT_THROW(call(), Stop);
        return consoleLines();
    }
};

TEST_F(FileUtils, DeleteFile) {
    IoState& io = makeIo();
    writeFile("orvan.oke", "x\n");
    // The name is lower-cased before the file is looked for, so this removes orvan.oke.
    DELFIL(io, "Orvan.oke", true);
    EXPECT_FALSE(fs::exists(dir / "orvan.oke"));
    DELFIL(io, "Orvan.oke", false);  // missing and not required: nothing happens
    EXPECT_EQ(out.str(), "");

    fs::create_directories(dir / "keepdir");
    // The file stays open on unit 20, which is what makes its deletion fail below.
    FOPNTX(io, 20, "busy.txt", "new", "del");
    struct Case {
        std::string name;
        bool mustExist;
        std::string line;
    };
    // The flag matters only for a file that is missing. A blank name, a directory and an open file
    // stop the run even when the file need not exist.
    const std::vector<Case> cases = {
        {"  ", false, " ERROR in DELFIL: empty file name"},
        {"Orvan.oke", true, " ERROR in DELFIL: file to be deleted does not exist"},
        {"keepdir", false, " ERROR in DELFIL: cannot open file"},
        {"busy.txt", false, " ERROR in DELFIL: cannot open file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(stopLines([&] { DELFIL(io, c.name, c.mustExist); }),
                  (std::vector<std::string>{c.line, " Press <Enter>"}));
    }
    // A refused deletion must leave both the directory and the open file in place.
    EXPECT_TRUE(fs::is_directory(dir / "keepdir"));
    EXPECT_TRUE(fs::exists(dir / "busy.txt"));
}

TEST_F(FileUtils, CopyIntoLogWithHeader) {
    IoState& io = makeIo();
    // One input holds the edge cases of a line copy: trailing blanks, an empty line, 300
    // characters, a carriage return, and a last line without an end.
    writeFile("key.kfl", "a = 1   \n\n" + std::string(300, 'z') + "\r\nlast");
    FOPNTX(io, 20, "log.txt", "new", "del");
    COPFL2(io, 11, "KEY.kfl", 20, true);
    // The copy closes its input unit itself, which lets the next calls use unit 11 again.
    EXPECT_FALSE(unitOpen(io, 11));
    COPFL2(io, 11, "missing.kfl", 20, true);  // an absent file writes nothing
    COPFL2(io, 11, "key.kfl", 20, false);
    closeUnit(io, 20);
    const std::string rule = "*" + std::string(70, '-') + "*";
    // The title shows the name as it was passed, although the file opened is key.kfl. Its 33
    // characters are padded to 71 and closed with a star, which gives the 72 of the rule lines.
    const std::string title = "* Contents of input file: KEY.kfl" + std::string(71 - 33, ' ') + "*";
    // Trailing blanks are dropped, an empty line comes out as one blank, long lines are cut at 255
    // characters, and the last line gets its end.
    const std::string body = "a = 1\n \n" + std::string(255, 'z') + "\nlast\n";
    EXPECT_EQ(title.size(), 72u);
    // The header appears once and the body twice, since the third call asked for no header and the
    // missing file left no trace, not even a title.
    EXPECT_EQ(readFile("log.txt"), rule + "\n" + title + "\n" + rule + "\n\n" + body + body);
}

TEST_F(FileUtils, CopyFailures) {
    IoState& io = makeIo();
    writeFile("in.txt", "x\n");
    // Unit 20 has not been opened yet, and the copy does not open it by itself.
    EXPECT_EQ(stopLines([&] { COPFL2(io, 11, "in.txt", 20, false); }),
              (std::vector<std::string>{" ERROR in COPFL2: output file not open", " Press <Enter>"}));
    // With the output open, the blank input name is the only fault left to report.
    FOPNTX(io, 20, "log.txt", "new", "del");
    EXPECT_EQ(stopLines([&] { COPFL2(io, 11, " ", 20, false); }),
              (std::vector<std::string>{" ERROR in COPFL2: no input file name", " Press <Enter>"}));
}

TEST_F(FileUtils, ChangeExtension) {
    IoState& io = makeIo();
    struct Case {
        std::string name, extension;
        std::string result;
    };
    // Only a dot after the last slash or backslash starts an extension, and of several dots the
    // last one counts. Without an extension the new one is added. The letter case of the new
    // extension is kept.
    const std::vector<Case> cases = {
        {"a.txt", "001", "a.001"},
        {"data.v1/out", "bak", "data.v1/out.bak"},
        {"c:\\dir.x\\run.kfl", "log", "c:\\dir.x\\run.log"},
        {"noext", "wba", "noext.wba"},
        {"two.dots.txt", "TXT", "two.dots.TXT"},
    };
    for (const Case& c : cases) {
        std::string result;
        EXPECT_NO_THROW(EXTENS(io, c.name, c.extension, 0, result));
        EXPECT_EQ(result, c.result);
    }
    struct Failure {
        std::string name, extension;
        int check, resultLength;
        std::string message;
    };
    // Names may have 132 characters. In the third row 130 letters, a dot and three letters make
    // 134. The check for equal extensions ignores letter case. In the last row run.wba needs 7
    // characters where the result has room for 6.
    const std::vector<Failure> failures = {
        {" ", "x", 0, 132, "no filename supplied"},
        {std::string(133, 'a'), "x", 0, 132, "input filename too long"},
        {std::string(130, 'a') + ".b", "xyz", 0, 132, "new filename too long"},
        {"run.Txt", "tXT", 1, 132, "old and new extension equal"},
        {"run.txt", "wba", 0, 6, "output string too short for new name"},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.message);
        std::string result;
        // A blank name is reported without the colon and the name, so the expected first line
        // differs.
        const bool blank = f.name.find_first_not_of(' ') == std::string::npos;
        const std::string first = blank ? " Input file name" : " Input file name: " + f.name;
        EXPECT_EQ(stopLines([&] { EXTENS(io, f.name, f.extension, f.check, result, f.resultLength); }),
                  (std::vector<std::string>{first, " ERROR in EXTENS: " + f.message, " Press <Enter>"}));
    }
}

class UnitTransfers : public IoFixture {};

TEST_F(UnitTransfers, BinaryRecordsAreFramedByTheirLength) {
    IoState& io = makeIo();
    FOPENG(io, 20, "state.aun", "new", "US", 0, "del");
    const std::vector<std::uint8_t> first = {1, 2, 3};
    writeRecord(io, 20, first);
    writeRecord(io, 20, {});
    closeUnit(io, 20);
    // Each record is stored between two copies of its length, four bytes each with the lowest byte
    // first. Three bytes of data take 11 bytes and the empty record takes 8, together 19.
    EXPECT_EQ(readFile("state.aun"), std::string("\x03\0\0\0\x01\x02\x03\x03\0\0\0\0\0\0\0\0\0\0\0", 19));

    FOPENG(io, 20, "state.aun", "old", "US", 0, "");
    std::vector<std::uint8_t> rec;
    EXPECT_TRUE(readRecord(io, 20, rec));
    EXPECT_EQ(rec, first);
    // An empty record still counts as a record; only the end of the file gives false.
    EXPECT_TRUE(readRecord(io, 20, rec));
    EXPECT_TRUE(rec.empty());
    EXPECT_FALSE(readRecord(io, 20, rec));
    closeUnit(io, 20);

    // The length promises five bytes but two follow. A record cut short stops the run instead of
    // passing for the end of the file.
    writeFile("broken.aun", std::string("\x05\0\0\0\x01\x02", 6));
    FOPENG(io, 21, "broken.aun", "old", "US", 0, "");
    in.str("\n");
    EXPECT_THROW(readRecord(io, 21, rec), Stop);
}

TEST(RecordBufferTest, LittleEndianIntegersSingleRealsAndText) {
    RecordBuffer r;
    // Values are appended in call order without padding, and text carries neither a length nor a
    // closing zero: five numbers of four bytes and two letters make 22 bytes.
    r.int32(2016).int32(-2).real32(1.0).real32(-0.1).real32(1.0e-50).text("ab");
    // 2016 = 0x7E0; -2 = 0xFFFFFFFE; 1.0f = 0x3F800000; -0.1f = 0xBDCCCCCD; 1e-50 underflows to +0.
    const std::vector<std::uint8_t> expected = {0xE0, 0x07, 0x00, 0x00, 0xFE, 0xFF, 0xFF, 0xFF,
                                                0x00, 0x00, 0x80, 0x3F, 0xCD, 0xCC, 0xCC, 0xBD,
                                                0x00, 0x00, 0x00, 0x00, 'a',  'b'};
    EXPECT_EQ(std::vector<std::uint8_t>(r.bytes().begin(), r.bytes().end()), expected);
    r.clear();
    EXPECT_TRUE(r.bytes().empty());
}

TEST_F(UnitTransfers, DirectAccessRecords) {
    IoState& io = makeIo();
    FOPENG(io, 10, "RD$00000.TMP", "new", "UD", 4, "del");
    // Records count from 1 and may be written in any order. Record 2 comes first here, before
    // anything is stored in record 1.
    writeDirect(io, 10, 2, std::vector<std::uint8_t>{5, 6, 7, 8});
    writeDirect(io, 10, 1, std::vector<std::uint8_t>{9});  // padded to the record length
    std::vector<std::uint8_t> rec;
    EXPECT_EQ(readDirect(io, 10, 2, rec), 4);
    EXPECT_EQ(rec, (std::vector<std::uint8_t>{5, 6, 7, 8}));
    EXPECT_EQ(readDirect(io, 10, 1, rec), 4);
    EXPECT_EQ(rec, (std::vector<std::uint8_t>{9, 0, 0, 0}));
    // Reading past the last record returns 0 bytes and does not stop the run.
    EXPECT_EQ(readDirect(io, 10, 3, rec), 0);
    in.str("\n");
    // A record that is too short is filled with zeros, but one longer than the record length is
    // refused rather than cut.
    EXPECT_THROW(writeDirect(io, 10, 1, std::vector<std::uint8_t>{1, 2, 3, 4, 5}), Stop);
    closeAndDelete(io, 10);
    EXPECT_FALSE(fs::exists(dir / "rd$00000.tmp"));

    // A short last record of an existing file is read as far as it goes.
    writeFile("data.pfd", "abcdefghij");
    FOPENG(io, 11, "data.pfd", "rdo", "BD", 4, "");
    // Of the 10 bytes, records 1 and 2 take 8, so record 3 has two left and the buffer shrinks to
    // fit them.
    EXPECT_EQ(readDirect(io, 11, 3, rec), 2);
    EXPECT_EQ(rec, (std::vector<std::uint8_t>{'i', 'j'}));
}

TEST_F(UnitTransfers, ByteStreamsAndMixedTextUse) {
    IoState& io = makeIo();
    writeFile("data.sol", "line 1\r\nline 2");
    FOPENG(io, 11, "data.sol", "old", "BS", 0, "");
    std::vector<std::uint8_t> chunk(10);
    // The file has 14 bytes with the carriage return counted, so reads of 10 give 10 and then 4.
    EXPECT_EQ(readBytes(io, 11, chunk), 10);
    EXPECT_EQ(readBytes(io, 11, chunk), 4);
    closeUnit(io, 11);

    // Text lines: a carriage return before the line feed is not part of the line.
    FOPNTX(io, 12, "data.sol", "old", "");
    std::string line;
    EXPECT_TRUE(readLine(io, 12, line));
    EXPECT_EQ(line, "line 1");
    // The last line has no line end, yet it is returned as a line before the end is reported.
    EXPECT_TRUE(readLine(io, 12, line));
    EXPECT_EQ(line, "line 2");
    EXPECT_FALSE(readLine(io, 12, line));

    // Using a unit against its type, or one that is not open, stops the run.
    in.str("\n\n\n");
    EXPECT_THROW(writeRecord(io, 12, std::vector<std::uint8_t>{1}), Stop);
    EXPECT_THROW(writeLine(io, 30, "x"), Stop);
    // A file can be open on one unit only, so it is closed here before it is opened again for
    // reading.
    closeUnit(io, 12);
    FOPNTX(io, 13, "data.sol", "rdo", "");
    EXPECT_THROW(writeLine(io, 13, "x"), Stop);
}

}  // namespace
}  // namespace orvan::datafile
