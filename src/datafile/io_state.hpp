#pragma once
// Process-wide state of the file and message layer of the data-file library: the run
// directory against which every file name is resolved, the console streams, the table of
// open files by unit number, the message settings and the small named registry of codes.
// One IoState belongs to each simulation; it is the only owner of the files it opens.
#include <array>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "datafile/input_fault.hpp"
#include "datafile/run_lock.hpp"

namespace orvan::datafile {

// Lowest and highest unit number a file can be opened on.
inline constexpr int kFirstUnit = 10;
inline constexpr int kLastUnit = 99;

// How a file on a unit is laid out.
enum class FileForm {
    Formatted,    // text lines ended by a line feed
    Unformatted,  // binary records, each framed by its 4-byte little-endian length before and after
    Binary,       // a plain byte stream without framing
};
enum class FileAccess { Sequential, Direct };

// One open file of the unit table.
struct OpenFile {
    std::string name;                 // name as opened: the caller's name in lower case
    std::filesystem::path path;       // that name resolved against the run directory
    std::filesystem::path canonical;  // absolute, normalised path, to recognise a file opened twice
    FileForm form = FileForm::Formatted;
    FileAccess access = FileAccess::Sequential;
    int recordLength = 0;  // bytes per record of a direct-access file, 0 for sequential files
    bool readOnly = false;
    std::fstream stream;
    // Last transfer on the stream; switching between reading and writing needs a reposition.
    enum class Transfer { None, Read, Write } last = Transfer::None;
};

// Message settings: where messages go. Defaults hold until the message system is initialised.
struct MessageSettings {
    bool toScreen = true;
    bool toLog = false;
    int logUnit = 0;
};

// Whether the standard input of the process is a terminal (a user who can press Enter).
bool standardInputIsTerminal();

struct IoState {
    IoState(std::filesystem::path dir, std::istream& in, std::ostream& out)
        : runDir(std::move(dir)),
          consoleIn(&in),
          consoleOut(&out),
          consoleIsTerminal(&in == &std::cin ? standardInputIsTerminal() : true) {}
    IoState(const IoState&) = delete;
    IoState& operator=(const IoState&) = delete;

    std::filesystem::path runDir;
    std::istream* consoleIn;
    std::ostream* consoleOut;
    // Whether a question on the console can be answered: standard input is a terminal. A
    // console given as another stream stands for a user at a terminal. Without one, a stop
    // that asks for <Enter> ends at once (a run in a pipeline or under a scheduler would wait
    // for ever).
    bool consoleIsTerminal;
    // The lock of the run directory, held while a run uses it.
    RunDirectoryLock runLock;

    // Open files indexed by unit number (entries below kFirstUnit stay empty).
    std::array<std::unique_ptr<OpenFile>, kLastUnit + 1> units{};
    // Settings stored by MESSINI; read through MESSTA.
    MessageSettings messages;
    // Keys (6 upper-case characters) and codes of AMBUSY, at most 10.
    std::vector<std::pair<std::string, int>> busyKeys;
    // Names of the files an open for reading found missing, in order (the case check lists them).
    std::vector<std::string> missingFiles;
    // Paths of the files opened new, in the order they were created (what a run wrote; scratch
    // and log files deleted again are among them).
    std::vector<std::filesystem::path> createdFiles;
    // The faults of the input gathered by a check that reads on past them.
    FaultCollector faults;
};

}  // namespace orvan::datafile
