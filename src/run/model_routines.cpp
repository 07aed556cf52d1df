#include "run/model_routines.hpp"

#include "crop/crop_output.hpp"
#include "crop/detailed_crop.hpp"
#include "crop/grass.hpp"
#include "crop/simple_crop.hpp"
#include "irrigation/irrig.hpp"
#include "irrigation/schedule_output.hpp"
#include "run/crop_binding.hpp"
#include "run/node_arrays.hpp"
#include "run/rdkey.hpp"
#include "model/simulation.hpp"
#include "core/task.hpp"
#include "run/timer.hpp"
#include "soil/rdpfd.hpp"
#include "soil/run_quality.hpp"
#include "soil/soil.hpp"
#include "textfmt/fixed_format.hpp"
#include "weather/meteo.hpp"

namespace orvan {

void OrvanRoutines::RDKEY(Simulation& sim, const std::string& baseName) {
    orvan::RDKEY(sim, baseName);
    // A weather file missing for a later year would otherwise stop the run in that year.
    weather::requireWeatherFiles(sim);
}

void OrvanRoutines::RDPFD(Simulation& sim) {
    const KeySettings& key = sim.run.key;
    const std::string profileFile = soil::profileFileName(key.path, key.project);
    soil::RDPFD(sim, profileFile, sim.soil.profile);
    growNodeArrays(sim, sim.soil.profile.numnod);
    // With scaling of the soil hydraulic functions every realisation is a sub-run of its own.
    if (sim.soil.profile.swscal == 1) {
        sim.run.NRUNS = sim.soil.profile.nscale;
        checkSubRunsOfThePeriod(sim, sim.run.NRUNS, "file " + profileFile, "nscale");
    } else {
        checkSubRunsOfThePeriod(sim, sim.run.NRUNS,
                                "key-file " + std::string(textfmt::trimRight(key.basename)) + ".kfl",
                                key.subRunListKeyword);
    }
}

void OrvanRoutines::TIMER(int task, Simulation& sim) {
    orvan::TIMER(task, sim);
}

void OrvanRoutines::SOIL(int task, Simulation& sim) {
    if (task == kRates) {
        // The soil part takes the day's forcing of the weather and irrigation parts on the first
        // step of the day, and the net rain rate of the step (sub-day periods) on every step.
        const weather::DailyForcing& weather = sim.meteo.forcing;
        soil::DayForcing& day = sim.soil.task.forcing;
        if (sim.run.FLDAYSTART == 1) {
            day.GROSSRAIN = weather.GROSSRAIN;
            day.DAYNETRAIN = weather.DAYNETRAIN;
            day.grossIrrigation = sim.run.irrigationAmount;  // the day's depth (cm) over one day
            sim.solute.IRRCONC = sim.run.irrigationConcentration;
            day.IRRFLUX = weather.IRRFLUX;
            day.PEVA = weather.PEVA;
            day.TRPOT = sim.run.TRPOT;
        }
        day.NETRAIN = weather.NETRAIN;
    }
    soilProcesses_.bind(sim);
    if (task == kInitialise) soilStarted_ = true;
    soil::SOIL(task, sim, soilProcesses_);
    // A crop still growing when the sub-run ends closes its own file (sw1fil = 0) with it, and
    // its scheduled-irrigation file in any case.
    if (task == kFinish) {
        crop::closeCropOutput(sim, true);
        irrigation::closeScheduleOutput(sim);
    }
}

void OrvanRoutines::IRRIG(int task, Simulation& sim) {
    irrigation::IRRIG(task, sim);
}

void OrvanRoutines::CROPS(int task, Simulation& sim) {
    crop::CROPS(task, sim);
}

void OrvanRoutines::CROPD(int task, Simulation& sim) {
    crop::CROPD(task, sim);
}

void OrvanRoutines::GRASS(int task, Simulation& sim) {
    crop::GRASS(task, sim);
}

void OrvanRoutines::endOfRun(Simulation& sim) {
    if (soilStarted_) soil::reportRunQuality(sim);
}

void OrvanRoutines::closeOutputFiles(Simulation& sim) {
    // Balance, profile and crop files kept open over all sub-runs (sw1fil = 1), the files for
    // external models, and a scheduled-irrigation file of a run interrupted during a crop close
    // with the run.
    output::closeSoilOutput(sim);
    crop::closeCropOutput(sim, false);
    irrigation::closeScheduleOutput(sim);
    output::closeExternalOutput(sim);
}

void OrvanRoutines::METEO(Simulation& sim) {
    const KeySettings& key = sim.run.key;
    const soil::SoilProfile& profile = sim.soil.profile;
    weather::MeteoSettings settings;
    settings.path = key.path;
    settings.metfil = key.metfil;
    settings.lat = key.lat;
    settings.alt = key.alt;
    settings.swetr = key.swetr;
    settings.swrai = key.swrai;
    settings.swcfbs = profile.swcfbs;
    settings.cfbs = profile.cfbs;
    // The method of soil heat decides which temperatures the weather file must hold.
    settings.swshf = key.swhea == 1 ? sim.heat.settings.swshf : 0;
    settings.crop = cropWeatherParameters(sim);
    weather::METEO(sim, settings);
}

}  // namespace orvan
