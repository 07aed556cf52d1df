#pragma once
// The keywords of every input file kind: what each reader asks, with its type, unit, range,
// whether it is required (every keyword a reader asks is, but for the few with a default when
// absent), and the switch values under which the reader asks it. `orvan keywords` prints the
// reference from this table (docs/keywords.md is that text); `--set` names a keyword's condition
// from it when no reader asks that keyword of a case; a test keeps the table and the readers'
// own reading calls in step.
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvan {

struct KeywordEntry {
    const char* name;   // as the reader asks it; "<n>" stands for a level 1..5 ("drares<n>")
    const char* type;   // integer, real, text, date; "integers", "reals", "texts", "dates" for lists
    const char* unit;   // "" for none
    const char* range;  // "min..max", "" for texts and dates
    const char* when;   // the switch values that make it read; "" always
    const char* meaning;
    const char* fallback = nullptr;  // the value taken when the file lacks it; null: required
};

struct FileKindKeywords {
    const char* id;     // the name `orvan keywords` takes ("kfl", "pfd", ...)
    const char* title;  // "Key file"
    const char* file;   // how the file is named ("name.kfl")
    std::span<const KeywordEntry> keywords;
};

// Every input file kind, in the order a run reads them.
std::span<const FileKindKeywords> keywordReference();

// The kind of a data file from its name (".kfl" ... and "NNN" for the weather files of a
// year); null when none.
const FileKindKeywords* fileKindOf(std::string_view fileName);

// The entry of a keyword of a file kind (letter case ignored, "<n>" matching a level digit);
// null when the kind has none.
const KeywordEntry* findKeyword(const FileKindKeywords& kind, std::string_view name);

// What a keyword of a data file stands for in the messages: its meaning and unit, "saturated
// hydraulic conductivity, cm/d"; empty when the file kind or the keyword is not known.
std::string keywordDescription(std::string_view fileName, std::string_view keyword);

// The reference as Markdown: all kinds, or the one named by id or title word; false when
// `which` names none.
bool writeKeywordReference(std::ostream& out, std::string_view which = {});

// `orvan keywords [FILEKIND]`: prints the reference; exit status 0, or 2 for an unknown kind.
int runKeywordsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace orvan
