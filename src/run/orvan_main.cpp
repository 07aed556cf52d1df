#include <sstream>
#include <string>

#include "datafile/keyword_use.hpp"
#include "datafile/messages.hpp"
#include "datafile/rddata.hpp"
#include "datafile/units.hpp"
#include "run/routines.hpp"
#include "run/simulation.hpp"
#include "run/stop.hpp"
#include "run/task.hpp"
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

// One pass of one sub-run; false when the error status ends the run.
bool runPass(Simulation& sim, ModelRoutines& routines) {
    RunState& r = sim.run;
    const bool actual = r.IPASS == 2;
    routines.TIMER(kInitialise, sim);
    if (actual) {
        routines.SOIL(kInitialise, sim);
        if (failed(sim)) return false;
        routines.IRRIG(kInitialise, sim);
    }
    do {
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
    } while (r.FLRUNEND != 1);
    if (actual) {
        routines.SOIL(kFinish, sim);
        if (failed(sim)) return false;
    }
    return true;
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

// Releases the lock of the run directory at any end of the run.
struct RunDirectoryRelease {
    datafile::IoState& io;
    ~RunDirectoryRelease() { io.runLock.release(); }
};

RunOutcome runInLockedDirectory(Simulation& sim, ModelRoutines& routines, const std::string& baseName);

}  // namespace

RunOutcome ORVAN(Simulation& sim, ModelRoutines& routines, const std::string& baseName) {
    lockRunDirectory(sim);
    const RunDirectoryRelease release{sim.io};
    try {
        return runInLockedDirectory(sim, routines, baseName);
    } catch (...) {
        // A stop ends the run where it is: the scratch files of the reader go as at a normal end.
        datafile::removeScratchFiles(sim);
        throw;
    }
}

namespace {

RunOutcome runInLockedDirectory(Simulation& sim, ModelRoutines& routines, const std::string& baseName) {
    using namespace datafile;
    RunState& r = sim.run;
    std::ostream& screen = sim.screen();

    // Start of the run.
    DELFIL(sim.io, kMarkerFile, false);
    screen << "\n Running ORVAN ....\n";
    sim.errors.ERRORINIT();
    r.logUnit = GETUN(sim.io, datafile::kOutputUnitFirst, datafile::kOutputUnitEnd);
    FOPNTX(sim.io, r.logUnit, kLogFile, "new", "del");
    MESSINI(sim.io, false, true, r.logUnit);
    try {
        routines.RDKEY(sim, baseName);
        routines.RDPFD(sim);
        r.CROPOUTOPEN = 0;

        // Sub-runs and passes.
        for (r.IRUN = 1; r.IRUN <= r.NRUNS; ++r.IRUN) {
            bool ok = true;
            for (r.IPASS = 1; r.IPASS <= 2 && ok; ++r.IPASS) ok = runPass(sim, routines);
            if (!ok) break;
        }
    } catch (const Stop&) {
        // A stop on a missing keyword is often a misspelt one: the unused names close to a
        // name that was asked and not found follow the stop message.
        writeUnusedKeywords(sim.io, r.logUnit,
                            unusedKeywords(sim.io, sim.reader, UnusedScope::CloseToAbsent));
        throw;
    }
    // Reading is over: the names of the data files that no reader asked for.
    writeUnusedKeywords(sim.io, r.logUnit, unusedKeywords(sim.io, sim.reader));

    // End of the run.
    if (!failed(sim)) routines.endOfRun(sim);
    const bool interrupted = failed(sim);
    if (interrupted) {
        std::ostringstream report;
        sim.errors.WRITEERRORS(report);
        std::istringstream lines(report.str());
        for (std::string line; std::getline(lines, line);) writeLine(sim.io, r.logUnit, line);
    }
    routines.closeOutputFiles(sim);
    screen << "\n";
    const std::string version(textfmt::trimRight(r.versionText));
    if (interrupted) {
        MESSWRT(sim.io, version, " : simulation interrupted, see message above !!");
        screen << "  " << version << " : simulation interrupted, verify log-file !!\n";
    } else {
        const std::string line = "  " + version + " : simulation succesfully terminated!";
        int unit = GETUN(sim.io, datafile::kOutputUnitFirst, datafile::kOutputUnitEnd);
        FOPNTX(sim.io, unit, kMarkerFile, "new", "del");
        writeLine(sim.io, unit, line);
        closeUnit(sim.io, unit);
        MESSWRT(sim.io, version, " simulation succesfully terminated!");
        screen << line << "\n";
    }
    RDDTMP(sim, GETUN(sim.io, 10, 19));
    closeUnit(sim.io, r.logUnit);
    screen.flush();
    return interrupted ? kRunInterrupted : kRunCompleted;
}

}  // namespace

}  // namespace orvan
