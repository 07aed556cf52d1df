/*
 * Passes the present crop's parameters to the weather and soil parts. Both functions read
 * sim.crop.present; the weather side falls back to defaults without a crop, while root extraction
 * also takes the rooting depth, time step and potential transpiration from the simulation, so
 * these must be set before it is called.
 */
#include "run/crop_binding.hpp"

#include "datafile/messages.hpp"
#include "model/simulation.hpp"
#include "soil/rootex.hpp"
#include "textfmt/fixed_format.hpp"

namespace orvan {

namespace {

// A depth in cm with one decimal, without blanks.
std::string depthText(double cm) {
    // The number is right-justified in 12 positions, so 120 comes with leading blanks, which are
    // cut to give "120.0".
    const std::string text = textfmt::F(cm, 12, 1);
    return text.substr(text.find_first_not_of(' '));
}

}  // namespace

weather::CropWeatherParameters cropWeatherParameters(const Simulation& sim) {
    weather::CropWeatherParameters w;
    if (sim.run.CROPFLAG != 2) return w;
    const crop::CropParameters& c = sim.crop.present;
    w.kdif = c.kdif;
    w.kdir = c.kdir;
    w.cofab = c.cofab;
    w.rsc = c.rsc;
    w.swgc = c.swgc;
    w.swcf = c.swcf;
    w.idev = c.idev;
    return w;
}

void rootExtraction(Simulation& sim) {
    const crop::CropParameters& c = sim.crop.present;
    soil::RootExtractionInput in;
    in.ZROOT = sim.run.ZROOT;
    in.TRPOT = sim.soil.task.forcing.TRPOT;
    in.dt = sim.run.DT;
    in.crop = {c.hlim1, c.hlim2u, c.hlim2l, c.hlim3h, c.hlim3l,       c.hlim4,
               c.adcrh, c.adcrl,  c.ecmax,  c.ecslop, c.rdctb.values, sim.run.RDMAX};
    // With solute transport off the concentrations stay as the input's default.
    if (sim.run.key.swsolu == 1) in.concentration = sim.solute.CML;
    const soil::RootZone zone = soil::ROOTEX(sim.soil.profile, sim.soil.water, in);
    // Extraction runs every time step; the flag keeps the warning from being repeated at each one.
    if (zone.belowProfile && !sim.crop.rootsBelowProfileLogged) {
        sim.crop.rootsBelowProfileLogged = true;
        const RunState& r = sim.run;
        const std::string crop = r.calendar.crop(r.IRUN, r.ICROP).cropFile;
        // ZROOT is negative below the surface, so its sign is turned: -150 is shown as 150.0.
        datafile::WARNING(sim.io, "ROOTEX",
                          "the rooting depth of crop " + crop + " (" + depthText(-r.ZROOT) +
                              " cm) lies below the bottom of the soil profile (" +
                              depthText(zone.profileDepth) +
                              " cm); the roots take up water from the whole profile");
    }
}

}  // namespace orvan
