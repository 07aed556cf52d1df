// The list of run directories: fields, comments, quotes, relative and absolute directories, and
// the lines that stop the batch.
#include "batch/case_list.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using orvan::batch::readCaseList;
using orvan::batch::UsageError;

TEST(CaseList, LinesGiveDirectoriesAndBaseNames) {
    struct Expected {
        int line;
        std::string text, resolved, baseName;
    };
    // The lines cover a comment line, an empty line, leading blanks, a tab between fields, a
    // Windows line end (the \r must not end up in "dry"), a quoted name with a blank, and a # that
    // ends a field without a blank before it.
    const std::string list =
        "# fields of the polder\n"
        "\n"
        "field1\n"
        "  field2   wet   # a comment after the base name\n"
        "/data/abs/field3\tdry\r\n"
        "\"with blank\" x#y\n"
        "sub/dir#comment right after\n"
        "   # only a comment\n";
    std::istringstream in(list);
    const auto cases = readCaseList(in, "/lists", "fields.txt");
    const std::vector<Expected> expected = {
        {3, "field1", "/lists/field1", "orvan"},
        {4, "field2", "/lists/field2", "wet"},
        {5, "/data/abs/field3", "/data/abs/field3", "dry"},
        {6, "with blank", "/lists/with blank", "x"},
        {7, "sub/dir", "/lists/sub/dir", "orvan"},
    };
    ASSERT_EQ(cases.size(), expected.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cases[i].index, static_cast<int>(i) + 1);
        EXPECT_EQ(cases[i].line, expected[i].line);
        EXPECT_EQ(cases[i].directoryText, expected[i].text);
        EXPECT_EQ(cases[i].directory.string(), expected[i].resolved);
        EXPECT_EQ(cases[i].baseName, expected[i].baseName);
    }
}

TEST(CaseList, MalformedLinesNameTheLine) {
    struct Row {
        std::string list, message;
    };
    // One bad line refuses the list even after a good one, as "ok" shows. A quoted empty field
    // still counts as a field: `"" name` has an empty directory, it does not make "name" the
    // directory.
    const std::vector<Row> rows = {
        {"ok\nfield name extra\n",
         "l.txt:2: expected a run directory and optionally a key-file base name, found 3"},
        {"\"never closed\n", "l.txt:1: a double quote is not closed"},
        {"\"\" name\n", "l.txt:1: empty run directory"},
        {"field \"\"\n", "l.txt:1: empty key-file base name"},
    };
    for (const Row& r : rows) {
        std::istringstream in(r.list);
        try {
            readCaseList(in, "/x", "l.txt");
            // Reached when the call returns without throwing, so a list that is accepted fails the
            // test.
            ADD_FAILURE() << "accepted: " << r.list;
        } catch (const UsageError& e) {
            EXPECT_NE(std::string(e.what()).find(r.message), std::string::npos) << e.what();
        }
    }
}
