// Reading of a crop's irrigation scheduling file: the criterion that is on with its stages, the
// sensor of criterion 5, and the stops on files that cannot be used.
#include "irrigation/rdcap.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "irrigation_fixture.hpp"
#include "core/stop.hpp"

using namespace orvan;
using orvan::testing::capFile;
using orvan::testing::IrrigationRun;

namespace {

const std::string kNoDepth = "DCS1 = 0\nDCS2 = 0\n";

// The timing switches with criterion `on` (0 for none) and its lines, then the depth lines.
std::string schedule(int on, const std::string& criterion, const std::string& depth = kNoDepth) {
    std::string text;
    for (int c = 1; c <= 5; ++c) {
        text += "tcs" + std::to_string(c) + " = " + (c == on ? "1" : "0") + "\n";
        if (c == on) text += criterion;
    }
    return capFile(text + depth);
}

// Each file is parsed once per run (later readings recover its index), so every reading of a
// run gets a file of its own.
irrigation::IrrigationSchedule read(IrrigationRun& run, const std::string& name, const std::string& text) {
    run.dir.write(name, text);
    irrigation::IrrigationSchedule s;
    irrigation::RDCAP(run.sim, name, s);
    return s;
}

}  // namespace

TEST(SchedulingFile, ReadsTheCriteriaThatAreOnWithTheirStages) {
    IrrigationRun run;
    const irrigation::IrrigationSchedule a =
        read(run, "a.cap",
             schedule(1, "dvs_tc1 = 0.0 1.0\nTrel = 0.8 0.95\n",
                      "DCS1 = 1\ndvs_dc1 = 0.0 0.5 1.2\ndI = -10.0 0.0 10.0\nDCS2 = 0\n"));
    EXPECT_EQ(a.isuas, 1);
    EXPECT_EQ(a.timing, irrigation::kTranspiration);
    EXPECT_EQ(a.timingTable.dvs, (std::vector<double>{0.0, 1.0}));
    EXPECT_EQ(a.timingTable.value, (std::vector<double>{0.8, 0.95}));
    EXPECT_EQ(a.depth, irrigation::kFieldCapacity);
    EXPECT_EQ(a.depthTable.value, (std::vector<double>{-10.0, 0.0, 10.0}));
    // Stage 1 also below the first start; stage k from its start on.
    EXPECT_EQ(a.depthTable.stage(0.0), 1);
    EXPECT_EQ(a.depthTable.stage(0.49), 1);
    EXPECT_EQ(a.depthTable.stage(0.5), 2);
    EXPECT_EQ(a.depthTable.at(1.9), 10.0);

    // A sensor at 12 cm lies in compartment 3 (10-15 cm); one below the profile (50 cm) takes
    // the bottom compartment, with a log line.
    const irrigation::IrrigationSchedule b =
        read(run, "b.cap",
             schedule(5, "phormc = 1\ndcrit = -12.0\ndvs_tc5 = 1*0.0\nvalue_tc5 = 1*0.2\n",
                      "DCS1 = 0\nDCS2 = 1\ndvs_dc2 = 1*0.0\ndI = 1*20.0\n"));
    EXPECT_EQ(b.timing, irrigation::kSensor);
    EXPECT_EQ(b.sensorNode, 3);
    EXPECT_EQ(b.depth, irrigation::kFixedDepth);
    const irrigation::IrrigationSchedule c =
        read(run, "c.cap", schedule(5, "phormc = 0\ndcrit = -80.0\ndvs_tc5 = 1*0.0\nvalue_tc5 = 1*-500.0\n"));
    EXPECT_EQ(c.sensorNode, 10);
    EXPECT_NE(run.log().find("lies below the bottom of the soil profile"), std::string::npos);
}

TEST(SchedulingFile, StopsOnFilesItCannotUse) {
    struct Case {
        std::string what, text, message;
    };
    const std::string tc4 = "dvs_tc4 = 1*0.0\ndwa = 1*20.0\n";
    const std::string sensor = "phormc = 1\ndcrit = -12.0\ndvs_tc5 = 0.0 1.0\nvalue_tc5 = 0.2 ";
    const std::vector<Case> cases = {
        {"two timing criteria",
         capFile("tcs1 = 0\ntcs2 = 1\ndvs_tc2 = 1*0.0\nraw = 1*0.5\ntcs3 = 0\ntcs4 = 1\n" + tc4 +
                 "tcs5 = 0\n" + kNoDepth),
         " error with switches for timing criteria in file sched.cap"},
        {"two depth criteria",
         schedule(4, tc4, "DCS1 = 1\ndvs_dc1 = 1*0.0\ndI = 1*20.0\nDCS2 = 1\ndvs_dc2 = 1*0.0\n"),
         " error with switches for depth criteria in file sched.cap"},
        {"fewer values than stages", schedule(1, "dvs_tc1 = 0.0 1.0\nTrel = 1*0.9\n"), "TREL"},
        {"more values than stages", schedule(3, "dvs_tc3 = 1*0.0\ntaw = 0.5 0.6\n"), "TAW"},
        {"falling stage starts", schedule(2, "dvs_tc2 = 0.0 1.0 0.5\nraw = 0.5 0.5 0.5\n"),
         "the stage starts of dvs_tc2 must not fall (value 3)"},
        {"eight stages", schedule(4, "dvs_tc4 = 8*0.0\ndwa = 8*20.0\n"), "DVS_TC4"},
        {"a water content at saturation", schedule(5, sensor + "0.45\n"),
         "the water content 0.45 of value_tc5 (stage 2) must lie between the residual (0.05) and the "
         "saturated (0.45) water content of the sensor compartment 3"},
        {"a water content at residual", schedule(5, sensor + "0.05\n"),
         "the water content 0.05 of value_tc5"},
    };
    for (const Case& c : cases) {
        IrrigationRun run;
        run.dir.write("sched.cap", c.text);
        irrigation::IrrigationSchedule s;
        EXPECT_THROW(irrigation::RDCAP(run.sim, "sched.cap", s), Stop) << c.what;
        EXPECT_NE(run.log().find(c.message), std::string::npos) << c.what << "\n" << run.log();
    }
}
