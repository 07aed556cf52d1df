/*
 * Decides whether a scheduled irrigation is due and how deep it is, from the root-zone water and
 * table values looked up at DVS. The two functions are independent, so a schedule can be due and
 * still have depth 0.
 */
#include "irrigation/criteria.hpp"

#include <algorithm>

#include "core/dates.hpp"

namespace orvan::irrigation {

int StageTable::stage(double DVS) const {
    return STEPNR(dvs, static_cast<int>(dvs.size()), DVS);
}

bool timingHolds(const IrrigationSchedule& s, const RootZoneWater& w, double TRREL, double DVS,
                 const SensorReading& sensor) {
    if (s.timing == kNoTiming) return false;
    const double v = s.timingTable.at(DVS);
    switch (s.timing) {
        case kTranspiration:
            return w.DEFFC > 0.0 && TRREL < v;
        case kReadilyAvailable:
            // The min keeps the threshold from falling below 0. With AWFC 10, AWH3 6 and v 0.5 it
            // is 8, so an AWACT of 7.9 is due.
            return w.AWFC - std::min(v * (w.AWFC - w.AWH3), w.AWFC) > w.AWACT;
        case kTotalAvailable:
            return w.AWFC * (1.0 - v) > w.AWACT;
        case kDepletedAmount:
            return w.AWFC - w.AWACT > v / 10.0;
        case kSensor:
            return sensor.head <= sensor.criticalHead;
        default:
            return false;
    }
}

double scheduledDepth(const IrrigationSchedule& s, const RootZoneWater& w, double DVS) {
    switch (s.depth) {
        case kFieldCapacity:
            return std::max(0.0, w.DEFFC + s.depthTable.at(DVS) / 10.0);
        case kFixedDepth:
            return s.depthTable.at(DVS) / 10.0;
        default:
            return 0.0;
    }
}

}  // namespace orvan::irrigation
