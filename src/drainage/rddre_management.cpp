/*
 * Reads how the weirs of the management periods work: a discharge formula or a q-h table for each
 * period, and for automatic weirs the target levels with their criteria in phases. Each reader
 * loads whole columns, moves altitudes to heights relative to the soil surface, stores them in
 * sys.periods and checks them there. They rely on altcu, the levels, nmper and the period table
 * having been read. readAutomaticWeirs must run after readWeirFormula or readQhTables, since it
 * compares target levels with the crest hbweir that those set. Faults may be collected instead of
 * ending the run, so the checks go on after one.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "datafile/rddata.hpp"
#include "drainage/rddre_sections.hpp"
#include "drainage/surface_tables.hpp"
#include "model/simulation.hpp"

namespace orvan::drainage {

namespace {

// 8.64 as its single-precision number: (m3/s per ha) to (cm/d).
constexpr double kWeirUnits = 8.640000343322754;
constexpr int kMaxRows = 100;  // rows of the q-h and phase tables together

// There is no range check here: a negative number would become a huge index. The period, row and
// phase numbers used with it are limited by the ranges of the reads.
std::size_t at(int i) {
    return static_cast<std::size_t>(i);
}

// Counts the groups of consecutive rows that belong to the same period.
int groupCount(const std::vector<int>& periodOfRow, int rows) {
    // A period whose rows are split counts more than once, which is how the callers notice it: 1,
    // 1, 2, 2, 1 gives three groups for two periods. No rows give 0.
    int groups = 0;
    for (int r = 0; r < rows; ++r)
        if (r == 0 || periodOfRow[at(r)] != periodOfRow[at(r - 1)]) ++groups;
    return groups;
}

// With the rows of every period in one group, the groups must come in the order of the periods,
// so that the index column counts up as in the tables of one row per period: rows of a later
// period before those of an earlier one are rows moved or misnumbered.
void requireAscendingPeriods(const SurfaceFileReader& r, const std::string& keyword,
                             const std::vector<int>& imper, int rows, std::string_view remedy) {
    // The callers get here only when the number of groups is right, which says nothing about their
    // order: 2, 2, 1, 1 has two groups for two periods and is reported at row 3.
    for (int row = 1; row < rows; ++row)
        if (imper[at(row)] < imper[at(row - 1)]) {
            const std::string number = std::to_string(row + 1);
            r.fault({"RDDRE: period index " + keyword + " not consistent (row " + number + ")"}, keyword,
                    "is " + std::to_string(imper[at(row)]) + " on row " + number + ", after period " +
                        std::to_string(imper[at(row - 1)]) + " on the row before",
                    remedy, row + 1);
            // Only the first step back is reported.
            return;
        }
}

}  // namespace

void readWeirFormula(const SurfaceFileReader& r, SurfaceWaterSystem& sys) {
    Simulation& sim = r.sim;
    const int n = sys.nmper;
    const double bottom = sys.deepestSecondaryBottom();
    double sofcu = 0.0;
    datafile::RDSDOR(sim, "sofcu", 0.1, 100000.0, sofcu);
    std::array<int, kMaxPeriods> imper{};
    std::array<double, kMaxPeriods> hbweir{}, alphaw{}, betaw{};
    // This is just the lower limit for reading hbweir, taken over the first two levels, primary or
    // not; level 2 is left out when nrsrf is 1, as it was not read. The stricter limit follows in
    // the loop: with a primary bottom at -200 and a secondary one at -120, a crest at -150 passes
    // the read but is then a fault.
    const double lowest =
        sys.nrsrf == 1 ? sys.levels[1].zbotdr : std::min(sys.levels[1].zbotdr, sys.levels[2].zbotdr);
    datafile::RDFINR(sim, "imper_4c", 1, n, imper, n);
    datafile::RDFDOR(sim, "hbweir", lowest + sys.altcu, sys.altcu + 100.0, hbweir, n);
    datafile::RDFDOR(sim, "alphaw", 0.1, 50.0, alphaw, n);
    datafile::RDFDOR(sim, "betaw", 0.5, 3.0, betaw, n);
    for (int p = 1; p <= n; ++p) {
        ManagementPeriod& mp = sys.periods[at(p)];
        const std::size_t k = at(p - 1);
        if (imper[k] != p)
            r.fault({"RDDRE: period index imper_4c not consistent (row " + std::to_string(p) + ")"},
                    "imper_4c", "is " + std::to_string(imper[k]) + " on row " + std::to_string(p),
                    "number the periods 1 .. nmper, one per row in order", p);
        mp.hbweir = hbweir[k] - sys.altcu;
        mp.betaw = betaw[k];
        // Converts the weir coefficient from head in m and discharge in m3/s to head in cm and
        // discharge in cm/d over the subcatchment. The head in cm brings in 100^-betaw and the
        // result in cm another 100, hence the power 1 - betaw, which needs mp.betaw to be set
        // first. For alphaw = 1.7, betaw = 1.5 and sofcu = 100 this is 1.7 * 0.1 * 8.64 / 100,
        // about 0.0147.
        mp.alphaw = alphaw[k] * std::pow(100.0, 1.0 - mp.betaw) * kWeirUnits / sofcu;
        if (mp.hbweir < bottom)
            r.fault({"RDDRE - weir crest level below bottom of", "deepest channel of secondary system"},
                    "hbweir",
                    "of period " + std::to_string(p) +
                        " lies below the bottom of the deepest channel of the secondary system",
                    "write a crest level at or above that bottom", p);
        // Applies only to a fixed weir with a supply capacity, where hbweir - wldip has to stay at
        // least 0.0001 above the bottom. With a bottom at -120 and a crest at -100, a wldip of 15
        // passes and one of 20 is a fault; with wscap = 0 either is accepted.
        if (mp.swman == kFixedWeir && mp.wscap > 1.0e-7 && mp.hbweir - mp.wldip < bottom + 0.0001)
            r.fault({"RDDRE: HBWEIR/WLDIP !", "       supply not possible =< zbotdr !"}, "wldip",
                    "of period " + std::to_string(p) +
                        " takes the level hbweir - wldip down to the bottom of the deepest channel of the "
                        "secondary system, " +
                        "where no water can be supplied",
                    "write a smaller wldip, a higher hbweir, or wscap = 0", p);
    }
}

void readQhTables(const SurfaceFileReader& r, SurfaceWaterSystem& sys) {
    Simulation& sim = r.sim;
    const int n = sys.nmper;
    const double bottom = sys.deepestSecondaryBottom();
    std::vector<int> imper(kMaxRows, 0), imptab(kMaxRows, 0);
    std::vector<double> htab(kMaxRows, 0.0), qtab(kMaxRows, 0.0);
    int rows = 0;
    // The period column sets the number of rows, and the other columns are then read with exactly
    // that length.
    datafile::RDAINR(sim, "imper_4d", 1, n, imper, rows);
    datafile::RDFINR(sim, "imptab", 1, kMaxQhRows, imptab, rows);
    datafile::RDFDOR(sim, "htab", sys.altcu - 1000.0, sys.altcu + 100.0, htab, rows);
    datafile::RDFDOR(sim, "qtab", 0.0, 500.0, qtab, rows);
    // All rows are stored first, each under its own number imptab, and checked in a second pass.
    // The checks can then look at element k - 1 whatever the order of the rows.
    for (int row = 0; row < rows; ++row) {
        ManagementPeriod& mp = sys.periods[at(imper[at(row)])];
        mp.qhLevel[at(imptab[at(row)])] = htab[at(row)] - sys.altcu;
        mp.qhDischarge[at(imptab[at(row)])] = qtab[at(row)];
    }
    // Indexed by period number, so element 0 stays unused.
    std::array<bool, kMaxPeriods + 1> hasTable{}, reachesZero{}, crestSet{};
    for (int row = 0; row < rows; ++row) {
        const int p = imper[at(row)], k = imptab[at(row)];
        ManagementPeriod& mp = sys.periods[at(p)];
        // Counts the rows of the period met so far and ends as the length of its table. The check
        // on k below compares the two: rows numbered 1, 2, 4 fail at the third, where the count is
        // 3.
        ++mp.qhCount;
        hasTable[at(p)] = true;
        if (mp.qhDischarge[at(k)] < 1.0e-6) reachesZero[at(p)] = true;
        if (mp.qhLevel[at(k)] < bottom)
            r.fault({"rddre - level in q-h table below bottom of ", "deepest channel of secondary system"},
                    "htab", "lies below the bottom of the deepest channel of the secondary system",
                    "write a level at or above that bottom", row + 1);
        // The crest is the level of the first row with practically no discharge, which is the
        // highest such level because levels fall from row to row. For levels 100, 0, -90, -100
        // with discharges 75, 15, 0, 0 the crest is -90; the flag keeps the last row from
        // replacing it.
        if (!crestSet[at(p)] && mp.qhDischarge[at(k)] < 0.0001) {
            mp.hbweir = mp.qhLevel[at(k)];
            crestSet[at(p)] = true;
        }
        if (k != mp.qhCount)
            r.fault({"rddre: qh-table / imper - itab mismatch"}, "imptab",
                    "is " + std::to_string(k) + " on the row " + std::to_string(mp.qhCount) + " of period " +
                        std::to_string(p) + " in the q-h tables",
                    "number the rows of each period's table 1, 2, 3, ... in order", row + 1);
        // The small tolerance absorbs rounding from subtracting altcu: with altcu = 200 the file
        // has 300, stored as 100.
        if (k == 1 && std::fabs(mp.qhLevel[1] - 100.0) > 1.0e-5)
            r.fault({"rddre: first value in htab should be altcu+100.0"}, "htab",
                    "does not start the table of period " + std::to_string(p) + " at altcu + 100",
                    "write altcu + 100 as the first level of every period's table", row + 1);
        // Levels must fall strictly, while a discharge may repeat, as at the end of a table where
        // several levels have discharge 0.
        if (k > 1 &&
            (mp.qhLevel[at(k - 1)] <= mp.qhLevel[at(k)] || mp.qhDischarge[at(k - 1)] < mp.qhDischarge[at(k)]))
            r.fault({"rddre: qh-table - no descending values"}, "htab",
                    "and qtab do not fall from the row before in the table of period " + std::to_string(p),
                    "write falling levels with falling discharges", row + 1);
    }
    // Every period needs its own table: a period without one has no discharge relation.
    const std::string_view inOrder = "write the rows of period 1, then those of period 2, ... up to nmper";
    bool everyPeriod = true;
    for (int p = 1; p <= n; ++p) everyPeriod = everyPeriod && hasTable[at(p)];
    // Both conditions are needed. With three periods, the rows 1, 2, 1 form three groups but leave
    // out period 3. If the count is right and every period is present, each period has exactly one
    // group, which is what the order check below presumes.
    if (groupCount(imper, rows) != n || !everyPeriod)
        r.fault({"rddre: section 4d - number of periods incorrect"}, "imper_4d",
                "does not give one group of rows for each of the " + std::to_string(n) + " periods", inOrder);
    else
        requireAscendingPeriods(r, "imper_4d", imper, rows, inOrder);
    // Periods without a table are skipped, as they have been reported above. The limit for zero
    // here, 1.0e-6, is tighter than the 0.0001 used for the crest, so a table ending at 0.00005
    // has a crest but still fails.
    for (int p = 1; p <= n; ++p)
        if (hasTable[at(p)] && !reachesZero[at(p)])
            r.fault({"rddre: qqhtab not going down to zero"}, "qtab",
                    "does not fall to 0 in the table of period " + std::to_string(p),
                    "end the table of every period with a discharge of 0");
}

void readAutomaticWeirs(const SurfaceFileReader& r, const soil::SoilProfile& profile,
                        SurfaceWaterSystem& sys) {
    Simulation& sim = r.sim;
    const int n = sys.nmper;
    const double bottom = sys.deepestSecondaryBottom();

    // Every period has a row here; only the automatic weirs use it (fixed and automatic weirs
    // may alternate between periods).
    std::array<int, kMaxPeriods> imper1{};
    std::array<double, kMaxPeriods> dropr{}, hdepth{};
    datafile::RDFINR(sim, "imper_4e1", 1, n, imper1, n);
    datafile::RDFDOR(sim, "dropr", 0.0, 100.0, dropr, n);
    datafile::RDFDOR(sim, "hdepth", -100.0, 0.0, hdepth, n);
    for (int p = 1; p <= n; ++p) {
        ManagementPeriod& mp = sys.periods[at(p)];
        if (imper1[at(p - 1)] != p)
            r.fault({"RDDRE: period index imper_4e1 not consistent (row " + std::to_string(p) + ")"},
                    "imper_4e1", "is " + std::to_string(imper1[at(p - 1)]) + " on row " + std::to_string(p),
                    "number the periods 1 .. nmper, one per row in order", p);
        mp.dropr = dropr[at(p - 1)];
        // The depth is stored as zero or negative whatever the sign read. HDEPTHNODE needs this
        // value to find the node in the soil profile, so it comes after.
        mp.hdepth = -std::fabs(hdepth[at(p - 1)]);
        mp.hdepthNode = HDEPTHNODE(profile, mp.hdepth);
    }

    std::vector<int> imper(kMaxRows, 0), phase(kMaxRows, 0);
    std::vector<double> wlsman(kMaxRows, 0.0), gwlcrit(kMaxRows, 0.0), hcrit(kMaxRows, 0.0),
        vcrit(kMaxRows, 0.0);
    int rows = 0;
    datafile::RDAINR(sim, "imper_4e2", 1, n, imper, rows);
    datafile::RDFINR(sim, "impphase", 1, kMaxPhases, phase, rows);
    datafile::RDFDOR(sim, "wlsman", sys.altcu - 500.0, sys.altcu, wlsman, rows);
    datafile::RDFDOR(sim, "gwlcrit", -500.0, 0.0, gwlcrit, rows);
    datafile::RDFDOR(sim, "hcrit", -1000.0, 0.0, hcrit, rows);
    datafile::RDFDOR(sim, "vcrit", 0.0, 20.0, vcrit, rows);
    // As with the q-h tables, the rows are stored under their phase number before any check. If a
    // phase is given twice, the later row replaces the earlier one, and the second pass reports
    // it.
    for (int row = 0; row < rows; ++row) {
        ManagementPeriod& mp = sys.periods[at(imper[at(row)])];
        const std::size_t k = at(phase[at(row)]);
        mp.wlsman[k] = wlsman[at(row)] - sys.altcu;
        mp.gwlcrit[k] = gwlcrit[at(row)];
        mp.hcrit[k] = hcrit[at(row)];
        mp.vcrit[k] = vcrit[at(row)];
    }
    // Marks which phase numbers each period has received; it serves both the check for repeats and
    // the later one for gaps.
    std::array<std::array<bool, kMaxPhases + 1>, kMaxPeriods + 1> seen{};
    int automatic = 0;
    // The number of groups expected in the phase table, which may be less than nmper when fixed
    // and automatic weirs alternate.
    for (int p = 1; p <= n; ++p) automatic += sys.period(p).swman == kAutomaticWeir ? 1 : 0;
    for (int row = 0; row < rows; ++row) {
        const int p = imper[at(row)], k = phase[at(row)];
        ManagementPeriod& mp = sys.periods[at(p)];
        // Counts rows, not the highest phase number, so it is the true number of phases only if
        // they run from 1 without gaps or repeats.
        ++mp.nphase;
        if (mp.wlsman[at(k)] < bottom)
            r.fault(
                {"rddre - level of automatic weir below bottom", "of deepest channel of secondary system"},
                "wlsman", "lies below the bottom of the deepest channel of the secondary system",
                "write a target level at or above that bottom", row + 1);
        if (mp.swman != kAutomaticWeir)
            r.fault({"rddre: #4e swman - imper mismatch"}, "imper_4e2",
                    "names period " + std::to_string(p) + ", whose weir is not automatic (swman)",
                    "give phases only to the periods with swman = 2", row + 1);
        if (seen[at(p)][at(k)])
            r.fault({"rddre: #4e - phase " + std::to_string(k) + " of period " + std::to_string(p) +
                     " given twice (impphase)"},
                    "impphase",
                    "gives phase " + std::to_string(k) + " of period " + std::to_string(p) + " twice",
                    "number the phases of each period 1, 2, 3, ... once each", row + 1);
        seen[at(p)][at(k)] = true;
    }
    const std::string_view inOrder =
        "write the phase rows of each period with swman = 2 together, in the order of the periods";
    // The number of groups alone could hide an omission: with periods 1 and 3 automatic, rows for
    // 1 and 2 also make two groups, yet period 3 has no phases.
    bool everyAutomatic = true;
    for (int p = 1; p <= n; ++p)
        if (sys.period(p).swman == kAutomaticWeir && sys.period(p).nphase == 0) everyAutomatic = false;
    if (groupCount(imper, rows) != automatic || !everyAutomatic)
        r.fault({"rddre: #4e number of periods incorrect"}, "imper_4e2",
                "does not give one group of rows for each of the " + std::to_string(automatic) +
                    " periods with an automatic weir",
                inOrder);
    else
        requireAscendingPeriods(r, "imper_4e2", imper, rows, inOrder);

    // This pass needs nphase to be final, so it runs after all rows are counted. Periods with a
    // fixed weir are left out.
    for (int p = 1; p <= n; ++p) {
        const ManagementPeriod& mp = sys.period(p);
        if (mp.swman != kAutomaticWeir) continue;
        // With phases 1, 2 and 4, nphase is 3 and phase 3 is found missing. Once there are no
        // repeats and no gaps, the numbers are exactly 1 to nphase.
        for (int k = 1; k <= mp.nphase; ++k)
            if (!seen[at(p)][at(k)])
                r.fault(
                    {"rddre: #4e - phases of period " + std::to_string(p) + " must be numbered 1 .. " +
                     std::to_string(mp.nphase) + ": phase " + std::to_string(k) + " is missing (impphase)"},
                    "impphase", "lacks phase " + std::to_string(k) + " of period " + std::to_string(p),
                    "number the phases of each period 1 .. its number of phases");
        const std::string ofPeriod = "of phase 1 of period " + std::to_string(p);
        // Phase 1 has no criteria of its own, so its three criteria must be 0, to within 0.01.
        if (std::fabs(mp.gwlcrit[1]) > 0.01)
            r.fault({"RDDRE: #4e - GWLCRIT(1) must be 0."}, "gwlcrit", ofPeriod + " is not 0", "write 0");
        if (std::fabs(mp.vcrit[1]) > 0.01)
            r.fault({"RDDRE: #4e - VCRIT(1) must be 0."}, "vcrit", ofPeriod + " is not 0", "write 0");
        if (std::fabs(mp.hcrit[1]) > 0.01)
            r.fault({"RDDRE: #4e - HCRIT(1) must be 0."}, "hcrit", ofPeriod + " is not 0", "write 0");
        // Uses 0.99999 instead of 1 so that rounding does not reject a target exactly 1 cm above
        // the crest. With a crest at -100, a target of -99 passes and -99.5 is a fault.
        if (mp.wlsman[1] - 0.99999 < mp.hbweir)
            r.fault({"RDDRE: #4e - HBWEIR within 1 cm of wlsman(1)"}, "wlsman",
                    ofPeriod + " lies less than 1 cm above the weir crest",
                    "write a target level at least 1 cm above the crest");
        const std::string phases = " over the phases of period " + std::to_string(p);
        // Compares each phase with the next, so a period with one phase has nothing to compare.
        // Equal neighbours pass in all four columns. Going up the phases, the target level may
        // only rise while the criteria get drier: targets of -90, -80, -70 fit with gwlcrit 0,
        // -80, -100 and vcrit 0, 1, 2.
        for (int k = 1; k < mp.nphase; ++k) {
            const auto a = at(k), b = at(k + 1);
            if (mp.wlsman[b] < mp.wlsman[a])
                r.fault({"RDDRE: #4e - WLSMAN inconsistent"}, "wlsman", "falls" + phases,
                        "write target levels that rise from phase to phase");
            if (mp.gwlcrit[a] < mp.gwlcrit[b])
                r.fault({"RDDRE: #4e - GWLCRIT inconsistent"}, "gwlcrit", "rises" + phases,
                        "write groundwater level criteria that fall from phase to phase");
            if (mp.hcrit[a] < mp.hcrit[b])
                r.fault({"RDDRE: #4e - HCRIT inconsistent"}, "hcrit", "rises" + phases,
                        "write pressure head criteria that fall from phase to phase");
            if (mp.vcrit[b] < mp.vcrit[a])
                r.fault({"RDDRE: #4e - VCRIT inconsistent"}, "vcrit", "falls" + phases,
                        "write air volume criteria that rise from phase to phase");
        }
    }
}

}  // namespace orvan::drainage
