#pragma once
// Process-wide state of the file and message layer of the data-file library: the run
// directory against which every file name is resolved, and the console streams.
#include <filesystem>
#include <iostream>

namespace orvan::datafile {

struct IoState {
    IoState(std::filesystem::path dir, std::istream& in, std::ostream& out)
        : runDir(std::move(dir)), consoleIn(&in), consoleOut(&out) {}

    std::filesystem::path runDir;
    std::istream* consoleIn;
    std::ostream* consoleOut;
};

}  // namespace orvan::datafile
