/*
 * Reads the surface-water file of a sub-run and turns it into the drainage levels, the management
 * of the secondary system and the starting state of the reservoir. RDDRE opens the file and passes
 * one SurfaceFileReader to the section readers, which read columns by keyword, check them and
 * store altitudes as heights relative to the soil surface. The order of the sections is binding:
 * altcu, nrsrf and the level bottoms limit later reads, and the period table must be in place
 * before the weir sections use it. The storage table comes last, because the initial storage is
 * looked up in it from the starting level.
 */
#include "drainage/rddre.hpp"

#include <cmath>
#include <span>
#include <vector>

#include "core/dates.hpp"
#include "datafile/input_fault.hpp"
#include "datafile/messages.hpp"
#include "datafile/rddata.hpp"
#include "datafile/reader_stop.hpp"
#include "datafile/units.hpp"
#include "drainage/rddre_sections.hpp"
#include "drainage/surface_tables.hpp"
#include "model/simulation.hpp"
#include "textfmt/fixed_format.hpp"

namespace orvan::drainage {

namespace {

constexpr double kCmPerM = 100.0;

using IntLevels = std::array<int, kMaxSurfaceLevels>;
using RealLevels = std::array<double, kMaxSurfaceLevels>;

// Section 1 up to the side slopes: the drainage levels, with their checks.
void readLevels(const SurfaceFileReader& r, SurfaceWaterSystem& sys,
                std::array<double, kMaxSurfaceLevels + 1>& L) {
    Simulation& sim = r.sim;
    // altcu has to be read before the other levels: it sets the limits for zbotdr here and for the
    // altitudes of the later sections, and it is what is subtracted from them.
    datafile::RDSDOR(sim, "altcu", -300000.0, 300000.0, sys.altcu);
    datafile::RDSDOR(sim, "rsro", 0.001, 1.0, sys.rsro);
    datafile::RDSINR(sim, "nrsrf", 1, kMaxSurfaceLevels, sys.nrsrf);
    const int n = sys.nrsrf;
    const double altcu = sys.altcu;
    IntLevels lev{}, swdtyp{};
    RealLevels l{}, zbotdr{}, gwlinf{}, rdrain{}, rinfi{}, rentry{}, rexit{}, widthr{}, taludr{};
    datafile::RDFINR(sim, "lev", 1, kMaxSurfaceLevels, lev, n);
    datafile::RDFINR(sim, "swdtyp", 0, 1, swdtyp, n);
    datafile::RDFDOR(sim, "l", 1.0, 100000.0, l, n);
    // The upper limit of altcu - 0.01 keeps each bottom below the soil surface, so the stored
    // zbotdr is negative. With altcu = 200, a bottom written as 80 is kept as -120.
    datafile::RDFDOR(sim, "zbotdr", altcu - 1000.0, altcu - 0.01, zbotdr, n);
    datafile::RDFDOR(sim, "gwlinf", -10000.0, 0.0, gwlinf, n);
    datafile::RDFDOR(sim, "rdrain", 1.0, 100000.0, rdrain, n);
    datafile::RDFDOR(sim, "rinfi", 1.0, 100000.0, rinfi, n);
    datafile::RDFDOR(sim, "rentry", 0.0, 10.0, rentry, n);
    datafile::RDFDOR(sim, "rexit", 0.0, 10.0, rexit, n);
    datafile::RDFDOR(sim, "widthr", 0.0, 10000.0, widthr, n);
    datafile::RDFDOR(sim, "taludr", 0.01, 5.0, taludr, n);
    // The columns read from the file count from 0, while sys.levels and L count from 1 and leave
    // element 0 unused; k and i are the two indices of the same level.
    for (int i = 1; i <= n; ++i) {
        const auto k = static_cast<std::size_t>(i - 1);
        SurfaceLevel& s = sys.levels[static_cast<std::size_t>(i)];
        L[static_cast<std::size_t>(i)] = kCmPerM * l[k];
        s.swdtyp = swdtyp[k];
        s.zbotdr = zbotdr[k] - altcu;
        s.gwlinf = gwlinf[k];
        s.rdrain = rdrain[k];
        s.rinfi = rinfi[k];
        s.rentry = rentry[k];
        s.rexit = rexit[k];
        s.widthr = widthr[k];
        s.taludr = taludr[k];
        // A fault may return to the loop when faults are being collected, so the values are stored
        // before the checks and the later comparisons still have something to work on.
        if (lev[k] != i)
            r.fault({"RDDRE: dr. level index not consistent"}, "lev",
                    "is " + std::to_string(lev[k]) + " on row " + std::to_string(i) + " of the level table",
                    "number the levels 1 .. nrsrf, one per row in order", i);
        // Later code takes the first level of a system as its deepest, which this order provides.
        // Equal bottoms pass: -120 followed by -120 or -80 is accepted, -80 followed by -120 is
        // not.
        if (i > 1 && s.zbotdr < sys.levels[static_cast<std::size_t>(i - 1)].zbotdr)
            r.fault({"RDDRE: levels must be ordered, starting with deepest"}, "zbotdr",
                    "lies below the bottom of level " + std::to_string(i - 1) + ", zbotdr(" +
                        std::to_string(i - 1) + ") = " + datafile::faultNumber(zbotdr[k - 1], true),
                    "order the levels from the deepest bottom up", i);
        // gwlinf is given relative to the soil surface in the file, unlike zbotdr, so it is
        // compared with the shifted bottom. For a bottom of -120, gwlinf = -150 passes and -100 is
        // a fault.
        if (s.zbotdr < s.gwlinf)
            r.fault({"RDDRE: gwlinf higher than zbotdr"}, "gwlinf",
                    "lies above the bottom of its level, zbotdr(" + std::to_string(i) +
                        ") = " + datafile::faultNumber(zbotdr[k], true),
                    "write a level of infiltration at or below the bottom of the level", i);
    }
}

// (day index, level relative to the surface) pairs of a dated level series of the file.
std::vector<double> readLevelSeries(const SurfaceFileReader& r, const datafile::AgriculturalYear& year,
                                    const std::string& dd, const std::string& mm, const std::string& name,
                                    double altcu) {
    // The number of dates found decides how many levels are expected in the companion column.
    const std::vector<int> days =
        datafile::readYearlessDates(r.sim, r.unit, r.fileName, dd, mm, year, kMaxSurfaceDates);
    std::vector<double> levels(kMaxSurfaceDates, 0.0);
    datafile::RDFDOR(r.sim, name, altcu - 1000.0, altcu - 0.01, levels, static_cast<int>(days.size()));
    // Day and level alternate in one flat table: pair k sits at elements 2k and 2k + 1, so three
    // dates give six numbers.
    std::vector<double> table;
    table.reserve(2 * days.size());
    for (std::size_t k = 0; k < days.size(); ++k) {
        table.push_back(days[k]);
        table.push_back(levels[k] - altcu);
    }
    return table;
}

// AFGEN receives the count of numbers in the table, which is twice the count of pairs.
double levelAt(const std::vector<double>& table, double x) {
    return AFGEN(table, static_cast<int>(table.size()), x);
}

// swsec = 2: the starting level, the oscillation criterion and the management periods.
void readManagementPeriods(const SurfaceFileReader& r, const datafile::AgriculturalYear& year,
                           SurfaceWaterSystem& sys, SurfaceWaterReservoir& res) {
    Simulation& sim = r.sim;
    const double altcu = sys.altcu;
    double wlact = 0.0;
    // The deepest bottom is relative to the surface, so altcu is added to get a limit in the
    // altitudes of the file. With altcu = 200 and a bottom of -120, wlact may run from 80 to 200;
    // 110 becomes a starting level of -90.
    datafile::RDSDOR(sim, "wlact", sys.deepestSecondaryBottom() + altcu, altcu, wlact);
    res.WLS = res.WLST = wlact - altcu;
    datafile::RDSDOR(sim, "osswlm", 0.0, 10.0, sys.osswlm);
    // nmper gives the length of each column below and is the upper limit for the period numbers.
    datafile::RDSINR(sim, "nmper", 1, kMaxPeriods, sys.nmper);
    const int n = sys.nmper;
    std::array<int, kMaxPeriods> imper{}, dd{}, mm{}, swman{}, intwl{};
    std::array<double, kMaxPeriods> wscap{}, wldip{};
    datafile::RDFINR(sim, "imper_4b", 1, n, imper, n);
    datafile::RDFINR(sim, "dd_MP", 1, 31, dd, n);
    datafile::RDFINR(sim, "mm_MP", 1, 12, mm, n);
    datafile::RDFINR(sim, "swman", 1, 2, swman, n);
    datafile::RDFDOR(sim, "wscap", 0.0, 10.0, wscap, n);
    datafile::RDFDOR(sim, "wldip", 0.0, 100.0, wldip, n);
    datafile::RDFINR(sim, "intwl", 1, 31, intwl, n);
    for (int p = 1; p <= n; ++p) {
        const auto k = static_cast<std::size_t>(p - 1);
        ManagementPeriod& mp = sys.periods[static_cast<std::size_t>(p)];
        // The index column names the period of its row: rows out of order would give one
        // period the settings of another.
        if (imper[k] != p)
            r.fault({"RDDRE: period index imper_4b not consistent (row " + std::to_string(p) + ")"},
                    "imper_4b", "is " + std::to_string(imper[k]) + " on row " + std::to_string(p),
                    "number the periods 1 .. nmper, one per row in order", p);
        mp.swman = swman[k];
        mp.wscap = wscap[k];
        mp.wldip = std::fabs(wldip[k]);
        mp.intwl = intwl[k];
        int day = dd[k], month = mm[k];
        // Months before the first month fmay fall in the next calendar year, and the comparison
        // adds that 1. With agYear = 2001 and fmay = 4, a date in May is checked in 2001 and one
        // in February in 2002.
        datafile::checkYearlessDate(sim, r.unit, r.fileName, "dd_MP", "mm_MP",
                                    year.agYear + (month < year.fmay), day, month, p);
        mp.periodEnd = datafile::yearlessDayIndex(year, day, month);
        // sys.periods counts from 1, so element k = p - 1 is the period before this one. Day
        // indices within the agricultural year are compared, not calendar months, so with fmay = 4
        // an end date in February rightly follows one in November. Equal end dates are refused
        // too, as the later period would have no days.
        if (p > 1 && mp.periodEnd <= sys.periods[k].periodEnd)
            r.fault({"RDDRE: management periods out of order: the end dates dd_MP, mm_MP of period " +
                         std::to_string(p) + " must follow those of period " + std::to_string(p - 1),
                     "       through the agricultural year from month " + std::to_string(year.fmay)},
                    "dd_MP",
                    "with mm_MP ends period " + std::to_string(p) + " not after period " +
                        std::to_string(p - 1) + " in the agricultural year from month " +
                        std::to_string(year.fmay),
                    "write the end dates of the periods in their order from the first month fmay on", p);
    }
    datafile::RDSINR(sim, "swqhr", 1, 2, sys.swqhr);
}

// Looks at the periods 1 to nmper only, so it needs the period table to have been read.
bool anyAutomaticWeir(const SurfaceWaterSystem& sys) {
    for (int p = 1; p <= sys.nmper; ++p)
        if (sys.period(p).swman == kAutomaticWeir) return true;
    return false;
}

}  // namespace

// Control can come back from here when faults are collected. Code after a call must therefore
// still work with the rejected value in place.
void SurfaceFileReader::fault(const std::vector<std::string>& lines, std::string_view keyword,
                              std::string_view problem, std::string_view remedy, int element) const {
    datafile::readerFault(sim, unit, lines, datafile::keywordFault(sim, keyword, problem, remedy, element));
}

void SurfaceFileReader::stop(const std::vector<std::string>& lines, std::string_view keyword,
                             std::string_view problem, std::string_view remedy) const {
    datafile::stopReading(sim, unit, lines, datafile::keywordFault(sim, keyword, problem, remedy));
}

// Nothing is put between the two parts, so path has to end in its own separator: "run/" and "case
// " give "run/case.dre".
std::string surfaceWaterFileName(std::string_view path, std::string_view drfil) {
    return std::string(textfmt::trimRight(path)) + std::string(textfmt::trimRight(drfil)) + ".dre";
}

bool RDDRE(Simulation& sim, const std::string& fileName, const datafile::AgriculturalYear& year, double T,
           const soil::SoilProfile& profile, SurfaceWaterSystem& sys, SurfaceWaterReservoir& res,
           std::array<double, kMaxSurfaceLevels + 1>& L) {
    // Fresh objects are needed, not only for a clean start: the section readers count q-h rows and
    // phases by incrementing qhCount and nphase, which would otherwise go on from the previous
    // sub-run.
    sys = SurfaceWaterSystem{};
    res = SurfaceWaterReservoir{};
    L.fill(0.0);
    const int unit = datafile::GETUN2(sim.io, 10, 19, 2);
    datafile::RDINIT(sim, unit, sim.run.logUnit, fileName);
    const SurfaceFileReader r{sim, unit, fileName};

    readLevels(r, sys, L);
    datafile::RDSINR(sim, "swnrsrf", 0, 1, sys.swnrsrf);
    if (sys.swnrsrf == 1) {
        datafile::RDSDOR(sim, "rsurfdeep", 0.001, 1000.0, sys.rsurfdeep);
        datafile::RDSDOR(sim, "rsurfshallow", 0.001, 1000.0, sys.rsurfshallow);
    }
    datafile::RDSINR(sim, "swsrf", 1, 3, sys.swsrf);
    if (sys.swsrf == kNoSurfaceWater) {
        datafile::closeUnit(sim.io, unit);
        return true;
    }
    // At most the first level is primary; the rest are secondary. With nrsrf = 3 and swsrf = 3,
    // NRPRI is 1, NRSEC is 2, and level NRPRI + 1 = 2 is the deepest secondary one because the
    // levels rise in order.
    sys.NRPRI = sys.swsrf == kPrimaryAndSecondary ? 1 : 0;
    sys.NRSEC = sys.nrsrf - sys.NRPRI;
    // This has to stop even when faults are collected: what follows uses level NRPRI + 1, which
    // has not been read if the only level is primary.
    if (sys.NRSEC < 1)
        r.stop({"rddre - secondary system not specified"}, "swsrf",
               "is 3 (primary and secondary system) with only one level in nrsrf",
               "write the levels of the secondary system after the primary one, or swsrf = 2");
    if (sys.levels[static_cast<std::size_t>(sys.NRPRI + 1)].swdtyp != kOpenChannel)
        r.fault({"rddre - deepest sec. level must be open"}, "swdtyp",
                "is not 0 (an open channel) for the deepest level of the secondary system",
                "write 0 for that level", sys.NRPRI + 1);
    const double bottom = sys.deepestSecondaryBottom();

    if (sys.swsrf == kPrimaryAndSecondary) {
        sys.WLPTAB = readLevelSeries(r, year, "dd_dre1", "mm_dre1", "wlp", sys.altcu);
        // The series is evaluated at T + 1, so a sub-run starting at T = 0 takes the level at day
        // index 1.
        res.WLPRI = levelAt(sys.WLPTAB, T + 1.0);
    }
    datafile::RDSINR(sim, "swsec", 1, 2, sys.swsec);
    if (sys.swsec == 1) {
        sys.WLSTAB = readLevelSeries(r, year, "dd_dre2", "mm_dre2", "wls", sys.altcu);
        // Levels are at the odd elements, and k / 2 + 1 turns such an element into its row in the
        // file: k = 3 gives row 2.
        for (std::size_t k = 1; k < sys.WLSTAB.size(); k += 2)
            if (sys.WLSTAB[k] < bottom)
                r.fault({"rddre - level wls (entry " + std::to_string(k / 2 + 1) + ") below bottom of",
                         "deepest channel of secondary system"},
                        "wls", "lies below the bottom of the deepest channel of the secondary system",
                        "write a level at or above that bottom", static_cast<int>(k / 2 + 1));
        res.WLS = levelAt(sys.WLSTAB, T + 1.0);
    } else {
        readManagementPeriods(r, year, sys, res);
        // Either branch sets hbweir for the periods. The automatic weirs come after it because
        // their first target level is checked against that crest.
        if (sys.swqhr == 1)
            readWeirFormula(r, sys);
        else
            readQhTables(r, sys);
        if (anyAutomaticWeir(sys)) readAutomaticWeirs(r, profile, sys);
    }

    // The table depends on the levels and on the spacings in L, and the lookup below needs both
    // the table and a starting level, which each branch above has set.
    sys.STORTAB = buildStorageTable(sys, L);
    res.NUMADJ = 0;
    res.WST = WSTLEV(res.WLS, sys.STORTAB, sim.errors);
    res.initialStorage = res.WST;
    // WSTLEV reports through sim.errors rather than by its result, so the status has to be asked
    // before the storage is relied on. The unit is closed on this path as well.
    if (sim.errors.GETERRORSTATUS() != 0) {
        datafile::closeUnit(sim.io, unit);
        return false;
    }
    res.WLSHIST.fill(0.0);
    datafile::closeUnit(sim.io, unit);
    return true;
}

}  // namespace orvan::drainage
