/*
 * Turns a crop's scheduling file into an IrrigationSchedule holding one timing and one depth
 * criterion, each with its table of stage starts and values. RDCAP asks for the keywords in a
 * fixed order and passes each criterion that is on through readStages. Criterion 5 then goes on to
 * locateSensor, which needs the finished table, the sensor depth and the soil's water state. The
 * statements after a reported fault are written so that reading can go on.
 */
#include "irrigation/rdcap.hpp"

#include <array>
#include <cmath>
#include <sstream>

#include "datafile/input_fault.hpp"
#include "datafile/messages.hpp"
#include "datafile/rddata.hpp"
#include "datafile/reader_stop.hpp"
#include "datafile/units.hpp"
#include "irrigation/root_zone.hpp"
#include "datafile/run_files.hpp"
#include "model/simulation.hpp"
#include "textfmt/fixed_format.hpp"

namespace orvan::irrigation {

namespace {

// PRHNODE treats a water content within this of the saturated or residual one as that limit.
constexpr double kWaterContentMargin = 1.0e-6;

// The default stream format keeps six significant digits and drops trailing zeros, so 0.4 prints
// as 0.4 where std::to_string would give 0.400000.
std::string number(double v) {
    std::ostringstream text;
    text << v;
    return text.str();
}

// A switch error: the log gets the text, a blank unless the text ends in one, and the file name.
// What the reader reads next follows the switch: a check that collects the fault reads on with
// the later criterion, and keeps no further faults of the file.
void switchFault(Simulation& sim, int unit, const std::string& text, const std::string& fileName,
                 const datafile::InputFault& fault) {
    const std::string name(textfmt::trimRight(fileName));
    datafile::readerFault(sim, unit, {text + (text.ends_with(' ') ? "" : " ") + name}, fault, true);
}

// The number of stage starts, n, is found first and handed to the reading of the values, so that
// both columns of the table have the same length. The arrays hold kMaxStages entries, of which the
// first n are copied into the result.
StageTable readStages(Simulation& sim, int unit, const std::string& fileName, const std::string& dvsName,
                      const std::string& valueName, double min, double max) {
    std::array<double, kMaxStages> dvs{}, value{};
    int n = 0;
    datafile::RDADOR(sim, dvsName, 0.0, 2.0, dvs, n);
    for (int k = 1; k < n; ++k) {
        // Equal neighbours pass; a fall is the fault. With starts 0, 1.2 and 0.8 it arises at k =
        // 2, and since the message counts from 1 it names value 3.
        if (dvs[static_cast<std::size_t>(k)] < dvs[static_cast<std::size_t>(k - 1)]) {
            datafile::InputFault f =
                datafile::keywordFault(sim, dvsName, "falls below the stage start before it",
                                       "write the stage starts rising", k + 1);
            f.value = datafile::faultNumber(dvs[static_cast<std::size_t>(k)], true);
            datafile::faultInFile(
                sim, unit, fileName,
                "the stage starts of " + dvsName + " must not fall (value " + std::to_string(k + 1) + ")", f);
        }
    }
    datafile::RDFDOR(sim, valueName, min, max, value, n);
    StageTable t;
    t.dvs.assign(dvs.begin(), dvs.begin() + n);
    t.value.assign(value.begin(), value.begin() + n);
    return t;
}

// Criterion 5: the compartment of the sensor; with water contents, each must give a head.
void locateSensor(Simulation& sim, int unit, const std::string& fileName, IrrigationSchedule& s) {
    const soil::SoilProfile& p = sim.soil.profile;
    const soil::SoilWaterState& w = sim.soil.water;
    // locateDepth takes depths as negative numbers below a surface at 0, so the sign is forced: a
    // dcrit of -30 stays -30.
    const DepthLocation at = locateDepth(p, -std::fabs(s.dcrit));
    s.sensorNode = at.node;
    if (at.belowProfile)
        datafile::WARNING(sim.io, "IRRIG",
                          "the sensor depth dcrit (" + number(s.dcrit) + " cm) of " +
                              std::string(textfmt::trimRight(fileName)) +
                              " lies below the bottom of the soil profile; the bottom compartment is used");
    // With phormc 0 the table holds pressure heads, whose range was already applied when they were
    // read; the rest concerns water contents.
    if (s.phormc != 1) return;
    const int i = at.node;
    const soil::SoilLayer& layer = p.layerOf(i);
    // ITLO is divided by 100 to bring it to the scale of SATWC and the table values: 5 becomes
    // 0.05.
    const double residual = layer.isFunctionLayer() ? w.RESWC[i] : layer.ITLO / 100.0;
    const double saturated = w.SATWC[i];
    for (std::size_t k = 0; k < s.timingTable.value.size(); ++k) {
        const double v = s.timingTable.value[k];
        // Both limits are excluded. With residual 0.05 and saturated 0.40, a value of 0.40 is a
        // fault because 0.40 - 0.40 is below the margin, while 0.39 passes both tests.
        if (v - residual < kWaterContentMargin || saturated - v < kWaterContentMargin) {
            const auto stage = static_cast<int>(k + 1);
            datafile::InputFault f = datafile::keywordFault(
                sim, "value_tc5",
                "does not lie between the residual (" + number(residual) + ") and the saturated (" +
                    number(saturated) + ") water content of the sensor compartment " + std::to_string(i) +
                    " at dcrit",
                "write a water content between the two, or a pressure head with phormc = 0", stage);
            f.value = datafile::faultNumber(v, true);
            datafile::faultInFile(sim, unit, fileName,
                                  "the water content " + number(v) + " of value_tc5 (stage " +
                                      std::to_string(stage) + ") must lie between the residual (" +
                                      number(residual) + ") and the saturated (" + number(saturated) +
                                      ") water content of the sensor compartment " + std::to_string(i),
                                  f);
        }
    }
}

struct TimingKeywords {
    const char* dvs;
    const char* value;
    double min, max;
};

}  // namespace

std::string scheduleFileName(const std::string& path, const std::string& capfil) {
    return runFileName(path, capfil, ".cap");
}

void RDCAP(Simulation& sim, const std::string& fileName, IrrigationSchedule& s) {
    using namespace datafile;
    // A fresh schedule drops whatever the caller's object held from an earlier crop. The loop over
    // the timing switches relies on this, as it takes any timing other than kNoTiming for a second
    // switch in the same file.
    s = IrrigationSchedule{};
    const int unit = GETUN2(sim.io, 10, 19, 2);
    RDINIT(sim, unit, sim.run.logUnit, fileName);
    RDSINR(sim, "isuas", 0, 1, s.isuas);
    RDSDOR(sim, "cirrs", 0.0, 100.0, s.cirrs);

    static constexpr std::array<TimingKeywords, 4> kTables = {{{"dvs_tc1", "Trel", 0.0, 1.0},
                                                               {"dvs_tc2", "raw", 0.0, 1.0},
                                                               {"dvs_tc3", "taw", 0.0, 1.0},
                                                               {"dvs_tc4", "dwa", 0.0, 500.0}}};
    for (int c = 1; c <= 5; ++c) {
        int on = 0;
        RDSINR(sim, "tcs" + std::to_string(c), 0, 1, on);
        if (on == 0) continue;
        // s.timing still holds the earlier switch here, and the message names it: with tcs1 and
        // tcs3 both 1, the fault arises at c = 3 and refers to tcs1.
        if (s.timing != kNoTiming)
            switchFault(sim, unit, " error with switches for timing criteria in file ", fileName,
                        keywordFault(sim, "tcs" + std::to_string(c),
                                     "is 1 as well as tcs" + std::to_string(s.timing) +
                                         ": one timing criterion is used",
                                     "write 1 for one of tcs1 .. tcs5 and 0 for the others"));
        s.timing = c;
        if (c < 5) {
            const TimingKeywords& t = kTables[static_cast<std::size_t>(c - 1)];
            s.timingTable = readStages(sim, unit, fileName, t.dvs, t.value, t.min, t.max);
        } else {
            RDSINR(sim, "phormc", 0, 1, s.phormc);
            RDSDOR(sim, "dcrit", -100.0, 0.0, s.dcrit);
            // phormc decides the range allowed for value_tc5, heads or water contents, so it has
            // to be read before this table.
            s.timingTable = s.phormc == 0
                                ? readStages(sim, unit, fileName, "dvs_tc5", "value_tc5", -1000000.0, -100.0)
                                : readStages(sim, unit, fileName, "dvs_tc5", "value_tc5", 0.0, 1.0);
            // This comes last because it uses dcrit and phormc and checks the values just put in
            // timingTable.
            locateSensor(sim, unit, fileName, s);
        }
    }

    int dcs1 = 0, dcs2 = 0;
    RDSINR(sim, "DCS1", 0, 1, dcs1);
    if (dcs1 == 1) {
        s.depth = kFieldCapacity;
        s.depthTable = readStages(sim, unit, fileName, "dvs_dc1", "dI", -100.0, 100.0);
    }
    RDSINR(sim, "DCS2", 0, 1, dcs2);
    // Each switch is 0 or 1, so the sum reaches 2 when both are on. The table of DCS1 has been
    // read by then; if reading goes on, the block below replaces it with that of DCS2.
    if (dcs1 + dcs2 >= 2)
        switchFault(sim, unit, " error with switches for depth criteria in file", fileName,
                    keywordFault(sim, "DCS2", "is 1 as well as DCS1: one depth criterion is used",
                                 "write 1 for one of DCS1 and DCS2 and 0 for the other"));
    if (dcs2 == 1) {
        s.depth = kFixedDepth;
        s.depthTable = readStages(sim, unit, fileName, "dvs_dc2", "dI", 0.0, 400.0);
    }
    closeUnit(sim.io, unit);
}

}  // namespace orvan::irrigation
