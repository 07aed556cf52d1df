// The summary file and the outcome of a case from the way its process ended.
#include "batch/summary.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "batch/case_list.hpp"
#include "batch/case_run.hpp"
#include "batch/runner.hpp"
#include "support/temp_dir.hpp"

using namespace orvan::batch;

// Checks the exact text of the file first and then reads it back, so a mistake that writer and
// reader share cannot cancel out.
TEST(Summary, RowsSurviveTheFileWithCommasQuotesAndLineEnds) {
    orvan::testing::TempDir tmp;
    CaseResult a;
    a.index = 3;
    a.directory = "fields/a, \"wet\"";
    a.baseName = "orvan";
    a.outcome = Outcome::interrupted;
    a.exitStatus = 1;
    a.wallSeconds = 1.23456;
    a.simulatedDays = 40;
    a.timeSteps = 313;
    a.balanceError = -1.25e-5;
    a.message = "SOIL 12: line one\nline two";
    // Figures left unset must become empty fields and not zeros; the wall time is the exception
    // and is written as 0.000.
    CaseResult b;
    b.index = 4;
    b.directory = "gone";
    b.baseName = "x";
    b.outcome = Outcome::missing;
    writeSummaryFile(tmp / "s.csv", {summaryFields(a), summaryFields(b)});

    // A field with a comma, a quote or a line end is put in quotes, with inner quotes doubled. The
    // message of case 3 therefore runs over two lines of the file, and a reader that split at
    // every line end would find three rows. The wall time is rounded to three decimals, 1.23456 to
    // 1.235.
    EXPECT_EQ(
        tmp.read("s.csv"),
        summaryHeader() +
            "\n3,\"fields/a, \"\"wet\"\"\",orvan,interrupted,1,1.235,40,313,-1.25e-05,,,\"SOIL 12: line one\n"
            "line two\"\n4,gone,x,missing,,0.000,,,,,,\n");
    const auto rows = readSummaryFile(tmp / "s.csv");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].index, 3);
    EXPECT_EQ(rows[0].outcome, Outcome::interrupted);
    // Compared as field texts, because the rounded wall time no longer equals the number in `a`.
    EXPECT_EQ(rows[0].fields, summaryFields(a));
    EXPECT_EQ(rows[1].fields, summaryFields(b));
    // The temporary name carries the process number; no such file may remain beside the finished
    // summary.
    EXPECT_FALSE(tmp.exists("s.csv.tmp" + std::to_string(::getpid())));
}

TEST(Summary, ForeignOrDamagedFilesAreRefused) {
    orvan::testing::TempDir tmp;
    struct Row {
        std::string text, message;
    };
    const std::vector<Row> rows = {
        {"", "empty file"},
        {"a,b,c\n1,2,3\n", "header differs"},
        {summaryHeader() + "\n1,d,orvan,completed\n", ":2: 4 fields instead of 12"},
        {summaryHeader() + "\nx,d,orvan,completed,0,1,1,1,0,0,0,\n", "bad case number 'x'"},
        {summaryHeader() + "\n1,d,orvan,finished,0,1,1,1,0,0,0,\n", "unknown outcome 'finished'"},
    };
    for (const Row& r : rows) {
        tmp.write("s.csv", r.text);
        try {
            readSummaryFile(tmp / "s.csv");
            ADD_FAILURE() << "accepted: " << r.text;
        } catch (const UsageError& e) {
            EXPECT_NE(std::string(e.what()).find(r.message), std::string::npos) << e.what();
        }
    }
}

TEST(Summary, OutcomeFollowsTheExitStatusAndTheReport) {
    CaseReport completed;
    completed.simulatedDays = 20;
    completed.timeSteps = 150;
    completed.balanceError = 2.5e-6;
    CaseReport stopped;
    stopped.message = "RDDATA: Variable name not in data file (LAT)";
    // One report without a message and one with it; the rows below combine them with different
    // exit statuses.
    const std::string good = encodeReport(completed), bad = encodeReport(stopped);

    struct Row {
        const char* what;
        ProcessEnd end;
        Outcome outcome;
        std::optional<int> exitStatus;
        std::string messagePart;
    };
    auto exited = [](int status, std::string report, std::string screen = "") {
        ProcessEnd e;
        e.exitStatus = status;
        e.report = std::move(report);
        e.screenTail = std::move(screen);
        return e;
    };
    auto killed = [](int signal, bool timedOut, bool cancelled, std::string screen = "") {
        ProcessEnd e;
        e.signal = signal;
        e.timedOut = timedOut;
        e.cancelled = cancelled;
        e.screenTail = std::move(screen);
        return e;
    };
    // The text after chdir: or exec: is a system error number: 2 gives "No such file or
    // directory", 13 gives "Permission denied". Both ends have status 127, but a directory that is
    // gone counts as missing and keeps no exit status. A signal alone is a crash, 128 + 11 = 139,
    // while the timedOut and cancelled flags turn it into a time limit or a stopped batch. Without
    // a report, the last screen line that is not blank serves as the message.
    const std::vector<Row> rows = {
        {"normal end", exited(0, good), Outcome::completed, 0, ""},
        {"interrupted", exited(1, good), Outcome::interrupted, 1, ""},
        {"stopped", exited(2, bad), Outcome::stopped, 2, "Variable name not in data file"},
        {"exit 0 without a report", exited(0, ""), Outcome::stopped, 0, "without reporting"},
        {"stopped without a report", exited(2, "", " Running\n last words \n\n"), Outcome::stopped, 2,
         "last words"},
        {"directory gone before the start", exited(127, "chdir:2\n"), Outcome::missing, std::nullopt,
         "No such file or directory"},
        {"program not startable", exited(127, "exec:13\n"), Outcome::stopped, 127, "Permission denied"},
        {"crash", killed(11, false, false, "day 3\n"), Outcome::crashed, 139, "signal 11"},
        {"time limit", killed(9, true, false), Outcome::timeout, 137, "time limit of 2.5 s"},
        {"batch stopped", killed(15, false, true), Outcome::cancelled, 143, "stopped with the batch"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        CaseResult result;
        classifyEnd(r.end, 2.5, result);
        EXPECT_EQ(result.outcome, r.outcome);
        EXPECT_EQ(result.exitStatus, r.exitStatus);
        // Searching for an empty text succeeds in every message, so rows that expect none need a
        // comparison for equality.
        if (r.messagePart.empty())
            EXPECT_EQ(result.message, "");
        else
            EXPECT_NE(result.message.find(r.messagePart), std::string::npos) << result.message;
    }
    CaseResult result;
    classifyEnd(exited(0, good), 0.0, result);
    EXPECT_EQ(result.simulatedDays, 20);
    EXPECT_EQ(result.timeSteps, 150);
    // Compared exactly, so the encoded report must carry the balance error without rounding.
    EXPECT_EQ(result.balanceError, 2.5e-6);
}
