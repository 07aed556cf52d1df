/*
 * Writes the .bal text file: for one balance period it prints the dates, the profile depth, the
 * water storage and the water balance, with solute columns and a solute block when solute values
 * are given. OUTBAL runs these steps in that order on one unit. The block writers work out
 * interception, changes and totals from the cumulative sums they receive, and set the text in
 * fixed columns through BalanceBlock or ColumnLine. The caller's OutputFileState carries the open
 * unit from one call to the next.
 */
#include <algorithm>
#include <cstddef>
#include <string>

#include "core/dates.hpp"
#include "datafile/units.hpp"
#include "output/balance_output.hpp"
#include "textfmt/fixed_format.hpp"

namespace orvan::output {

using textfmt::E;
using textfmt::F;
using textfmt::I;

// Adds half the thickness of the last compartment to the depth of its centre, where Z is a height
// that is negative below the surface. With dz = 10 and Z = -95 the result is 5 + 95 = 100. The
// arrays count from 1, so both need at least numnod + 1 elements; a shorter array, or numnod below
// 1, gives 0.
double profileBottomDepth(int numnod, std::span<const double> dz, std::span<const double> Z) {
    const auto k = static_cast<std::size_t>(numnod);
    if (numnod < 1 || k >= dz.size() || k >= Z.size()) return 0.0;
    return 0.5 * dz[k] - Z[k];
}

BalancePeriod balancePeriod(const OutputContext& ctx, const BalancePeriodStart& start) {
    BalancePeriod p;
    // The agricultural year is the start when it begins after ssrun.
    const bool agriculturalStart = FROMTO(start.SSDAY, start.SSYEAR, start.AGDAYNR, start.AGYEAR) > 0;
    // Year and day number must come from the same one of the two dates, because the month depends
    // on leap years: day 60 is 29 February in 2004 but 1 March in 2003.
    p.start.year = agriculturalStart ? start.AGYEAR : start.SSYEAR;
    NRTODA(p.start.year, agriculturalStart ? start.AGDAYNR : start.SSDAY, p.start.month, p.start.day);
    // Time control has already moved to the next day: the period ended the day before.
    if (ctx.DAYNR <= 1) {
        // There is no day 0 to convert, so the first day of a year steps back to the last day of
        // the year before: DAYNR = 1 in 2003 gives 31/12/2002. DAYNR = 60 in 2003 takes the other
        // branch and converts day 59, 28 February.
        p.end = CalendarDate{31, 12, ctx.IYEAR - 1};
    } else {
        p.end.year = ctx.IYEAR;
        NRTODA(ctx.IYEAR, ctx.DAYNR - 1, p.end.month, p.end.day);
    }
    return p;
}

namespace {

std::string dateText(const CalendarDate& d) {
    return I(d.day, 2) + "/" + I(d.month, 2, 2) + "/" + I(d.year, 4);
}

// Left and right labels of a water or solute block with their values; an empty left label
// leaves the In column blank.
struct BalanceRow {
    // The row does not own its labels; they must live until it is written, which holds for the
    // string literals used below.
    const char* inLabel;
    double inValue;
    const char* outLabel;
    double outValue;
};

// The lines of a balance block. Water: ":" at columns 16 and 48, values F9.2; solutes: ":" at
// columns 13 and 45, values E12.4. The Out column starts at column 30.
class BalanceBlock {
  public:
    // Keeps a reference to io, so a block must not outlive it. The two colon columns and the
    // number format are fixed for all rows, which keeps the In and Out values aligned.
    BalanceBlock(datafile::IoState& io, int unit, int inColon, int outColon, bool exponent)
        : io_(io), unit_(unit), inColon_(inColon), outColon_(outColon), exponent_(exponent) {}

    void heading(const char* title) {
        write("");
        write("");
        write(title);
        write("");
        write(ColumnLine().put("In").at(30).put("Out").str());
        rule();
    }
    void rule() { write(ColumnLine().put(std::string(25, '=')).at(30).put(std::string(28, '=')).str()); }
    void row(const BalanceRow& r) {
        ColumnLine line;
        if (r.inLabel[0] != '\0') line.put(r.inLabel).at(inColon_).put(":" + value(r.inValue));
        line.at(30).put(r.outLabel).at(outColon_).put(":" + value(r.outValue));
        write(line.str());
    }
    void outOnly(const std::string& label, double v) {
        write(ColumnLine().at(30).put(label).at(outColon_).put(":" + value(v)).str());
    }
    void write(const std::string& line) { datafile::writeLine(io_, unit_, line); }

  private:
    std::string value(double v) const { return exponent_ ? E(v, 12, 4) : F(v, 9, 2); }

