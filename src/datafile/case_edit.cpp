/*
 * Reads data files into lists of keyword values and changes single keywords in their text without
 * disturbing the other lines. Parsing runs the record parser over memory instead of files; editing
 * only scans tokens to find where a value stands and then splices the raw text. saveCase joins
 * both: it edits the texts in memory, parses each result as a check, copies the case and finally
 * writes the edited texts over the copies. Bad input is reported by std::invalid_argument.
 */
#include "datafile/case_edit.hpp"

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "datafile/parser.hpp"
#include "datafile/record_reader.hpp"
#include "datafile/scanner.hpp"
#include "datafile/scratch_file.hpp"
#include "datafile/text_helpers.hpp"

namespace orvan::datafile {

namespace fs = std::filesystem;

namespace {

// The parser's messages, kept as text.
class CollectedMessages : public ParseMessages {
  public:
    void write(std::string_view line) override { text_ += std::string(line) + "\n"; }
    // Must not return, so it throws; the lines collected so far go ahead of the final message to
    // keep their context.
    [[noreturn]] void fatal(std::string_view module, std::string_view message) override {
        throw std::invalid_argument(text_ + std::string(module) + ": " + std::string(message));
    }
    const std::string& text() const { return text_; }

  private:
    std::string text_;
};

// Binary mode keeps "\r\n" as it stands, which the editing needs to give back untouched lines byte
// for byte.
std::string readWhole(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::invalid_argument("cannot read " + file.string());
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The lines of a text with their ends ("\r\n", "\n", "\r" or none), as the record reader cuts
// records.
std::vector<std::pair<std::string, std::string>> splitLines(const std::string& text) {
    // Joining all pairs again gives the text exactly: "a\r\nb" becomes ("a", "\r\n") and ("b",
    // ""). A text that ends with a line end gets no extra empty line.
    std::vector<std::pair<std::string, std::string>> lines;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", i);
        if (end == std::string::npos) {
            lines.emplace_back(text.substr(i), "");
            break;
        }
        const std::size_t after =
            text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? end + 2 : end + 1;
        lines.emplace_back(text.substr(i, end - i), text.substr(end, after - end));
        i = after;
    }
    return lines;
}

// The marks count only in the first column; an indented '!' is left to the scanner. The test for
// empty comes first, so line[0] exists.
bool commentRecord(const std::string& line) {
    const std::string_view t = trimmed(line);
    return t.empty() || line[0] == '*' || line[0] == '!';
}

// Commas and repeat counts belong to the values too, so that a list such as "1, 2" is replaced as
// a whole.
bool valueToken(int kind) {
    return kind == TINTEG || kind == TFLOAT || kind == TTIME || kind == TSTRNG || kind == TLOGIC ||
           kind == TMISS || kind == TMULT || kind == TSCONC || kind == TCOMMA;
}

// Where a statement of one name stands in the text: the line of its '=' and the column after
// it, and per line the columns its values take (1-based, inclusive).
struct ValueSpan {
    // Lines are counted from 0, as indices into the split text, whereas columns count from 1.
    std::size_t equalLine = 0;
    int valueStart = 0;
    struct Piece {
        std::size_t line;
        int first, last;
    };
    std::vector<Piece> pieces;
};

// State of the statement being scanned. More than one name means the header of a table;
// afterValueRecord tells that a line with values has ended, so the next name opens a new
// statement.
struct StatementWalk {
    std::vector<std::string> names;
    bool assigned = false;  // '=' seen
    bool anyValue = false;
    bool afterValueRecord = false;
    ValueSpan span;
};

}  // namespace

std::vector<FileKeywordValues> parseDataText(std::string_view text, std::string_view fileName) {
    RecordReader records = RecordReader::ofText(text);
    std::vector<std::uint8_t> image;
    MemoryScratchRecords scratch(image);
    CollectedMessages messages;
    // Leaves the values in the scratch records and returns an index to them. Ordinary errors are
    // counted and thrown together below, while a fatal one throws from inside the call.
    const ParseResult result = RDINDX(records, scratch, fileName, messages);
    if (result.errors > 0) throw std::invalid_argument(messages.text());
    std::vector<FileKeywordValues> all;
    ScratchReader reader(scratch);
    for (const IndexEntry& e : result.index) {
        FileKeywordValues k{e.name, e.type, e.mark == 'a', e.line, {}};
        reader.seek(e.position);
        // One item can stand for several values: a repeat of 3 adds three equal entries. The inner
        // bound on e.count stops a repeat from running past the entry's values.
        while (static_cast<int>(k.values.size()) < e.count) {
            ScratchItem item;
            if (!reader.nextItem(e.type, item)) throw std::invalid_argument("scratch values damaged");
            for (std::int32_t r = 0; r < item.repeat && static_cast<int>(k.values.size()) < e.count; ++r)
                k.values.push_back({item.missing, item.intValue, item.doubleValue, item.text});
        }
        all.push_back(std::move(k));
    }
    return all;
}

std::vector<FileKeywordValues> parseDataFile(const fs::path& file) {
    return parseDataText(readWhole(file), file.string());
}

// Replaces the value of the first statement that assigns the keyword, or appends a new statement
// if there is none. The name is compared in upper case; a keyword that is a table column is
// refused. The new value is inserted as given, without a check of its syntax, so a caller has to
// parse the result.
std::string setKeywordInText(const std::string& text, std::string_view keyword, std::string_view value) {
    const std::string upper = toUpper(stripped(keyword));
    auto lines = splitLines(text);
    // Ordinary scanner messages are dropped, since only positions are wanted here; a fatal one
    // still ends the edit.
    Scanner scanner([](int, std::string_view, const Token&) {},
                    [](std::string_view module, std::string_view message) {
                        throw std::invalid_argument(std::string(module) + ": " + std::string(message));
                    });
    std::optional<ValueSpan> found;
    StatementWalk st;
    // Closes the current statement, keeps its span if it is the first match, and clears the state
    // for the next one.
    const auto finish = [&] {
        if (st.names.size() > 1 && std::find(st.names.begin(), st.names.end(), upper) != st.names.end())
            throw std::invalid_argument(toLower(upper) + " is a column of a table; edit the table itself");
        if (st.names.size() == 1 && st.names[0] == upper && st.assigned && !found) found = st.span;
        st = StatementWalk{};
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i].first;
        if (commentRecord(line)) continue;
        // Cut at the front part that the record reader also accepts; columns of tokens therefore
        // equal columns of the line.
        scanner.newRecord(line.substr(0, std::min<std::size_t>(line.size(), RecordReader::kMaxRecord)));
        bool valuesHere = false;
        for (;;) {
            const Token& t = scanner.next();
            if (t.kind == TEOL || t.kind == TEOI) break;
            if (t.kind == TIDENT) {
                // In "a = 1 b = 2" the name b closes the statement of a. Names before any '=' or
                // value line gather instead, which is how a table header gets its several names.
                if (st.afterValueRecord || st.assigned) finish();
                st.names.push_back(toUpper(std::string_view(line).substr(
                    static_cast<std::size_t>(t.first - 1), static_cast<std::size_t>(t.last - t.first + 1))));
            } else if (t.kind == TEQUAL) {
                st.assigned = true;
                st.span.equalLine = i;
                st.span.valueStart = t.last + 1;
            } else if (t.kind == TSEMIC) {
                finish();
            } else if (valueToken(t.kind)) {
                valuesHere = true;
                st.anyValue = true;
                // One piece per line, stretched to the last value token: in "x = 1, 2" it covers
                // columns 5 to 8.
                if (st.span.pieces.empty() || st.span.pieces.back().line != i)
                    st.span.pieces.push_back({i, t.first, t.last});
                else
                    st.span.pieces.back().last = t.last;
            }
        }
        if (valuesHere) st.afterValueRecord = true;
    }
    // No further name follows the last statement, so it is closed here.
    finish();

