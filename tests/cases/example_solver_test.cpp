// The bundled example with the default solver choice against the iteration with the start
// conductivities throughout (swsolver = 2): every output line of a day before the first step
// above the stability limit is the same, and both runs name that step in their logs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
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

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// (year, day number) of a day, for ordering.
struct Day {
    int year = 0, daynr = 0;
    bool before(const Day& other) const {
        return year < other.year || (year == other.year && daynr < other.daynr);
    }
};

Day dayOf(int d, int m, int y) {
    static const int kStart[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return {y, kStart[m - 1] + d + (leap && m > 2 ? 1 : 0)};
}

// The date a line of an output file is written for (dd/mm/yyyy near its start), if any.
bool lineDate(const std::string& line, Day& day) {
    static const std::regex kDate(R"(^\*?\s*(\d{1,2})/(\d{2})/(\d{4}))");
    std::smatch m;
    if (!std::regex_search(line, m, kDate)) return false;
    day = dayOf(std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]));
    return true;
}

// The compartment and day a log names for the first step above the stability limit.
bool unstableStep(const std::string& log, std::string& where, Day& day) {
    static const std::regex kStep(R"(in compartment (\d+) on day (\d+) of (\d+))");
    std::smatch m;
    if (!std::regex_search(log, m, kStep)) return false;
    where = m[0];
    day = {std::stoi(m[3]), std::stoi(m[2])};
    return true;
}

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(ExampleSolver, DefaultChoiceKeepsTheResultsOfTheStartConductivitiesWhereTheseAreStable) {
    orvan::testing::TempDir standard, start;
    for (const orvan::testing::TempDir* dir : {&standard, &start})
        fs::copy(fs::path(ORVAN_SOURCE_DIR) / "examples" / "bare_soil", dir->path(),
                 fs::copy_options::recursive);
    std::ofstream(start / "bare.pfd", std::ios::app) << "swsolver = 2\n";
    ASSERT_EQ(runOrvan(standard.path()), 0) << standard.read("screen.txt");
    ASSERT_EQ(runOrvan(start.path()), 0) << start.read("screen.txt");

    const std::string standardLog = standard.read("orvan.log"), startLog = start.read("orvan.log");
    std::string where, startWhere;
    Day first{99999, 0};
    const bool switched = unstableStep(standardLog, where, first);
    EXPECT_EQ(count(standardLog, "such steps are solved by the Newton iteration"), switched ? 1u : 0u);
    EXPECT_EQ(count(startLog, "WARNING from HeadCalc"), switched ? 1u : 0u);
    if (switched) {
        // Up to that step both runs went the same way, so both name the same step.
        Day startFirst;
        ASSERT_TRUE(unstableStep(startLog, startWhere, startFirst));
        EXPECT_EQ(startWhere, where);
    }

    for (const char* file : {"bare.wba", "bare.inc", "bare.vap"}) {
        SCOPED_TRACE(file);
        const std::vector<std::string> a = lines(standard.read(file)), b = lines(start.read(file));
        ASSERT_EQ(a.size(), b.size());
        ASSERT_GT(a.size(), 10u);
        std::size_t compared = 0;
        for (std::size_t k = 0; k < a.size(); ++k) {
            Day day;
            if (lineDate(a[k], day) && !day.before(first)) continue;
            EXPECT_EQ(a[k], b[k]) << "line " << k + 1;
            ++compared;
        }
        EXPECT_GT(compared, a.size() / 2);
    }
    if (!switched) {
        EXPECT_EQ(standard.read("hfinal.dat"), start.read("hfinal.dat"));
        EXPECT_EQ(standard.read("bare.bal"), start.read("bare.bal"));
    } else {
        // The balance reports of the sub-runs that ended before the switch.
        const std::string year = "/" + std::to_string(first.year);
        const std::string a = standard.read("bare.bal"), b = start.read("bare.bal");
        EXPECT_EQ(a.substr(0, a.find(year)), b.substr(0, b.find(year)));
    }
}

}  // namespace
