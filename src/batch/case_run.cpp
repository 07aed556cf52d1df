#include "batch/case_run.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>

#include "core/error_registry.hpp"
#include "core/stop.hpp"
#include "core/task.hpp"
#include "model/simulation.hpp"
#include "run/model_routines.hpp"

namespace orvan::batch {

namespace {

constexpr const char* kReportTag = "orvan-case-report 1";

SubRunBalance subRunBalance(const Simulation& sim);

// The model's routines, counting the days and accepted time steps of the actual pass.
class CountingRoutines : public OrvanRoutines {
  public:
    explicit CountingRoutines(CaseReport& report) : report_(report) {}

    void TIMER(int task, Simulation& sim) override {
        if (sim.run.IPASS == 2) {
            // A step is accepted unless the solver asks for it to be repeated or restarted.
            if (task == kRates && sim.run.REDOFLAG == 0 && sim.run.RESTARTFLAG == 0) ++report_.timeSteps;
            if (task == kIntegrate) ++report_.simulatedDays;
        }
        OrvanRoutines::TIMER(task, sim);
    }
    void SOIL(int task, Simulation& sim) override {
        if (task == kInitialise) soilStarted_ = true;
        OrvanRoutines::SOIL(task, sim);
        if (task == kFinish) report_.subRuns.push_back(subRunBalance(sim));
    }

    bool soilStarted() const { return soilStarted_; }

  private:
    CaseReport& report_;
    bool soilStarted_ = false;
};

SubRunBalance subRunBalance(const Simulation& sim) {
    const soil::WaterBalanceSums& b = sim.soil.task.balance;
    const soil::CumulativeWaterSums& c = b.cumulative;
    SubRunBalance s;
    s.rain = c.rainGross;
    s.runoff = c.runoff;
    s.evaporation = c.evaporationActual;
    s.transpiration = c.transpirationActual;
    s.bottomFlux = c.bottomFlux;
    s.drainage = c.drainageTotal + c.rapidDrainage;
    s.storageChange = b.storageFinal - b.storageInitial;
    s.balanceError = b.balanceError;
    return s;
}

// A message on one line: line ends become " | ", runs of blanks one blank.
std::string oneLine(const std::string& text) {
    std::string out;
    bool blank = false;
    for (char c : text) {
        if (c == '\n') {
            while (!out.empty() && out.back() == ' ') out.pop_back();
            if (!out.empty()) out += " | ";
            blank = true;
            continue;
        }
        if (c == '\r' || c == '\t') c = ' ';
        if (c == ' ') {
            if (!blank && !out.empty()) out += ' ';
            blank = true;
            continue;
        }
        blank = false;
        out += c;
    }
    while (!out.empty() && (out.back() == ' ' || out.back() == '|')) out.pop_back();
    return out;
}

// The fatal and error records of the registry: "ROUTINE code: summary".
std::vector<std::string> registeredErrors(const ErrorRegistry& errors) {
    std::vector<std::string> all;
    for (const ErrorRecord& r : errors.records()) {
        if (r.severity < kError) continue;
        all.push_back(oneLine(r.source) + " " + std::to_string(r.code) + ": " + oneLine(r.summary));
    }
    return all;
}

std::string firstRegisteredError(const ErrorRegistry& errors) {
    const std::vector<std::string> all = registeredErrors(errors);
    return all.empty() ? "simulation interrupted (see orvan.log)" : all.front();
}

std::vector<std::string> logLines(const Simulation& sim) {
    std::ifstream log(sim.resolve("orvan.log"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(log, line);) lines.push_back(line);
    return lines;
}

// The non-blank lines of a text, without leading and trailing blanks.
std::vector<std::string> textLines(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        const std::size_t a = line.find_first_not_of(" \t\r");
        if (a == std::string::npos) continue;
        out.push_back(line.substr(a, line.find_last_not_of(" \t\r") - a + 1));
    }
    return out;
}

// Whether a log line is the located message a stop adds after the library's own lines ("ERROR in
// RDSDOR: topsoil.sol:5: cofgen3 = ..."): the text after the routine begins with a file name and
// an optional line number, then ": ".
bool isLocatedError(const std::string& line) {
    const std::size_t afterRoutine = line.find(": ");
    if (afterRoutine == std::string::npos) return false;
    const std::string rest = line.substr(afterRoutine + 2);
    const std::size_t colon = rest.find(": ");
    return colon != std::string::npos && colon > 0 && rest.find(' ') > colon;
}

// The report of a stop, as the log holds it: from the last line of the log that begins the
// stop's message to the end (the data-file library follows its error line with the arguments of
// the call). A stop of the library whose message is a summary ("RDDATA: Variable name not in data
// file (COFGEN3)") or a short notice ("Fatal execution error") stands for the report from its
// "INPUT ERROR" heading, or from its last "ERROR in" line. Without either, the lines of the
// stop's message.
std::vector<std::string> stopReport(const std::string& stopText, const Simulation& sim) {
    std::vector<std::string> text;
    std::istringstream in(stopText);
    for (std::string line; std::getline(in, line);) text.push_back(line);
    text = textLines(text);
    const std::vector<std::string> log = logLines(sim);
    const auto from = [&](std::size_t i) {
        return textLines(std::vector<std::string>(log.begin() + static_cast<std::ptrdiff_t>(i), log.end()));
    };
    if (!text.empty())
        for (std::size_t i = log.size(); i-- > 0;)
            if (oneLine(log[i]) == oneLine(text.front())) return from(i);
    std::size_t lastError = log.size();
    for (std::size_t i = log.size(); i-- > 0;) {
        const std::string t = oneLine(log[i]);
        if (t == "INPUT ERROR") {
            std::size_t first = i + 1;
            if (first < log.size() && oneLine(log[first]).starts_with("===")) ++first;
            return from(first);
        }
        if (t.starts_with("ERROR in ") && !isLocatedError(t) && lastError == log.size()) lastError = i;
    }
    return lastError < log.size() ? from(lastError) : text;
}

// A stop of the data-file library shows a short notice on the screen ("Fatal execution error in
// RDDATA") and the reason in the log ("ERROR in RDDATA: Variable name not in data file"): the
// reason is the better message. The last such line of the log is taken.
std::string stopMessage(const std::string& stopText, const Simulation& sim) {
    std::string message = oneLine(stopText);
    if (!message.starts_with("Fatal execution error")) return message;
    std::string reason;
    for (const std::string& line : logLines(sim)) {
        const std::string text = oneLine(line);
        if (text.starts_with("ERROR in ")) reason = text;
    }
    return reason.empty() ? message : reason;
}

int runIn(Simulation& sim, const std::string& baseName, CaseReport& report, std::ostream& errorOut,
          const std::vector<datafile::KeywordOverride>& overrides = {}) {
    report = CaseReport{};
    sim.reader.overrides = overrides;
    CountingRoutines routines(report);
    int status = kRunStopped;
    try {
        status = ORVAN(sim, routines, baseName);
        if (status == kRunInterrupted) {
            report.message = firstRegisteredError(sim.errors);
            report.messages = registeredErrors(sim.errors);
        }
    } catch (const Stop& stop) {
        // The message has been written to the log and the screen by the routine that stopped.
        report.message = stopMessage(stop.summary(), sim);
        report.messages = stopReport(stop.what(), sim);
    } catch (const std::exception& e) {
        errorOut << " ORVAN stopped: " << e.what() << "\n";
        report.message = oneLine(e.what());
        report.messages = {report.message};
    }
    if (report.messages.empty() && !report.message.empty()) report.messages = {report.message};
    if (routines.soilStarted()) {
        report.balanceError = sim.soil.task.balance.balanceError;
        report.unconvergedSteps = sim.soil.task.quality.unconvergedSteps;
        report.largestBalanceError = sim.soil.task.quality.largestBalanceError;
    }
    for (const std::filesystem::path& p : sim.io.createdFiles) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(p, ec)) continue;
        if (std::find(report.files.begin(), report.files.end(), p) == report.files.end())
            report.files.push_back(p);
    }
    return status;
}

}  // namespace

