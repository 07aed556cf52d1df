#pragma once
// State of the reading engine of the data-file library: the list of parsed files and the
// active data file.
namespace orvan::datafile {

struct ReaderState {};

}  // namespace orvan::datafile
