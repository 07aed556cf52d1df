/*
 * Writes the .inc text file, one line of water balance amounts per output period. The heading goes
 * out only when the call has newly opened the file; each call then adds its line to the unit kept
 * in the caller's OutputFileState.
 */
#include <string>

#include "datafile/units.hpp"
#include "output/balance_output.hpp"
#include "textfmt/fixed_format.hpp"

namespace orvan::output {

using textfmt::F;
using textfmt::I;

void OUTINC(datafile::IoState& io, const OutputContext& ctx, const soil::PeriodWaterSums& period,
            OutputFileState& file) {
    if (openOutputFile(io, ctx, ".inc", file) == FileOpening::Opened) {
        datafile::writeLine(io, file.unit, "* Water balance increments (cm/period)");
        datafile::writeLine(io, file.unit, "");
        datafile::writeLine(io, file.unit,
                            "*      Date Day    Rain   Irrig  Interc  Runoff   Transpiration     Evaporation "
                            "Drainage QBottom");
        datafile::writeLine(io, file.unit,
                            "*dd/mm/yyyy  nr   gross   gross                     pot     act     pot     act "
                            "     net     net");
        datafile::writeLine(io, file.unit,
                            "*<========><==><======><======><======><======><======><======><======><======>"
                            "<=======><======>");
    }
    const DayMonth dm = dayMonth(ctx);
    std::string line = dateField(dm.day, dm.month, ctx.IYEAR) + I(roundedDay(ctx.T), 4);
    // The order of this list is the order of the heading's columns, so a value added or moved here
    // needs the same change in the three heading lines above.
    for (double v : {period.rainGross, period.irrigationGross, period.interception, period.runoff,
                     period.transpirationPotential, period.transpirationActual, period.evaporationPotential,
                     period.evaporationActual})
        line += F(v, 8, 3);
    // Drainage is one column wider than the others and joins drain flow and rapid drainage through
    // periodLateralFlux: 0.120 and 0.030 print as 0.150.
    line += F(periodLateralFlux(period), 9, 3) + F(period.bottomFlux, 8, 3);
    noteOverflow(file, line, dateField(dm.day, dm.month, ctx.IYEAR));
    datafile::writeLine(io, file.unit, line);
}

}  // namespace orvan::output
