#pragma once
// The reading calls of the keyword data-file library. RDINIT makes a data file the active
// file (parsing it the first time, recovering its index from the scratch file afterwards);
// the typed calls fetch one named variable of the active file, with a range check for
// numbers. Every failure writes its report and stops the run (orvan::Stop).
//
// A span's size is the declared length of the receiving array.
#include <span>
#include <string>
#include <string_view>

namespace orvan {
class Simulation;
}

namespace orvan::datafile {

void RDINIT(Simulation& sim, int unit, int logUnit, const std::string& fileName);
void RDSINR(Simulation& sim, std::string_view name, int min, int max, int& value);
void RDAINR(Simulation& sim, std::string_view name, int min, int max, std::span<int> values, int& countFound);
void RDFINR(Simulation& sim, std::string_view name, int min, int max, std::span<int> values,
            int countRequired);
void RDSDOR(Simulation& sim, std::string_view name, double min, double max, double& value);
void RDADOR(Simulation& sim, std::string_view name, double min, double max, std::span<double> values,
            int& countFound);
void RDFDOR(Simulation& sim, std::string_view name, double min, double max, std::span<double> values,
            int countRequired);
// The value is delivered without trailing blanks; declaredLength is the length of the
// receiving character variable.
void RDSCHA(Simulation& sim, std::string_view name, std::string& value, int declaredLength = 80);
void RDACHA(Simulation& sim, std::string_view name, std::span<std::string> values, int& countFound,
            int declaredLength = 80);
void RDFCHA(Simulation& sim, std::string_view name, std::span<std::string> values, int countRequired,
            int declaredLength = 80);
void RDSTIM(Simulation& sim, std::string_view name, double& value);
void RDATIM(Simulation& sim, std::string_view name, std::span<double> values, int& countFound);
// True when the active file holds a variable of this name (any case). For the few keywords
// that a reader takes as optional; the typed calls above stop the run on an absent name.
bool keywordPresent(Simulation& sim, std::string_view name);
// The number of values the active file holds for a variable (0 when absent), so that a reader
// can size the array it reads into from the file.
int valueCount(Simulation& sim, std::string_view name);
// Deletes the scratch files of the parsed files and ends the active file.
void RDDTMP(Simulation& sim, int unit);
// The same after a stop: the scratch files of the parsed files are removed without messages
// and without stopping again, whatever state the stop left the files in.
void removeScratchFiles(Simulation& sim) noexcept;

}  // namespace orvan::datafile
