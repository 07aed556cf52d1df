#pragma once
// The timing and depth criteria of scheduled irrigation, evaluated on the root-zone water of the
// day. The stage of each criterion's table follows from the development stage DVS.
#include "model/irrigation_state.hpp"
#include "irrigation/root_zone.hpp"

namespace orvan::irrigation {

// Criterion 5: the pressure head (cm) of the sensor compartment and today's critical head.
struct SensorReading {
    double head = 0.0;
    double criticalHead = 0.0;
};

// Whether the timing criterion that is on holds (IRRFLAG), stage k from DVS:
//   1: DEFFC > 0 and TRREL < Trel(k)
//   2: AWFC - min(raw(k) (AWFC - AWH3), AWFC) > AWACT
//   3: AWFC (1 - taw(k)) > AWACT
//   4: AWFC - AWACT > dwa(k)/10            (dwa in mm)
//   5: head of the sensor compartment at or below the critical head
// False when no timing criterion is on.
bool timingHolds(const IrrigationSchedule& s, const RootZoneWater& w, double TRREL, double DVS,
                 const SensorReading& sensor);

// IRRDEPTH (cm) when the timing criterion holds, stage k from DVS:
//   1: max(0, DEFFC + dI(k)/10)   back to field capacity, plus or minus dI (mm)
//   2: dI(k)/10                   a fixed depth (mm)
// 0 without a depth criterion.
double scheduledDepth(const IrrigationSchedule& s, const RootZoneWater& w, double DVS);

}  // namespace orvan::irrigation
