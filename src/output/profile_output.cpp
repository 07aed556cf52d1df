/*
 * Writes two profile files: .tep with one line of soil temperatures per output day, and .vap with
 * one line per compartment and a closing separator line. Both put out their heading only on the
 * call that opens the file. Values are read through a bounds-checked helper, so a short or empty
 * array gives a substitute value instead of a read past its end.
 */
#include <cstddef>
#include <string>

#include "datafile/units.hpp"
#include "output/balance_output.hpp"
#include "textfmt/fixed_format.hpp"

namespace orvan::output {

using textfmt::E;
using textfmt::F;
using textfmt::I;
using textfmt::X;

namespace {

// Temperature written for compartments without heat flow (degrees C).
constexpr double kNoTemperature = -99.9;

// Compartments count from 1 and index straight into the array. A negative i becomes a huge
// unsigned number in the cast and so also gives missing.
double at(std::span<const double> values, int i, double missing = 0.0) {
    const auto k = static_cast<std::size_t>(i);
    return k < values.size() ? values[k] : missing;
}

}  // namespace

void OUTTEP(datafile::IoState& io, const OutputContext& ctx, int numnod, std::span<const double> TSOIL,
            OutputFileState& file) {
    if (openOutputFile(io, ctx, ".tep", file) == FileOpening::Opened) {
        datafile::writeLine(io, file.unit, "*DATE      DAY Compartment number------------------------------");
        datafile::writeLine(io, file.unit, "*dd/mm/yyyy nr      1     6    11    16    21    26    31    36");
        datafile::writeLine(io, file.unit, "*<========><==><====><====><====><====><====><====><====><====>");
    }
    const DayMonth dm = dayMonth(ctx);
    std::string line = dateField(dm.day, dm.month, ctx.IYEAR) + I(roundedDay(ctx.T), 4);
    // Every fifth compartment, (numnod + 4) / 5 values, all on this line.
    for (int i = 1; i <= numnod; i += 5) line += F(at(TSOIL, i, kNoTemperature), 6, 1);
    datafile::writeLine(io, file.unit, line);
}

void OUTVAP(datafile::IoState& io, const OutputContext& ctx, const ProfileColumns& profile,
            ProfileBlock block, OutputFileState& file) {
    const FileOpening opening = openOutputFile(io, ctx, ".vap", file);
    if (opening == FileOpening::Opened) {
        datafile::writeLine(
            io, file.unit,
            "*      date       depth  water       head     solute  temp       Wflux       Sflux");
        datafile::writeLine(
            io, file.unit,
            "*                    cm    (-)         cm     mg/cm3     C        cm/d    mg/cm2/d");
    }
    const bool initial = block == ProfileBlock::Initial;
    const DayMonth dm = dayMonth(ctx);
    // The star takes the place of one blank of the day field, so initial lines keep the same
    // columns as the others.
    const std::string dayText = initial ? "*" + I(dm.day, 2) : I(dm.day, 3);
    const std::string date =
        dayText + "/" + I(dm.month, 2, 2) + "/" + I(ctx.IYEAR, 4) + I(roundedDay(ctx.T), 4);
    const bool solute = !profile.concentration.empty();

    std::string line;  // one line per compartment, its storage kept from line to line
    // A line needs 15 characters for date and day, one blank and 66 for the values, 82 in all, so
    // 96 normally avoids a second allocation.
    line.reserve(96);
    for (int i = 1; i <= profile.numnod; ++i) {
        const auto k = static_cast<std::size_t>(i);
        // Without heat flow this overwrites the caller's own array, although profile is const: the
        // span inside it still refers to writable data.
        if (profile.swhea != 1 && k < profile.temperature.size()) profile.temperature[k] = kNoTemperature;
        const double temperature =
            profile.swhea == 1 ? at(profile.temperature, i, kNoTemperature) : kNoTemperature;
        const double concentration = solute ? at(profile.concentration, i) : 0.0;
        // Mean of the fluxes at the upper and the lower boundary of the compartment (cm/d).
        const double wflux = 0.5 * (at(profile.QFLUX, i) + at(profile.QFLUX, i + 1));
        line.assign(date);
        line += ' ';
        textfmt::appendF(line, at(profile.Z, i), 7, 1);
        textfmt::appendF(line, at(profile.THETA, i), 7, 3);
        textfmt::appendFOrE(line, at(profile.H, i), 11, 3);
        textfmt::appendE(line, concentration, 11, 3);
        textfmt::appendF(line, temperature, 6, 1);
        textfmt::appendE(line, wflux, 12, 3);
        // The solute flux is the mean water flux times the compartment's concentration: -0.3 cm/d
        // at 2 mg/cm3 gives -0.6 mg/cm2/d.
        textfmt::appendE(line, wflux * concentration, 12, 3);
        datafile::writeLine(io, file.unit, line);
    }
    datafile::writeLine(io, file.unit, X(2));
}

}  // namespace orvan::output
