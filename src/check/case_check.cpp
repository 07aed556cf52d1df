#include "check/case_check.hpp"

#include <algorithm>
#include <exception>
#include <fstream>
#include <functional>
#include <iostream>
#include <set>
#include <sstream>

#include "core/dates.hpp"
#include "core/stop.hpp"
#include "core/task.hpp"
#include "crop/rdcrpd.hpp"
#include "crop/rdcrps.hpp"
#include "crop/rdgrass.hpp"
#include "datafile/input_fault.hpp"
#include "datafile/keyword_use.hpp"
#include "datafile/messages.hpp"
#include "datafile/rddata.hpp"
#include "datafile/run_files.hpp"
#include "datafile/run_lock.hpp"
#include "datafile/text_helpers.hpp"
#include "datafile/units.hpp"
#include "irrigation/rdcap.hpp"
#include "irrigation/rdirg.hpp"
#include "model/crop_state.hpp"
#include "model/irrigation_state.hpp"
#include "model/simulation.hpp"
#include "run/command_line.hpp"
#include "datafile/keyword_reference.hpp"
#include "run/model_routines.hpp"
#include "run/model_soil_processes.hpp"
#include "soil/bottom_boundary.hpp"
#include "soil/rdpfd.hpp"
#include "soil/rdsol.hpp"
#include "soil/soil.hpp"
#include "solute_heat/rdhea.hpp"
#include "textfmt/fixed_format.hpp"
#include "weather/daily_forcing.hpp"
#include "weather/weather_csv.hpp"

namespace orvan::check {

namespace fs = std::filesystem;

namespace {

// The soil processes of the model with the output files left alone: a check writes no output.
class CheckSoilProcesses : public ModelSoilProcesses {
  public:
    void resetOutputFiles(Simulation&) override {}
    void writeInitialRecords(Simulation&) override {}
    void startSurfaceWater(Simulation&) override {}  // opens the surface-water files
};

// Lines of the log that only tell what was parsed; the report keeps the messages.
bool isReadingNotice(const std::string& line) {
    return line.empty() || line.rfind(" Data file   ", 0) == 0 || line.rfind(" Contents of ", 0) == 0 ||
           line.rfind(" Override of ", 0) == 0 || line.rfind(" Fatal execution error", 0) == 0 ||
           line.find_first_not_of(' ') == std::string::npos;
}

class Checker {
  public:
    Checker(const fs::path& dir, const std::string& baseName, const CheckOptions& options)
        : baseName_(baseName), logName_(options.logName), sim_(dir, console_, screen_) {
        sim_.reader.overrides = options.overrides;
    }

    CheckReport run();

  private:
    // Runs one reading step; a stop becomes a missing file or an error of the report.
    bool step(const std::string& what, const std::function<void()>& read);
    // Notes a file named by the case that does not exist; true when it exists.
    bool present(const std::string& name);
    // A missing file as the report shows it: the name looked for (in lower case) and the
    // directory, and a file there that differs only in letter case.
    std::string missingText(const std::string& name) const;
    std::uintmax_t logSize();
    std::vector<std::string> logLinesSince(std::uintmax_t mark);
    void checkSubRuns();
    void checkCrops(const std::string& label);
    void checkWeather();
    void collectUnused();
    void checkOverrides();

