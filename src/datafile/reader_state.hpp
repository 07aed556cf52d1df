#pragma once
// State of the reading engine of the data-file library: the list of parsed files, the active
// data file with its index, and the message settings taken at the last initialisation.
#include <cstdint>
#include <string>
#include <vector>

#include "datafile/overrides.hpp"
#include "datafile/scratch_file.hpp"

namespace orvan::datafile {

inline constexpr int INFDEC = 100;  // entries of the list of parsed files

// Values delivered for a missing value ('-') on a data file.
inline constexpr double kMissingDouble = -99.99;
inline constexpr int kMissingInteger = -99;
inline constexpr double kMissingDateTime = -99.99;
inline constexpr const char* kMissingCharacter = "- MISSING -";

struct ParsedFile {
    std::string upperName;    // upper-case file name, at most 80 characters
    std::string scratchName;  // "RD$nnnnn.TMP"
    // The scratch file of that name was made by this simulation and not deleted since: only
    // then is it this simulation's to read, replace and delete.
    bool own = false;
};

// A name of a data file and whether a reader asked for it.
struct FileKeyword {
    std::string name;  // upper case, as in the index
    int line = 0;      // line of the name in the data file
    bool asked = false;
};

// One kind of request a reader made of a data file: the reading call and its bounds.
struct KeywordRequest {
    std::string name;             // upper case
    std::string routine;          // the reading call ("RDSDOR")
    double min = 0.0, max = 0.0;  // the range of a number (both 0 for texts and dates)
    int count = 0;                // the count of a fixed-count read, 0 otherwise
};

// What the readers asked of one data file over the whole run.
struct KeywordUse {
    std::string fileName;   // as given at its first initialisation
    std::string upperName;  // as in the list of parsed files
    std::vector<FileKeyword> names;
    std::vector<std::string> asked;  // every name asked, as the reader spelt it, in order of first asking
    std::vector<KeywordRequest> requests;  // every distinct request, in order of first asking
};

struct ReaderState {
    std::vector<ParsedFile> files;  // at most INFDEC
    bool fullListNoticeGiven = false;
    // The scratch file shared by the files beyond a full list ("RD$00000.TMP" unless that name
    // is taken); no name until the list is full.
    ParsedFile shared;

    // The active data file: its scratch file is open on `unit`.
    bool active = false;
    int unit = 0;
    std::string fileName;   // as given
    std::string upperName;  // upper case, at most 80 characters
    std::vector<IndexEntry> index;
    // The bytes of its scratch file, written to the file and read from it in one transfer; the
    // values are read from here.
    std::vector<std::uint8_t> scratchImage;

    // Names asked per data file, for the report of names no reader asks for; `activeUse` is
    // the entry of the active file.
    std::vector<KeywordUse> keywordUse;
    int activeUse = -1;

    // Values set for this run (`orvan --set`), applied to the parsed values of their files.
    std::vector<KeywordOverride> overrides;

    // Message settings of the engine.
    bool toScreen = true;
    bool toLog = false;
    int logUnit = 0;
};

}  // namespace orvan::datafile
