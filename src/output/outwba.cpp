/*
 * Writes the .wba text file of cumulative water balance values and, depending on swscre, a
 * matching line or a short progress line on the screen. The small functions ahead of OUTWBA
 * prepare its input: they gather the profile's water status and derive the storage change and the
 * lateral fluxes, and the other balance files can share them. OUTWBA opens the file first, because
 * the result of the opening decides which headings are due, then writes the file line before the
 * screen line.
 */
#include <string>

#include "datafile/units.hpp"
#include "output/balance_output.hpp"
#include "textfmt/fixed_format.hpp"

namespace orvan::output {

using textfmt::F;
using textfmt::I;
using textfmt::X;

// Copies the numbers out of the two states, so the result does not follow later changes in them.
ProfileWaterStatus profileWaterStatus(const soil::SoilWaterState& water, const soil::WaterBalanceSums& sums) {
    ProfileWaterStatus s;
    s.storage = water.storage;
    s.POND = water.POND;
    s.storageInitial = sums.storageInitial;
    s.GWL = water.GWL;
    s.balanceError = sums.balanceError;
    return s;
}

double storageChange(const ProfileWaterStatus& status) {
    // Both amounts are rounded to single precision before they are subtracted, so very small
    // changes are lost: near 100 cm neighbouring floats lie about 0.0000076 apart. The .bal block
    // subtracts in double precision, so the two can differ slightly; removing the casts could
    // alter a last printed digit.
    const float now = static_cast<float>(status.storage + status.POND);
    const float start = static_cast<float>(status.storageInitial);
    return static_cast<double>(now) - static_cast<double>(start);
}

double cumulativeLateralFlux(const soil::CumulativeWaterSums& cum) {
    return cum.drainageTotal + cum.rapidDrainage;
}

double periodLateralFlux(const soil::PeriodWaterSums& period) {
    return period.drainageTotal + period.rapidDrainage;
}

namespace {

void writeWbaHeader(datafile::IoState& io, int unit) {
    datafile::writeLine(io, unit,
                        "*    DATE     DAY    RAIN [cm]     IRR [cm]     RUO    TRA [cm]      EVS [cm]      "
                        "FLUX [cm]      DSTOR    GWL   WBAL     Date");
    datafile::writeLine(io, unit,
                        "*dd/mm/yyyy    nr   gro....net    gro...net      cm   pot....act    pot....act    "
                        "lat.....bot      cm      cm      cm  dd/mm/yyyy");
    datafile::writeLine(
        io, unit,
        "*<========><=====><=====><=====><====><====><======><=====><=====><=====><=====><======>"
        "<======><======><======><====><==========>");
}

void writeScreenHeading(datafile::IoState& io, const OutputContext& ctx) {
    writeScreenLine(io, "");
    writeScreenLine(io, ColumnLine()
                            .put("   RUN " + I(ctx.IRUN, 2))
                            .at(20)
                            .put("  Cumulative water balance components (cm)")
                            .str());
    writeScreenLine(io, "");
    writeScreenLine(io, "         Date   Rain  Irrig Runoff Transp Evapor  Drain   Qbot    Gwl   WBal");
    writeScreenLine(io, "               gross  gross        actual actual    net    net           cum");
}

}  // namespace

void OUTWBA(datafile::IoState& io, const OutputContext& ctx, const soil::CumulativeWaterSums& cum,
            const ProfileWaterStatus& status, OutputFileState& file) {
    const FileOpening opening = openOutputFile(io, ctx, ".wba", file);
    if (opening == FileOpening::Opened) writeWbaHeader(io, file.unit);
    // The screen heading appears on any opening result except AlreadyOpen, while the file heading
    // needs exactly Opened.
    if (ctx.swscre == 1 && opening != FileOpening::AlreadyOpen) writeScreenHeading(io, ctx);

    const DayMonth dm = dayMonth(ctx);
    // One file for the whole run counts days on with DAYCUM; separate files use the rounded T.
    const int day = ctx.sw1fil == 1 ? ctx.DAYCUM : roundedDay(ctx.T);
    const double lateral = cumulativeLateralFlux(cum);

    std::string line = " " + I(dm.day, 2, 2) + "/" + I(dm.month, 2, 2) + "/" + I(ctx.IYEAR, 4) + I(day, 6);
    line += X(1) + F(cum.rainGross, 6, 2) + X(1) + F(cum.rainNet, 6, 2);
    line += X(1) + F(cum.irrigationGross, 5, 1) + X(1) + F(cum.irrigationNet, 5, 1);
    line += X(1) + F(cum.runoff, 7, 2);
    line += X(1) + F(cum.transpirationPotential, 6, 2) + X(1) + F(cum.transpirationActual, 6, 2);
    line += X(1) + F(cum.evaporationPotential, 6, 2) + X(1) + F(cum.evaporationActual, 6, 2);
    line += X(1) + F(lateral, 7, 2) + X(1) + F(cum.bottomFlux, 7, 2);
    line += X(1) + F(storageChange(status), 7, 2);
    line += X(1) + F(status.GWL, 7, 1);
    line += X(1) + textfmt::unsignedZeroF(status.balanceError, 5, 2);
    line += X(1) + dateField(dm.day, dm.month, ctx.IYEAR);
    // Character 0 is the leading blank, so these ten characters are the date as dd/mm/yyyy.
    noteOverflow(file, line, line.substr(1, 10));
    datafile::writeLine(io, file.unit, line);

    if (ctx.swscre == 1) {
        std::string screen = X(2) + dateField(dm.day, dm.month, ctx.IYEAR);
        // The screen shows the gross and actual amounts only, seven characters each, in the order
        // of the screen heading.
        for (double v : {cum.rainGross, cum.irrigationGross, cum.runoff, cum.transpirationActual,
                         cum.evaporationActual, lateral, cum.bottomFlux})
            screen += F(v, 7, 2);
        screen += F(status.GWL, 7, 1) + textfmt::unsignedZeroF(status.balanceError, 7, 2);
        writeScreenLine(io, screen);
    } else if (ctx.swscre == 2) {
        // In Fortran carriage control a leading plus means printing over the previous line. This
        // progress line carries no balance values.
        writeScreenLine(io, "+" + X(4) + I(ctx.IYEAR, 4) + X(2) + I(ctx.DAYNR, 3) + X(1) + I(ctx.DAYCUM, 6));
    }
}

}  // namespace orvan::output