    datafile::IoState& io_;
    int unit_;
    int inColon_, outColon_;
    bool exponent_;
};

// A null solute leaves out the right-hand columns; the water columns are the same either way.
void writeStorageBlock(datafile::IoState& io, int unit, const ProfileWaterStatus& status,
                       const SoluteBalanceValues* solute) {
    // Water standing on the surface counts as stored, so Final and Change include POND.
    const double final = status.storage + status.POND;
    datafile::writeLine(io, unit, "");
    ColumnLine heading;
    heading.at(13).put("Water storage");
    if (solute) heading.at(36).put("Solute storage");
    datafile::writeLine(io, unit, heading.str());

    const double soluteFinal = solute ? solute->profile + solute->cracks : 0.0;
    const double soluteInitial = solute ? solute->initial : 0.0;
    auto amountLine = [&](const char* label, double water, double amount) {
        ColumnLine line;
        line.put(label).at(9).put(":").at(15).put(F(water, 8, 2) + " cm");
        if (solute) line.at(31).put(E(amount, 12, 4) + " mg/cm2");
        datafile::writeLine(io, unit, line.str());
    };
    amountLine("Final", final, soluteFinal);
    amountLine("Initial", status.storageInitial, soluteInitial);
    ColumnLine rule;
    rule.at(13).put(std::string(13, '='));
    if (solute) rule.at(33).put(std::string(17, '='));
    datafile::writeLine(io, unit, rule.str());
    amountLine("Change", final - status.storageInitial, soluteFinal - soluteInitial);
}

void writeWaterBlock(datafile::IoState& io, int unit, const soil::CumulativeWaterSums& cum,
                     const DrainageLevels& levels) {
    // Interception is not a stored sum but what gross amounts lose on the way to net: 10 rain and
    // 2 irrigation gross, 9 and 1.5 net, give 1.5.
    const double interception = (cum.rainGross + cum.irrigationGross) - (cum.rainNet + cum.irrigationNet);
    BalanceBlock block(io, unit, 16, 48, false);
    block.heading("Water balance components (cm)");
    block.row({"Rain", cum.rainGross, "Interception", interception});
    block.row({"Irrigation", cum.irrigationGross, "Runoff", cum.runoff});
    block.row({"Bottom flux", cum.bottomFlux, "Transpiration", cum.transpirationActual});
    block.outOnly("Soil evaporation", cum.evaporationActual);
    block.outOnly("Crack flux", cum.rapidDrainage);
    if (levels.swdra > 0) {
        // Levels are numbered from 1, and the clamp keeps the index at or below
        // kBalanceDrainageLevels whatever count says. A count of 0 or less prints no level rows.
        const int n = std::clamp(levels.count, 0, soil::kBalanceDrainageLevels);
        for (int l = 1; l <= n; ++l)
            block.outOnly("Drainage level" + I(l, 2), cum.drainagePerLevel[static_cast<std::size_t>(l)]);
    }
    block.rule();
    // The bottom flux stays on the In side whatever its sign, so a negative value lowers this sum
    // instead of appearing under Out.
    const double in = cum.rainGross + cum.irrigationGross + cum.bottomFlux;
    // Drainage enters through drainageTotal, not by adding the level rows, so this sum does not
    // depend on how many of them were printed. In minus Out compares with Change in the storage
    // block.
    const double out = interception + cum.runoff + cum.transpirationActual + cum.evaporationActual +
                       cum.rapidDrainage + cum.drainageTotal;
    block.row({"Sum", in, "Sum", out});
}

void writeSoluteBlock(datafile::IoState& io, int unit, const SoluteBalanceValues& s) {
    BalanceBlock block(io, unit, 13, 45, true);
    block.heading("Solute balance components (mg/cm2)");
    block.row({"Rain", s.rain, "Decomposition", s.decomposition});
    block.row({"Irrigation", s.irrigation, "Root uptake", s.rootUptake});
    block.row({"Bottom flux", s.bottom, "Cracks", s.rapidDrainage});
    block.outOnly("Drainage", s.drainage);
    block.rule();
    // As for water, a negative bottom amount lowers In.
    const double in = s.rain + s.irrigation + s.bottom;
    const double out = s.decomposition + s.rootUptake + s.rapidDrainage + s.drainage;
    block.row({"Sum", in, "Sum", out});
    // The blank line separates this block from the next period when the file stays open.
    block.write("");
}

}  // namespace

// The file must be open before its unit is read, and the storage block comes ahead of the balance
// blocks. A null solute gives a water balance only.
void OUTBAL(datafile::IoState& io, const OutputContext& ctx, const BalancePeriodStart& start,
            double profileDepth, const ProfileWaterStatus& status, const soil::CumulativeWaterSums& cum,
            const DrainageLevels& levels, const SoluteBalanceValues* solute, OutputFileState& file) {
    openOutputFile(io, ctx, ".bal", file);
    const int unit = file.unit;

    const BalancePeriod period = balancePeriod(ctx, start);
    datafile::writeLine(io, unit,
                        ColumnLine()
                            .put("Period")
                            .at(20)
                            .put(":")
                            .at(22)
                            .put(dateText(period.start) + " until  " + dateText(period.end))
                            .str());
    datafile::writeLine(
        io, unit,
        ColumnLine().put("Depth soil profile").at(20).put(":" + F(profileDepth, 8, 2) + " cm").str());
    writeStorageBlock(io, unit, status, solute);
    writeWaterBlock(io, unit, cum, levels);
    if (solute) writeSoluteBlock(io, unit, *solute);

    // With sw1fil = 0 the file ends here, and the reset state makes the next call open a file
    // anew. Otherwise the unit stays open and later periods follow in the same file.
    if (ctx.sw1fil == 0) {
        datafile::closeUnit(io, unit);
        file = OutputFileState{};
    }
}

}  // namespace orvan::output
