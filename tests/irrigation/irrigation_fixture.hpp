#pragma once
// Irrigation driven the way the main loop drives it, in a run directory of its own: the actual
// pass of sub-run 1 in 2016, a soil column of 10 compartments of 5 cm (one loam layer) at a
// uniform head, and the crops of the calendar (simple crops of the crop fixture) with their
// scheduling files.
#include <string>

#include "crop/crop_fixture.hpp"
#include "irrigation/irrig.hpp"
#include "irrigation/schedule_output.hpp"
#include "core/dates.hpp"
#include "core/task.hpp"
#include "model/hydraulics.hpp"
#include "soil/initsol.hpp"
#include "soil/soil_fixtures.hpp"

namespace orvan::testing {

// A scheduling file: water at the soil surface without solute, then the criteria lines.
inline std::string capFile(const std::string& criteria) {
    return "isuas = 1\ncirrs = 0.0\n" + criteria;
}

// Criterion 4 (dwa mm) with depth criterion 2 (dI mm), one stage each.
inline std::string depletionSchedule(const std::string& dwa, const std::string& dI) {
    return capFile("tcs1 = 0\ntcs2 = 0\ntcs3 = 0\ntcs4 = 1\ndvs_tc4 = 1*0.0\ndwa = 1*" + dwa +
                   "\ntcs5 = 0\nDCS1 = 0\nDCS2 = 1\ndvs_dc2 = 1*0.0\ndI = 1*" + dI + "\n");
}

struct IrrigationRun : CropRun {
    IrrigationRun() {
        RunState& r = sim.run;
        r.IPASS = 2;
        r.AGYEAR = 2016;
        r.key.fmay = 1;
        soil::SoilProfile& p = sim.soil.profile;
        soil::testing::setUniformColumn(p, 10, 5.0);
        soil::testing::setFunctionLayer(p.layers[1], {0.05, 0.45, 10.0, 0.02, 0.5, 2.0});
        soil::computeGeometry(p);
        soil::testing::setDryingBranch(p, sim.soil.water);
        heads(-100.0);
        crop::CropParameters& c = sim.crop.present;
        c.hlim3h = -400.0;
        c.hlim3l = -800.0;
        c.hlim4 = -8000.0;
    }
    void heads(double h) {
        for (int i = 1; i <= sim.soil.profile.numnod; ++i) sim.soil.water.H[i] = h;
    }
    // Available water (cm) below field capacity at head h in the top `depth` cm.
    double deficit(double h, double depth) const {
        return (soil::THENODE(sim.soil.profile, sim.soil.water, 1, -100.0) -
                soil::THENODE(sim.soil.profile, sim.soil.water, 1, h)) *
               depth;
    }
    // Calendar entry icrop of the present sub-run (a simple crop) with its scheduling file (none
    // when capText is empty) and date 3 on day `date3` of 2016.
    void scheduledCrop(int icrop, const std::string& capText, int date3 = 1) {
        crop(icrop, CropLines{});
        RunState& r = sim.run;
        CalendarCrop& c = r.calendar.crops[static_cast<std::size_t>(r.IRUN)][icrop];
        c = r.calendar.crops[1][icrop];
        c.start = {1, 2016};
        c.scheduleStart = {date3, 2016};
        c.scheduleFile = capText.empty() ? "" : "sched" + std::to_string(icrop);
        if (!capText.empty()) dir.write(c.scheduleFile + ".cap", capText);
        r.CROPTYPE[icrop][r.IRUN] = 1;
    }
    // Crop icrop starts on `daynr` (the crop's task 1, then IRRIG task 2), rooted to `rd` cm, in
    // its scheduling period from today when `scheduling`.
    void startCrop(int icrop, int daynr, double rd = 30.0, bool scheduling = true) {
        RunState& r = sim.run;
        start(icrop, daynr);
        r.CROPFLAG = 2;
        r.CROPINIT = 1;
        r.RD = rd;
        r.ZROOT = -rd;
        r.SCHEDSTOP = scheduling ? 2 : 1;
        irrigation::IRRIG(kRates, sim);
    }
    // The crop ends today with `status`: IRRIG task 4, then bare soil from the next day on.
    void endCrop(int status) {
        RunState& r = sim.run;
        r.CROPSTATUS = status;
        irrigation::IRRIG(kFinish, sim);
        r.CROPSTATUS = 0;
        r.CROPFLAG = 1;
        r.CROPINIT = 0;
        r.SCHEDSTOP = 1;
        r.ZROOT = 0.0;
    }
    // IRRIG task 3 of day `daynr`; returns IRRDEPTH (cm).
    double irrigate(int daynr) {
        sim.run.DAYNR = daynr;
        irrigation::IRRIG(kIntegrate, sim);
        ++sim.run.DAYCROP;
        return sim.run.irrigationAmount;
    }
};

}  // namespace orvan::testing
