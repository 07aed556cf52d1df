#pragma once
// A crop growing from its assimilation (a detailed crop, or grass) driven day by day the way the
// main loop drives it, in a run directory of its own: the crop data file built from (keyword,
// value) lines (a potato by default), one calendar entry per crop, the log open, the day's
// weather set by the test.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "crop/detailed_crop.hpp"
#include "run/key_file_fixture.hpp"
#include "core/stop.hpp"
#include "core/task.hpp"

namespace orvan::testing {

struct DetailedCropLines {
    std::vector<std::pair<std::string, std::string>> lines = {
        {"swcf", "1"},
        {"cftb", "0.0 1.0 2.0 1.2"},
        {"idsl", "0"},
        {"tsumea", "150.0"},
        {"tsumam", "1550.0"},
        {"dtsmtb", "0.0 0.0 2.0 0.0 13.0 11.0 30.0 28.0"},
        {"dvsend", "2.0"},
        {"tdwi", "75.0"},
        {"laiem", "0.0589"},
        {"rgrlai", "0.012"},
        {"slatb", "0.0 0.003 1.1 0.003 2.0 0.0015"},
        {"spa", "0.0"},
        {"ssa", "0.0"},
        {"span", "37.0"},
        {"tbase", "2.0"},
        {"kdif", "1.0"},
        {"kdir", "0.75"},
        {"eff", "0.45"},
        {"amaxtb", "0.0 30.0 1.57 30.0 2.0 0.0"},
        {"tmpftb", "0.0 0.01 3.0 0.01 10.0 0.75 15.0 1.0 20.0 1.0 26.0 0.75 33.0 0.01"},
        {"tmnftb", "0.0 0.0 3.0 1.0"},
        {"cvl", "0.72"},
        {"cvo", "0.85"},
        {"cvr", "0.72"},
        {"cvs", "0.69"},
        {"q10", "2.0"},
        {"rml", "0.03"},
        {"rmo", "0.0045"},
        {"rmr", "0.01"},
        {"rms", "0.015"},
        {"rfsetb", "0.0 1.0 2.0 1.0"},
        {"frtb", "0.0 0.2 1.0 0.2 1.36 0.0 2.0 0.0"},
        {"fltb", "0.0 0.8 1.0 0.8 1.27 0.0 2.0 0.0"},
        {"fstb", "0.0 0.2 1.0 0.2 1.27 0.25 1.36 0.0 2.0 0.0"},
        {"fotb", "0.0 0.0 1.0 0.0 1.27 0.75 1.36 1.0 2.0 1.0"},
        {"perdl", "0.03"},
        {"rdrrtb", "0.0 0.0 1.5 0.0 1.5001 0.02 2.0 0.02"},
        {"rdrstb", "0.0 0.0 1.5 0.0 1.5001 0.02 2.0 0.02"},
        {"hlim1", "-10.0"},
        {"hlim2u", "-25.0"},
        {"hlim2l", "-25.0"},
        {"hlim3h", "-320.0"},
        {"hlim3l", "-600.0"},
        {"hlim4", "-8000.0"},
        {"rsc", "70.0"},
        {"adcrh", "0.5"},
        {"adcrl", "0.1"},
        {"ecmax", "1.7"},
        {"ecslop", "12.0"},
        {"cofab", "0.25"},
        {"rdctb", "0.0 1.0 1.0 0.0"},
        {"rdi", "10.0"},
        {"rri", "1.2"},
        {"rdc", "50.0"},
    };

    // Sets a keyword's value; a keyword not yet in the file (dlo, dlc) goes right after idsl.
    DetailedCropLines& set(const std::string& key, const std::string& value) {
        for (auto& [k, v] : lines) {
            if (k == key) {
                v = value;
                return *this;
            }
        }
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].first == "idsl") {
                lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i) + 1, {key, value});
                return *this;
            }
        lines.emplace_back(key, value);
        return *this;
    }
    DetailedCropLines& remove(const std::string& key) {
        std::erase_if(lines, [&](const auto& kv) { return kv.first == key; });
        return *this;
    }
    std::string text() const {
        std::string out = "* detailed crop data of a test\n";
        for (const auto& [k, v] : lines) out += k + " = " + v + "\n";
        return out;
    }
};

// The weather of one day as the weather part leaves it.
struct CropWeather {
    double radiation = 18.0e6;  // RADGLOB (J/m2/d)
    double tmin = 10.0, tmax = 20.0;
};

// One sub-run in 2016 at latitude 52; the crop of calendar entry `icrop` starts on `start`. The
// crop routine and its kind in the calendar are those of the detailed crop unless given.
struct DetailedCropRun : KeyFileRun {
    using Routine = void (*)(int, Simulation&);
    explicit DetailedCropRun(Routine routine = crop::CROPD, int kind = crop::kDetailedCrop)
        : routine(routine), kind(kind) {
        openLog();
        RunState& r = sim.run;
        r.key.path = "";
        r.key.outfil[1] = "out";
        r.key.sw1fil = 0;
        r.key.lat = 52.0;
        r.IRUN = 1;
        r.IYEAR = 2016;
        sim.soil.profile.rds = 100.0;
    }
    // Writes the crop file and the calendar entry (end date far ahead unless given).
    template <typename Lines>
    void crop(int icrop, const Lines& lines, int endDay = 366, int endYear = 2018) {
        const std::string name = "dcrop" + std::to_string(icrop) + "_" + std::to_string(++files);
        dir.write(name + ".crp", lines.text());
        CalendarCrop& c = sim.run.calendar.crops[1][icrop];
        c.cropFile = name;
        c.type = kind;
        c.end = {endDay, endYear};
        sim.run.calendar.NCROP[1] = std::max(sim.run.calendar.NCROP[1], icrop);
        sim.run.CROPTYPE[icrop][1] = kind;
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
        routine(kInitialise, sim);
    }
    // Task 2 of a day (and task 3 in the actual pass), then on to the next day.
    void day(const CropWeather& w, double trpot = 0.3, double tract = 0.3, int output = 1) {
        RunState& r = sim.run;
        weather::DailyForcing& f = sim.meteo.forcing;
        f.RADGLOB = w.radiation;
        f.TMEAN = (w.tmin + w.tmax) / 2;
        f.TDAYTIME = (w.tmax + f.TMEAN) / 2;
        f.TMIN7 = w.tmin;
        r.TRPOT = trpot;
        r.TRACT = r.IPASS == 1 ? trpot : tract;
        r.T = r.DAYNR;
        r.FLOUTPUT = output;
        routine(kRates, sim);
        if (r.IPASS == 2) routine(kIntegrate, sim);
        ++r.DAYNR;
        ++r.DAYCROP;
    }
    const crop::DetailedCropState& state() const { return sim.crop.detailed; }
    Routine routine;
    int kind;
    int files = 0;
};

// The message of the stop of `days`, empty when the crop does not stop.
inline std::string stopMessage(const std::function<void()>& days) {
    try {
        days();
    } catch (const Stop& stop) {
        return stop.what();
    }
    return "";
}

}  // namespace orvan::testing
