#pragma once
// Shared pieces of the tests of the balance and profile writers: a simulation in a fresh
// directory with a captured screen, file reading, and a check of a data line against a layout
// given as a list of fields (width, kind, decimals), independent of the writers' own code.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "datafile/messages.hpp"
#include "model/output_files.hpp"
#include "model/simulation.hpp"
#include "support/temp_dir.hpp"

namespace orvan::testing {

struct OutputFixture {
    TempDir dir;
    std::istringstream console;
    std::ostringstream screen;
    Simulation sim{dir.path(), console, screen};

    output::OutputContext context(const std::string& outfil, int daynr, int year, double t) const {
        output::OutputContext c;
        c.outfil = outfil;
        c.DAYNR = daynr;
        c.IYEAR = year;
        c.DAYCUM = daynr;
        c.T = t;
        return c;
    }
    std::string file(const std::string& name) {
        datafile::flushAllUnits(sim.io);
        return dir.read(name);
    }
};

inline std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// One field of a layout: 'I' integer, 'F' fixed point with d decimals, 'E' exponent form
// 0.ddd...E+ee with d digits, 'L' the literal text.
struct Field {
    char kind;
    int width;
    int decimals = 0;
    std::string literal = {};
};

// Checks that the line is made of exactly these fields, each right-aligned in its columns and
// in the notation its kind asks for; returns the numbers read from the numeric fields.
inline std::vector<double> readByLayout(const std::string& line, const std::vector<Field>& layout) {
    std::vector<double> values;
    std::size_t pos = 0;
    for (std::size_t k = 0; k < layout.size(); ++k) {
        const Field& f = layout[k];
        const std::size_t w = f.kind == 'L' ? f.literal.size() : static_cast<std::size_t>(f.width);
        EXPECT_LE(pos + w, line.size()) << "field " << k << " beyond the end of: " << line;
        if (pos + w > line.size()) return values;
        const std::string cell = line.substr(pos, w);
        const std::string columns =
            " (columns " + std::to_string(pos + 1) + "-" + std::to_string(pos + w) + ")";
        pos += w;
        if (f.kind == 'L') {
            EXPECT_EQ(cell, f.literal) << "field " << k << columns << " of: " << line;
            continue;
        }
        std::string pattern;
        if (f.kind == 'I') pattern = R"( *-?\d+)";
        if (f.kind == 'F') pattern = R"( *-?\d*\.\d{)" + std::to_string(f.decimals) + "}";
        if (f.kind == 'E') pattern = R"( *-?0\.\d{)" + std::to_string(f.decimals) + R"(}E[+-]\d\d)";
        EXPECT_TRUE(std::regex_match(cell, std::regex(pattern)))
            << "field " << k << columns << " '" << cell << "' is not " << f.kind << f.width << "."
            << f.decimals << " in: " << line;
        values.push_back(std::strtod(cell.c_str(), nullptr));
    }
    EXPECT_EQ(pos, line.size()) << "line longer than its layout: " << line;
    return values;
}

}  // namespace orvan::testing
