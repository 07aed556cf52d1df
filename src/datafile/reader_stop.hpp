#pragma once
// The stop of a reader that finds inconsistent input: the message lines go to the log and to
// the screen, then "Check log file" to the screen, and the run stops (orvan::Stop).
#include <string>
#include <string_view>
#include <vector>

namespace orvan::datafile {

class DataFileLibrary;

// The full name of the file being read as the messages show it: 80 characters, blank-padded.
std::string messageFileName(std::string_view fileName);

// Closes the reader's data-file unit (when open), writes the lines and stops.
[[noreturn]] void stopReading(DataFileLibrary& sim, int unit, const std::vector<std::string>& lines);

}  // namespace orvan::datafile
