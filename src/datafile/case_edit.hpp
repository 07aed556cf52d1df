#pragma once
// A case as data: the values of a data file read without a run, a keyword's value written into
// the text of its file (comments and layout kept), and a copy of a whole case with values set.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "datafile/overrides.hpp"

namespace orvan::datafile {

// One value of a data file, as parsed.
struct FileValue {
    bool missing = false;
    long long integer = 0;  // type I; L as 0/1
    double real = 0.0;      // type F; T as the serial day number with the time as a fraction
    std::string text;       // type C
};

// A keyword of a data file with its values.
struct FileKeywordValues {
    std::string name;  // upper case
    char type = '-';   // C I F L T, or '-' when all values are missing
    bool array = false;
    int line = 0;
    std::vector<FileValue> values;
};

// The keywords of a data text in file order; throws std::invalid_argument with the parser's
// messages when the text has errors. `fileName` names it in those messages.
std::vector<FileKeywordValues> parseDataText(std::string_view text, std::string_view fileName);
std::vector<FileKeywordValues> parseDataFile(const std::filesystem::path& file);

// The text of a data file with the value of `keyword` replaced by `value` (written as in a data
// file), or, when the file lacks the keyword, with "keyword = value" added as its last line. The
// rest of the text is kept: the comment after the value (at its column where the new value
// leaves room), other statements, line ends. Throws std::invalid_argument when the keyword is a
// column of a table.
std::string setKeywordInText(const std::string& text, std::string_view keyword, std::string_view value);

// The file of the case in `caseDir` that an override names (letter case ignored); empty when
// the case has none.
std::filesystem::path caseFileOf(const std::filesystem::path& caseDir, const KeywordOverride& o);

// Copies the case in `from` to `to` (created when missing; files of the same name replaced) with
// the values written into the files. The run's own files of `from` (log, marker, lock, scratch
// files) are not copied. Throws std::invalid_argument for a file the case lacks.
void saveCase(const std::filesystem::path& from, const std::filesystem::path& to,
              const std::vector<KeywordOverride>& overrides);

}  // namespace orvan::datafile
