/*
 * Pins how runFileName trims padding blanks from path and name before joining them with the
 * extension.
 */
#include "datafile/run_files.hpp"

#include <gtest/gtest.h>

using namespace orvan;

TEST(RunFiles, PathNameAndExtensionJoinWithoutSeparatorWithTheNameInLowerCase) {
    struct Case {
        const char *path, *name, *ext, *expected;
    };
    // Lower case starts after the last slash, so DATA, having none, is lowered with the name,
    // while Data/ keeps its capital.
    const Case cases[] = {
        {"", "Wheat", ".cal", "wheat.cal"},
        {"Data/   ", "Maize   ", ".crp", "Data/maize.crp"},    // directories keep their case
        {"DATA", "x", ".irg", "datax.irg"},                    // no separator is added
        {"in/", "        result2", ".wba", "in/result2.wba"},  // right-justified scaling names
    };
    for (const Case& c : cases) EXPECT_EQ(runFileName(c.path, c.name, c.ext), c.expected) << c.name;
    // The overload taking settings reads the directory from key.path.
    KeySettings key;
    key.path = "Run/";
    EXPECT_EQ(runFileName(key, "Soil", ".pfd"), "Run/soil.pfd");
}
