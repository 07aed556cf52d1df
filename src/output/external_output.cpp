/*
 * Turns a column of model values into records, and the records into text lines or binary payloads,
 * so that both forms of the state and flux file share one order of values and one set of unit
 * conversions. initialBlock and dailyBlock choose the records; textLines and binaryPayload only
 * encode them. The soil temperature and irrigation files bypass the records and build their lines
 * directly. Each writer creates its file on the first call, guided by the OutputFileState passed
 * in, and later calls append to it.
 */
#include "output/external_output.hpp"

#include <algorithm>
#include <cmath>

#include "datafile/units.hpp"
#include "output/header.hpp"
#include "textfmt/fixed_format.hpp"

namespace orvan::output {

namespace {

using textfmt::F;
using textfmt::I;

constexpr ExternalField kInt = ExternalField::Integer;
constexpr ExternalField kFix = ExternalField::Fixed;

// Values of a list, 1..n of `values`, times `factor`, in one record of `perLine` fields F(w.d).
ExternalRecord listRecord(std::span<const double> values, int n, double factor, int perLine, int w, int d,
                          int first = 1) {
    // With n below `first` the record stays empty but is still written, as a blank line or an
    // empty payload, so the sequence of records does not shift.
    ExternalRecord r;
    r.perLine = perLine;
    r.values.reserve(static_cast<std::size_t>(std::max(0, n - first + 1)));
    for (int i = first; i <= n; ++i) r.add(values[static_cast<std::size_t>(i)] * factor, kFix, w, d);
    return r;
}

// A record of the per-layer lists (1 blank + F8.4, 8 per line).
ExternalRecord layerRecord(const std::vector<double>& perLayer, int numlay) {
    return listRecord(perLayer, numlay, 1.0, 8, 8, 4);
}

// Mean daily rate (m/d) of a period sum (cm).
double rate(double sum, int days) {
    // For example, 1.2 cm over 3 days gives about 0.004 m/d. A count of 0 is treated as one day to
    // avoid a division by zero.
    return sum * kCmToM / static_cast<double>(std::max(days, 1));
}

// Creates a text file of the external output with the general open (new, replacing an older
// file) on a free output unit.
void openText(datafile::IoState& io, const std::string& name, OutputFileState& file) {
    file.unit = datafile::GETUN(io, datafile::kOutputUnitFirst, datafile::kOutputUnitEnd);
    datafile::FOPNTX(io, file.unit, name, "NEW", "DEL");
    file.opened = true;
}

// The four header lines of ".ate" and ".air".
void writeProducerHeader(datafile::IoState& io, int unit, const std::string& name, std::string_view content) {
    datafile::writeLine(io, unit, "* Filename     : " + textfmt::padded(name, 80));
    datafile::writeLine(io, unit, "* FileContent  : " + std::string(content));
    datafile::writeLine(io, unit, "* ProducerId   :     ");
    datafile::writeLine(io, unit, "* ProducerDate :");
}

// Year 2001, day 45, cumulative day 410 with width 4 gives "2001  45   410". ".ate" uses width 4;
// ".air" uses 5, which leaves a blank after its quoted keyword.
std::string dateFields(const ExternalDay& day, int yearWidth) {
    return I(day.IYEAR, yearWidth) + " " + I(day.DAYNR, 3) + " " + I(day.DAYCUM, 5);
}

}  // namespace

// The trial text shows whether any nonzero digit survives the rounding: -0.00004 with 4 decimals
// becomes a plain zero, while 0.99999 becomes 1.0000 and is kept. The trial width d + 3 only suits
// magnitudes below 1, which is why larger values skip the test.
std::string fixedField(double value, int w, int d) {
    // Rounding noise (-1e-17) would otherwise keep its sign and overflow a field that has room
    // for a zero only.
    if (std::fabs(value) < 1.0 &&
        F(std::fabs(value), d + 3, d).find_first_of("123456789") == std::string::npos)
        value = 0.0;
    return F(value, w, d);
}

// One exponent digit covers exponents -9 to +9. A head of -1e-12 cm does not fit and becomes zero;
// one too large for the field keeps its asterisks, so the overflow stays visible in the file.
std::string headField(double h) {
    const std::string text = textfmt::E(h, 8, 3, 1);
    // A head of a magnitude below 1e-10 cm has no exponent of one digit: it is written as zero.
    if (text.front() == '*' && std::fabs(h) < 1.0) return textfmt::E(0.0, 8, 3, 1);
    return text;
}

// No separator is inserted, so the path must bring its own: "run/" and "result" give
// "run/result.afo", but "run" gives "runresult.afo".
std::string externalFileName(std::string_view path, std::string_view name, std::string_view extension) {
    return std::string(textfmt::trimRight(path)) + std::string(textfmt::trimRight(name)) +
           std::string(extension);
}

ExternalBlock initialBlock(const ExternalColumn& c) {
    ExternalBlock block;
    const int n = c.numnod;

    ExternalRecord r1;
    r1.add(c.SSYEAR, kInt, 8);
    r1.add(c.ESYEAR, kInt, 8);
    // The start is written one day lower and the end unchanged: a run over days 1 to 365 gives 0
    // and 365, whose difference is the number of days. As fixed fields, these become reals in the
    // binary form, unlike the years.
    r1.add(c.SSDAY - 1, kFix, 8, 0);
    r1.add(c.ESDAY, kFix, 8, 0);
    r1.add(c.period == 0 ? -10 : c.period, kFix, 8, 0);  // -10: no periodic output
    block.push_back(std::move(r1));

    ExternalRecord r2;
    for (int v : {n, c.numlay, c.NRLEVS}) r2.add(v, kInt, 8);
    block.push_back(std::move(r2));

    ExternalRecord r3;
    // Seven layers, for example, take a line of five numbers and a line of two.
    r3.perLine = 5;
    for (int lay = 1; lay <= c.numlay; ++lay) r3.add(c.botcom[static_cast<std::size_t>(lay)], kInt, 8);
    block.push_back(std::move(r3));

    // The three per-layer lists must have been filled up to numlay by the caller; they are needed
    // for this block only.
    block.push_back(layerRecord(c.saturated, c.numlay));
    block.push_back(layerRecord(c.thetaAt100, c.numlay));
    block.push_back(layerRecord(c.thetaAt15849, c.numlay));
    block.push_back(listRecord(c.dz, n, kCmToM, 8, 8, 4));
    block.push_back(listRecord(c.THETA, n, 1.0, 8, 8, 4));

    ExternalRecord r9;
    r9.perLine = 8;
    // The sign turns a level into a depth: -120 cm becomes 1.2 m.
    r9.add(-c.GWL * kCmToM, kFix, 8, 4);
    r9.add(c.POND * kCmToM, kFix, 8, 4);
    block.push_back(std::move(r9));

    if (c.variant == 2) block.push_back(listRecord(c.initialTemperature, n, 1.0, 8, 8, 4));
    return block;
}

ExternalBlock dailyBlock(const ExternalColumn& c) {
    ExternalBlock block;
    const int n = c.numnod;
    const soil::PeriodWaterSums& s = *c.sums;
    const int days = s.days;

    ExternalRecord r1;
    r1.add(c.DAYCUM, kFix, 6, 0);
    // Interception is what was lost between gross and net supply. With gross 2.0 and net 1.8 cm of
    // rain, and gross 1.0 and net 0.9 cm of irrigation, variant 2 starts from 2.0, 1.0, 0.2 and
    // 0.1, while variant 1 merges them into 3.0 and 0.3.
    const double rainInterception = s.rainGross - s.rainNet;
    const double irrigationInterception = s.irrigationGross - s.irrigationNet;
    std::vector<double> rates;
    if (c.variant == 2) {
        rates = {s.rainGross, s.irrigationGross, rainInterception, irrigationInterception};
    } else {
        rates = {s.rainGross + s.irrigationGross, rainInterception + irrigationInterception};
    }
    // The column after the soil evaporation is always 0.
    for (double v : {s.evaporationActual, 0.0, s.evaporationPotential, s.transpirationPotential, s.runoff})
        rates.push_back(v);
    // A width of 7 with 6 decimals holds just the point and the decimals in the text form, which
    // suits rates from 0 to below 1 m/d.
    for (double v : rates) r1.add(rate(v, days), kFix, 7, 6);
    r1.add(-c.GWL * kCmToM, kFix, 7, 4);
    r1.add(c.POND * kCmToM, kFix, 7, 4);
    // With this field the first record has 13 values in variant 2, against 10 in variant 1.
    if (c.variant == 2) r1.add(c.WBAL * kCmToM, kFix, 7, 4);
    block.push_back(std::move(r1));

    ExternalRecord heads;
    heads.perLine = 8;
    heads.values.reserve(static_cast<std::size_t>(n));
    // Heads stay in cm; the conversion to m applies to lengths, storages and fluxes.
    for (int i = 1; i <= n; ++i) heads.add(c.H[static_cast<std::size_t>(i)], ExternalField::Head, 8, 3);
    block.push_back(std::move(heads));

    block.push_back(listRecord(c.THETA, n, 1.0, 10, 8, 6));
    // Unit conversion and averaging are combined in one factor for the lists below, with the same
    // guard against zero days as in rate().
    const double perDay = kCmToM / static_cast<double>(std::max(days, 1));
    block.push_back(listRecord(s.rootExtraction, n, perDay, 10, 8, 6));
    // Interface fluxes positive downward.
    block.push_back(listRecord(s.interfaceFlux, n + 1, -perDay, 10, 8, 6));
    // One record per drainage level, so the length of the block depends on NRLEVS, which the
    // initial block gives in its second record. With no levels nothing is written here.
    for (int l = 1; l <= c.NRLEVS; ++l)
        block.push_back(listRecord(s.drainage[static_cast<std::size_t>(l)], n, perDay, 10, 8, 6));

    if (c.variant == 2) {
        // The soil cover of the file follows from the leaf area; the model's own value is kept.
        ExternalRecord crop;
        // The cover grows linearly up to a leaf area index of 3: 1.5 gives 0.5, and 4.5 is capped
        // at 1.
        crop.add(std::min(c.LAI / 3.0, 1.0), kFix, 10, 4);
        crop.add(c.LAI, kFix, 10, 4);
        // ZROOT is negative, so -30 becomes a depth of 0.3 m.
        crop.add(-c.ZROOT * 0.01, kFix, 10, 4);  // the rooting depth converts with 0.01 exactly
        crop.add(c.CFH, kFix, 10, 4);
        block.push_back(std::move(crop));
        ExternalRecord air;
        air.add(c.TMEAN, kFix, 7, 2);
        block.push_back(std::move(air));
        block.push_back(listRecord(c.temperature, n, 1.0, 8, 8, 4));
    }
    return block;
}

std::vector<std::string> textLines(const ExternalRecord& record) {
    std::vector<std::string> lines;
    std::string line;
    // At least one field per line, because the line break below takes a remainder by this number.
    const std::size_t perLine = static_cast<std::size_t>(std::max(1, record.perLine));
    for (std::size_t k = 0; k < record.values.size(); ++k) {
        const ExternalValue& v = record.values[k];
        line += ' ';
        switch (v.kind) {
            case ExternalField::Integer:
                // All values are held as doubles, so integers are rounded to the nearest here
                // rather than truncated.
                line += I(std::lround(v.value), v.width);
                break;
            case ExternalField::Fixed:
                line += fixedField(v.value, v.width, v.decimals);
                break;
            case ExternalField::Head:
                // The width and decimals stored with a head are not used; headField has a fixed
                // layout.
                line += headField(v.value);
                break;
        }
        // Breaks after each full line and after the last value: 20 values at 8 per line give lines
        // of 8, 8 and 4.
        if ((k + 1) % perLine == 0 || k + 1 == record.values.size()) {
            lines.push_back(std::move(line));
            // A moved-from string has unspecified content, so it is cleared before the next line
            // is built.
            line.clear();
        }
    }
    if (record.values.empty()) lines.emplace_back();
    return lines;
}

// Widths, decimals and perLine have no effect here. Values go out in single precision without the
// rounding of the text form, so a number too wide for its text field is still stored.
std::vector<std::uint8_t> binaryPayload(const ExternalRecord& record) {
    datafile::RecordBuffer buffer;
    for (const ExternalValue& v : record.values) {
        if (v.kind == ExternalField::Integer)
            buffer.int32(static_cast<std::int32_t>(std::lround(v.value)));
        else
            buffer.real32(v.value);
    }
    return {buffer.bytes().begin(), buffer.bytes().end()};
}

void OUTAFO(datafile::IoState& io, const std::string& name, std::string_view baseName,
            const ExternalBlock& block, int variant, OutputFileState& file) {
    // The name and the identification lines matter only on the call that creates the file; later
    // blocks go to the unit kept in `file`.
    if (!file.opened) {
        openText(io, name, file);
        if (variant == 2) WRITEHEAD(io, file.unit, 1, baseName);
    }
    for (const ExternalRecord& record : block)
        for (const std::string& line : textLines(record)) datafile::writeLine(io, file.unit, line);
}

void OUTAUN(datafile::IoState& io, const std::string& name, std::string_view baseName,
            const ExternalBlock& block, int variant, OutputFileState& file) {
    if (!file.opened) {
        // A new file, replacing an older one (so no bytes of a longer old file remain after the
        // last record).
        file.unit = datafile::GETUN(io, datafile::kOutputUnitFirst, datafile::kOutputUnitEnd);
        datafile::FOPENG(io, file.unit, name, "NEW", "US", 0, "DEL");
        file.opened = true;
        if (variant == 2) WRITEHEAD(io, file.unit, 2, baseName);
    }
    // Each record is framed on its own, so a reader can step through the block record by record,
    // whatever the line lengths of the text form.
    for (const ExternalRecord& record : block) datafile::writeRecord(io, file.unit, binaryPayload(record));
}

void OUTATE(datafile::IoState& io, const std::string& name, const ExternalDay& day, int numnod,
            std::span<const double> initialTemperature, std::span<const double> temperature, double TMEAN,
            bool initialDue, OutputFileState& file) {
    if (!file.opened) {
        openText(io, name, file);
        writeProducerHeader(io, file.unit, name, "soil temperature profiles");
    }
    // Compartments beyond the end of a list are written as missing, so the line keeps its numnod
    // values even when the profile is shorter or empty.
    const auto at = [](std::span<const double> values, int i) {
        return static_cast<std::size_t>(i) < values.size() ? values[static_cast<std::size_t>(i)] : -99.9;
    };
    std::string line;
    if (initialDue) {
        // The first compartment's value fills the place that the air temperature has in a daily
        // line, so both kinds of line have numnod + 1 temperatures: 10, 11 and 12 degrees give
        // 10.0, 10.0, 11.0 and 12.0. The line carries the date of this output day, not that of the
        // initial state.
        line = dateFields(day, 4) + fixedField(at(initialTemperature, 1), 6, 1);
        for (int i = 1; i <= numnod; ++i) line += fixedField(at(initialTemperature, i), 6, 1);
        datafile::writeLine(io, file.unit, line);
    }
    line = dateFields(day, 4) + fixedField(TMEAN, 6, 1);
    for (int i = 1; i <= numnod; ++i) line += fixedField(at(temperature, i), 6, 1);
    datafile::writeLine(io, file.unit, line);
}

void OUTAIR(datafile::IoState& io, const std::string& name, const ExternalDay& day, double IRRDEPTH,
            double IRRCONC, OutputFileState& file) {
    if (!file.opened) {
        openText(io, name, file);
        writeProducerHeader(io, file.unit, name, "irrigations");
    }
    // The depth is divided by exactly 100, not multiplied by kCmToM: 2.5 cm is written as 0.025 m.
    datafile::writeLine(io, file.unit,
                        "'IRRIGATION'" + dateFields(day, 5) + fixedField(IRRDEPTH / 100.0, 10, 3) +
                            fixedField(IRRCONC, 10, 3));
}

void closeExternalFiles(datafile::IoState& io, ExternalOutputFiles& files) {
    for (OutputFileState* f : {&files.afo, &files.aun, &files.ate, &files.air}) {
        // A file that was never used has no unit to close. The state is reset in either case, so a
        // second call closes nothing.
        if (f->opened && f->unit != 0) datafile::closeUnit(io, f->unit);
        *f = OutputFileState{};
    }
    // The period sums and the stored initial temperatures are left as they are; only the pending
    // initial line is cancelled.
    files.ateInitialDue = false;
}

}  // namespace orvan::output