    const std::string newValue = stripped(value);
    if (!found) {
        // The appended line takes the line end of the first line, or "\n" if there is none to
        // copy. An unfinished last line is ended first, otherwise the keyword would run on from
        // it.
        const std::string end = lines.empty() || lines.front().second.empty() ? "\n" : lines.front().second;
        std::string out = text;
        if (!out.empty() && out.back() != '\n' && out.back() != '\r') out += end;
        return out + toLower(upper) + " = " + newValue + end;
    }
    const ValueSpan& span = *found;
    // The line of '=': the old values there (or none) give way to the new value; the comment
    // keeps its column when the new value leaves room.
    std::string& first = lines[span.equalLine].first;
    const auto start = static_cast<std::size_t>(span.valueStart - 1);
    std::size_t oldEnd = start;
    // The last column counts from 1 and is inclusive, which makes it the 0-based position just
    // behind the value. If the values begin on a later line, oldEnd stays at start and nothing is
    // cut here.
    if (!span.pieces.empty() && span.pieces.front().line == span.equalLine)
        oldEnd = static_cast<std::size_t>(span.pieces.front().last);
    std::string tail = first.substr(std::min(oldEnd, first.size()));
    const std::size_t tailText = tail.find_first_not_of(' ');
    // A value moved up from the next line needs a blank after the '='.
    std::string replaced =
        oldEnd == start && start > 0 && first[start - 1] != ' ' ? " " + newValue : newValue;
    if (tailText != std::string::npos) {
        // For "x = 10  ! c" the old width is 3 + 2 = 5 columns, from behind the '=' up to the '!'.
        // A new value 7 is padded to 5, so the comment stays in place; a longer value pushes it
        // right, with one blank between.
        const std::size_t oldWidth = oldEnd - start + tailText;
        const std::size_t width = std::max(oldWidth, replaced.size() + 1);
        replaced += std::string(width - replaced.size(), ' ');
        tail = tail.substr(tailText);
    }
    first = first.substr(0, start) + replaced + tail;
    // Values continued on later lines go; a comment after them stays as a line of its own.
    std::vector<bool> drop(lines.size(), false);
    // A continuation line with nothing behind its values is dropped together with its line end; "
    // 3 4  ! c" becomes "! c", with the mark in the first column where it counts as a comment
    // record.
    for (const ValueSpan::Piece& p : span.pieces) {
        if (p.line == span.equalLine) continue;
        std::string& l = lines[p.line].first;
        const std::string rest = l.substr(std::min(static_cast<std::size_t>(p.last), l.size()));
        const std::size_t c = rest.find_first_not_of(' ');
        if (c == std::string::npos)
            drop[p.line] = true;
        else
            l = rest.substr(c);
    }
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (!drop[i]) out += lines[i].first + lines[i].second;
    return out;
}

