#pragma once
// A simple crop driven day by day the way the main loop drives it, in a run directory of its
// own: the crop data file built from (keyword, value) lines, one calendar entry, the log open.
#include <string>
#include <utility>
#include <vector>

#include "crop/simple_crop.hpp"
#include "core/dates.hpp"
#include "run/key_file_fixture.hpp"
#include "core/task.hpp"

namespace orvan::testing {

struct CropLines {
    std::vector<std::pair<std::string, std::string>> lines = {
        {"idev", "1"},
        {"lcc", "100"},
        {"kdif", "1.0"},
        {"kdir", "0.75"},
        {"swgc", "1"},
        {"gctb", "0.0 0.0 1.0 4.0 2.0 2.0"},
        {"swcf", "1"},
        {"cftb", "0.0 0.8 2.0 1.2"},
        {"rdtb", "0.0 10.0 1.0 50.0 2.0 50.0"},
        {"kytb", "0.0 0.5 0.5 1.0 1.0 0.8 1.5 0.4"},
        {"hlim1", "-10.0"},
        {"hlim2u", "-25.0"},
        {"hlim2l", "-25.0"},
        {"hlim3h", "-400.0"},
        {"hlim3l", "-800.0"},
        {"hlim4", "-8000.0"},
        {"rsc", "70.0"},
        {"adcrh", "0.5"},
        {"adcrl", "0.1"},
        {"ecmax", "1.7"},
        {"ecslop", "12.0"},
        {"cofab", "0.25"},
        {"rdctb", "0.0 1.0 1.0 0.0"},
    };

    CropLines& set(const std::string& key, const std::string& value) {
        for (auto& [k, v] : lines) {
            if (k == key) {
                v = value;
                return *this;
            }
        }
        // A keyword of the other development method goes right after idev.
        lines.insert(lines.begin() + 1, {key, value});
        return *this;
    }
    CropLines& remove(const std::string& key) {
        std::erase_if(lines, [&](const auto& kv) { return kv.first == key; });
        return *this;
    }
    // Temperature sums instead of a fixed cycle.
    CropLines& temperatureSums(const std::string& tsumea, const std::string& tsumam,
                               const std::string& tbase) {
        set("idev", "2").remove("lcc");
        lines.insert(lines.begin() + 1, {"tbase", tbase});
        lines.insert(lines.begin() + 1, {"tsumam", tsumam});
        lines.insert(lines.begin() + 1, {"tsumea", tsumea});
        return *this;
    }
    std::string text() const {
        std::string out = "* crop data of a test\n";
        for (const auto& [k, v] : lines) out += k + " = " + v + "\n";
        return out;
    }
};

// One sub-run in 2016; the crop of calendar entry `icrop` starts on `start` (day number).
struct CropRun : KeyFileRun {
    CropRun() {
        openLog();
        RunState& r = sim.run;
        r.key.path = "";
        r.key.outfil[1] = "out";
        r.key.sw1fil = 0;
        r.IRUN = 1;
        r.IYEAR = 2016;
        sim.soil.profile.rds = 100.0;
    }
    // Writes the crop file and the calendar entry (end date far ahead unless given).
    void crop(int icrop, const CropLines& lines, int endDay = 366, int endYear = 2018) {
        const std::string name = "crop" + std::to_string(icrop);
        dir.write(name + ".crp", lines.text());
        CalendarCrop& c = sim.run.calendar.crops[1][icrop];
        c.cropFile = name;
        c.type = 1;
        c.end = {endDay, endYear};
        sim.run.calendar.NCROP[1] = std::max(sim.run.calendar.NCROP[1], icrop);
        sim.run.CROPTYPE[icrop][1] = 1;
    }
    // Task 1 of entry icrop on day `daynr` of pass `ipass`.
    void start(int icrop, int daynr, int ipass = 2) {
        RunState& r = sim.run;
        r.IPASS = ipass;
        r.ICROP = icrop;
        r.DAYNR = daynr;
        r.DAYCROP = 1;
        r.T = daynr - 1;
        r.CROPSTATUS = 0;
        crop::CROPS(kInitialise, sim);
    }
    // Task 2 of a day (and task 3 in the actual pass), then on to the next day.
    void day(double trpot, double tract, double tmean = 15.0, int output = 0) {
        RunState& r = sim.run;
        sim.meteo.forcing.TMEAN = tmean;
        r.TRPOT = trpot;
        r.TRACT = tract;
        r.T = r.DAYNR;
        r.FLOUTPUT = output;
        crop::CROPS(kRates, sim);
        if (r.IPASS == 2) crop::CROPS(kIntegrate, sim);
        ++r.DAYNR;
        ++r.DAYCROP;
    }
    // Days until the crop ends (CROPSTATUS > 0), at most `limit`; returns the days lived.
    int liveUntilEnd(double trpot, double tract, int limit = 400) {
        int days = 0;
        while (days < limit) {
            day(trpot, tract);
            ++days;
            if (sim.run.CROPSTATUS > 0) break;
        }
        return days;
    }
};

}  // namespace orvan::testing
