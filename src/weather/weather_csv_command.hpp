#pragma once
// `orvan weather-csv DIR [name]`: the yearly weather files of a case into one CSV file.
#include <ostream>
#include <string>
#include <vector>

namespace orvan::weather {

// Returns the exit status: 0 written, 2 a usage error or a stop (message on err).
int runWeatherCsvCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace orvan::weather
