#pragma once
// A grass crop driven day by day the way the main loop drives it, in a run directory of its own:
// the crop data file built from (keyword, value) lines (a sward with leaf area 0.8 of specific
// leaf area 0.002 ha/kg after each cut and equal leaf and stem fractions by default).
#include <string>
#include <utility>
#include <vector>

#include "crop/grass.hpp"
#include "detailed_crop_fixture.hpp"

namespace orvan::testing {

struct GrassLines {
    std::vector<std::pair<std::string, std::string>> lines = {
        {"tdwi", "1000.0"},
        {"laiem", "0.8"},
        {"rgrlai", "0.007"},
        {"slatb", "0.0 0.002 366.0 0.002"},
        {"ssa", "0.0004"},
        {"span", "30.0"},
        {"tbase", "3.0"},
        {"kdif", "0.6"},
        {"kdir", "0.75"},
        {"eff", "0.5"},
        {"amaxtb", "0.0 40.0 366.0 40.0"},
        {"tmpftb", "0.0 0.0 5.0 0.7 15.0 1.0 25.0 1.0 40.0 0.0"},
        {"tmnftb", "0.0 0.0 5.0 1.0"},
        {"cvl", "0.685"},
        {"cvr", "0.694"},
        {"cvs", "0.662"},
        {"q10", "2.0"},
        {"rml", "0.03"},
        {"rmr", "0.015"},
        {"rms", "0.015"},
        {"rfsetb", "0.0 1.0 366.0 1.0"},
        {"frtb", "0.0 0.3 366.0 0.3"},
        {"fltb", "0.0 0.5 366.0 0.5"},
        {"fstb", "0.0 0.5 366.0 0.5"},
        {"perdl", "0.05"},
        {"rdrrtb", "0.0 0.0 366.0 0.0"},
        {"rdrstb", "0.0 0.0 366.0 0.0"},
        {"hlim1", "0.0"},
        {"hlim2u", "-1.0"},
        {"hlim2l", "-1.0"},
        {"hlim3h", "-200.0"},
        {"hlim3l", "-800.0"},
        {"hlim4", "-8000.0"},
        {"rsc", "70.0"},
        {"adcrh", "0.5"},
        {"adcrl", "0.1"},
        {"ecmax", "10.0"},
        {"ecslop", "5.0"},
        {"cofab", "0.25"},
        {"rdctb", "0.0 1.0 1.0 0.0"},
        {"rdi", "10.0"},
        {"rri", "1.2"},
        {"rdc", "50.0"},
    };

    GrassLines& set(const std::string& key, const std::string& value) {
        for (auto& [k, v] : lines)
            if (k == key) v = value;
        return *this;
    }
    GrassLines& remove(const std::string& key) {
        std::erase_if(lines, [&](const auto& kv) { return kv.first == key; });
        return *this;
    }
    std::string text() const {
        std::string out = "* grass data of a test\n";
        for (const auto& [k, v] : lines) out += k + " = " + v + "\n";
        return out;
    }
};

struct GrassRun : DetailedCropRun {
    GrassRun() : DetailedCropRun(crop::GRASS, crop::kGrass) {}
    crop::GrassState& grass() { return sim.crop.grass; }
};

}  // namespace orvan::testing
