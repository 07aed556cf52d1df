#pragma once
// The reading calls of the keyword data-file library. RDINIT makes a data file the active
// file (parsing it the first time, recovering its index from the scratch file afterwards);
// the typed calls fetch one named variable of the active file, with a range check for
// numbers. Every failure writes its report and stops the run (orvan::Stop).
//
// A span's size is the declared length of the receiving array. The numeric reads take an
// optional description of the quantity for the range message ("saturated conductivity, cm/d").
#include <span>
#include <string>
#include <string_view>

#include "datafile/input_fault.hpp"

namespace orvan::datafile {

class DataFileLibrary;

// Whether a numeric read accepts the missing marker `-`. A value the model needs must be
// given: by default a `-` stops the run with the file, line and keyword ("missing value").
// Only columns that may lack values on purpose (the weather columns, checked on the days
// that use them) are read with Allowed; their `-` delivers the substitute (-99.99, -99)
// and is not range checked. A number written as -99 or -99.99 is always range checked.
enum class MissingValues { Refused, Allowed };

void RDINIT(DataFileLibrary& sim, int unit, int logUnit, const std::string& fileName);
void RDSINR(DataFileLibrary& sim, std::string_view name, int min, int max, int& value,
            std::string_view what = {}, MissingValues missing = MissingValues::Refused);
void RDAINR(DataFileLibrary& sim, std::string_view name, int min, int max, std::span<int> values,
            int& countFound, std::string_view what = {}, MissingValues missing = MissingValues::Refused);
void RDFINR(DataFileLibrary& sim, std::string_view name, int min, int max, std::span<int> values,
            int countRequired, std::string_view what = {}, MissingValues missing = MissingValues::Refused);
void RDSDOR(DataFileLibrary& sim, std::string_view name, double min, double max, double& value,
            std::string_view what = {}, MissingValues missing = MissingValues::Refused);
void RDADOR(DataFileLibrary& sim, std::string_view name, double min, double max, std::span<double> values,
            int& countFound, std::string_view what = {}, MissingValues missing = MissingValues::Refused);
void RDFDOR(DataFileLibrary& sim, std::string_view name, double min, double max, std::span<double> values,
            int countRequired, std::string_view what = {}, MissingValues missing = MissingValues::Refused);
// The value is delivered without trailing blanks; declaredLength is the length of the
// receiving character variable.
void RDSCHA(DataFileLibrary& sim, std::string_view name, std::string& value, int declaredLength = 80);
void RDACHA(DataFileLibrary& sim, std::string_view name, std::span<std::string> values, int& countFound,
            int declaredLength = 80);
void RDFCHA(DataFileLibrary& sim, std::string_view name, std::span<std::string> values, int countRequired,
            int declaredLength = 80);
// A date/time value must be given: a `-` stops as for the numeric reads.
void RDSTIM(DataFileLibrary& sim, std::string_view name, double& value);
void RDATIM(DataFileLibrary& sim, std::string_view name, std::span<double> values, int& countFound);
// True when the active file holds a variable of this name (any case). For the few keywords
// that a reader takes as optional; the typed calls above stop the run on an absent name. The
// name counts as asked of the file (a misspelling of it is then pointed to it).
bool keywordPresent(DataFileLibrary& sim, std::string_view name);
// The line of a variable of the active file (0 when the file does not hold it), for messages.
int keywordLine(const DataFileLibrary& sim, std::string_view name);
// A fault of a keyword of the active file, at the keyword's line; with `element` > 0 a fault of
// that value of a list or table ("slatb(6)"), at the line the value stands on.
InputFault keywordFault(const DataFileLibrary& sim, std::string_view keyword, std::string_view problem,
                        std::string_view remedy, int element = 0);
// The number of values the active file holds for a variable (0 when absent), so that a reader
// can size the array it reads into from the file.
int valueCount(DataFileLibrary& sim, std::string_view name);
// Deletes the scratch files of the parsed files and ends the active file.
void RDDTMP(DataFileLibrary& sim, int unit);
// The same after a stop: the scratch files of the parsed files are removed without messages
// and without stopping again, whatever state the stop left the files in.
void removeScratchFiles(DataFileLibrary& sim) noexcept;

}  // namespace orvan::datafile
