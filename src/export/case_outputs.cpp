#include "export/case_outputs.hpp"

#include <algorithm>
#include <charconv>
#include <sstream>

#include "core/dates.hpp"
#include "core/stop.hpp"
#include "datafile/messages.hpp"
#include "datafile/rddata.hpp"
#include "datafile/run_lock.hpp"
#include "datafile/units.hpp"
#include "model/simulation.hpp"
#include "run/crop_calendar_reader.hpp"
#include "run/model_routines.hpp"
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

std::string shortestText(double v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// Whether the crop's CF/H is a crop factor (1) or a height (2): the switch of its crop file;
// grass has a crop factor. 0 when the file does not tell.
int cropFactorSwitch(Simulation& sim, const orvan::CalendarCrop& crop) {
    if (crop.type == 3) return 1;
    const std::string name = trimmed(sim.run.key.path) + trimmed(crop.cropFile) + ".crp";
    if (!fs::is_regular_file(datafile::resolveName(sim.io, name))) return 0;
    int swcf = 0;
    const int unit = datafile::GETUN(sim.io, 10, 19);
    try {
        datafile::RDINIT(sim, unit, sim.run.logUnit, name);
        datafile::RDSINR(sim, "swcf", 1, 2, swcf);
    } catch (const Stop&) {
        swcf = 0;
    }
    datafile::closeUnit(sim.io, unit);
    return swcf;
}

// The crop calendars of the sub-runs, read as time control reads them, for the names of the crops.
void readCropNames(Simulation& sim, CaseOutputs& out) {
    RunState& r = sim.run;
    const KeySettings& key = r.key;
    const int firstMonthDay = DATONR(key.SSYEAR, key.fmay, 1);
    r.AGYEAR = key.fmay == 1 || key.SSDAY >= firstMonthDay ? key.SSYEAR : key.SSYEAR - 1;
    try {
        RDCAL(sim);
    } catch (const Stop&) {
        return;
    }
    const int subRuns = std::min(std::max(1, r.NRUNS), static_cast<int>(r.calendar.NCROP.size()) - 1);
    out.crops.assign(static_cast<std::size_t>(std::max(0, subRuns)) + 1, {});
    for (int k = 1; k <= subRuns; ++k) {
        std::vector<CaseOutputs::CalendarCrop>& crops = out.crops[static_cast<std::size_t>(k)];
        crops.assign(1, {});
        for (int c = 1; c <= std::min(r.calendar.NCROP[static_cast<std::size_t>(k)], kMaxCalendarEntries);
             ++c) {
            const orvan::CalendarCrop& entry = r.calendar.crop(k, c);
            crops.push_back({trimmed(entry.cropFile), cropFactorSwitch(sim, entry)});
        }
    }
}

// The input files of the run that exist: those the readers above parsed (key file, profile,
// calendars) and the bottom boundary, irrigation, drainage, crop and weather files the key file
// and the calendars name.
std::vector<fs::path> inputFiles(Simulation& sim) {
    std::vector<fs::path> files;
    const auto add = [&](const std::string& name) {
        if (textfmt::trimRight(name).empty()) return;
        const fs::path p = datafile::resolveName(sim.io, name);
        std::error_code ec;
        if (fs::is_regular_file(p, ec) && std::find(files.begin(), files.end(), p) == files.end())
            files.push_back(p);
    };
    for (const datafile::ParsedFile& f : sim.reader.files) add(f.upperName);
    const RunState& r = sim.run;
    const KeySettings& key = r.key;
    const std::string path = trimmed(key.path);
    const auto nameOf = [](const KeySettings::SubRunNames& list, std::size_t i) {
        return i < list.size() ? trimmed(list[i]) : std::string();
    };
    for (int k = 1; k <= std::max(1, r.NRUNS); ++k) {
        const std::size_t i = static_cast<std::size_t>(k);
        add(path + nameOf(key.bbcfil, i) + ".bbc");
        add(path + nameOf(key.irgfil, i) + ".irg");
        add(path + nameOf(key.drfil, i) + ".drb");
        add(path + nameOf(key.drfil, i) + ".dre");
        if (i >= r.calendar.NCROP.size()) continue;
        for (int c = 1; c <= std::min(r.calendar.NCROP[i], kMaxCalendarEntries); ++c) {
            add(path + trimmed(r.calendar.crop(k, c).cropFile) + ".crp");
            add(path + trimmed(r.calendar.crop(k, c).scheduleFile) + ".cap");
        }
    }
    for (const char* ext : {".pfd", ".slt", ".hea"}) add(path + trimmed(key.project) + ext);
    add(path + trimmed(key.metfil));  // the weather of the whole period in one CSV file
    for (int year = key.SSYEAR; year <= key.ESYEAR && year - key.SSYEAR < 1000; ++year) {
        const std::string y = std::to_string(year);
        add(path + trimmed(key.metfil) + "." + y.substr(y.size() > 3 ? y.size() - 3 : 0));
    }
    return files;
}

fs::file_time_type modified(const fs::path& p) {
    std::error_code ec;
    const fs::file_time_type t = fs::last_write_time(p, ec);
    return ec ? fs::file_time_type::min() : t;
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
        out.thicknesses.assign(1, 0.0);
        // The centres by the soil part's own sums (computeGeometry), so the same doubles.
        double z = 0.0;
        for (std::size_t i = 1; i <= static_cast<std::size_t>(p.numnod); ++i) {
            z = i == 1 ? -0.5 * p.dz[1] : z - 0.5 * (p.dz[i - 1] + p.dz[i]);
            out.depths.push_back(shortestText(z));
            out.thicknesses.push_back(p.dz[i]);
        }
    } catch (const Stop&) {
        out.depths.clear();
        out.thicknesses.clear();
    }
    readCropNames(sim, out);
    const std::vector<fs::path> inputs = inputFiles(sim);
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
        std::vector<std::string> suffixes = {""};
        if (layout.numbered) {
            suffixes.clear();
            for (char digit = '1'; digit <= '9'; ++digit) suffixes.emplace_back(1, digit);
        }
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
    // Outputs of the last run that ended normally: the marker is there and no input changed after
    // it; an output file older than an input is left over from an earlier run.
    fs::file_time_type newestInput = fs::file_time_type::min();
    fs::path newestName;
    for (const fs::path& p : inputs)
        if (modified(p) > newestInput) {
            newestInput = modified(p);
            newestName = p;
        }
    const fs::path marker = datafile::resolveName(sim.io, "Orvan.oke");
    if (!fs::is_regular_file(marker)) {
        out.current = false;
        out.staleReason = "no " + marker.filename().string() + ": the last run did not end normally";
    } else if (modified(marker) < newestInput) {
        out.current = false;
        out.staleReason = newestName.filename().string() + " changed after the last run";
    }
    // A run writes its NetCDF file after the balance report of the sub-run: an older one is left
    // over from an earlier run that wrote it (the last one did not).
    for (int k = 1; k <= out.subRuns && k < static_cast<int>(key.outfil.size()); ++k) {
        const std::string name = trimmed(key.path) + trimmed(key.outfil[static_cast<std::size_t>(k)]);
        const fs::path p = present(name + ".nc");
        const fs::path report = present(name + ".bal");
        if (!p.empty() && modified(p) >= newestInput && (report.empty() || modified(p) >= modified(report)) &&
            std::find(out.runNetcdf.begin(), out.runNetcdf.end(), p) == out.runNetcdf.end())
            out.runNetcdf.push_back(p);
    }
    for (const OutputFile& f : out.files)
        if (out.current && modified(f.path) < newestInput) {
            out.current = false;
            out.staleReason = f.path.filename().string() + " is older than " + newestName.filename().string();
        }
    return out;
}

