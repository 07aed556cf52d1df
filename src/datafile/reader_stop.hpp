#pragma once
// The stop of a reader that finds inconsistent input: the message lines go to the log and to
// the screen, then "Check log file" to the screen, and the run stops (orvan::Stop).
#include <string>
#include <string_view>
#include <vector>

#include "datafile/input_fault.hpp"

namespace orvan::datafile {

class DataFileLibrary;

// The full name of the file being read as the messages show it: 80 characters, blank-padded.
std::string messageFileName(std::string_view fileName);

// Closes the reader's data-file unit (when open), writes the lines and stops.
[[noreturn]] void stopReading(DataFileLibrary& sim, int unit, const std::vector<std::string>& lines);

// The same with the fault in the located form of the active data file: the keyword's line, what
// is wrong and what to write. The lines go to the log and the screen as above, the located
// message after them; the stop carries the located message.
[[noreturn]] void stopReading(DataFileLibrary& sim, int unit, const std::vector<std::string>& lines,
                              std::string_view keyword, std::string_view problem, std::string_view remedy);
[[noreturn]] void stopReading(DataFileLibrary& sim, int unit, const std::vector<std::string>& lines,
                              const InputFault& fault);

// A failed check of a reader that the reading can step over: a check that collects faults
// records it and the reader reads on (the call returns); otherwise the run stops as above.
// `steers` marks a fault after which what the reader reads next depends on it (a switch).
void readerFault(DataFileLibrary& sim, int unit, const std::vector<std::string>& lines,
                 const InputFault& fault, bool steers = false);

// The log line of a reader's failed check: " Fatal error in file: FILE: WHAT".
std::string fatalInFile(std::string_view fileName, std::string_view what);

// readerFault with that one line.
void faultInFile(DataFileLibrary& sim, int unit, std::string_view fileName, std::string_view what,
                 const InputFault& fault, bool steers = false);

}  // namespace orvan::datafile
