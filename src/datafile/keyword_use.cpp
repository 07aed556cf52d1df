/*
 * Finds the keywords of the data files that no reader asked for and suggests what the user may
 * have meant. noteFileNames takes the names of a file from the reader's index and makes that file
 * the active one; noteAsked and noteRequest then record on the active file what is asked of it, so
 * they have to follow it. Once the reading is done, unusedKeywords compares the names held with
 * the names asked, fetches the statements from the files again and looks for close names by edit
 * distance. writeUnusedKeywords puts the result in the log as warnings.
 */
#include "datafile/keyword_use.hpp"

#include <algorithm>
#include <cctype>
#include <fstream>

#include "datafile/record_reader.hpp"
#include "datafile/text_helpers.hpp"
#include "datafile/units.hpp"

namespace orvan::datafile {

namespace {

constexpr std::size_t kStatementWidth = 60;  // longer assignments are cut and end in " ..."

bool isNameCharacter(char c) {
    // std::isalnum is undefined for negative values, which a plain char above 127 can have.
    const auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) != 0 || c == '_' || c == '$';
}

// The text of a record up to its comment ('!' outside a quoted string), trailing blanks removed.
std::string withoutComment(const std::string& record) {
    bool quoted = false;
    std::size_t end = record.size();
    for (std::size_t i = 0; i < record.size(); ++i) {
        // A doubled quote inside a string switches the state twice and so leaves it as it was.
        if (record[i] == '\'') quoted = !quoted;
        if (record[i] == '!' && !quoted) {
            end = i;
            break;
        }
    }
    return std::string(trimmed(std::string_view(record).substr(0, end)));
}

// The statement of `upperName` on its record: from the name to the comment when the name is
// assigned there ("pondmax = 0.2"), otherwise the name as written (a column of a table).
std::string statementOf(const std::string& record, const std::string& upperName) {
    const std::string upperRecord = toUpper(record);
    std::size_t at = 0;
    // Looks for the name as a whole word: RSRO inside RSROEXP is passed over and the search goes
    // on behind it. Positions found in the upper-case copy are used on the record itself, so both
    // must have the same length.
    while ((at = upperRecord.find(upperName, at)) != std::string::npos) {
        const std::size_t after = at + upperName.size();
        const bool startsWord = at == 0 || !isNameCharacter(record[at - 1]);
        const bool endsWord = after >= record.size() || !isNameCharacter(record[after]);
        if (startsWord && endsWord) break;
        at = after;
    }
    // Also the way out for an empty record, which recordsAt gives when the file could not be read.
    if (at == std::string::npos) return toLower(upperName);
    const std::string name = record.substr(at, upperName.size());
    const std::size_t next = record.find_first_not_of(' ', at + upperName.size());
    if (next == std::string::npos || record[next] != '=') return name;
    const std::string value = withoutComment(record.substr(next + 1));
    const std::size_t first = value.find_first_not_of(' ');
    // The spacing around '=' is made uniform: "Pondmax=0.2 ! cm" gives "Pondmax = 0.2", with the
    // name spelt as in the file.
    std::string text = name + " = " + (first == std::string::npos ? std::string() : value.substr(first));
    if (text.size() > kStatementWidth) text = text.substr(0, kStatementWidth) + " ...";
    return text;
}

// The records of a data file at the given (sorted, 1-based) lines; empty texts where the file
// cannot be read.
std::vector<std::string> recordsAt(const IoState& io, const std::string& fileName,
                                   const std::vector<int>& lines) {
    std::vector<std::string> out(lines.size());
    std::ifstream in(resolveName(io, fileName), std::ios::binary);
    if (!in) return out;
    // The file is read once, forwards, which is why the lines must be sorted. Several keywords may
    // stand on one line; the inner loop gives each of them the same record. Lines beyond the end
    // of the file keep their empty text.
    RecordReader reader(in);
    std::string record;
    bool truncated = false;
    std::size_t k = 0;
    while (k < lines.size() && reader.next(record, truncated)) {
        while (k < lines.size() && lines[k] == reader.recordsRead()) out[k++] = record;
    }
    return out;
}

// Distance of two names by single-letter edits and swaps of neighbours (letter case ignored).
int editDistance(std::string_view a, std::string_view b) {
    const std::string x = toUpper(a), y = toUpper(b);
    const std::size_t n = x.size(), m = y.size();
    // d[i][j] is the distance between the first i letters of x and the first j letters of y. The
    // first row and column are pure insertions or deletions, and the answer stands in the last
    // corner.
    std::vector<std::vector<int>> d(n + 1, std::vector<int>(m + 1, 0));
    for (std::size_t i = 0; i <= n; ++i) d[i][0] = static_cast<int>(i);
    for (std::size_t j = 0; j <= m; ++j) d[0][j] = static_cast<int>(j);
    for (std::size_t i = 1; i <= n; ++i) {
        for (std::size_t j = 1; j <= m; ++j) {
            const int cost = x[i - 1] == y[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            // Two swapped neighbours count as one edit instead of two replacements: PODNMAX is at
            // distance 1 from PONDMAX.
            if (i > 1 && j > 1 && x[i - 1] == y[j - 2] && x[i - 2] == y[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[n][m];
}

std::size_t commonPrefix(const std::string& a, const std::string& b) {
    std::size_t n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
    return n;
}

// The name of `names` closest to `asked`: the fewest edits, then the longest common beginning.
std::string bestFor(std::string_view asked, const std::vector<FileKeyword>& names) {
    const std::string upper = toUpper(asked);
    std::string best;
    int bestDistance = 0;
    std::size_t bestPrefix = 0;
    for (const FileKeyword& k : names) {
        const int d = editDistance(upper, k.name);
        const std::size_t p = commonPrefix(upper, k.name);
        // On a full tie the earlier name stays, so the result depends on the order of the list.
        if (best.empty() || d < bestDistance || (d == bestDistance && p > bestPrefix)) {
            best = k.name;
            bestDistance = d;
            bestPrefix = p;
        }
    }
    return best;
}

// The extension of a data file name in lower case ("sol" of "TopSoil.SOL"), empty without one.
std::string kindOf(const std::string& fileName) {
    const std::string name(trimmed(fileName));
    const std::size_t dot = name.find_last_of('.');
    const std::size_t slash = name.find_last_of("/\\");
    // A dot before the last slash belongs to a directory name and gives no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return toLower(name.substr(dot + 1));
}

std::vector<std::string> askedOfKind(const ReaderState& reader, const KeywordUse& use) {
    std::vector<std::string> names;
    const std::string kind = kindOf(use.fileName);
    if (kind.empty()) return names;
    // The file itself is left out by address, so `use` must be the element of reader.keywordUse
    // and not a copy of it.
    for (const KeywordUse& other : reader.keywordUse)
        if (&other != &use && kindOf(other.fileName) == kind)
            names.insert(names.end(), other.asked.begin(), other.asked.end());
    return names;
}

}  // namespace

void noteFileNames(ReaderState& reader, const std::string& fileName, const std::string& upperName) {
    auto& uses = reader.keywordUse;
    const auto found =
        std::find_if(uses.begin(), uses.end(), [&](const KeywordUse& u) { return u.upperName == upperName; });
    // A file read again becomes active with its earlier record, so the names already marked as
    // asked stay marked.
    if (found != uses.end()) {
        reader.activeUse = static_cast<int>(found - uses.begin());
        return;
    }
    KeywordUse use;
    use.fileName = fileName;
    use.upperName = upperName;
    // The names are copied, so the record outlives a change of the reader's index to another file.
    // Later comparisons are made with upper-case text and rely on the index holding its names that
    // way.
    for (const IndexEntry& e : reader.index) use.names.push_back({e.name, e.line, false});
    uses.push_back(std::move(use));
    reader.activeUse = static_cast<int>(uses.size()) - 1;
}

void noteAsked(ReaderState& reader, std::string_view asked) {
    // Without an active file there is nothing to record on, and the call is ignored.
    if (reader.activeUse < 0 || reader.activeUse >= static_cast<int>(reader.keywordUse.size())) return;
    KeywordUse& use = reader.keywordUse[static_cast<std::size_t>(reader.activeUse)];
    // For a blank name find_first_not_of gives npos; the minimum turns that into the size, so
    // substr returns an empty text instead of throwing.
    const std::string spelt(trimmed(asked.substr(std::min(asked.find_first_not_of(' '), asked.size()))));
    if (spelt.empty()) return;
    const std::string upper = toUpper(spelt);
    for (FileKeyword& k : use.names)
        if (k.name == upper) k.asked = true;
    const bool known = std::any_of(use.asked.begin(), use.asked.end(),
                                   [&](const std::string& a) { return toUpper(a) == upper; });
    // The spelling of the first call is kept, since suggestions show it to the user; later calls
    // in other letter case add nothing.
    if (!known) use.asked.push_back(spelt);
}

void noteRequest(ReaderState& reader, const KeywordRequest& request) {
    if (reader.activeUse < 0 || reader.activeUse >= static_cast<int>(reader.keywordUse.size())) return;
    std::vector<KeywordRequest>& all = reader.keywordUse[static_cast<std::size_t>(reader.activeUse)].requests;
    // The same request made again is kept once, but one for the same name with another routine,
    // range or count is an entry of its own.
    const bool known = std::any_of(all.begin(), all.end(), [&](const KeywordRequest& k) {
        return k.name == request.name && k.routine == request.routine && k.min == request.min &&
               k.max == request.max && k.count == request.count;
    });
    if (!known) all.push_back(request);
}

std::string closestKeyword(std::string_view name, const std::vector<std::string>& known) {
    std::string best;
    int bestDistance = 0;
    for (const std::string& k : known) {
        const int d = editDistance(name, k);
        if (best.empty() || d < bestDistance) {
            best = k;
            bestDistance = d;
        }
    }
    if (best.empty()) return best;
    const int longer = static_cast<int>(std::max(name.size(), best.size()));
    // A third of the longer name may differ, but at least 1 and at most 3 edits: 7 letters allow
    // 2, 3 letters allow 1, and 12 or more allow 3. Beyond that the result is empty. On equal
    // distance the name that comes first in `known` wins.
    const int allowed = std::clamp(longer / 3, 1, 3);
    return bestDistance <= allowed ? best : std::string();
}

std::vector<UnusedKeyword> unusedKeywords(const IoState& io, const ReaderState& reader, UnusedScope scope) {
    std::vector<UnusedKeyword> out;
    for (const KeywordUse& use : reader.keywordUse) {
        // Names asked of this file that it does not hold.
        std::vector<std::string> absent;
        for (const std::string& a : use.asked) {
            const std::string upper = toUpper(a);
            if (std::none_of(use.names.begin(), use.names.end(),
                             [&](const FileKeyword& k) { return k.name == upper; }))
                absent.push_back(a);
        }
        std::vector<FileKeyword> unused;
        for (const FileKeyword& k : use.names)
            if (!k.asked) unused.push_back(k);
        if (unused.empty()) continue;
        // recordsAt needs ascending lines, and its result is matched to `unused` by position, so
        // the sort has to come before the lines are gathered.
        std::stable_sort(unused.begin(), unused.end(),
                         [](const FileKeyword& a, const FileKeyword& b) { return a.line < b.line; });
        std::vector<int> lines;
        for (const FileKeyword& k : unused) lines.push_back(k.line);
        const std::vector<std::string> records = recordsAt(io, use.fileName, lines);
        for (std::size_t i = 0; i < unused.size(); ++i) {
            UnusedKeyword u;
            u.fileName = use.fileName;
            u.name = unused[i].name;
            u.line = unused[i].line;
            u.statement = statementOf(records[i], unused[i].name);
            // The sources are tried from near to far, and a later one only when the earlier gave
            // nothing: names asked of this file, of files with the same extension, then of any
            // other file.
            u.suggestion = closestKeyword(unused[i].name, use.asked);
            // The names asked of the other files of the same kind (the layers' soil files, the
            // crops' files) may be asked of this one under other settings.
            if (u.suggestion.empty()) u.suggestion = closestKeyword(unused[i].name, askedOfKind(reader, use));
            if (u.suggestion.empty()) {
                // A name that belongs in another file of the run.
                for (const KeywordUse& other : reader.keywordUse) {
                    if (&other == &use) continue;
                    const std::string there = closestKeyword(unused[i].name, other.asked);
                    // For another file only the same name counts, apart from letter case; a merely
                    // similar one would be a weak hint.
                    if (toUpper(there) != unused[i].name) continue;
                    u.suggestion = there + " in " + std::string(trimmed(other.fileName));
                    break;
                }
            }
            if (scope == UnusedScope::CloseToAbsent) {
                // Only the unused name that comes closest to an absent one stands for it.
                const auto it = std::find(absent.begin(), absent.end(), u.suggestion);
                // A suggestion can be a keyword the file already holds; such a one is not in
                // `absent` and is passed over. With pondmax absent and both PONDMX (1 edit) and
                // PONMX (2 edits) unused, both get the suggestion pondmax, but only PONDMX is
                // reported.
                if (it == absent.end() || bestFor(*it, unused) != unused[i].name) continue;
            }
            out.push_back(std::move(u));
        }
    }
    return out;
}

std::string unusedKeywordMessage(const UnusedKeyword& u) {
    std::string text = u.statement + " in " + std::string(trimmed(u.fileName)) + " line " +
                       std::to_string(u.line) + " is not used";
    if (!u.suggestion.empty()) text += "; did you mean " + u.suggestion + "?";
    return text;
}

void writeUnusedKeywords(IoState& io, int logUnit, const std::vector<UnusedKeyword>& unused) {
    // Without an open log the warnings are dropped silently, and the first line that fails to be
    // written ends the list.
    if (!unitOpen(io, logUnit)) return;
    for (const UnusedKeyword& u : unused)
        if (!tryWriteLine(io, logUnit, " WARNING from RDDATA: " + unusedKeywordMessage(u))) return;
    flushUnit(io, logUnit);
}

}  // namespace orvan::datafile
