#pragma once
// Writers of the files for external models:
//   OUTAFO  ".afo" (variant 1) / ".pfo" (variant 2)  soil state and mean daily fluxes, text
//   OUTAUN  ".aun" (variant 1) / ".pun" (variant 2)  the same records in binary form
//   OUTATE  ".ate"  soil temperature profiles
//   OUTAIR  ".air"  irrigation events
// They compute no physics beyond unit conversion: lengths and storages in cm become m (times
// kCmToM), period sums in cm become mean daily rates in m/d (sum kCmToM / days), the
// groundwater level becomes a depth -GWL kCmToM (999, no groundwater, gives -9.99).
//
// The two state and flux files share one assembly of the values (ExternalRecord): the text form
// writes each record on lines of a fixed number of fields, the binary form writes it as one
// framed record (integers as int32, every other value as a single-precision real).
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "datafile/io_state.hpp"
#include "model/external_files.hpp"
#include "model/output_files.hpp"
#include "model/water_balance.hpp"

namespace orvan::output {

// 0.01 as the single-precision number it is in the files' arithmetic.
inline constexpr double kCmToM = 0.009999999776482582;

// Notation of one field of the text form; every field is preceded by one blank.
enum class ExternalField {
    Integer,  // Iw (an int32 in the binary form)
    Fixed,    // Fw.d; a value that rounds to zero is written as zero (never as "-.000000")
    Head,     // pressure head, width 8: sign, 0 when there is room, point, 3 digits, E, sign and one
              // exponent digit ("-.100E+3"); heads too small for the field are written as zero
};

struct ExternalValue {
    double value = 0.0;
    ExternalField kind = ExternalField::Fixed;
    int width = 8;
    int decimals = 4;
};

// One record: a list of values, written on text lines of `perLine` fields each.
struct ExternalRecord {
    int perLine = 1 << 20;
    std::vector<ExternalValue> values;

    void add(double value, ExternalField kind, int width, int decimals = 0) {
        values.push_back({value, kind, width, decimals});
    }
};
using ExternalBlock = std::vector<ExternalRecord>;

// Everything the state and flux files take from the model. Arrays are indexed 1..numnod
// (interface sums 1..numnod+1), the per-layer lists 1..numlay; element 0 is unused.
struct ExternalColumn {
    int variant = 1;  // 1 short, 2 long (identification lines, temperatures, crop values)
    // Run period and output interval (record 1 of the initial block).
    int SSYEAR = 0, ESYEAR = 0, SSDAY = 1, ESDAY = 1, period = 0;
    int numnod = 0, numlay = 0, NRLEVS = 0;
    std::span<const int> botcom;
    std::span<const double> dz;     // cm
    std::span<const double> THETA;  // cm3/cm3
    std::span<const double> H;      // cm
    // Per layer: the saturated water content of its bottom compartment and the water contents
    // at -100 cm and -15849 cm.
    std::vector<double> saturated, thetaAt100, thetaAt15849;
    double GWL = 999.0;                           // cm, negative below the surface; 999 without groundwater
    double POND = 0.0;                            // cm
    double WBAL = 0.0;                            // water balance error of the soil part (cm)
    std::span<const double> initialTemperature;   // degrees C
    std::span<const double> temperature;          // degrees C
    const soil::PeriodWaterSums* sums = nullptr;  // period sums since the last daily block
    double DAYCUM = 0.0;
    double LAI = 0.0, CFH = 0.0;
    double ZROOT = 0.0;  // minus the rooting depth (cm)
    double TMEAN = 0.0;  // degrees C
};

// The records of the initial block (9, or 10 in variant 2) and of a daily block (5 + NRLEVS, or
// 8 + NRLEVS in variant 2), in file order. The daily block needs `sums` with days >= 1.
ExternalBlock initialBlock(const ExternalColumn& column);
ExternalBlock dailyBlock(const ExternalColumn& column);

// The text lines of a record.
std::vector<std::string> textLines(const ExternalRecord& record);
// The payload of a record in the binary form.
std::vector<std::uint8_t> binaryPayload(const ExternalRecord& record);

// The text of a pressure-head field (width 8, see ExternalField::Head).
std::string headField(double h);
// The text of a fixed-point field of width w with d decimals (values that round to zero are 0).
std::string fixedField(double value, int w, int d);

// File name of an external file: path and name part without trailing blanks, then the extension.
std::string externalFileName(std::string_view path, std::string_view name, std::string_view extension);

// Which block a state and flux writer writes.
enum class ExternalBlockKind { Initial, Daily };

// OUTAFO / OUTAUN: the block into the text or binary file `name`. A file that is not open yet
// is created (replacing an older one) on a free output unit, and in variant 2 begins with the
// identification lines of WRITEHEAD for `baseName` (kind 1 text, kind 2 three text records).
void OUTAFO(datafile::IoState& io, const std::string& name, std::string_view baseName,
            const ExternalBlock& block, int variant, OutputFileState& file);
void OUTAUN(datafile::IoState& io, const std::string& name, std::string_view baseName,
            const ExternalBlock& block, int variant, OutputFileState& file);

// The date fields of ".ate" and ".air".
struct ExternalDay {
    int IYEAR = 0, DAYNR = 0, DAYCUM = 0;
};

// OUTATE: the line of the day: IYEAR I4, 1X, DAYNR I3, 1X, DAYCUM I5, TMEAN and the soil
// temperatures 1..numnod, each F6.1, all on one line. A file that is not open yet is created
// with its four header lines; with `initialDue` the initial line (the first initial temperature,
// then all of them) comes first.
void OUTATE(datafile::IoState& io, const std::string& name, const ExternalDay& day, int numnod,
            std::span<const double> initialTemperature, std::span<const double> temperature, double TMEAN,
            bool initialDue, OutputFileState& file);
// OUTAIR: one line 'IRRIGATION', IYEAR I5, 1X, DAYNR I3, 1X, DAYCUM I5, depth/100 (m) F10.3,
// concentration (mg/cm3) F10.3; the file is created with its four header lines on first use.
void OUTAIR(datafile::IoState& io, const std::string& name, const ExternalDay& day, double IRRDEPTH,
            double IRRCONC, OutputFileState& file);

// Closes the four files that are open and clears their state.
void closeExternalFiles(datafile::IoState& io, ExternalOutputFiles& files);

}  // namespace orvan::output