    std::string baseName_;
    std::string logName_;
    std::istringstream console_;
    std::ostringstream screen_;  // what the readers write to the console
    Simulation sim_;
    OrvanRoutines routines_;
    CheckSoilProcesses soilProcesses_;
    CheckReport report_;
    std::set<std::string> cutShort_;  // upper-case names of files whose reading ended in a stop
    bool lastStepStopped_ = false;    // the last step ended in a stop, not only in faults read past
};

std::uintmax_t Checker::logSize() {
    datafile::flushUnit(sim_.io, sim_.run.logUnit);
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(sim_.runDir() / logName_, ec);
    return ec ? 0 : size;
}

std::vector<std::string> Checker::logLinesSince(std::uintmax_t mark) {
    datafile::flushUnit(sim_.io, sim_.run.logUnit);
    std::ifstream in(sim_.runDir() / logName_, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(mark));
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        if (!isReadingNotice(l)) lines.push_back(l);
    return lines;
}

bool Checker::present(const std::string& name) {
    if (fs::exists(datafile::resolveName(sim_.io, name))) return true;
    const std::string shown = missingText(name);
    if (std::find(report_.missing.begin(), report_.missing.end(), shown) == report_.missing.end())
        report_.missing.push_back(shown);
    return false;
}

std::string Checker::missingText(const std::string& name) const {
    const datafile::InputFault f = datafile::missingFileFault(sim_.io, name);
    const fs::path looked = datafile::resolveName(sim_.io, name);
    std::error_code ec;
    std::string text = looked.filename().string() + " in " +
                       fs::absolute(looked.parent_path(), ec).lexically_normal().string();
    if (f.remedy.starts_with("rename")) text += "; " + f.remedy;
    return text;
}

bool Checker::step(const std::string& what, const std::function<void()>& read) {
    const std::uintmax_t mark = logSize();
    const std::size_t missingBefore = sim_.io.missingFiles.size();
    const std::size_t faultsBefore = sim_.io.faults.faults.size();
    std::string stopText, stopLocated;
    bool stopped = false;
    try {
        read();
    } catch (const Stop& s) {
        stopText = s.what();
        if (s.summary() != stopText) stopLocated = s.summary();
        stopped = true;
    } catch (const std::exception& e) {
        stopText = e.what();
        stopped = true;
    }
    // The faults the readers stepped over, each on a line of its own.
    std::vector<std::string> located;
    const auto& faults = sim_.io.faults.faults;
    for (std::size_t i = faultsBefore; i < faults.size(); ++i)
        located.push_back(datafile::faultText(faults[i]));
    for (const std::string& l : located) report_.errors.push_back(l);
    lastStepStopped_ = stopped;
    if (!stopped) return located.empty();
    if (sim_.reader.active) cutShort_.insert(sim_.reader.upperName);
    if (sim_.io.missingFiles.size() > missingBefore) {
        for (std::size_t i = missingBefore; i < sim_.io.missingFiles.size(); ++i)
            present(sim_.io.missingFiles[i]);
        return false;
    }
    // A stop after faults the readers stepped over may follow from them (values brought into
    // their ranges, keywords left out): those faults are reported, the stop is not.
    if (!located.empty()) return false;
    std::string entry = "error in " + what + ":";
    std::vector<std::string> lines = logLinesSince(mark);
    if (lines.empty()) lines.push_back(" " + stopText);
    for (const std::string& l : lines) entry += "\n  " + std::string(textfmt::trimRight(l));
    // The located message of the stop first, where the stop has one.
    if (!stopLocated.empty()) entry = stopLocated + "\n  (" + what + ")";
    report_.errors.push_back(entry);
    return false;
}

void Checker::checkSubRuns() {
    RunState& r = sim_.run;
    const KeySettings& key = r.key;
    soil::SoilProfile& profile = sim_.soil.profile;

    // Every file the sub-runs need, listed at once when missing.
    bool soilFiles = true, calendars = true;
    for (int lay = 1; lay <= profile.numlay; ++lay)
        soilFiles = present(soil::soilFileName(key.path, profile.layers[lay].solfil)) && soilFiles;
    if (key.swhea == 1) soilFiles = present(solute_heat::heatFileName(key.path, key.project)) && soilFiles;
    std::vector<bool> boundary(static_cast<std::size_t>(r.NRUNS) + 1, true);
    // With scaling every realisation runs with the file names of sub-run 1 (time control copies
    // them when it reads the calendars).
    const bool scaling = profile.swscal == 1;
    for (int irun = 1; irun <= r.NRUNS && irun <= r.subRunSlots(); ++irun) {
        if (scaling && irun > 1) {
            boundary[static_cast<std::size_t>(irun)] = boundary[1];
            continue;
        }
        boundary[static_cast<std::size_t>(irun)] =
            present(soil::bottomBoundaryFileName(key.path, key.bbcfil[irun]));
        const std::string cal(textfmt::trimRight(key.calfil[irun]));
        if (!cal.empty() && !cal.starts_with(".CAL"))
            calendars = present(runFileName(key, cal, ".cal")) && calendars;
    }
    if (!calendars) r.key.FLREADCAL = 0;  // reported as missing; the rest is still checked

    for (r.IRUN = 1; r.IRUN <= r.NRUNS && r.IRUN <= r.subRunSlots(); ++r.IRUN) {
        const std::string label = r.NRUNS > 1 ? " of sub-run " + std::to_string(r.IRUN) : std::string();
        r.IPASS = 2;
        if (r.IRUN > 1 && key.FLCONSEC == 1) {
            // A continuing sub-run starts on the first day of the next agricultural year.
            sim_.timer.nextRunYear = r.AGYEAR + 1;
            sim_.timer.nextRunDay = DATONR(r.AGYEAR + 1, key.fmay, 1);
        }
        // A calendar read to its end past its faults still names the crops to check, unless a
        // fault steers what it names (a crop type, a count).
        const std::string steeredBefore = sim_.io.faults.dependentFile;
        if (!step("time control and crop calendar" + label, [&] { routines_.TIMER(kInitialise, sim_); }) &&
            (lastStepStopped_ || sim_.io.faults.dependentFile != steeredBefore))
            return;
        // Fixed irrigation of the sub-run, read in its agricultural year.
        const std::string irgfil(textfmt::trimRight(key.irgfil[static_cast<std::size_t>(r.IRUN)]));
        if (!irgfil.empty()) {
            const std::string name = irrigation::irrigationFileName(key.path, irgfil);
            irrigation::FixedIrrigation fixed;
            if (present(name))
                step("irrigation file " + name + label, [&] { irrigation::RDIRG(sim_, name, fixed); });
        }
        checkCrops(label);
        const bool newState = r.IRUN == 1 || key.FLCONSEC == 0;
        if (!boundary[static_cast<std::size_t>(r.IRUN)] || (newState && !soilFiles)) continue;
        sim_.errors.ERRORINIT();
        const bool read = step("soil input" + label, [&] {
            soilProcesses_.bind(sim_);
            soil::SOIL(kInitialise, sim_, soilProcesses_);
        });
        if (read && sim_.errors.GETERRORSTATUS() != 0) {
            std::ostringstream text;
            sim_.errors.WRITEERRORS(text);
            std::string entry = "error in initial soil state" + label + ":";
            std::istringstream lines(text.str());
            for (std::string l; std::getline(lines, l);)
                if (!isReadingNotice(l)) entry += "\n  " + std::string(textfmt::trimRight(l));
            // With faults stepped over, the initial state was made of values the readers
            // brought into their ranges: its errors would only echo them.
            if (sim_.io.faults.faults.empty()) report_.errors.push_back(entry);
        }
        if (!read) return;
    }
}

void Checker::checkCrops(const std::string& label) {
    const RunState& r = sim_.run;
    const CropCalendar& cal = r.calendar;
    // Only the files of the crops the run grows are read by the run (a crop that starts outside
    // the period is not grown), so only those are checked.
    const KeySettings& key = r.key;
    const int agyear = key.SSYEAR - (key.SSDAY < DATONR(key.SSYEAR, key.fmay, 1) ? 1 : 0);
    const int grown = growingCrops(key, cal, agyear, r.IRUN);
    for (int c = 1; c <= grown; ++c) {
        const CalendarCrop& entry = cal.crops[r.IRUN][c];
        const std::string schedule(textfmt::trimRight(entry.scheduleFile));
        if (!schedule.empty()) {
            const std::string name = irrigation::scheduleFileName(r.key.path, schedule);
            irrigation::IrrigationSchedule parameters;
            if (present(name))
                step("irrigation scheduling file " + name + label,
                     [&] { irrigation::RDCAP(sim_, name, parameters); });
        }
        const std::string name = crop::simpleCropFileName(r.key.path, entry.cropFile);
        if (!present(name)) continue;
        crop::CropParameters parameters;
        if (entry.type == 1) {
            crop::SimpleCropState state;
            step("crop file " + name + label, [&] { crop::RDCRPS(sim_, name, state, parameters); });
        } else if (entry.type == 2) {
            crop::DetailedCropData data;
            step("crop file " + name + label, [&] { crop::RDCRPD(sim_, name, data, parameters); });
        } else if (entry.type == 3) {
            crop::GrassData data;
            step("crop file " + name + label, [&] { crop::RDGRASS(sim_, name, data, parameters); });
        }
    }
}

void Checker::checkWeather() {
    RunState& r = sim_.run;
    const KeySettings& key = r.key;
    for (int year = key.SSYEAR; year <= key.ESYEAR; ++year) {
        if (!present(weather::dailyWeatherFileName(key.path, key.metfil, year))) continue;
        r.IYEAR = year;
        r.DAYNR = year == key.SSYEAR ? key.SSDAY : 1;
        r.NEWYEAR = 1;
        r.CROPFLAG = 1;
        r.IPASS = 2;
        step("weather of " + std::to_string(year), [&] { routines_.METEO(sim_); });
    }
}

void Checker::collectUnused() {
    using datafile::UnusedKeyword;
    // Both lists cover all files read; the loops below take a file's names from the full list when
    // it was read to its end and from the narrower one when it was cut short.
    const std::vector<UnusedKeyword> all = datafile::unusedKeywords(sim_.io, sim_.reader);
    const std::vector<UnusedKeyword> close =
        datafile::unusedKeywords(sim_.io, sim_.reader, datafile::UnusedScope::CloseToAbsent);
    // An unused name carries only the file name, so the matching record of the reader supplies the
    // upper-case form under which step stored the file. Without such a record the file counts as
    // read in full.
    const auto cut = [&](const UnusedKeyword& u) {
        for (const datafile::KeywordUse& use : sim_.reader.keywordUse)
            if (use.fileName == u.fileName) return cutShort_.count(use.upperName) > 0;
        return false;
    };
    // A file whose reading ended in a stop shows only the names close to one it lacks.
    for (const UnusedKeyword& u : all)
        if (!cut(u)) report_.unused.push_back(datafile::unusedKeywordMessage(u));
    for (const UnusedKeyword& u : close)
        if (cut(u)) report_.unused.push_back(datafile::unusedKeywordMessage(u));
}

void Checker::checkOverrides() {
    using datafile::KeywordOverride;
    using datafile::KeywordUse;
    // Reading that stopped has not asked everything: the error is the case's, not the values'.
    if (!report_.errors.empty() || !report_.missing.empty()) return;
    std::vector<std::string> filesRead;
    for (const KeywordUse& use : sim_.reader.keywordUse) filesRead.push_back(datafile::toLower(use.fileName));
    for (const KeywordOverride& o : sim_.reader.overrides) {
        const std::string set = "--set " + o.file + ":" + o.keyword;
        const auto use = std::find_if(
            sim_.reader.keywordUse.begin(), sim_.reader.keywordUse.end(),
            [&](const KeywordUse& u) { return datafile::overrideOf(o, sim_.runDir(), u.fileName); });
        if (use == sim_.reader.keywordUse.end()) {
            const std::string close = datafile::closestKeyword(o.file, filesRead);
            report_.overrides.push_back(set + ": the case reads no file " + o.file +
                                        (close.empty() ? "" : "; did you mean " + close + "?"));
            continue;
        }
        // A file whose reading stopped has not been asked everything.
        if (cutShort_.count(use->upperName) > 0) continue;
        const std::string upper = datafile::toUpper(o.keyword);
        const bool asked = std::any_of(use->asked.begin(), use->asked.end(),
                                       [&](const std::string& a) { return datafile::toUpper(a) == upper; });
        if (asked) continue;
        // A keyword of the file kind read under other switches says under which.
        const FileKindKeywords* kind = fileKindOf(use->fileName);
        const KeywordEntry* entry = kind ? findKeyword(*kind, o.keyword) : nullptr;
        std::string why;
        if (entry && *entry->when) {
            why = " (it is read when " + std::string(entry->when) + ")";
        } else {
            const std::string close = datafile::closestKeyword(o.keyword, use->asked);
            if (!close.empty()) why = "; did you mean " + datafile::toLower(close) + "?";
        }
        report_.overrides.push_back(set + ": no reader asks for " + datafile::toLower(o.keyword) + " in " +
                                    o.file + " with the settings of this case" + why);
    }
}

CheckReport Checker::run() {
    using namespace datafile;
    RunState& r = sim_.run;
    // A run going on in the directory writes the same scratch files: the check waits for its end.
    std::string holder;
    if (sim_.io.runLock.acquire(sim_.runDir(), &holder) == RunDirectoryLock::Result::Busy) {
        report_.errors.push_back("error in case directory: a run is going on in it" +
                                 (holder.empty() ? std::string() : " (process " + holder + ")") +
                                 "; check the case when it has ended");
        report_.status = kCaseFails;
        report_.directoryBusy = true;
        return report_;
    }
    sim_.errors.ERRORINIT();
    r.logUnit = GETUN(sim_.io, kOutputUnitFirst, kOutputUnitEnd);
    FOPNTX(sim_.io, r.logUnit, logName_, "new", "del");
    MESSINI(sim_.io, false, true, r.logUnit);
    // Faults a reader can step over are gathered, so that one check reports them all.
    sim_.io.faults.collecting = true;

    const std::string keyFile = std::string(textfmt::trimRight(baseName_)) + ".kfl";
    if (present(keyFile) && step("key file " + keyFile, [&] { routines_.RDKEY(sim_, baseName_); }) &&
        present(soil::profileFileName(r.key.path, r.key.project)) &&
        step("profile " + soil::profileFileName(r.key.path, r.key.project), [&] { routines_.RDPFD(sim_); })) {
        checkSubRuns();
        checkWeather();
    }
    collectUnused();
    checkOverrides();
    report_.filesRead = static_cast<int>(sim_.reader.keywordUse.size());
    for (const datafile::KeywordUse& use : sim_.reader.keywordUse) report_.files.push_back(use.fileName);
    report_.keywordUse = sim_.reader.keywordUse;
    // The log gets the unused names of the report, in the warning form of a run's log.
    for (const std::string& u : report_.unused)
        tryWriteLine(sim_.io, r.logUnit, " WARNING from RDDATA: " + u);
    try {
        RDDTMP(sim_, GETUN(sim_.io, 10, 19));
    } catch (const Stop&) {
        // A reader that stopped may have left a scratch file open on its unit: the clean-up of a
        // stopped run closes such units and removes what is left. Files that cannot be removed
        // do not change the outcome of the check.
        datafile::removeScratchFiles(sim_);
    }
    closeUnit(sim_.io, r.logUnit);

    if (!report_.missing.empty() || !report_.errors.empty() || !report_.overrides.empty())
        report_.status = kCaseFails;
    else if (!report_.unused.empty())
        report_.status = kUnusedNamesOnly;
    return report_;
}

// Gives "1 error" but "0 errors" and "2 errors"; it suits only words that take a plain s.
std::string plural(std::size_t n, const std::string& word) {
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

}  // namespace

CheckReport checkCase(const fs::path& dir, const std::string& baseName, const CheckOptions& options) {
    Checker checker(dir, baseName, options);
    return checker.run();
}

std::vector<std::string> overrideProblems(const fs::path& dir, const std::string& baseName,
                                          const std::vector<datafile::KeywordOverride>& overrides) {
    if (overrides.empty()) return {};
    CheckOptions options;
    options.overrides = overrides;
    options.logName = "orvan_set.log";
    CheckReport report;
    {
        Checker checker(dir, baseName, options);
        report = checker.run();
    }
    std::error_code ec;
    if (!report.directoryBusy) fs::remove(dir / options.logName, ec);
    return report.overrides;
}

void printReport(std::ostream& out, const std::string& baseName, const CheckReport& report) {
    for (const std::string& m : report.missing) out << "missing file: " << m << "\n";
    for (const std::string& e : report.errors) out << e << "\n";
    for (const std::string& o : report.overrides) out << o << "\n";
    for (const std::string& u : report.unused) out << "unused: " << u << "\n";
    const char* verdict = report.status == kCaseStarts        ? "the case would start"
                          : report.status == kUnusedNamesOnly ? "the case would start, with unused names"
                                                              : "the case would not start";
    out << "check of " << baseName << ".kfl: " << plural(static_cast<std::size_t>(report.filesRead), "file")
        << " read, " << report.missing.size() << " missing, "
        << plural(report.errors.size() + report.overrides.size(), "error") << ", "
        << plural(report.unused.size(), "unused name") << ": " << verdict << "\n";
}

int runCheckCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                    const fs::path& dir, const std::vector<datafile::KeywordOverride>& overrides) {
    std::string baseName = "orvan";
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        out << "Usage: orvan check [-C dir] [--set file:keyword=value]... [name]\n"
               "  Reads the key file name.kfl (default: orvan.kfl) and every input file it names, without\n"
               "  running the case; reports missing files, the readers' errors and the names no reader "
               "uses.\n"
               "  Exit status: 0 the case would start, 1 only unused names, 2 a missing file or an error.\n";
        return kCaseStarts;
    }
    if (args.size() > 1 || (!args.empty() && args[0].rfind('-', 0) == 0)) {
        err << "Usage: orvan check [name]\n";
        return kCaseFails;
    }
    if (!args.empty()) baseName = keyFileBaseName(args[0]);
    CheckOptions options;
    options.overrides = overrides;
    const CheckReport report = checkCase(dir, baseName, options);
    printReport(out, baseName, report);
    return report.status;
}

}  // namespace orvan::check