int runCase(const std::string& baseName, CaseReport& report) {
    Simulation sim;
    return runIn(sim, baseName, report, std::cerr);
}

int runCase(const std::filesystem::path& dir, const std::string& baseName, CaseReport& report,
            std::istream& console, std::ostream& screen,
            const std::vector<datafile::KeywordOverride>& overrides, bool netcdf) {
    Simulation sim(dir, console, screen);
    sim.run.netcdfRequested = netcdf;
    return runIn(sim, baseName, report, screen, overrides);
}

std::string encodeReport(const CaseReport& report) {
    std::ostringstream out;
    out << kReportTag << "\n" << report.simulatedDays << "\n" << report.timeSteps << "\n";
    for (const std::optional<double>& v : {report.balanceError, report.largestBalanceError}) {
        if (v) {
            char buffer[40];
            std::snprintf(buffer, sizeof buffer, "%.17g", *v);
            out << buffer;
        }
        out << "\n";
    }
    out << report.unconvergedSteps << "\n" << oneLine(report.message) << "\n";
    for (const SubRunBalance& b : report.subRuns) {
        out << "subrun";
        for (double v : {b.rain, b.runoff, b.evaporation, b.transpiration, b.bottomFlux, b.drainage,
                         b.storageChange, b.balanceError}) {
            char buffer[40];
            std::snprintf(buffer, sizeof buffer, " %.17g", v);
            out << buffer;
        }
        out << "\n";
    }
    return out.str();
}

bool decodeReport(const std::string& text, CaseReport& report) {
    std::istringstream in(text);
    std::string tag, days, steps, balance, largest, unconverged, message;
    if (!std::getline(in, tag) || tag != kReportTag) return false;
    if (!std::getline(in, days) || !std::getline(in, steps) || !std::getline(in, balance) ||
        !std::getline(in, largest) || !std::getline(in, unconverged) || !std::getline(in, message))
        return false;
    CaseReport r;
    auto whole = [](const std::string& s, long long& v) {
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        return ec == std::errc() && p == s.data() + s.size();
    };
    if (!whole(days, r.simulatedDays) || !whole(steps, r.timeSteps) ||
        !whole(unconverged, r.unconvergedSteps))
        return false;
    auto real = [](const std::string& s, std::optional<double>& out) {
        if (s.empty()) return true;
        double v = 0.0;
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        if (ec != std::errc() || p != s.data() + s.size()) return false;
        out = v;
        return true;
    };
    if (!real(balance, r.balanceError) || !real(largest, r.largestBalanceError)) return false;
    r.message = message;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string tag;
        SubRunBalance b;
        if (!(fields >> tag >> b.rain >> b.runoff >> b.evaporation >> b.transpiration >> b.bottomFlux >>
              b.drainage >> b.storageChange >> b.balanceError) ||
            tag != "subrun")
            return false;
        r.subRuns.push_back(b);
    }
    report = r;
    return true;
}

}  // namespace orvan::batch
