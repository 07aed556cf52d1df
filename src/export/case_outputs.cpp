#include "export/case_outputs.hpp"

#include <algorithm>
#include <sstream>

#include "datafile/messages.hpp"
#include "datafile/rddata.hpp"
#include "datafile/run_lock.hpp"
#include "datafile/units.hpp"
#include "core/dates.hpp"
#include "run/model_routines.hpp"
#include "model/simulation.hpp"
#include "core/stop.hpp"
#include "textfmt/fixed_format.hpp"

namespace orvan::exporting {

namespace fs = std::filesystem;

namespace {

// The reading library needs a log; the export's own is removed again at the end.
constexpr const char* kExportLog = "orvan_export.log";

Date dateOf(int year, int daynr) {
    int month = 0, day = 0;
    NRTODA(year, daynr, month, day);
    return Date{year, month, day};
}

// The name part of a file for external models, and whether the run writes the file.
std::string fixedName(const KeySettings& key, const FileLayout& layout, bool& on) {
    const std::string& keyword = layout.nameKeyword;
    on = false;
    if (keyword == "afonam") {
        on = key.swafo == layout.variant;
        return key.afonam;
    }
    if (keyword == "aunnam") {
        on = key.swaun == layout.variant;
        return key.aunnam;
    }
    if (keyword == "airnam") {
        on = key.swair == 1;
        return key.airnam;
    }
    if (keyword == "atenam") {
        on = key.swate == 1;
        return key.atenam;
    }
    return std::string();
}

std::string trimmed(const std::string& s) {
    return std::string(textfmt::trimRight(s));
}

}  // namespace

CaseOutputs findCaseOutputs(const fs::path& dir, const std::string& baseName) {
    CaseOutputs out;
    out.baseName = baseName;

    std::istringstream console;
    std::ostringstream screen;
    Simulation sim(dir, console, screen);
    const std::string keyFile = trimmed(baseName) + ".kfl";
    if (!fs::is_regular_file(datafile::resolveName(sim.io, keyFile)))
        throw Stop("no key file " + keyFile + " in " + dir.string());
    // A run going on in the directory has not written all its output yet (and writes the same
    // scratch files as the reading of its key file).
    std::string holder;
    if (sim.io.runLock.acquire(sim.runDir(), &holder) == datafile::RunDirectoryLock::Result::Busy)
        throw Stop("a run is going on in " + dir.string() +
                   (holder.empty() ? std::string() : " (process " + holder + ")") +
                   "; export its output when it has ended");
    RunState& r = sim.run;
    r.logUnit = datafile::GETUN(sim.io, datafile::kOutputUnitFirst, datafile::kOutputUnitEnd);
    datafile::FOPNTX(sim.io, r.logUnit, kExportLog, "new", "del");
    datafile::MESSINI(sim.io, false, true, r.logUnit);
    OrvanRoutines routines;
    const auto finish = [&] {
        try {
            datafile::RDDTMP(sim, datafile::GETUN(sim.io, 10, 19));
        } catch (const Stop&) {
        }
        datafile::closeAndDelete(sim.io, r.logUnit);
    };
    try {
        routines.RDKEY(sim, baseName);
    } catch (...) {
        finish();
        throw;
    }
    try {
        // The profile gives the depths of the compartments and, with scaling, the number of
        // sub-runs; a case whose profile no longer reads still exports its time series.
        routines.RDPFD(sim);
        const soil::SoilProfile& p = sim.soil.profile;
        out.depths.assign(1, std::string());
        double z = 0.0;
        for (int i = 1; i <= p.numnod; ++i) {
            z = i == 1
                    ? -0.5 * p.dz[1]
                    : z - 0.5 * (p.dz[static_cast<std::size_t>(i - 1)] + p.dz[static_cast<std::size_t>(i)]);
            const std::string printed = textfmt::F(z, 7, 1);
            out.depths.push_back(printed.substr(std::min(printed.find_first_not_of(' '), printed.size())));
        }
    } catch (const Stop&) {
        out.depths.clear();
    }
    finish();

    const KeySettings& key = r.key;
    out.project = trimmed(key.project);
    out.start = dateOf(key.SSYEAR, key.SSDAY);
    out.subRuns = std::max(1, r.NRUNS);
    if (key.FLCONSEC == 1) {
        // Sub-run k (k >= 2) begins on the first day of the k-th agricultural year.
        const int firstMonthDay = DATONR(key.SSYEAR, key.fmay, 1);
        const int agYear = key.fmay == 1 || key.SSDAY >= firstMonthDay ? key.SSYEAR : key.SSYEAR - 1;
        for (int k = 2; k <= out.subRuns; ++k)
            out.calendar.laterStarts.push_back(Date{agYear + k - 1, key.fmay, 1});
    }

    const auto present = [&](const std::string& name) {
        const fs::path p = datafile::resolveName(sim.io, name);
        return fs::is_regular_file(p) ? p : fs::path();
    };
    for (const FileLayout& layout : fileLayouts()) {
        if (layout.naming == FileNaming::Fixed) {
            bool on = false;
            const std::string part = fixedName(key, layout, on);
            const fs::path p =
                on ? present(trimmed(key.path) + trimmed(part) + layout.extension) : fs::path();
            if (!p.empty()) out.files.push_back({&layout, p, 0});
            continue;
        }
        // One file for all sub-runs, or one per sub-run (listed once per distinct name); crop
        // files one per crop of the sub-run.
        std::vector<fs::path> seen;
        const std::vector<std::string> suffixes =
            layout.numbered ? std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9"}
                            : std::vector<std::string>{""};
        for (int k = 1; k <= out.subRuns && k < static_cast<int>(key.outfil.size()); ++k) {
            for (const std::string& suffix : suffixes) {
                const fs::path p =
                    present(trimmed(key.path) + trimmed(key.outfil[static_cast<std::size_t>(k)]) +
                            layout.extension + suffix);
                if (p.empty() || std::find(seen.begin(), seen.end(), p) != seen.end()) continue;
                seen.push_back(p);
                out.files.push_back({&layout, p, key.sw1fil == 1 ? 0 : k});
            }
        }
    }
    return out;
}

}  // namespace orvan::exporting