CaseOutputs::CalendarCrop CaseOutputs::crop(int subRun, int number) const {
    if (subRun < 1 || static_cast<std::size_t>(subRun) >= crops.size()) return {};
    const std::vector<CalendarCrop>& of = crops[static_cast<std::size_t>(subRun)];
    return number >= 1 && static_cast<std::size_t>(number) < of.size() ? of[static_cast<std::size_t>(number)]
                                                                       : CalendarCrop{};
}

int cropNumber(const OutputFile& f) {
    if (!f.layout->numbered) return 0;
    const std::string ext = f.path.extension().string();
    const char last = ext.empty() ? '0' : ext.back();
    return last >= '1' && last <= '9' ? last - '0' : 0;
}

Table readOutputFile(const CaseOutputs& outputs, const OutputFile& file) {
    Table t = readTable(*file.layout, file.path, file.fixedSubRun, outputs.calendar, outputs.depths);
    if (const int number = cropNumber(file); number > 0)
        for (Row& r : t.rows) r.crop = outputs.crop(r.subRun, number).name;
    return t;
}

void requireCurrentOutputs(const CaseOutputs& outputs, bool force) {
    if (outputs.current || force) return;
    throw Stop(std::string(kStaleOutputs) + " (" + outputs.staleReason +
               "); run the case again, or force the reading of what is there");
}

}  // namespace orvan::exporting
