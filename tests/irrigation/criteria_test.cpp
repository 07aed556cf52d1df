// The timing and depth criteria of scheduled irrigation on given root-zone amounts.
#include "irrigation/criteria.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orvan::irrigation;

namespace {

// Pairs each stage start in dvs with the value at the same index, so both lists need the same
// length. No depth criterion is set here.
IrrigationSchedule timing(int criterion, std::vector<double> dvs, std::vector<double> values) {
    IrrigationSchedule s;
    s.timing = criterion;
    s.timingTable = {std::move(dvs), std::move(values)};
    return s;
}

}  // namespace

TEST(SchedulingCriteria, TimingCriteriaHoldPastTheirThresholds) {
    struct Case {
        std::string what;
        IrrigationSchedule s;
        // Amounts are in cm while the criterion 4 table is in mm, so its 20.0 stands for 2 cm.
        RootZoneWater w;  // AWFC, AWH3, AWACT, DEFFC
        double TRREL, DVS;
        SensorReading sensor;
        bool holds;
    };
    // The only schedule here with two stages: DVS 0.5 reads 0.8, and DVS 1.0 already reads 0.95,
    // so a TRREL of 0.9 holds only in stage 2.
    const IrrigationSchedule c1 = timing(kTranspiration, {0.0, 1.0}, {0.8, 0.95});
    const IrrigationSchedule c2 = timing(kReadilyAvailable, {0.0}, {0.5});
    const IrrigationSchedule c3 = timing(kTotalAvailable, {0.0}, {0.3});
    const IrrigationSchedule c4 = timing(kDepletedAmount, {0.0}, {20.0});
    const IrrigationSchedule c5 = timing(kSensor, {0.0}, {-500.0});
    // Criteria 1 to 4 need the value to be strictly past the threshold, whereas criterion 5 also
    // holds at equality. For criterion 2, the readily available water is 10 - 6 = 4 cm, half of it
    // is 2 cm, so AWACT must drop below 8.0. For criterion 3, 30 % of 10 cm puts the limit at 7.0.
    // Criterion 1 also needs a deficit: with DEFFC 0 it does not hold even at TRREL 0.5.
    const std::vector<Case> cases = {
        {"1: stage 1 below Trel", c1, {0, 0, 0, 0.5}, 0.79, 0.5, {}, true},
        {"1: stage 1 at Trel", c1, {0, 0, 0, 0.5}, 0.8, 0.5, {}, false},
        {"1: stage 2 below Trel", c1, {0, 0, 0, 0.5}, 0.9, 1.0, {}, true},
        {"1: wetter than field capacity", c1, {0, 0, 0, 0.0}, 0.5, 0.5, {}, false},
        {"2: beyond half the readily available water", c2, {10.0, 6.0, 7.9, 0}, 1, 0, {}, true},
        {"2: at it", c2, {10.0, 6.0, 8.0, 0}, 1, 0, {}, false},
        {"2: raw limited to AWFC",
         timing(kReadilyAvailable, {0.0}, {1.0}),
         {10.0, -5.0, 0.1, 0},
         1,
         0,
         {},
         false},
        {"3: beyond 30 % of the total", c3, {10.0, 0, 6.9, 0}, 1, 0, {}, true},
        {"3: at it", c3, {10.0, 0, 7.0, 0}, 1, 0, {}, false},
        {"4: more than 2 cm depleted", c4, {10.0, 0, 7.9, 0}, 1, 0, {}, true},
        {"4: 2 cm depleted", c4, {10.0, 0, 8.0, 0}, 1, 0, {}, false},
        {"5: below the critical head", c5, {}, 1, 0, {-600.0, -500.0}, true},
        {"5: at the critical head", c5, {}, 1, 0, {-500.0, -500.0}, true},
        {"5: above it", c5, {}, 1, 0, {-499.0, -500.0}, false},
        {"no timing criterion", IrrigationSchedule{}, {10.0, 0, 0, 10.0}, 0, 0, {}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(timingHolds(c.s, c.w, c.TRREL, c.DVS, c.sensor), c.holds) << c.what;
}

TEST(SchedulingCriteria, DepthCriteriaSetTheAmount) {
    struct Case {
        std::string what;
        int criterion;
        double dI, DEFFC, depth;
    };
    // dI is in mm, DEFFC and depth in cm. To field capacity, the depth is DEFFC + dI / 10, not
    // below zero: 0.5 - 0.1 = 0.4, but 0.5 - 1.0 gives 0. A fixed depth ignores the deficit: 30 /
    // 10 = 3.0.
    const std::vector<Case> cases = {
        {"back to field capacity less 1 mm", kFieldCapacity, -1.0, 0.5, 0.4},
        {"less 10 mm than a deficit of 5 mm", kFieldCapacity, -10.0, 0.5, 0.0},
        {"less 10 mm than a deficit of 0.5 mm", kFieldCapacity, -10.0, 0.05, 0.0},
        {"10 mm beyond field capacity", kFieldCapacity, 10.0, 0.5, 1.5},
        {"a fixed depth of 30 mm", kFixedDepth, 30.0, 0.5, 3.0},
        {"no depth criterion", kNoDepth, 30.0, 0.5, 0.0},
    };
    for (const Case& c : cases) {
        IrrigationSchedule s;
        s.depth = c.criterion;
        // One stage starting at 0, so the DVS of 0.7 passed below selects dI.
        s.depthTable = {{0.0}, {c.dI}};
        RootZoneWater w;
        w.DEFFC = c.DEFFC;
        // The tolerance absorbs rounding in the conversion from mm and the sum.
        EXPECT_NEAR(scheduledDepth(s, w, 0.7), c.depth, 1e-12) << c.what;
    }
}
