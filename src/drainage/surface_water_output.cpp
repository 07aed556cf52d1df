/*
 * Writes the drainage, water balance and weir records of the surface-water system as fixed-width
 * text. Both writers receive running totals and print increments as the difference from the totals
 * of the previous record, which they keep in the output state and replace once a record is
 * written. A file that is newly opened first gets its header. For the balance file that first call
 * also writes the initial state and ends there, while the drainage file gets its first record in
 * the same call.
 */
#include "drainage/surface_water_output.hpp"

#include <cmath>
#include <string>

#include "datafile/units.hpp"
#include "drainage/surface_tables.hpp"
#include "core/error_registry.hpp"
#include "textfmt/fixed_format.hpp"

namespace orvan::drainage {

using textfmt::F;
using textfmt::I;
using textfmt::X;

namespace {

void writeLines(datafile::IoState& io, int unit, std::initializer_list<const char*> lines) {
    for (const char* line : lines) datafile::writeLine(io, unit, line);
}

void writeDrfHeader(datafile::IoState& io, int unit, int NRPRI, int NRLEVS) {
    writeLines(io, unit, {"* CUMULATIVE DRAINAGE FLUXES, SURFACE RUNOFF AND RAPID DRAINAGE:", "*"});
    datafile::writeLine(io, unit, "* Total number of levels for drainage fluxes :" + I(NRLEVS, 3));
    datafile::writeLine(io, unit, "*");
    if (NRPRI == 1)
        writeLines(io, unit, {"* First level (primary system) NOT included in sw-reservoir", "*", ""});
    else
        writeLines(io, unit, {"* First level (primary system) IS included in sw-reservoir", "*"});
    // The last header line is a ruler for the records of OUTDRF: 16 columns for the line mark,
    // date and day number, then eight fields of 8 columns. A change of a field width there has to
    // be made here too.
    writeLines(io, unit,
               {"* Meaning of symbols:", "* - CQD(*)  : Drainage fluxes all levels",
                "* - CQDRD   : Total of drainage fluxes into surface water reservoir (SWSRF>=1)",
                "* - CRUNO   : Surface runoff (increment can be <0.0)",
                "* - CQDRAR  : Rapid drainage (increment always >= 0.0)", "* - cum     : cumulative value",
                "* - inc     : incremental value", "*",
                "* DATE            CQD(1)  CQD(2)  CQD(3)  CQD(4)  CQD(5)   CQDRD   CRUNO  CQDRAR",
                "* dd/mm/yyyy  nr    inc/    inc/    inc/    inc/    inc/    inc/    inc/    inc/",
                "*                    cum     cum     cum     cum     cum     cum     cum     cum",
                "*                   [cm]    [cm]    [cm]    [cm]    [cm]    [cm]    [cm]    [cm]",
                "* <============><======><======><======><======><======><======><======><======>"});
}

void writeSwbHeader(datafile::IoState& io, int unit) {
    // The ruler at the end follows the record of OUTSWB: 15 columns for date and day, three fields
    // of 7, one of 6 for the storage, and six of 7 for the increments and cumulative values.
    writeLines(
        io, unit,
        {"* Surface water system:", "*", "* - GWL           : groundwater level + ponding (<0. = below s.s)",
         "* - WLST          : target level,  aut. weir (<0. = b.s.s.) ",
         "* - WLST          : weir crest,   fixed weir (<0. = b.s.s.) ",
         "* - WLS           : surface water level (<0. = b.s.s.) ",
         "* - WST           : storage in sw-reservoir, per unit area of* subcatchment",
         "* - D+RO+R        : drainage fluxes (>0. = into sw) + runoff +* rapid drainage",
         "* - QSUPP         : external supply to sw-reservoir",
         "* - QOUT          : outflow from sw-reservoir", "*",
         "*DATE              GWL   WLST    WLS   WST D+RO+R  QSUPP   QOUT D+RO+R  QSUPP   QOUT",
         "*dd/mm/yyyy  nr                               inc    inc    inc    cum    cum    cum",
         "*                 [cm]   [cm]   [cm]  [cm]   [cm]   [cm]   [cm]   [cm]   [cm]   [cm]",
         "*<============><=====><=====><=====><====><=====><=====><=====><=====><=====><=====>"});
}

void writeManHeader(datafile::IoState& io, int unit) {
    // Ten fields of 7 columns follow the date; the weir type and the overflow flag are single
    // letters padded with blanks to that width.
    writeLines(
        io, unit,
        {"* Surface water management:", "*", "* - SWMAN         : type of weir (f = fixed; a = automatic)",
         "* - GWL           : groundwater level + ponding (<0. = below s.s)",
         "* - HWLMAN        : pressure head used for target level (cm)",
         "* - VTAIR         : total air volume in soil profile (cm)",
         "* - WLST          : target level of autom. weir (<0. = b.s.s.) ",
         "*              or : crest  level of fixed  weir (<0. = b.s.s.) ",
         "* - WLS           : surface water level (<0. = b.s.s.) ",
         "* - QOUT          : surface water outflow (<0. = supply)",
         "* - NUMADJ        : number of adjustments of target level",
         "* - OVERFL        : flag for overflow of aut. weir (o)",
         "* - CREST         : Crest level (<0. = b.s.s.)", "*",
         "*DATE           SWMAN     GWL HWLMAN  VTAIR   WLST    WLS   QOUT NUMADJ OVERFL  CREST",
         "*dd/mm/yyyy  nr          [cm]   [cm]   [cm]   [cm]   [cm]   [cm]'   [cm]",
         "*<============><=====><=====><=====><=====><=====><=====><=====><=====><=====><=====>"});
}

// Day (2 columns), "/", month (2 digits), "/", year (4 columns) and nr (4 columns).
std::string dateAndDay(const output::OutputContext& ctx) {
    const output::DayMonth dm = output::dayMonth(ctx);
    return I(dm.day, 2) + "/" + I(dm.month, 2, 2) + "/" + I(ctx.IYEAR, 4) + I(output::roundedDay(ctx.T), 4);
}

}  // namespace

double surfaceWaterBalanceError(const FieldDrainageSums& field, const SurfaceWaterReservoir& res) {
    // Runoff and rapid drainage come from the soil's sums, the other terms from the reservoir's.
    // Starting at 10 cm, with 4.5 cm in, 2 cm out and 12.6 cm held, the result is 12.6 + 2 - 14.5
    // = 0.1 cm.
    return res.WST + res.CQOUT - (res.initialStorage + res.CQDRD + field.CRUNO + field.CQDRAR + res.CQSUPP);
}

void OUTDRF(datafile::IoState& io, const output::OutputContext& ctx, const SurfaceWaterSystem& sys,
            int NRLEVS, const FieldDrainageSums& field, const SurfaceWaterReservoir& res,
            SurfaceWaterOutput& files) {
    const output::FileOpening opening = output::openOutputFile(io, ctx, ".drf", files.drf);
    if (opening == output::FileOpening::Opened) {
        writeDrfHeader(io, files.drf.unit, sys.NRPRI, NRLEVS);
        // A new file has no earlier record, so its first increments equal the cumulative values.
        files.drfPrevious.fill(0.0);
    }
    // The order is that of the header columns. Levels count from 1, so element 0 of CQD is not
    // printed.
    const std::array<double, 8> now{field.CQD[1], field.CQD[2], field.CQD[3], field.CQD[4],
                                    field.CQD[5], res.CQDRD,    field.CRUNO,  field.CQDRAR};
    const std::string date = dateAndDay(ctx);
    // The leading 1 marks the line of increments, the leading 2 the line of cumulative values.
    std::string inc = "1 " + date, cum = "2 " + date;
    for (std::size_t k = 0; k < now.size(); ++k) {
        // Increments carry one decimal more than the totals: a total going from 1.20 to 1.57
        // prints as 0.37 and 1.6.
        inc += F(now[k] - files.drfPrevious[k], 8, 2);
        cum += F(now[k], 8, 1);
    }
    datafile::writeLine(io, files.drf.unit, inc);
    datafile::writeLine(io, files.drf.unit, cum);
    files.drfPrevious = now;
}

bool OUTSWB(datafile::IoState& io, const output::OutputContext& ctx, const SurfaceWaterSystem& sys,
            const FieldDrainageSums& field, const SurfaceWaterReservoir& res, SurfaceWaterOutput& files,
            ErrorRegistry& errors) {
    // The period is looked up before any file is opened, so a day outside the periods leaves the
    // files untouched. Without a controlled system imper stays 0 and is not used.
    int imper = 0;
    if (sys.swsec == 2) {
        imper = managementPeriod(sys, static_cast<int>(std::trunc(ctx.T)));
        if (imper == 0) {
            errors.SETFATALERROR(9999, "error sw-management periods", "OUTSWB");
            return false;
        }
    }
    // A groundwater level at the surface, within 1.0e-7 cm, is replaced by the ponding depth, so
    // one column shows depths below the surface as negative and ponded water as positive.
    const double gwl = std::fabs(field.GWL) < 1.0e-7 ? field.POND : field.GWL;
    const output::FileOpening opening = output::openOutputFile(io, ctx, ".swb", files.swb);
    if (opening == output::FileOpening::Opened) {
        writeSwbHeader(io, files.swb.unit);
        std::string line =
            "*>> initial    " + F(gwl, 7, 1) + F(res.WLST, 7, 1) + F(res.WLS, 7, 1) + F(res.WST, 6, 1);
        // Zeros fill the three increments and three cumulative values, which keeps the starting
        // line in the same columns as later records.
        for (int k = 0; k < 6; ++k) line += F(0.0, 7, 2);
        datafile::writeLine(io, files.swb.unit, line);
        // The weir file gets its header here but no record, since no step has been managed yet at
        // the initial state.
        if (sys.swsec == 2 &&
            output::openOutputFile(io, ctx, ".man", files.man) == output::FileOpening::Opened)
            writeManHeader(io, files.man.unit);
        files.swbPrevious.fill(0.0);
        // Ending here keeps the balance check and the increments out of the call that creates the
        // file. When the file is already open, the starting line of a sub-run is written by the
        // ordinary path below.
        return true;
    }
    if (sys.swsec == 2) output::openOutputFile(io, ctx, ".man", files.man);

    const double err = surfaceWaterBalanceError(field, res);
    // The message goes to the screen and the record is still written. An excess of 0.1 cm is
    // reported, one of 0.04 cm is not.
    if (err > 0.05) {
        output::writeScreenLine(io, "");
        output::writeScreenLine(io, " >>Error in cumulative water balance of sw:" + F(err, 5, 2));
    }
    // The positions matter: the weir record below takes supply from index 1 and outflow from index
    // 2.
    const std::array<double, 3> now{res.CQDRD + field.CRUNO + field.CQDRAR, res.CQSUPP, res.CQOUT};
    const std::string date = " " + dateAndDay(ctx);
    std::string line = date + F(gwl, 7, 1) + F(res.WLST, 7, 1) + F(res.WLS, 7, 1) + F(res.WST, 6, 1);
    for (std::size_t k = 0; k < now.size(); ++k) line += F(now[k] - files.swbPrevious[k], 7, 2);
    for (double v : now) line += F(v, 7, 2);
    datafile::writeLine(io, files.swb.unit, line);

    if (sys.swsec == 2) {
        const ManagementPeriod& mp = sys.period(imper);
        // Net outflow since the previous record: 0.3 cm let out and 0.5 cm supplied give -0.2, the
        // sign the header explains as supply. It needs swbPrevious as it was before this record.
        const double qout = (now[2] - files.swbPrevious[2]) - (now[1] - files.swbPrevious[1]);
        std::string man = date + X(4) + (mp.swman == kAutomaticWeir ? "a" : "f") + X(2) + F(gwl, 7, 1);
        // Head and air volume are compared when an automatic weir chooses its target; a fixed weir
        // has no such values and gets dashes.
        if (mp.swman == kAutomaticWeir)
            man += F(res.HWLMAN, 7, 1) + F(res.VTAIR, 7, 1);
        else
            man +=
                "     - "
                "     - ";  // two empty fields of 7 columns
        man += F(res.WLST, 7, 1) + F(res.WLS, 7, 1) + F(qout, 7, 1) + I(res.NUMADJ, 7) + X(6) +
               (res.OVERFL != 0 ? "o" : "-") + F(mp.hbweir, 7, 1);
        datafile::writeLine(io, files.man.unit, man);
    }
    // Replaced last, because both the balance line and the net outflow above subtract the old
    // values.
    files.swbPrevious = now;
    return true;
}

}  // namespace orvan::drainage
