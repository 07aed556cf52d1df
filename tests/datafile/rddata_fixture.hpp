#pragma once
// A simulation in a fresh temporary run directory with its log open on unit 20 and messages
// set as in a model run (screen off, log on); helpers to write data files and read the log.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/stop.hpp"
#include "datafile/messages.hpp"
#include "datafile/rddata.hpp"
#include "datafile/units.hpp"
#include "model/simulation.hpp"
#include "support/located_lines.hpp"
#include "support/temp_dir.hpp"

namespace orvan::datafile::testing {

class ReaderTest : public ::testing::Test {
  protected:
    static constexpr int kLogUnit = 20;

    void SetUp() override {
        sim_ = std::make_unique<Simulation>(dir_.path(), console_, screen_);
        FOPNTX(sim_->io, kLogUnit, "test.log", "NEW", "DEL");
        MESSINI(sim_->io, false, true, kLogUnit);
    }

    Simulation& sim() { return *sim_; }

    void writeFile(const std::string& name, const std::string& text) {
        std::ofstream out(dir_.path() / name, std::ios::binary);
        out << text;
    }

    // The log lines written since the last call, without the located messages of stops.
    std::vector<std::string> newLogLines() { return orvan::testing::withoutLocatedLines(allNewLogLines()); }
    // The same with them.
    std::vector<std::string> allNewLogLines() {
        flushUnit(sim_->io, kLogUnit);
        std::ifstream in(dir_.path() / "test.log");
        std::vector<std::string> all;
        for (std::string l; std::getline(in, l);) all.push_back(l);
        std::vector<std::string> fresh(all.begin() + static_cast<long>(std::min(seen_, all.size())),
                                       all.end());
        seen_ = all.size();
        return fresh;
    }

    // Runs `reads` after RDINIT of a file holding `text`; returns true when the run stopped.
    bool stops(const std::function<void(Simulation&)>& reads) {
        try {
            reads(*sim_);
        } catch (const Stop&) {
            return true;
        }
        return false;
    }

    void init(const std::string& name, const std::string& text) {
        writeFile(name, text);
        RDINIT(*sim_, 10, kLogUnit, name);
    }

    bool scratchExists(const std::string& name) const {
        return std::filesystem::exists(resolveName(sim_->io, name));
    }

    orvan::testing::TempDir dir_;
    std::istringstream console_{std::string(64, '\n')};
    std::ostringstream screen_;
    std::unique_ptr<Simulation> sim_;
    std::size_t seen_ = 0;
};

}  // namespace orvan::datafile::testing
