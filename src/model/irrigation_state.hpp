#pragma once
// The irrigation part's state owned by the simulation:
//
//   FixedIrrigation    the dated events of the sub-run's irrigation file (".irg").
//   IrrigationSchedule the present crop's scheduling file (".cap"): kind and concentration of
//                      scheduled water, the one timing criterion and the one depth criterion that
//                      are on, each with its table of stages over the development stage DVS.
//   the day counter of the lock-out after a scheduled irrigation, and the scheduled-irrigation
//   output file (".sc1" .. ".sc3").
//
// The switches FIXEDSW and SCHEDSW and the day's result (IRRDEPTH, IRRKIND, IRRCONC) live in
// the run state, where the main program, the weather, soil and solute parts read them.
#include <string>
#include <vector>

#include "model/output_files.hpp"

namespace orvan::irrigation {

inline constexpr int kMaxFixedEvents = 10000;  // events of one irrigation file
inline constexpr int kMaxStages = 7;           // stages of a criterion table

// One fixed irrigation.
struct FixedEvent {
    int year = 0;
    int daynr = 0;       // day number in the year
    double depth = 0.0;  // mm
    double conc = 0.0;   // solute concentration of the water (mg/cm3)
    int kind = 0;        // IRRKIND: 0 over the canopy, 1 at the soil surface
};

struct FixedIrrigation {
    std::vector<FixedEvent> events;  // in file order
};

// A criterion value per stage: stage k applies from dvs[k-1] on (stage 1 also below dvs[0]).
struct StageTable {
    std::vector<double> dvs;    // DVS at the start of each stage, not falling
    std::vector<double> value;  // one value per stage
    // Stage 1..n of the development stage (STEPNR on the stage starts).
    int stage(double DVS) const;
    double at(double DVS) const { return value[static_cast<std::size_t>(stage(DVS) - 1)]; }
};

// Timing criteria: 1 relative transpiration, 2 depletion of readily available water, 3 depletion
// of total available water, 4 depleted amount, 5 critical head or water content at a depth.
enum TimingCriterion : int {
    kNoTiming = 0,
    kTranspiration = 1,
    kReadilyAvailable = 2,
    kTotalAvailable = 3,
    kDepletedAmount = 4,
    kSensor = 5
};
// Depth criteria: 1 back to field capacity plus or minus an amount, 2 a fixed depth.
enum DepthCriterion : int { kNoDepth = 0, kFieldCapacity = 1, kFixedDepth = 2 };

struct IrrigationSchedule {
    int isuas = 0;       // IRRKIND of scheduled irrigations
    double cirrs = 0.0;  // solute concentration of scheduled irrigation water (mg/cm3)
    int timing = kNoTiming;
    // Trel (-), raw (-), taw (-), dwa (mm), or value_tc5 (head in cm or water content) per stage.
    StageTable timingTable;
    int phormc = 0;      // criterion 5: 0 heads, 1 water contents
    double dcrit = 0.0;  // criterion 5: depth of the sensor (cm, negative)
    int sensorNode = 0;  // criterion 5: compartment that holds the sensor depth
    int depth = kNoDepth;
    StageTable depthTable;  // dI (mm) per stage
    // Grass has no development stage: its stage tables are read at DVS 0 (stage 1).
    bool atDvsZero = false;
};

// The scheduled-irrigation output file of the present crop. With sw1fil = 1 each file name is
// created once per run and later crops of that name append to it.
struct ScheduleOutputFile {
    output::OutputFileState file;
    std::vector<std::string> created;  // names created so far in this run (sw1fil = 1)
};

struct IrrigationState {
    FixedIrrigation fixed;        // events of the sub-run (task 1)
    IrrigationSchedule schedule;  // the present crop's scheduling file (task 2)
    int IRRFLAG = 0;              // the timing criterion holds today
    // Days since the last scheduled irrigation (1 at crop start): an irrigation is given only when
    // it is above 3, so that at least three days without scheduled irrigation lie in between.
    int DAYSINCE = 1;
    ScheduleOutputFile output;  // ".sc1" .. ".sc3"
};

}  // namespace orvan::irrigation
