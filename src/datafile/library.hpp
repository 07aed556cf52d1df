#pragma once
// What the data-file library keeps for one simulation: its files, units, message settings and
// log (IoState), and the data files it has parsed with the one being read (ReaderState). The
// simulation object is one (it derives from this), so the reading calls take a simulation
// without the library knowing any other part of it.
#include <filesystem>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>

#include "datafile/io_state.hpp"
#include "datafile/reader_state.hpp"

namespace orvan::datafile {

class DataFileLibrary {
  public:
    DataFileLibrary(std::filesystem::path runDir, std::istream& consoleIn, std::ostream& consoleOut)
        : io(std::move(runDir), consoleIn, consoleOut) {}
    DataFileLibrary(const DataFileLibrary&) = delete;
    DataFileLibrary& operator=(const DataFileLibrary&) = delete;
    virtual ~DataFileLibrary() = default;

    // The unit of the run's log, where a reader's stop writes its message (0: none). The
    // simulation owns the log; a library on its own has none.
    virtual int runLogUnit() const { return 0; }

    // What a keyword of a data file stands for, with its unit, as the range messages show it
    // ("saturated hydraulic conductivity, cm/d"); empty when not known. The simulation knows the
    // keywords of every input file kind; a library on its own knows none.
    virtual std::string keywordDescription(std::string_view /*fileName*/,
                                           std::string_view /*keyword*/) const {
        return {};
    }

    std::ostream& screen() { return *io.consoleOut; }

    IoState io;
    ReaderState reader;
};

}  // namespace orvan::datafile
