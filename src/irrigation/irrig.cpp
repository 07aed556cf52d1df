/*
 * Sets the irrigation amount, concentration and kind of each simulated day. IRRIG is the entry
 * point, and its task chooses between the start of a sub-run, the start of a crop, a day and the
 * end of a crop. A fixed event of the day comes first; without a fixed amount, the schedule of the
 * growing crop is evaluated, subject to a lock-out after the last scheduled irrigation. The
 * schedule is set at crop start and reset at crop end, so a crop must be started before its days
 * are run.
 */
#include "irrigation/irrig.hpp"

#include <cmath>

#include "model/crop_state.hpp"
#include "datafile/messages.hpp"
#include "irrigation/criteria.hpp"
#include "irrigation/rdcap.hpp"
#include "irrigation/rdirg.hpp"
#include "irrigation/root_zone.hpp"
#include "irrigation/schedule_output.hpp"
#include "core/dates.hpp"
#include "model/simulation.hpp"
#include "core/task.hpp"
#include "model/hydraulics.hpp"
#include "textfmt/fixed_format.hpp"

namespace orvan::irrigation {

namespace {

constexpr int kLockOutDays = 3;

void startSubRun(Simulation& sim) {
    RunState& r = sim.run;
    IrrigationState& s = sim.irrigation;
    const std::string& irgfil = r.key.irgfil[static_cast<std::size_t>(r.IRUN)];
    // Cleared first because RDIRG is not called when the file name is blank, and the events of the
    // sub-run before would otherwise stay in force.
    s.fixed.events.clear();
    r.fixedIrrigationOn = textfmt::trimRight(irgfil).empty() ? 0 : 1;
    if (r.fixedIrrigationOn == 1) RDIRG(sim, irrigationFileName(r.key.path, irgfil), s.fixed);
    // No crop of this sub-run has started yet.
    r.scheduledIrrigationOn = 0;
    s.schedule = IrrigationSchedule{};
}

// Log lines of a schedule that will not do what its file may seem to say.
void warnAboutSchedule(Simulation& sim, const std::string& fileName, const CalendarCrop& crop) {
    const IrrigationSchedule& s = sim.irrigation.schedule;
    const std::string name(textfmt::trimRight(fileName));
    if (s.timing != kNoTiming && s.depth == kNoDepth)
        datafile::WARNING(sim.io, "IRRIG",
                          name +
                              " has a timing criterion but no depth criterion: scheduled irrigations "
                              "of crop " +
                              crop.cropFile + " have depth 0");
    if (s.atDvsZero)
        datafile::MESSWRT(sim.io, "IRRIG",
                          "grass has no development stage: the criteria of " + name +
                              " take their first stage (DVS 0) for the whole crop");
    const bool beforeStart =
        FROMTO(crop.start.daynr, crop.start.year, crop.scheduleStart.daynr, crop.scheduleStart.year) < 0;
    const bool afterEnd =
        FROMTO(crop.end.daynr, crop.end.year, crop.scheduleStart.daynr, crop.scheduleStart.year) > 0;
    if (beforeStart || afterEnd)
        datafile::WARNING(sim.io, "IRRIG",
                          "scheduled irrigation of crop " + crop.cropFile + " starts on " +
                              calendarDateText(crop.scheduleStart) + " (date 3), outside the crop's dates " +
                              calendarDateText(crop.start) + " - " + calendarDateText(crop.end) +
                              ": it is never scheduled");
}

void startCrop(Simulation& sim) {
    RunState& r = sim.run;
    IrrigationState& s = sim.irrigation;
    const CalendarCrop& crop = r.calendar.crop(r.IRUN, r.ICROP);
    // A crop without a scheduling file is not scheduled with the settings of the crop before it.
    s.schedule = IrrigationSchedule{};
    r.scheduledIrrigationOn = textfmt::trimRight(crop.scheduleFile).empty() ? 0 : 1;
    if (r.scheduledIrrigationOn == 1) {
        const std::string fileName = scheduleFileName(r.key.path, crop.scheduleFile);
        RDCAP(sim, fileName, s.schedule);
        // Set after RDCAP has been given the schedule and before warnAboutSchedule, which reads
        // it. CROPTYPE takes the crop index first, the reverse of calendar.crop above.
        s.schedule.atDvsZero = r.CROPTYPE[r.ICROP][r.IRUN] == crop::kGrass;
        warnAboutSchedule(sim, fileName, crop);
    }
    s.DAYSINCE = 1;
    closeScheduleOutput(sim);
}

// The head of the sensor compartment and the critical head of today's stage (criterion 5).
SensorReading readSensor(const Simulation& sim, double DVS) {
    const IrrigationSchedule& s = sim.irrigation.schedule;
    const int i = s.sensorNode;
    const double v = s.timingTable.at(DVS);
    // With phormc 0 the table value is itself a head, and its sign is forced negative: 100 and
    // -100 both give -100. Otherwise PRHNODE supplies the head for the node from the table value.
    const double critical =
        s.phormc == 0 ? -std::fabs(v) : soil::PRHNODE(sim.soil.profile, sim.soil.water, i, v);
    return {sim.soil.water.H[i], critical};
}

// The scheduled irrigation of today (IRRFLAG and IRRDEPTH), before the lock-out.
void evaluateSchedule(Simulation& sim) {
    RunState& r = sim.run;
    IrrigationState& s = sim.irrigation;
    const IrrigationSchedule& sc = s.schedule;
    const crop::CropParameters& c = sim.crop.present;
    r.irrigationAmount = 0.0;
    // Written whether or not the criterion holds, so a day without irrigation can still carry the
    // schedule's concentration and kind with an amount of 0.
    r.irrigationConcentration = sc.cirrs;
    r.irrigationKind = sc.isuas;
    if (sc.timing == kNoTiming) return;
    const double DVS = sc.atDvsZero ? 0.0 : r.DVS;
    const RootZoneWater w =
        rootZoneWater(sim.soil.profile, sim.soil.water, r.ZROOT, c.hlim3l, c.hlim3h, c.hlim4);
    const SensorReading sensor = sc.timing == kSensor ? readSensor(sim, DVS) : SensorReading{};
    if (!timingHolds(sc, w, r.TRREL, DVS, sensor)) return;
    s.IRRFLAG = 1;
    r.irrigationAmount = scheduledDepth(sc, w, DVS);
}

void day(Simulation& sim) {
    RunState& r = sim.run;
    IrrigationState& s = sim.irrigation;
    r.irrigationAmount = 0.0;
    r.irrigationConcentration = 0.0;
    r.irrigationKind = 0;
    s.IRRFLAG = 0;
    for (const FixedEvent& e : s.fixed.events) {
        if (e.year == r.IYEAR && e.daynr == r.DAYNR) {
            r.irrigationAmount = e.depth / 10.0;
            r.irrigationConcentration = e.conc;
            r.irrigationKind = e.kind;
            break;
        }
    }
    // A fixed event with depth 0 does not stop here, so the schedule may still act that day. The
    // return also skips the count of DAYSINCE, so days with a fixed irrigation do not shorten the
    // lock-out.
    if (r.irrigationAmount > 0.0) return;

    // Only while a crop with a scheduling file grows: after a crop has ended, date 3 of its entry
    // may still come, and bare soil is never scheduled.
    if (r.SCHEDSTOP == 2 && r.scheduledIrrigationOn == 1 && r.CROPFLAG == 2) evaluateSchedule(sim);

    ++s.DAYSINCE;
    if (s.IRRFLAG == 0) return;
    // The count was raised just before this test. An irrigation sets it to 0, so the next three
    // counted days see 1, 2 and 3 and are blocked, and the fourth is free. startCrop sets 1, so
    // only the first two counted days of a crop are blocked. IRRFLAG stays 1 on a blocked day;
    // only the amount is cleared.
    if (s.DAYSINCE <= kLockOutDays) {
        r.irrigationAmount = 0.0;
        return;
    }
    s.DAYSINCE = 0;
    writeScheduledIrrigation(sim, r.irrigationAmount);
}

void endCrop(Simulation& sim) {
    closeScheduleOutput(sim);
    sim.run.scheduledIrrigationOn = 0;
    sim.irrigation.schedule = IrrigationSchedule{};
}

}  // namespace

// The task names are general ones: kRates starts a crop here and computes no rates. Other task
// values are ignored.
void IRRIG(int task, Simulation& sim) {
    switch (task) {
        case kInitialise:
            startSubRun(sim);
            break;
        case kRates:
            startCrop(sim);
            break;
        case kIntegrate:
            day(sim);
            break;
        case kFinish:
            endCrop(sim);
            break;
        default:
            break;
    }
}

}  // namespace orvan::irrigation
