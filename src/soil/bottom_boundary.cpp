/*
 * Reads the lower boundary condition of the soil column and applies it during the water
 * calculation. RDBBC fills a BottomBoundary with the constants and flat (day, value) tables that
 * the chosen option swbotb needs. BOCOBOT then turns them into either a bottom head or a bottom
 * flux for a given time. Several options depend on the groundwater level in s.GWL, which CALCGWL
 * and trialGroundwaterLevel derive from the pressure heads, so a level must have been set before
 * BOCOBOT uses it. Tables and times share one day count, in which the first day of the
 * agricultural year is day 1.
 */
#include "soil/bottom_boundary.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "datafile/datetime.hpp"
#include "datafile/messages.hpp"
#include "datafile/rddata.hpp"
#include "datafile/table_reading.hpp"
#include "datafile/units.hpp"
#include "core/dates.hpp"
#include "model/simulation.hpp"
#include "model/hydraulics.hpp"
#include "soil/reader_stop.hpp"
#include "textfmt/fixed_format.hpp"

namespace orvan::soil {

namespace {

// Day-month lists have room for one entry per day of a leap year.
constexpr int kMaxDayMonthDates = 366;
constexpr int kMaxFullDates = 10000;
constexpr double kCosineFrequency = 0.01720000058412552;  // 1/d, yearly bottom-flux cosine
constexpr double kTwoPi = 6.28318;
constexpr double kYearFrequency = 0.017214191780821918;  // 6.28318/365
// A flux that exceeds the saturated conductivity is cut to 80 percent of it, not merely to the
// limit.
constexpr double kFluxLimitFactor = 0.800000011920929;
// Option 1: the correction of the bottom head follows the gap between the computed and the
// given level at no more than this rate (cm/d). On fine soils the computed level jumps with
// small changes of water (n near 1); taken in full at every step the bottom head would jump
// with it and the solver could not converge.
constexpr double kCorrectionRate = 10.0;

// Reads the dates of one table (day-month lists or full dates) into simulation days, checking
// that every date exists and that the dates rise strictly. Returns the simulation days.
std::vector<double> readDates(Simulation& sim, int unit, const std::string& fileName, int sw1fil,
                              const BoundaryCalendar& cal, const std::string& ddName,
                              const std::string& mmName, const std::string& dateName) {
    std::vector<double> days;
    if (sw1fil == 0) {
        const datafile::AgriculturalYear ag{cal.agDay, cal.agYear, cal.fmay};
        for (int index :
             datafile::readYearlessDates(sim, unit, fileName, ddName, mmName, ag, kMaxDayMonthDates))
            days.push_back(index);
    } else {
        std::vector<double> values(kMaxFullDates, 0.0);
        int count = 0;
        datafile::RDATIM(sim, dateName, values, count);
        for (int k = 0; k < count; ++k) {
            datafile::DateTimeFields f{};
            float fraction = 0.0f;
            datafile::DTDPAR(sim.io, values[k], f, fraction);
            const double dayFraction = values[k] - std::floor(values[k]);
            // The time of day survives as a fraction: a date at noon on simulation day 5 becomes
            // 5.5.
            days.push_back(simulationDay(cal, f[0], DATONR(f[0], f[1], f[2])) + dayFraction);
        }
    }
    for (std::size_t k = 1; k < days.size(); ++k) {
        // Written as a negated comparison so that equal dates are refused as well as falling ones.
        // The message counts entries from 1, hence k + 1.
        if (!(days[k] > days[k - 1])) {
            const std::string which = sw1fil == 0 ? ddName + ", " + mmName : dateName;
            stopReading(sim, unit,
                        {" Fatal error in file: " + messageFileName(fileName) + ": the dates of " + which +
                         " must rise strictly (entry " + std::to_string(k + 1) + ")"});
        }
    }
    return days;
}

// Reads the values belonging to the dates and builds the flat (day, value) table.
std::vector<double> readTable(Simulation& sim, int unit, const std::string& fileName, int sw1fil,
                              const BoundaryCalendar& cal, const std::string& suffix,
                              const std::string& fullName, const std::string& valueName, double min,
                              double max, std::string_view what) {
    // The suffix selects the date columns: "1" reads dd_bbc1 and mm_bbc1. The dates come first
    // because their number sets how many values are requested.
    const std::vector<double> days =
        readDates(sim, unit, fileName, sw1fil, cal, "dd_bbc" + suffix, "mm_bbc" + suffix, fullName);
    const int n = static_cast<int>(days.size());
    std::vector<double> values(sw1fil == 0 ? kMaxDayMonthDates : kMaxFullDates, 0.0);
    datafile::RDFDOR(sim, valueName, min, max, values, n, what);
    // Days and values alternate: day 1 with -80 and day 32 with -95 are stored as 1, -80, 32, -95.
    std::vector<double> table;
    table.reserve(2 * days.size());
    for (int k = 0; k < n; ++k) {
        table.push_back(days[k]);
        table.push_back(values[k]);
    }
    // Warns only if the whole table lies before or after the period; partial cover passes
    // silently. The test on n keeps back() and front() from being called on an empty list.
    if (n > 0 && (days.back() < cal.firstSimulationDay || days.front() > cal.lastSimulationDay + 1.0)) {
        datafile::WARNING(sim.io, "RDBBC",
                          "the table of " + valueName + " in " + std::string(textfmt::trimRight(fileName)) +
                              " lies outside the simulation period; its nearest value applies throughout");
    }
    return table;
}

// Simulation day of a day of the year (1..366) within the agricultural year.
double simulationDayOfYearDay(const BoundaryCalendar& cal, double dayOfYear) {
    // With an agricultural year starting on day 274 of a 365-day year, day 300 becomes 27, while
    // day 10 falls in the next calendar year and becomes 10 + 365 - 274 + 1 = 102.
    if (dayOfYear >= cal.agDay) return dayOfYear - cal.agDay + 1.0;
    return dayOfYear + daysInYear(cal.agYear) - cal.agDay + 1.0;
}

}  // namespace

std::string bottomBoundaryFileName(const std::string& path, const std::string& bbcfil) {
    return std::string(textfmt::trimRight(path)) + std::string(textfmt::trimRight(bbcfil)) + ".bbc";
}

// The added 1 makes the first day of the agricultural year day 1, matching x = t + 1 in BOCOBOT.
int simulationDay(const BoundaryCalendar& cal, int year, int daynr) {
    return FROMTO(cal.agDay, cal.agYear, daynr, year) + 1;
}

// Replaces the whole of `b`, so no table or constant of an earlier file survives under a new
// option. Options 6, 7 and 8 need nothing beyond swbotb.
void RDBBC(Simulation& sim, const std::string& fileName, int sw1fil, const BoundaryCalendar& cal,
           BottomBoundary& b) {
    const int unit = datafile::GETUN2(sim.io, 10, 19, 2);
    datafile::RDINIT(sim, unit, sim.run.logUnit, fileName);
    // Values given by a coupled model outlast the file of a new sub-run.
    const GivenBottomBoundary coupled = b.coupled;
    b = BottomBoundary{};
    b.coupled = coupled;
    datafile::RDSINR(sim, "swbotb", 1, 9, b.swbotb, "kind of bottom boundary");
    switch (b.swbotb) {
        case 1:
            b.gwlTable = readTable(sim, unit, fileName, sw1fil, cal, "1", "date_bbc1", "gwlevel", -1000.0,
                                   10.0, "groundwater level, cm");
            break;
        case 2:
            datafile::RDSINR(sim, "swc2", 1, 2, b.swc2);
            if (b.swc2 == 1) {
                double c2ave = 0.0, c2amp = 0.0, c2max = 0.0;
                datafile::RDSDOR(sim, "c2ave", -10.0, 10.0, c2ave, "mean bottom flux, cm/d");
                datafile::RDSDOR(sim, "c2amp", -10.0, 10.0, c2amp, "amplitude of the bottom flux, cm/d");
                datafile::RDSDOR(sim, "c2max", 1.0, 366.0, c2max, "day of the largest bottom flux");
                const double D = simulationDayOfYearDay(cal, c2max);
                b.qbotTable.reserve(2 * 366);
                // The yearly cosine is tabulated once per day, so BOCOBOT treats both forms of
                // option 2 alike. With c2ave = -0.1 and c2amp = 0.05 the flux is -0.05 on day D
                // and about -0.15 half a year later.
                for (int d = 1; d <= 366; ++d) {
                    b.qbotTable.push_back(d);
                    b.qbotTable.push_back(c2ave + c2amp * std::cos(kCosineFrequency * (d - D)));
                }
            } else {
                b.qbotTable = readTable(sim, unit, fileName, sw1fil, cal, "2", "date_bbc2", "qbot", -1000.0,
                                        10.0, "bottom flux, cm/d");
            }
            break;
        case 3: {
            datafile::RDSDOR(sim, "shape", 0.0, 1.0, b.shape, "shape factor of the drain head, -");
            datafile::RDSDOR(sim, "hdrain", -10000.0, 0.0, b.hdrain, "mean drain level, cm");
            datafile::RDSDOR(sim, "rimlay", 0.0, 100000.0, b.rimlay,
                             "resistance of the semi-pervious layer, d");
            datafile::RDSDOR(sim, "aqave", -1000.0, 1000.0, b.aqave, "mean aquifer head, cm");
            datafile::RDSDOR(sim, "aqamp", 0.0, 1000.0, b.aqamp, "amplitude of the aquifer head, cm");
            int aqtamx = 1;
            datafile::RDSINR(sim, "aqtamx", 1, 366, aqtamx, "day of the highest aquifer head");
            datafile::RDSDOR(sim, "aqper", 0.0, 366.0, b.aqper, "period of the aquifer head, d");
            b.aquiferMaximumDay = simulationDayOfYearDay(cal, aqtamx);
            // A period is demanded only for a head that really varies. Below that amplitude aqper
            // may be 0, and the yearly frequency avoids dividing by it.
            if (b.aqamp > 0.1) {
                if (b.aqper <= 0.0)
                    stopReading(sim, unit,
                                {" Fatal error in file: " + messageFileName(fileName) +
                                 ": a varying aquifer head (aqamp > 0.1) needs a period aqper above 0"});
                b.omega = kTwoPi / b.aqper;
            } else {
                b.omega = kYearFrequency;
            }
            // The reader's range admits 0, but BOCOBOT divides by this resistance.
            if (b.rimlay <= 0.0)
                stopReading(sim, unit,
                            {" Fatal error in file: " + messageFileName(fileName) +
                             ": the resistance rimlay of the semi-pervious layer must be above 0"});
            break;
        }
        case 4:
            datafile::RDSDOR(sim, "cofqha", -100.0, 100.0, b.cofqha,
                             "coefficient a of the flux-groundwater relation, cm/d");
            datafile::RDSDOR(sim, "cofqhb", -1.0, 1.0, b.cofqhb,
                             "coefficient b of the flux-groundwater relation, 1/cm");
            break;
        case 5:
            b.headTable = readTable(sim, unit, fileName, sw1fil, cal, "5", "date_bbc5", "presshead", -1.0e10,
                                    1.0e10, "pressure head at the bottom, cm");
            break;
        case 9:
            // Shape and drain level go into the same fields as for option 3, since both options
            // compute the drain head with the same formula.
            datafile::RDSDOR(sim, "shape_9", 0.0, 1.0, b.shape, "shape factor of the drain head, -");
            datafile::RDSDOR(sim, "hdrain_9", -10000.0, 0.0, b.hdrain, "mean drain level, cm");
            b.aquiferHeadTable = readTable(sim, unit, fileName, sw1fil, cal, "9a", "date_bb9a", "HeadAqAve",
                                           -1000.0, 1000.0, "mean aquifer head, cm");
            datafile::RDSDOR(sim, "recires", 0.0, 100000.0, b.recires,
                             "resistance of the semi-pervious layer, d");
            if (sw1fil == 0)
                b.extraFluxTable = readTable(sim, unit, fileName, sw1fil, cal, "9b", "date_bb9b", "Qbot",
                                             -1000.0, 10.0, "bottom flux, cm/d");
            else
                b.extraFluxTable = readTable(sim, unit, fileName, sw1fil, cal, "9b", "date_bb9b", "Qbot",
                                             -10000.0, 1000.0, "bottom flux, cm/d");
            break;
        default:
            break;
    }
    datafile::closeUnit(sim.io, unit);
}

// Options 1 and 5 impose the head of the bottom compartment; options 2 to 4 and 6 to 9 set QBOT,
// where negative means downward. Afterwards QBOT and the drainage fluxes may be scaled down
// together. Returns false only when the error status is set after the conductivity calculation of
// option 5; the limit and the drainage totals are then skipped.
bool BOCOBOT(const SoilProfile& p, SoilWaterState& s, SoilTaskState& task, ErrorRegistry& errors, double t,
             double dt, bool drainageOn) {
    const int n = p.numnod;
    BottomBoundary& b = task.bottom;
    const GroundwaterState& gw = task.groundwater;
    const double x = t + 1.0;
    const bool saturatedZone = gw.saturatedIndex <= n;
    switch (b.swbotb) {
        case 1: {
            // The correction of the accepted state, moved toward the gap of the present heads
            // by at most kCorrectionRate dt.
            const double limit = 0.5 * std::fabs(p.Z[n]);
            // The gap is capped at half the depth of the bottom node. For GWL = -100, Z = -195 and
            // H = 90 it is 5 cm; without a saturated zone the correction heads back to 0.
            const double target = saturatedZone ? std::clamp(s.GWL - s.H[n] - p.Z[n], -limit, limit) : 0.0;
            const double reach = kCorrectionRate * dt;
            // With an accepted correction of 1, a target of 5 and dt = 0.2, the reach is 2 and the
            // result 3. It is kept apart from b.correction, so a repeated call starts again from
            // the accepted value.
            b.correctionStep = std::clamp(target, b.correction - reach, b.correction + reach);
            b.givenLevel = givenLevelAt(b, x);
            s.H[n] = b.givenLevel - p.Z[n] - b.correctionStep;
            break;
        }
        case 2:
            // A flux given by a coupled model takes precedence over the table.
            s.QBOT = b.coupled.flux ? *b.coupled.flux : tableValue(b.qbotTable, x);
            break;
        case 3: {
            // Shape 1 gives the groundwater level itself, shape 0 the drain level. With GWL = -80,
            // hdrain = -120 and shape 0.75, phi is -90; an aquifer head of -60 and a resistance of
            // 500 d then give 0.06 cm/d upward.
            const double phi = (s.GWL - b.hdrain) * b.shape + b.hdrain;
            s.QBOT = (b.aqave + b.aqamp * std::cos(b.omega * (x - b.aquiferMaximumDay)) - phi) / b.rimlay;
            break;
        }
        case 4:
            // The level enters by its absolute value: a = -0.5, b = -0.01 and GWL = -100 give -0.5
            // exp(-1), about -0.18 cm/d.
            s.QBOT = b.cofqha * std::exp(b.cofqhb * std::fabs(s.GWL));
            break;
        case 5: {
            // Imposing the head makes the stored water content, capacity and conductivity of this
            // compartment outdated, so they are recomputed here in order of dependence, ending
            // with the mean conductivities at its two faces.
            s.H[n] = tableValue(b.headTable, x);
            if (p.swmobi == 1) setMobileFraction(p, s, n);
            const WaterContentAndCapacity w = waterContentAndCapacity(p, s, n, s.H[n]);
            s.THETA[n] = w.theta;
            s.CAP[n] = w.cap;
            s.KC[n] = HCONODE(p, s, errors, n, s.THETA[n]);
            if (errors.GETERRORSTATUS() != 0) return false;
            // A profile of one compartment has no neighbour above to average with.
            s.KMEAN[n] = n > 1 ? 0.5 * (s.KC[n - 1] + s.KC[n]) : s.KC[n];
            s.KMEAN[n + 1] = s.KC[n];
            break;
        }
        case 6:
        case 8:
            s.QBOT = 0.0;
            break;
        case 7:
            // Free drainage: gravity alone drives the flow, so the downward flux equals the
            // conductivity at the bottom face.
            s.QBOT = -s.KMEAN[n + 1];
            break;
        case 9: {
            const double phi = (s.GWL - b.hdrain) * b.shape + b.hdrain;
            s.QBOT = (tableValue(b.aquiferHeadTable, x) - phi) * b.recires + tableValue(b.extraFluxTable, x);
            break;
        }
        default:
            break;
    }

    // Flux limit of the saturated zone: walking upward through the saturated compartments, the
    // flux through the top of compartment j is QBOT minus the drainage of compartments j..n.
    if (b.swbotb >= 1 && b.swbotb <= 6 && s.GWL < 998.0 && gw.saturatedIndex < n) {
        // The uppermost compartment is left out if its own head is negative. Since saturatedIndex
        // is below n here, `top` never exceeds n.
        const int top = s.H[gw.saturatedIndex] >= 0.0 ? gw.saturatedIndex : gw.saturatedIndex + 1;
        double drainageBelow = 0.0;
        for (int j = n; j >= top; --j) {
            for (int l = 1; l <= kMaxDrainageLevels; ++l) drainageBelow += s.QDRA[l][j];
            const double q = s.QBOT - drainageBelow;
            const double ksat = p.layerOf(j).KSAT;
            if (q < 0.0 && -q > ksat) {
                // With ksat = 1, QBOT = -1.5 and 0.5 of drainage below, q is -2 and f is 0.4. QBOT
                // becomes -0.6 and the drainage 0.2, which leaves q = -0.8.
                const double f = kFluxLimitFactor * ksat / std::fabs(q);
                s.QBOT *= f;
                // Bottom flux and drainage from j downward shrink by one factor, so compartments
                // already checked stay within their limit. The running sum must shrink too,
                // because the next compartments up continue from it.
                for (int k = j; k <= n; ++k)
                    for (int l = 1; l <= kMaxDrainageLevels; ++l) s.QDRA[l][k] *= f;
                drainageBelow *= f;
            }
        }
    }
    // Summed after the limit so that the totals per level agree with the scaled fluxes. With
    // drainage off, QDRLEV and QDRAIN keep their earlier values.
    if (drainageOn) {
        s.QDRAIN = 0.0;
        for (int l = 1; l <= kMaxDrainageLevels; ++l) {
            double sum = 0.0;
            for (int i = 1; i <= n; ++i) sum += s.QDRA[l][i];
            s.QDRLEV[l] = sum;
            s.QDRAIN += sum;
        }
    }
    return true;
}

namespace {

// CALCGWL without its error: false when the option needs a level and the heads show none.
bool groundwaterLevel(const SoilProfile& p, SoilWaterState& s, SoilTaskState& task, double t) {
    const int n = p.numnod;
    GroundwaterState& gw = task.groundwater;
    const auto& H = s.H;
    const auto& Z = p.Z;
    const BottomBoundary& b = task.bottom;
    s.GWL = groundwaterLevelOfHeads(p, s, b, t, gw.saturatedIndex);
    gw.PERCHED = 0;
    gw.perchedTop = 0;
    gw.perchedLevel = 0.0;

    // Searches upward from the bottom and stops at the first match, so only the lowest perched
    // zone is reported.
    for (int j = n; j >= 2; --j) {
        // Saturated above, unsaturated below; the first test settles most unsaturated profiles.
        if (H[j - 1] > 0.0 && H[j] < 0.0) {
            gw.PERCHED = 1;
            // These values stand if no unsaturated compartment is found above: the zone then
            // reaches the surface and its level is the ponding depth.
            gw.perchedTop = 0;
            gw.perchedLevel = s.POND;
            for (int m = j - 1; m >= 2; --m) {
                if (H[m] > 0.0 && H[m - 1] < 0.0) {
                    // Linear interpolation to zero head: H = -5 at Z = -25 and H = 5 at Z = -35
                    // give a level of -30. The opposite signs keep the divisor above 0.
                    gw.perchedLevel = (Z[m - 1] * H[m] - Z[m] * H[m - 1]) / (H[m] - H[m - 1]);
                    gw.perchedTop = m - 1;
                    break;
                }
            }
            break;
        }
    }

    // The aquifer exchange of options 3 and 9 and the flux-level relation of option 4 are
    // driven by the groundwater level; without one in the profile they have no level to use
    // (999 would be taken as a level far above the surface).
    const bool needsLevel = b.swbotb == 3 || b.swbotb == 4 || b.swbotb == 9;
    if (s.GWL <= 998.0 || !needsLevel) {
        // Index 3 holds the newest level and index 0 the oldest. The history moves on only on
        // success, although s.GWL and the perched zone are already overwritten on failure.
        s.gwlHistory[0] = s.gwlHistory[1];
        s.gwlHistory[1] = s.gwlHistory[2];
        s.gwlHistory[2] = s.gwlHistory[3];
        s.gwlHistory[3] = s.GWL;
        return true;
    }
    return false;
}

}  // namespace

// Registers a fatal error when the option needs a level and there is none; the caller must still
// act on false.
bool CALCGWL(const SoilProfile& p, SoilWaterState& s, SoilTaskState& task, ErrorRegistry& errors, double t) {
    if (groundwaterLevel(p, s, task, t)) return true;
    errors.SETFATALERROR(9999, "Groundwater table below lower boundary", "CalcGWL");
    return false;
}

// Changes the same state as CALCGWL, history included, but registers no error, so a missing level
// shows only in the return value.
bool trialGroundwaterLevel(const SoilProfile& p, SoilWaterState& s, SoilTaskState& task, double t) {
    return groundwaterLevel(p, s, task, t);
}

}  // namespace orvan::soil
