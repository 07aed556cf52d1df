#pragma once
// Which names of the data files the readers asked for. Every reading call notes the name it
// asks of the active file; at the end of reading, a name that a file holds and that no reader
// asked for is reported with its line and the closest name the readers did ask of that file
// (an unknown name in a data file is otherwise silently ignored, so a misspelt keyword of an
// optional setting would go unnoticed).
#include <string>
#include <string_view>
#include <vector>

#include "datafile/io_state.hpp"
#include "datafile/reader_state.hpp"

namespace orvan::datafile {

// Makes the keyword record of a file the active one (created on the file's first
// initialisation with the names of its index; kept when the file is initialised again).
void noteFileNames(ReaderState& reader, const std::string& fileName, const std::string& upperName);
// Notes a name asked of the active file, as the reader spelt it (leading and trailing blanks
// removed).
void noteAsked(ReaderState& reader, std::string_view asked);

// Notes a request of a reading call of the active file (once per distinct request).
void noteRequest(ReaderState& reader, const KeywordRequest& request);

struct UnusedKeyword {
    std::string fileName;    // the data file as its reader named it
    std::string name;        // upper case, as in the index
    int line = 0;            // line of the name in the data file
    std::string statement;   // the assignment as written ("pondmax = 0.2"), or the name as written
    std::string suggestion;  // the closest name asked of that file, empty when none is close; a
                             // name asked exactly so of another file comes with that file's name
                             // ("swcrack in bare.pfd")
};

// Which unused names to report: all of them (reading is over), or, after a stop that may have
// cut reading short, only those close to a name that was asked of their file and is not in it.
enum class UnusedScope { All, CloseToAbsent };

// The names no reader asked for, per file in the order of first initialisation and within a
// file in line order. The files are read again (resolved against the run directory) for the
// text of each statement.
std::vector<UnusedKeyword> unusedKeywords(const IoState& io, const ReaderState& reader,
                                          UnusedScope scope = UnusedScope::All);

// "pondmax = 0.2 in bare.pfd line 12 is not used; did you mean pondmx?" (without a
// suggestion the text ends after "is not used").
std::string unusedKeywordMessage(const UnusedKeyword& unused);

// The name of `known` closest to `name` (letter case ignored) by the number of single-letter
// insertions, deletions, substitutions and swaps of neighbours; empty when the closest needs
// more than a third of the longer name's letters (at least 1, at most 3) to be changed.
std::string closestKeyword(std::string_view name, const std::vector<std::string>& known);

// Writes one line per unused keyword to the log unit (when it is open): the reading
// library's warning form, " WARNING from RDDATA: " and the message.
void writeUnusedKeywords(IoState& io, int logUnit, const std::vector<UnusedKeyword>& unused);

}  // namespace orvan::datafile
