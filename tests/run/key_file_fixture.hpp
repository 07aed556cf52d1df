/*
 * Builds the text of a key file from editable keyword lines and runs a simulation on a temporary
 * directory with scripted console input. KeyLines holds defaults for the year 2001; a test changes
 * them and writes text() into the directory of KeyFileRun. Code that needs a log unit is run
 * between openLog() and log().
 */
#pragma once
// A run directory with a key file built from (keyword, value) lines, a run log opened the way
// the main program opens it, and the screen captured.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "datafile/messages.hpp"
#include "datafile/units.hpp"
#include "model/simulation.hpp"
#include "support/temp_dir.hpp"

namespace orvan::testing {

struct KeyLines {
    // Values are written out unchanged, so character values carry their own quotes and lists are
    // separated by blanks.
    std::vector<std::pair<std::string, std::string>> lines = {
        {"project", "'soilx'"},
        {"path", "' '"},
        {"swscre", "0"},
        {"ssrun", "1-jan-2001"},
        {"esrun", "31-dec-2001"},
        {"fmay", "1"},
        {"period", "10"},
        {"swres", "0"},
        {"swodat", "1"},
        {"outdat", "15-feb-2001 1-mar-2002"},
        {"metfil", "'wag'"},
        {"lat", "52.0"},
        {"alt", "10.0"},
        {"swetr", "0"},
        {"swrai", "0"},
        {"sw1fil", "0"},
        {"irgfil", "'irri1' 'irri2'"},
        {"calfil", "'cal1' 'cal2'"},
        {"drfil", "'dr1' 'dr2'"},
        {"bbcfil", "'bb1' 'bb2'"},
        {"outfil", "'out1' 'out2'"},
        {"swdra", "0"},
        {"swsolu", "0"},
        {"swhea", "0"},
        {"swvap", "0"},
        {"swafo", "0"},
        {"swaun", "0"},
        {"swate", "0"},
        {"swair", "0"},
    };

    // Replaces the value in place or appends a new keyword, so repeated calls leave one line per
    // keyword.
    KeyLines& set(const std::string& key, const std::string& value) {
        for (auto& [k, v] : lines) {
            if (k == key) {
                v = value;
                return *this;
            }
        }
        lines.emplace_back(key, value);
        return *this;
    }
    // An absent keyword is no error.
    KeyLines& remove(const std::string& key) {
        std::erase_if(lines, [&](const auto& kv) { return kv.first == key; });
        return *this;
    }
    // Records end with carriage return and line feed.
    std::string text() const {
        std::string out = "* key file of a test run\r\n";
        for (const auto& [k, v] : lines) out += k + " = " + v + "\r\n";
        return out;
    }
};

// sim is built from dir, console and screen, so these must stay declared before it.
struct KeyFileRun {
    TempDir dir;
    std::istringstream console{"\n\n\n"};
    std::ostringstream screen;
    Simulation sim{dir.path(), console, screen};
    int logUnit = 0;

    void openLog() {
        logUnit = datafile::GETUN(sim.io, 20, 30);
        datafile::FOPNTX(sim.io, logUnit, "ORVAN.LOG", "new", "del");
        datafile::MESSINI(sim.io, false, true, logUnit);
        sim.run.logUnit = logUnit;
    }
    std::string log() {
        // The unit is closed before the file is read back; zero marks that no unit is open, so
        // log() can be called again.
        if (logUnit != 0) datafile::closeUnit(sim.io, logUnit);
        logUnit = 0;
        return dir.read("orvan.log");  // opened under its lower-case name
    }
};

}  // namespace orvan::testing
