#pragma once
// The soil readers stop on inconsistent input with the data-file library's reader stop.
#include "datafile/reader_stop.hpp"

namespace orvan::soil {

using datafile::messageFileName;
using datafile::stopReading;

}  // namespace orvan::soil
