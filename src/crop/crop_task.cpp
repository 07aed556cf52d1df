/*
 * Looks up the present crop's calendar entry afresh from IRUN and ICROP on each call, and routes a
 * task code to one of three callbacks.
 */
#include "crop/crop_task.hpp"

#include "crop/rdcrps.hpp"
#include "model/simulation.hpp"
#include "core/task.hpp"

namespace orvan::crop {

const CalendarCrop& calendarEntry(const RunState& r) {
    return r.calendar.crop(r.IRUN, r.ICROP);
}

std::string cropDataFileName(const RunState& r) {
    return simpleCropFileName(r.key.path, calendarEntry(r).cropFile);
}

bool endDateReached(const RunState& r) {
    const CalendarDate& end = calendarEntry(r).end;
    // Tests equality, not order: a later day no longer matches, so the check has to run on the end
    // date itself.
    return r.IYEAR == end.year && r.DAYNR == end.daynr;
}

void runCropTask(int task, Simulation& sim, void (*start)(Simulation&), void (*day)(Simulation&),
                 void (*output)(Simulation&)) {
    switch (task) {
        case kInitialise:
            start(sim);
            break;
        case kRates:
            day(sim);
            break;
        case kIntegrate:
            output(sim);
            break;
        default:
            break;
    }
}

}  // namespace orvan::crop
