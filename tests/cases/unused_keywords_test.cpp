// A normal run reports the names of its data files that no reader asks for at the end of its
// log, and changes no other line of the log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace fs = std::filesystem;

namespace {

int runOrvan(const fs::path& dir) {
    const std::string cmd = "cd '" + dir.string() + "' && '" ORVAN_BINARY "' > screen.txt 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The log lines, without the line of the date and time of the run and the name counts of the
// two files that get a name more.
std::vector<std::string> logLines(const orvan::testing::TempDir& dir) {
    std::vector<std::string> lines;
    std::istringstream in(dir.read("orvan.log"));
    for (std::string l; std::getline(in, l);) {
        if (l.rfind(" Generated on:", 0) == 0) continue;
        if (l.rfind(" Data file   BARE.PFD with", 0) == 0 || l.rfind(" Data file   FREE.BBC with", 0) == 0)
            continue;
        lines.push_back(l);
    }
    return lines;
}

void copyExample(const orvan::testing::TempDir& dir) {
    fs::copy(fs::path(ORVAN_SOURCE_DIR) / "examples" / "bare_soil", dir.path(), fs::copy_options::recursive);
}

}  // namespace

TEST(UnusedKeywords, NormalRunAddsWarningLinesAndChangesNoOther) {
    orvan::testing::TempDir plain, misspelt;
    copyExample(plain);
    copyExample(misspelt);
    misspelt.write("bare.pfd", misspelt.read("bare.pfd") + "swcrak = 1   ! meant to switch cracks on\n");
    misspelt.write("free.bbc", misspelt.read("free.bbc") + "gwlevel = -120.0\n");
    ASSERT_EQ(runOrvan(plain.path()), 0);
    ASSERT_EQ(runOrvan(misspelt.path()), 0);

    const std::vector<std::string> base = logLines(plain);
    std::vector<std::string> withWarnings = logLines(misspelt);
    std::vector<std::string> warnings;
    std::erase_if(withWarnings, [&](const std::string& l) {
        if (l.rfind(" WARNING from RDDATA: ", 0) != 0) return false;
        warnings.push_back(l);
        return true;
    });
    EXPECT_EQ(withWarnings, base);
    const std::string pfd = misspelt.read("bare.pfd");
    const auto pfdLines = std::count(pfd.begin(), pfd.end(), '\n');
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0], " WARNING from RDDATA: swcrak = 1 in bare.pfd line " + std::to_string(pfdLines) +
                               " is not used; did you mean swcrack?");
    EXPECT_NE(warnings[1].find("gwlevel = -120.0 in free.bbc line "), std::string::npos);
}

TEST(UnusedKeywords, StopOnAMissingKeywordNamesTheMisspeltOne) {
    orvan::testing::TempDir dir;
    copyExample(dir);
    std::string pfd = dir.read("bare.pfd");
    const std::string name = "pondmx    =";
    ASSERT_NE(pfd.find(name), std::string::npos);
    pfd.replace(pfd.find(name), name.size(), "pondmax   =");
    dir.write("bare.pfd", pfd);
    EXPECT_EQ(runOrvan(dir.path()), 2);
    const std::string log = dir.read("orvan.log");
    const std::size_t stop = log.find("Variable name not in data file");
    const std::size_t hint = log.find(" WARNING from RDDATA: pondmax = 0.2 in bare.pfd line ");
    ASSERT_NE(stop, std::string::npos);
    ASSERT_NE(hint, std::string::npos);
    EXPECT_LT(stop, hint);
    EXPECT_NE(log.find("is not used; did you mean pondmx?", hint), std::string::npos);
    // The names after the one that stopped reading are not reported as unused.
    EXPECT_EQ(log.find("dtmin"), std::string::npos);
}
