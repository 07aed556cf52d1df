#pragma once
// The line of a data file on which a value stands, for the messages about it: the file is
// parsed once more (only when a message needs it) with the line of every value noted.
#include <string>
#include <string_view>

#include "datafile/io_state.hpp"

namespace orvan::datafile {

// The line of element `element` (1-based) of the variable `upperName` of the data file
// `fileName` (resolved against the run directory); `fallback` when the file cannot be read or
// does not hold that element.
int valueLine(const IoState& io, const std::string& fileName, std::string_view upperName, int element,
              int fallback);

}  // namespace orvan::datafile
