#include <sstream>
#include <stdexcept>
#include <string>

#include "core/stop.hpp"
#include "core/task.hpp"
#include "datafile/keyword_use.hpp"
#include "datafile/messages.hpp"
#include "datafile/rddata.hpp"
#include "datafile/units.hpp"
#include "model/simulation.hpp"
#include "run/routines.hpp"
#include "run/run_loop.hpp"
#include "textfmt/fixed_format.hpp"

namespace orvan {

void ModelRoutines::RDKEY(Simulation&, const std::string&) {}
void ModelRoutines::RDPFD(Simulation&) {}
// Without a clock of its own the seam runs one day of one time step.
void ModelRoutines::TIMER(int task, Simulation& sim) {
    if (task == kRates) sim.run.FLDAYEND = 1;
    if (task == kIntegrate) sim.run.FLRUNEND = 1;
}
void ModelRoutines::SOIL(int, Simulation&) {}
void ModelRoutines::IRRIG(int, Simulation&) {}
void ModelRoutines::CROPS(int, Simulation&) {}
void ModelRoutines::CROPD(int, Simulation&) {}
void ModelRoutines::GRASS(int, Simulation&) {}
void ModelRoutines::METEO(Simulation&) {}
void ModelRoutines::endOfRun(Simulation&) {}
void ModelRoutines::closeOutputFiles(Simulation&) {}

void NOCROP(double& ZROOT, double& LAI, double& CFH, int& CROPINIT) {
    ZROOT = 0.0;
    LAI = 0.0;
    CFH = 0.0;
    CROPINIT = 0;
}

namespace {

constexpr const char* kLogFile = "ORVAN.LOG";
constexpr const char* kMarkerFile = "Orvan.oke";

// The crop routine of the present calendar entry.
void callCrop(ModelRoutines& routines, Simulation& sim, int task) {
    RunState& r = sim.run;
    switch (r.CROPTYPE[r.ICROP][r.IRUN]) {
        case 1:
            routines.CROPS(task, sim);
            break;
        case 2:
            routines.CROPD(task, sim);
            break;
        case 3:
            routines.GRASS(task, sim);
            break;
        default:
            break;
    }
}

bool failed(const Simulation& sim) {
    return sim.errors.GETERRORSTATUS() != 0;
}

// Start of a pass: the clock, and in the actual pass the soil and the fixed irrigation of the
// sub-run; false when the error status ends the run.
bool startPass(Simulation& sim, ModelRoutines& routines) {
    const bool actual = sim.run.IPASS == 2;
    routines.TIMER(kInitialise, sim);
    if (actual) {
        routines.SOIL(kInitialise, sim);
        if (failed(sim)) return false;
        routines.IRRIG(kInitialise, sim);
    }
    return true;
}

// One day of a pass, from the crop start to the clock's end of day; false when the error
// status ends the run.
bool runDayOfPass(Simulation& sim, ModelRoutines& routines) {
    RunState& r = sim.run;
    const bool actual = r.IPASS == 2;
    // Crop start, or bare soil.
    if (r.CROPFLAG == 2 && r.CROPINIT == 0) {
        r.CROPINIT = 1;
        callCrop(routines, sim, kInitialise);
        r.ZROOT = -r.RD;
        if (actual) routines.IRRIG(kRates, sim);
    } else if (r.CROPFLAG == 1) {
        NOCROP(r.ZROOT, r.LAI, r.CFH, r.CROPINIT);
    }
    // Irrigation and weather of the day.
    if (actual && (r.fixedIrrigationOn != 0 || r.scheduledIrrigationOn != 0)) {
        routines.IRRIG(kIntegrate, sim);
    } else {
        r.irrigationAmount = 0.0;
        r.irrigationKind = 0;
        r.irrigationConcentration = 0.0;
    }
    routines.METEO(sim);
    r.FLDAYSTART = 1;
    // Time steps until the day ends at midnight.
    while (r.FLDAYEND == 0) {
        if (actual) {
            routines.SOIL(kRates, sim);
            if (failed(sim)) return false;
        }
        routines.TIMER(kRates, sim);
    }
    // Crop day: no water stress in the potential pass.
    if (r.CROPFLAG == 2) {
        if (!actual) r.TRACT = r.TRPOT;
        callCrop(routines, sim, kRates);
        r.ZROOT = -r.RD;
        // Every crop end closes the crop's irrigation, maturity included.
        if (actual && r.CROPSTATUS > 0) routines.IRRIG(kFinish, sim);
    }
    if (actual) {
        routines.SOIL(kIntegrate, sim);
        if (failed(sim)) return false;
        if (r.CROPINIT == 1) callCrop(routines, sim, kIntegrate);
    }
    routines.TIMER(kIntegrate, sim);
    return true;
}

// End of a pass: the soil closes the actual pass; false when the error status ends the run.
bool finishPass(Simulation& sim, ModelRoutines& routines) {
    if (sim.run.IPASS == 2) {
        routines.SOIL(kFinish, sim);
        if (failed(sim)) return false;
    }
    return true;
}

// One whole pass of one sub-run; false when the error status ends the run.
bool runPass(Simulation& sim, ModelRoutines& routines) {
    if (!startPass(sim, routines)) return false;
    do {
        if (!runDayOfPass(sim, routines)) return false;
    } while (sim.run.FLRUNEND != 1);
    return finishPass(sim, routines);
}

// Takes the lock of the run directory for the run; a run already active there stops this one
// at once, before it touches any file of the directory.
void lockRunDirectory(Simulation& sim) {
    std::string holder;
    if (sim.io.runLock.acquire(sim.runDir(), &holder) != datafile::RunDirectoryLock::Result::Busy) return;
    const std::string line = " ERROR: another ORVAN run is active in directory " + sim.runDir().string() +
                             " (lock file " + datafile::kRunLockFile +
                             (holder.empty() ? std::string() : " held by process " + holder) +
                             "); this run stops without touching its files";
    sim.screen() << line << "\n";
    sim.screen().flush();
    throw Stop(line.substr(1));
}

}  // namespace

RunLoop::RunLoop(Simulation& sim, ModelRoutines& routines) : sim_(sim), routines_(routines) {}

RunLoop::~RunLoop() {
    if (locked_) sim_.io.runLock.release();
}

bool RunLoop::interrupted() const {
    return failed(sim_);
}

// Runs one step of the loops. A stop ends the run where it is: the scratch files of the reader
// go as at a normal end. While input is read, a stop on a missing keyword is often a misspelt
// one: the unused names close to a name that was asked and not found follow the stop message.
template <class Step>
auto RunLoop::guarded(Step step, bool whileReading) {
    if (ended_) throw std::logic_error("the run has ended");
    try {
        return step();
    } catch (const Stop&) {
        ended_ = true;
        if (whileReading)
            datafile::writeUnusedKeywords(
                sim_.io, sim_.run.logUnit,
                datafile::unusedKeywords(sim_.io, sim_.reader, datafile::UnusedScope::CloseToAbsent));
        datafile::removeScratchFiles(sim_);
        throw;
    } catch (...) {
        ended_ = true;
        datafile::removeScratchFiles(sim_);
        throw;
    }
}

void RunLoop::start(const std::string& baseName) {
    if (started_) throw std::logic_error("the run has started already");
    started_ = true;
    lockRunDirectory(sim_);
    locked_ = true;
    guarded(
        [&] {
            using namespace datafile;
            RunState& r = sim_.run;
            // Start of the run.
            DELFIL(sim_.io, kMarkerFile, false);
            sim_.screen() << "\n Running ORVAN ....\n";
            sim_.errors.ERRORINIT();
            r.logUnit = GETUN(sim_.io, datafile::kOutputUnitFirst, datafile::kOutputUnitEnd);
            FOPNTX(sim_.io, r.logUnit, kLogFile, "new", "del");
            MESSINI(sim_.io, false, true, r.logUnit);
            routines_.RDKEY(sim_, baseName);
            routines_.RDPFD(sim_);
            r.CROPOUTOPEN = 0;
            r.IRUN = 1;
        },
        true);
}

void RunLoop::endLoops(int failedPass) {
    // The loop counters as the loops leave them: the pass after the one that failed.
    if (failedPass != 0) sim_.run.IPASS = failedPass + 1;
    actualOpen_ = false;
    loopsDone_ = true;
}

bool RunLoop::nextDay() {
    if (!started_) throw std::logic_error("the run has not started");
    return guarded(
        [&] {
            RunState& r = sim_.run;
            if (loopsDone_) return false;
            if (actualOpen_) {
                if (r.FLRUNEND != 1) return true;
                actualOpen_ = false;
                const bool ok = finishPass(sim_, routines_);
                r.IPASS = 3;
                if (!ok) {
                    endLoops(0);
                    return false;
                }
                ++r.IRUN;
            }
            if (r.IRUN > r.NRUNS) {
                endLoops(0);
                return false;
            }
            r.IPASS = 1;
            if (!runPass(sim_, routines_)) {
                endLoops(1);
                return false;
            }
            r.IPASS = 2;
            if (!startPass(sim_, routines_)) {
                endLoops(2);
                return false;
            }
            actualOpen_ = true;
            return true;
        },
        true);
}

void RunLoop::runDay() {
    if (!actualOpen_ || sim_.run.FLRUNEND == 1) throw std::logic_error("no day of the actual pass is due");
    guarded(
        [&] {
            if (!runDayOfPass(sim_, routines_)) endLoops(2);
        },
        true);
}

RunOutcome RunLoop::end() {
    if (!started_) throw std::logic_error("the run has not started");
    return guarded(
        [&] {
            using namespace datafile;
            RunState& r = sim_.run;
            std::ostream& screen = sim_.screen();
            if (actualOpen_) {
                // Ended before its last day, or after its last day before the loops moved on.
                actualOpen_ = false;
                const bool ok = finishPass(sim_, routines_);
                r.IPASS = 3;
                if (ok) ++r.IRUN;
            }
            loopsDone_ = true;
            // Reading is over: the names of the data files that no reader asked for.
            writeUnusedKeywords(sim_.io, r.logUnit, unusedKeywords(sim_.io, sim_.reader));

            // End of the run.
            routines_.endOfRun(sim_);
            const bool interrupted = failed(sim_);
            if (interrupted) {
                std::ostringstream report;
                sim_.errors.WRITEERRORS(report);
                std::istringstream lines(report.str());
                for (std::string line; std::getline(lines, line);) writeLine(sim_.io, r.logUnit, line);
            }
            routines_.closeOutputFiles(sim_);
            screen << "\n";
            const std::string version(textfmt::trimRight(r.versionText));
            if (interrupted) {
                MESSWRT(sim_.io, version, " : simulation interrupted, see message above !!");
                screen << "  " << version << " : simulation interrupted, verify log-file !!\n";
            } else {
                const std::string line = "  " + version + " : simulation succesfully terminated!";
                int unit = GETUN(sim_.io, datafile::kOutputUnitFirst, datafile::kOutputUnitEnd);
                FOPNTX(sim_.io, unit, kMarkerFile, "new", "del");
                writeLine(sim_.io, unit, line);
                closeUnit(sim_.io, unit);
                MESSWRT(sim_.io, version, " simulation succesfully terminated!");
                // The marker and the log keep their text, which calling programs may look for;
                // the screen is spelt right.
                screen << "  " << version << " : simulation successfully terminated!\n";
            }
            RDDTMP(sim_, GETUN(sim_.io, 10, 19));
            closeUnit(sim_.io, r.logUnit);
            screen.flush();
            ended_ = true;
            sim_.io.runLock.release();
            locked_ = false;
            return interrupted ? kRunInterrupted : kRunCompleted;
        },
        false);
}

RunOutcome ORVAN(Simulation& sim, ModelRoutines& routines, const std::string& baseName) {
    RunLoop loop(sim, routines);
    loop.start(baseName);
    while (loop.nextDay()) loop.runDay();
    return loop.end();
}

}  // namespace orvan
