/*
 * Appends one line of cumulative solute balance terms per call, with three heading lines when the
 * file is new. The terms are printed as they are passed in, apart from rain and irrigation, which
 * are joined into one top flux, and the closing error, which soluteBalanceError works out from the
 * same values.
 */
#include <string>

#include "datafile/units.hpp"
#include "output/balance_output.hpp"
#include "textfmt/fixed_format.hpp"

namespace orvan::output {

using textfmt::E;
using textfmt::I;

// Storage now, minus the initial storage and the inflows, plus the losses; 0 when the balance
// closes. Initial 1, top 5, bottom 0, losses 2 and storage 4 give 4 - 5 - 0 + 2 - 1 = 0. The
// aquifer and surface water terms do not enter.
double soluteBalanceError(const SoluteBalanceValues& s) {
    const double top = s.rain + s.irrigation;
    return s.profile + s.cracks - top - s.bottom + s.drainage + s.rapidDrainage + s.decomposition +
           s.rootUptake - s.initial;
}

void OUTSBA(datafile::IoState& io, const OutputContext& ctx, const SoluteBalanceValues& solute,
            OutputFileState& file) {
    if (openOutputFile(io, ctx, ".sba", file) == FileOpening::Opened) {
        datafile::writeLine(
            io, file.unit,
            "*DATE       DAY      SQTOP      DECTOT      ROTTOT       SAMPRO      SAMCRA       "
            "SQBOT       SQDRA       SQRAP       SAMAQ       SQSUR     SOLBAL      DATE*");
        datafile::writeLine(
            io, file.unit,
            "*dd/mm/yyyy  nr      mg/cm2      mg/cm2      mg/cm2      mg/cm2      mg/cm2      "
            "mg/cm2      mg/cm2      mg/cm2      mg/cm2      mg/cm2     mg/cm2 dd/mm/yyyy");
        datafile::writeLine(
            io, file.unit,
            "*<========><==><==========><==========><==========><==========><==========>"
            "<==========><==========><==========><==========><==========><=========><=========>");
    }
    const DayMonth dm = dayMonth(ctx);
    std::string line = dateField(dm.day, dm.month, ctx.IYEAR) + I(roundedDay(ctx.T), 4);
    for (double v : {solute.rain + solute.irrigation, solute.decomposition, solute.rootUptake, solute.profile,
                     solute.cracks, solute.bottom, solute.drainage, solute.rapidDrainage, solute.aquifer,
                     solute.surfaceWater})
        line += E(v, 12, 4);
    // The error field is 11 wide, one less than the terms before it, as in the heading.
    line += E(soluteBalanceError(solute), 11, 2) + dateField(dm.day, dm.month, ctx.IYEAR);
    datafile::writeLine(io, file.unit, line);
}

}  // namespace orvan::output