// Tries the name as written, then compares without regard to case within the same folder. With the
// error code a missing folder yields the empty path, which means not found, instead of an
// exception.
fs::path caseFileOf(const fs::path& caseDir, const KeywordOverride& o) {
    const fs::path named = caseDir / o.file;
    std::error_code ec;
    if (fs::is_regular_file(named, ec)) return named;
    const fs::path folder = named.parent_path();
    const std::string wanted = toLower(named.filename().string());
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec))
        if (e.is_regular_file() && toLower(e.path().filename().string()) == wanted) return e.path();
    return {};
}

void saveCase(const fs::path& from, const fs::path& to, const std::vector<KeywordOverride>& overrides) {
    // Every file first, so that a bad value leaves nothing half written.
    std::vector<std::pair<fs::path, std::string>> edited;
    for (const KeywordOverride& o : overrides) {
        const fs::path file = caseFileOf(from, o);
        if (file.empty())
            throw std::invalid_argument("the case in " + from.string() + " has no file " + o.file);
        // The path relative to the case serves as key for files edited more than once and as the
        // place to write below the target.
        const fs::path relative = file.lexically_relative(from);
        auto it =
            std::find_if(edited.begin(), edited.end(), [&](const auto& e) { return e.first == relative; });
        if (it == edited.end()) {
            edited.emplace_back(relative, readWhole(file));
            it = edited.end() - 1;
        }
        // Works on the text left by earlier overrides, so several keywords of one file add up.
        it->second = setKeywordInText(it->second, o.keyword, o.value);
        // The parsed values are discarded; the call is there to throw, before anything is written,
        // if the new value spoils the file.
        parseDataText(it->second, o.file + " with " + o.keyword + " = " + o.value);
    }
    fs::create_directories(to);
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(from)) {
        // A folder is visited before its contents, so its copy exists when the files in it are
        // copied.
        const fs::path relative = e.path().lexically_relative(from);
        if (e.is_directory()) {
            fs::create_directories(to / relative);
            continue;
        }
        const std::string name = toLower(e.path().filename().string());
        // These names, compared in lower case, are left out of the saved case.
        if (name == "orvan.log" || name == "orvan.oke" || name == "orvan.lck" || name == "orvan_check.log" ||
            (name.starts_with("rd$") && name.ends_with(".tmp")))
            continue;
        // Files already in the target are replaced; others there that the source doesn't have
        // remain.
        fs::copy_file(e.path(), to / relative, fs::copy_options::overwrite_existing);
    }
    // Must follow the copying, which would otherwise put the unedited files back over these.
    // Binary mode again keeps the line ends.
    for (const auto& [relative, text] : edited) {
        std::ofstream out(to / relative, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out) throw std::invalid_argument("cannot write " + (to / relative).string());
    }
}

}  // namespace orvan::datafile
