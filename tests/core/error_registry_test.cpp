/*
 * Checks how the registry stores error records, derives a run status from them and prints them.
 * Each test builds its own registry, so neither records nor status carry over between tests.
 * Records and status are checked separately, because the status can rise without a stored record
 * and stays up after records are removed. Texts are compared with their trailing blanks, so field
 * widths are part of what is tested.
 */
#include "core/error_registry.hpp"

#include <gtest/gtest.h>

#include <sstream>

using namespace orvan;

TEST(ErrorRegistry, FatalRegistrationsRaiseStatusByHundreds) {
    ErrorRegistry r;
    r.SETERROR(1, "plain error", "X");
    r.SETWARNING(2, "warning", "X");
    EXPECT_EQ(r.GETERRORSTATUS(), 0);  // the run continues
    r.SETFATALERROR(9999, "too many steps", "TIMER");
    EXPECT_EQ(r.GETERRORSTATUS(), 100);
    r.SETFATALERROR(9999, "again", "TIMER");
    EXPECT_EQ(r.GETERRORSTATUS(), 200);
    EXPECT_TRUE(r.HASFATALERRORS());
    EXPECT_TRUE(r.HASERRORS());
    EXPECT_FALSE(r.HASINFORMATIONALS());
}

TEST(ErrorRegistry, StatusRuleTakesFirstValueAndAddsOnlyHundreds) {
    ErrorRegistry r;
    r.SETERRORSTATUS(5);
    EXPECT_EQ(r.GETERRORSTATUS(), 5);
    r.SETERRORSTATUS(50);
    EXPECT_EQ(r.GETERRORSTATUS(), 5);
    // The first value, 5, was taken while the status was still 0, and 50 was then ignored; 100 is
    // added to what is there, giving 105.
    r.SETERRORSTATUS(100);
    EXPECT_EQ(r.GETERRORSTATUS(), 105);
    r.SETMODELSTATUS(7);
    EXPECT_EQ(r.GETMODELSTATUS(), 7);
    int status = 3;
    ErrorRegistry::ERRORINITERROR(status);
    EXPECT_EQ(status, 0);
}

TEST(ErrorRegistry, SeverityOutOfRangeStoresSubstituteRecord) {
    ErrorRegistry r;
    r.SETUSERERROR(77, "user", 11, "ME");
    r.SETUSERERROR(78, "user ok", 10, "ME");
    // Asserted rather than expected, because indexing the records below would be invalid if none
    // were stored.
    ASSERT_EQ(r.records().size(), 2u);
    const ErrorRecord& s = r.records()[0];
    EXPECT_EQ(s.code, 0);
    // The text has 30 characters, so 50 blanks fill the summary to 80.
    EXPECT_EQ(s.summary, std::string("Error level not in range 0..10") + std::string(50, ' '));
    EXPECT_EQ(s.source.substr(0, 13), "ERROR module ");
    EXPECT_EQ(s.severity, 2);
    EXPECT_TRUE(r.HASUSERERRORS(10));
    EXPECT_EQ(r.GETERRORSTATUS(), 0);
}

TEST(ErrorRegistry, FullRegistryDropsRecordsButFatalStillRaisesStatus) {
    ErrorRegistry r;
    for (int i = 0; i < 100; ++i) r.SETINFORMATIONAL(i, "info", "X");
    r.SETFATALERROR(5, "dropped", "X");
    r.SETUSERERROR(6, "dropped substitute", -1, "X");
    EXPECT_EQ(r.records().size(), 100u);
    // The query looks at stored records, so it is false here although the status has risen to 100.
    EXPECT_FALSE(r.HASFATALERRORS());
    EXPECT_EQ(r.GETERRORSTATUS(), 100);
    std::ostringstream out;
    r.WRITEERRORS(out);
    int lines = 0;
    for (char c : out.str()) lines += c == '\n';
    EXPECT_EQ(lines, 101);  // header plus 100 records
}

TEST(ErrorRegistry, RetrievalAndRemovalBySeverity) {
    ErrorRegistry r;
    r.SETFATALERROR(1, "a", "S1");
    r.SETWARNING(2, "b", "S2");
    r.SETFATALERROR(3, "c", "S3");
    r.SETWARNING(4, "d", "S4");
    int code = 0;
    std::string summary, source;
    // The index counts within one severity in order of registration: the second warning is code 4,
    // the last of the four records.
    r.GETWARNING(2, code, summary, source);
    EXPECT_EQ(code, 4);
    EXPECT_EQ(summary, "d" + std::string(79, ' '));
    // The last argument sets the width of the returned source, so S1 comes back with three blanks.
    r.ERRORGETERROR(1, kFatal, code, summary, source, 5);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(source, "S1   ");
    r.ERRORCLEARLEVEL(1);
    ASSERT_EQ(r.records().size(), 2u);
    EXPECT_EQ(r.records()[1].code, 3);
    // With no such warning left, the outputs are overwritten with -1 and blanks instead of keeping
    // the earlier values.
    r.GETWARNING(1, code, summary, source);
    EXPECT_EQ(code, -1);
    EXPECT_EQ(summary, std::string(80, ' '));
    EXPECT_EQ(source, std::string(80, ' '));
    EXPECT_EQ(r.GETERRORSTATUS(), 200);  // removal keeps the status
}

// The two warnings are adjacent, so a removal that skipped the record after an erased one would
// leave w2 behind.
TEST(ErrorRegistry, ClearLevelKeepsOtherRecordsInOrder) {
    ErrorRegistry r;
    r.SETWARNING(1, "w1", "X");
    r.SETWARNING(2, "w2", "X");
    r.SETFATALERROR(3, "f", "X");
    r.CLEARERRORLEVEL(1);
    ASSERT_EQ(r.records().size(), 1u);
    EXPECT_EQ(r.records()[0].severity, 3);
}

TEST(ErrorRegistry, ReportLayout) {
    ErrorRegistry r;
    std::ostringstream empty;
    r.WRITEERRORS(empty);
    EXPECT_EQ(empty.str(), "");
    r.SETFATALERROR(9999, "Number of time steps in one day exceeds msteps", "TIMER");
    r.SETUSERERROR(12345, "wide", 10, "A_VERY_LONG_ROUTINE_NAME");
    std::ostringstream out;
    r.WRITEERRORS(out);
    std::istringstream lines(out.str());
    std::string header, first, second;
    std::getline(lines, header);
    std::getline(lines, first);
    std::getline(lines, second);
    EXPECT_EQ(header, "code source       summary" + std::string(76, ' ') + "severity");
    std::string summary = "Number of time steps in one day exceeds msteps";
    // The columns are code 4, blank, source 12, blank, summary 80 and severity 4, which gives the
    // 102 characters checked next.
    EXPECT_EQ(first, "9999 TIMER        " + summary + std::string(80 - summary.size(), ' ') + "   3");
    EXPECT_EQ(first.size(), 102u);
    EXPECT_EQ(second.substr(0, 18), "**** A_VERY_LONG_ ");  // code wider than its field
    EXPECT_EQ(second.substr(98), "  10");
}
