#include "batch/case_run.hpp"

#include <charconv>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>

#include "run/error_registry.hpp"
#include "run/model_routines.hpp"
#include "run/simulation.hpp"
#include "run/stop.hpp"
#include "run/task.hpp"

namespace orvan::batch {

namespace {

constexpr const char* kReportTag = "orvan-case-report 1";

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
    }

    bool soilStarted() const { return soilStarted_; }

  private:
    CaseReport& report_;
    bool soilStarted_ = false;
};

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

// The first fatal or error record of the registry: "ROUTINE code: summary".
std::string firstRegisteredError(const ErrorRegistry& errors) {
    for (const ErrorRecord& r : errors.records()) {
        if (r.severity < kError) continue;
        return oneLine(r.source) + " " + std::to_string(r.code) + ": " + oneLine(r.summary);
    }
    return "simulation interrupted (see orvan.log)";
}

// A stop of the data-file library shows a short notice on the screen ("Fatal execution error in
// RDDATA") and the reason in the log ("ERROR in RDDATA: Variable name not in data file"): the
// reason is the better message. The last such line of the log is taken.
std::string stopMessage(const std::string& stopText, const Simulation& sim) {
    std::string message = oneLine(stopText);
    if (!message.starts_with("Fatal execution error")) return message;
    std::ifstream log(sim.resolve("orvan.log"));
    std::string reason;
    for (std::string line; std::getline(log, line);) {
        const std::string text = oneLine(line);
        if (text.starts_with("ERROR in ")) reason = text;
    }
    return reason.empty() ? message : reason;
}

}  // namespace

int runCase(const std::string& baseName, CaseReport& report) {
    report = CaseReport{};
    Simulation sim;
    CountingRoutines routines(report);
    int status = kRunStopped;
    try {
        status = ORVAN(sim, routines, baseName);
        if (status == kRunInterrupted) report.message = firstRegisteredError(sim.errors);
    } catch (const Stop& stop) {
        // The message has been written to the log and the screen by the routine that stopped.
        report.message = stopMessage(stop.what(), sim);
    } catch (const std::exception& e) {
        std::cerr << " ORVAN stopped: " << e.what() << "\n";
        report.message = oneLine(e.what());
    }
    if (routines.soilStarted()) report.balanceError = sim.soil.task.balance.balanceError;
    return status;
}

std::string encodeReport(const CaseReport& report) {
    std::ostringstream out;
    out << kReportTag << "\n" << report.simulatedDays << "\n" << report.timeSteps << "\n";
    if (report.balanceError) {
        char buffer[40];
        std::snprintf(buffer, sizeof buffer, "%.17g", *report.balanceError);
        out << buffer;
    }
    out << "\n" << oneLine(report.message) << "\n";
    return out.str();
}

bool decodeReport(const std::string& text, CaseReport& report) {
    std::istringstream in(text);
    std::string tag, days, steps, balance, message;
    if (!std::getline(in, tag) || tag != kReportTag) return false;
    if (!std::getline(in, days) || !std::getline(in, steps) || !std::getline(in, balance) ||
        !std::getline(in, message))
        return false;
    CaseReport r;
    auto whole = [](const std::string& s, long long& v) {
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        return ec == std::errc() && p == s.data() + s.size();
    };
    if (!whole(days, r.simulatedDays) || !whole(steps, r.timeSteps)) return false;
    if (!balance.empty()) {
        double v = 0.0;
        auto [p, ec] = std::from_chars(balance.data(), balance.data() + balance.size(), v);
        if (ec != std::errc() || p != balance.data() + balance.size()) return false;
        r.balanceError = v;
    }
    r.message = message;
    report = r;
    return true;
}

}  // namespace orvan::batch
