/*
 * Turns list text into cases one line at a time: a line is cut into fields, the fields are
 * checked, and a case is appended. The first bad line throws with the list name and line number,
 * so the caller gets a whole list or none. Case numbers follow the cases kept, while line numbers
 * also count blank and comment lines.
 */
#include "batch/case_list.hpp"

namespace orvan::batch {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// The fields of one line up to its comment; a field between double quotes may hold blanks and
// '#'. Returns false on a quote that is not closed.
bool splitFields(const std::string& line, std::vector<std::string>& fields) {
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i])) ++i;
        if (i >= line.size() || line[i] == '#') break;
        std::string field;
        // A quoted field ends at its closing quote, even without a blank after it: "a b"c gives
        // the two fields a b and c.
        if (line[i] == '"') {
            const std::size_t close = line.find('"', i + 1);
            if (close == std::string::npos) return false;
            field = line.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            while (i < line.size() && !isBlank(line[i]) && line[i] != '#') field += line[i++];
        }
        fields.push_back(field);
    }
    return true;
}

}  // namespace

std::vector<BatchCase> readCaseList(std::istream& in, const std::filesystem::path& base,
                                    const std::string& listName) {
    std::vector<BatchCase> cases;
    int lineNumber = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNumber;
        const std::string where = listName + ":" + std::to_string(lineNumber) + ": ";
        std::vector<std::string> fields;
        if (!splitFields(line, fields)) throw UsageError(where + "a double quote is not closed");
        if (fields.empty()) continue;
        if (fields.size() > 2)
            throw UsageError(where + "expected a run directory and optionally a key-file base name, found " +
                             std::to_string(fields.size()) + " fields (quote a directory that holds blanks)");
        // Only a pair of quotes with nothing between them can give an empty field.
        if (fields[0].empty()) throw UsageError(where + "empty run directory");
        BatchCase c;
        c.index = static_cast<int>(cases.size()) + 1;
        c.line = lineNumber;
        c.directoryText = fields[0];
        c.directory = std::filesystem::path(fields[0]).is_absolute() ? std::filesystem::path(fields[0])
                                                                     : base / fields[0];
        if (fields.size() == 2) {
            if (fields[1].empty()) throw UsageError(where + "empty key-file base name");
            c.baseName = fields[1];
        }
        cases.push_back(std::move(c));
    }
    // The loop ends the same way at the end of input and on a read error; this check keeps a list
    // cut short from passing as complete.
    if (in.bad()) throw UsageError(listName + ": read error");
    return cases;
}

}  // namespace orvan::batch
