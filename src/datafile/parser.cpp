/*
 * Turns the text of a data file into an index of names and a scratch store of their values. run
 * calls RDSCTB for one statement after another until the end of input. RDSCTB takes tokens from
 * the scanner, steps through kStateTable and passes values to the scratch writer as they come,
 * while names and column types collect in a Statement that run turns into index entries. After a
 * syntax error parsing goes on, so one pass can report several; the error and warning counts run
 * over the whole file and are returned with the index.
 */
#include "datafile/parser.hpp"

#include <array>
#include <cctype>
#include <climits>
#include <iostream>
#include <optional>
#include <utility>

#include "datafile/record_reader.hpp"
#include "datafile/scanner.hpp"
#include "textfmt/fixed_format.hpp"

namespace orvan::datafile {

namespace {

using textfmt::I;
using textfmt::padded;

// States of the statement parser: 1..15, the error states E1 (among the names) and E0
// (among the values), and the end of the statement.
constexpr int E1 = -1;
// Both error states lie below 1, so `previous >= 1` is enough to tell that the parser was not
// already in one.
constexpr int E0 = 0;
constexpr int N = 99;  // end

// Column of the state table for a token kind.
constexpr int tokenColumn(int kind) {
    // Kinds that share a column are treated alike by the grammar. TINTEG and TSTRNG have their own
    // because only an integer may be followed by * and only a string by //.
    switch (kind) {
        case TEOI:
            return 1;
        case TEOL:
            return 2;
        case TTIME:
        case TFLOAT:
        case TLOGIC:
        case TMISS:
            return 3;
        case TINTEG:
            return 4;
        case TSTRNG:
            return 5;
        case TSPACE:
            return 6;
        case TCOMMA:
            return 7;
        case TEQUAL:
            return 8;
        case TSEMIC:
            return 9;
        case TMULT:
            return 10;
        case TLPAR:
        case TRPAR:
            return 11;
        case TSCONC:
            return 12;
        case TCMMNT:
            return 13;
        case TIDENT:
            return 14;
        default:
            return 0;  // illegal character
    }
}

// Rows: states 1..15, then E1, then E0. Columns: illegal, TEOI, TEOL, TTIME/TFLOAT/TLOGIC/TMISS,
// TINTEG, TSTRNG, TSPACE, TCOMMA, TEQUAL, TSEMIC, TMULT, TLPAR/TRPAR, TSCONC, TCMMNT, TIDENT.
constexpr std::array<std::array<int, 15>, 17> kStateTable = {{
    {E1, N, 1, E1, E1, E1, 1, E1, E1, E1, E1, E1, E1, 1, 2},
    {E1, E1, 3, E1, E1, E1, 2, 4, 7, E1, E1, E1, E1, 2, 5},
    {E1, E1, 3, E1, E1, E1, 3, E1, E1, E1, E1, E1, E1, 3, 5},
    {E1, E1, 4, E1, E1, E1, 4, E1, E1, E1, E1, E1, E1, 4, 5},
    {E1, E1, 6, E1, E1, E1, 5, 4, 7, E1, E1, E1, E1, 5, 5},
    {E1, E1, 6, 12, 8, 10, 6, E1, E1, E1, E1, E1, E1, 6, 5},
    {E0, E0, 7, 12, 8, 10, 7, E0, E0, E0, E0, E0, E0, 7, E0},
    {E0, N, 15, E0, E0, E0, 14, 13, E0, N, 9, E0, E0, 8, E0},
    {E0, E0, 9, 12, 12, 10, 9, E0, E0, E0, E0, E0, E0, 9, E0},
    {E0, N, 15, E0, E0, E0, 14, 13, E0, N, E0, E0, 11, 10, E0},
    {E0, E0, 11, E0, E0, 10, 11, E0, E0, E0, E0, E0, E0, 11, E0},
    {E0, N, 15, E0, E0, E0, 14, 13, E0, N, E0, E0, E0, 12, E0},
    {E0, E0, 13, 12, 8, 10, 13, E0, E0, E0, E0, E0, E0, 13, E0},
    {E0, N, 15, 12, 8, 10, 14, 13, E0, N, E0, E0, E0, 14, E0},
    {E0, N, 15, 12, 8, 10, 15, E0, E0, N, E0, E0, E0, 15, N},
    {E1, N, 6, E1, E1, E1, E1, 4, 7, N, E1, E1, E1, E1, 5},
    {E0, N, 15, 12, 8, 10, E0, 13, E0, N, E0, E0, E0, E0, N},
}};

// Indexed by the state in which the illegal token arrived, so entry n must stay with state n.
// Entry 0 is not used, as reports are made only from states 1 to 15.
constexpr std::array<std::string_view, 16> kStateMessages = {
    "",
    "Variable name expected",
    "Next variable name or = expected",
    "Without =, a next name is expected",
    "Next variable name expected",
    "Next name, = or value on next line",
    "Next name or first value expected",
    "Value expected",
    "Illegal after INTEGER value",
    "After * a value is expected",
    "Illegal after CHARACTER string",
    "After // next string expected",
    "No proper value separation",
    "There must be another value",
    "After a value this is illegal",
    "New variable or next value expected",
};

// State 1 is row 0; E1 and E0 are the last two rows. `a = 3*1.5` goes through 2 after the name, 7
// after =, 8 after 3, 9 after * and 12 after 1.5. A table header `a b` gives 2 and 5, and its line
// end gives 6, where a value or another name may follow.
int nextState(int state, int kind) {
    const int row = state == E1 ? 15 : state == E0 ? 16 : state - 1;
    return kStateTable[static_cast<std::size_t>(row)][static_cast<std::size_t>(tokenColumn(kind))];
}

bool isValueToken(int kind) {
    return kind == TTIME || kind == TINTEG || kind == TFLOAT || kind == TSTRNG || kind == TLOGIC ||
           kind == TMISS;
}

// Names are stored in upper case, so the comparison for duplicates in run ignores letter case.
std::string upperCase(std::string_view s) {
    std::string u(s);
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

struct StatementName {
    std::string name;
    int line = 0;
};

// The names of one assignment or table with what is known of their values; the values themselves
// are already with the scratch writer.
struct Statement {
    std::vector<StatementName> names;
    std::size_t indexedNames = 0;   // names before the first name error
    std::vector<char> columnTypes;  // '?' unknown
    // Counted over all columns together and with repeats multiplied out, so a column holds this
    // number divided by the number of names.
    long long valueCount = 0;
    // Set by a repeat count as well as by more than one value: `x = 1*5.0` is an array of one
    // element.
    bool array = false;
    bool error = false;
    bool endOfInput = false;
    // Per column, the (first element, line) of each record holding its values (when asked).
    std::vector<std::vector<std::pair<int, int>>> valueLines;
};

// The scanner's error callback captures `this`, so a Parser must stay where it was constructed.
// The reader and the messages are held by reference and must outlive it.
class Parser {
  public:
    Parser(RecordReader& data, ScratchWriter writer, std::string_view fileName, ParseMessages& messages,
           bool valueLines)
        : reader_(data),
          scanner_([this](int kind, std::string_view message, const Token& t) { RDERR(kind, message, &t); },
                   [&messages](std::string_view module, std::string_view message) {
                       messages.fatal(module, message);
                   }),
          writer_(std::move(writer)),
          fileName_(fileName),
          messages_(messages),
          valueLines_(valueLines) {}

    ParseResult run(int maxNames);

  private:
    Statement RDSCTB();
    void fetchRecord();
    void RDERR(int kind, std::string_view message, const Token* token, std::string_view variable = {},
               int variableLine = 0);
    void heading();

    RecordReader& reader_;
    Scanner scanner_;
    ScratchWriter writer_;
    std::string fileName_;
    ParseMessages& messages_;
    bool valueLines_ = false;
    // Set at a line end but acted on only before the next token, so that an error reported at the
    // line end still shows its own record.
    bool needRecord_ = true;
    int line_ = 0;
    int errors_ = 0;
    int warnings_ = 0;
};

void Parser::heading() {
    messages_.prepare();
    messages_.write("");
    messages_.write(" Error(s) or Warning(s) while reading from " + fileName_);
    messages_.write("");
    messages_.write(" Line " + padded("Error text", 41) + "Somewhere here");
    messages_.write(" ==== " + padded("==========", 41) + "==============");
}

// Kind 2 is an error at a token, 3 a warning at a token, and 4 an error about a name. Kind 4 gets
// its line from the caller, because run reports names after the parser has moved past them.
void Parser::RDERR(int kind, std::string_view message, const Token* token, std::string_view variable,
                   int variableLine) {
    if (kind < 2 || kind > 4) messages_.fatal("RDERR", "internal error");
    // Tested before the counts go up, so the heading appears once, above the first report.
    if (errors_ == 0 && warnings_ == 0) heading();
    if (kind == 3) {
        ++warnings_;
    } else {
        ++errors_;
    }
    if (kind == 4) {
        std::string line(1, ' ');
        line.append(I(variableLine, 5)).append("  Variable ").append(variable).append(": ").append(message);
        messages_.write(line);
        messages_.write("");
        std::string name(variable);
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        messages_.fault(variableLine, name + ": " + std::string(message));
        return;
    }
    std::string text(message);
    if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    if (kind == 2) {
        const std::string& rec = scanner_.record();
        // The fault text quotes up to 20 characters of the record from the start of the token;
        // token columns count from 1.
        const int at = token ? token->first : 0;
        std::string near;
        if (at >= 1 && static_cast<std::size_t>(at) <= rec.size())
            near = std::string(textfmt::trimRight(rec.substr(static_cast<std::size_t>(at - 1), 20)));
        while (!near.empty() && (near.back() == '\r' || near.back() == '\n')) near.pop_back();
        messages_.fault(line_, near.empty() ? text : text + " at '" + near + "'");
    }
    const std::string& record = scanner_.record();
    const int length = scanner_.recordLength();
    const int first = token ? token->first : 0;
    const int last = token ? token->last : 0;
    // Shows at most 30 columns of the record, ending five after the token where the record is long
    // enough. A token in columns 50 to 53 of an 80-column record gives columns 29 to 58.
    const int endColumn = std::min(last + 5, length);
    std::string line1(1, ' ');
    line1.append(I(line_, 4)).append(1, ' ');
    if (endColumn < 1) {
        messages_.write(std::string(textfmt::trimRight(line1 + text)));
        return;
    }
    const int startColumn = std::max(1, endColumn - 29);
    line1 += padded(text, 40) + " [" +
             record.substr(static_cast<std::size_t>(startColumn - 1),
                           static_cast<std::size_t>(endColumn - startColumn + 1)) +
             "]";
    messages_.write(line1);
    // 48 blanks match what precedes the excerpt: 6 for the line number, 40 for the text and 2 for
    // " [". A change to that layout must be made here too.
    std::string marker(48, ' ');
    for (int c = startColumn; c <= last; ++c) {
        if (c == first || c == last) {
            marker.push_back('^');
        } else if (c > first) {
            // A token that begins left of the excerpt gets < in the first column shown instead of
            // its opening ^.
            marker.push_back(c == startColumn ? '<' : '-');
        } else {
            marker.push_back(' ');
        }
    }
    messages_.write(marker);
}

// Moves to the next record that holds data. Records that are empty or have * or ! in column 1 are
// skipped, but line_ is updated for them as well, so reported numbers count them.
void Parser::fetchRecord() {
    needRecord_ = false;
    std::string record;
    bool truncated = false;
    while (true) {
        if (!reader_.next(record, truncated)) {
            line_ = reader_.recordsRead();
            scanner_.endOfInput();
            return;
        }
        line_ = reader_.recordsRead();
        if (record.empty() || record[0] == '*' || record[0] == '!') continue;
        // Handed over before the truncation report, because RDERR takes its excerpt from the
        // scanner's record.
        scanner_.newRecord(record);
        if (truncated) {
            Token t;
            t.kind = TILLEGAL;
            t.first = t.last = RecordReader::kMaxRecord;
            RDERR(2, "Input record truncated", &t);
        }
        return;
    }
}

// Reads one statement, up to a semicolon, the end of input or the first name after a completed
// line of values. Values go to the writer at once; the caller gets the names, types and counts.
Statement Parser::RDSCTB() {
    Statement st;
    writer_.beginStatement();
    const int errorsAtStart = errors_;
    bool namesUnreliable = false;
    bool columnMismatchReported = false;
    std::int32_t repeat = 1;
    int state = 1;
    while (true) {
        if (needRecord_) fetchRecord();
        // A copy, because the look-ahead below makes the scanner move on and back.
        const Token tok = scanner_.next();
        if (tok.kind == TEOL) needRecord_ = true;
        const int previous = state;
        const int ns = nextState(state, tok.kind);
        // Reported only on entering an error state, so a run of illegal tokens gives one message.
        // The table leaves E1 and E0 at tokens where parsing can pick up again, such as a line end
        // or a comma.
        if (previous >= 1 && (ns == E1 || ns == E0)) {
            RDERR(2,
                  tok.kind == TEOI ? std::string_view("Unexpected End_Of_File")
                                   : kStateMessages[static_cast<std::size_t>(previous)],
                  &tok);
        }
        if (ns == E1) {
            // Only the names before the first name error are indexed, so the number is fixed at
            // that moment and not changed later.
            if (!namesUnreliable) st.indexedNames = st.names.size();
            namesUnreliable = true;
        }
        if (ns == E0) repeat = 1;
        state = ns;

        if (state == N) {
            const std::size_t k = st.names.size();
            // Every name needs the same number of values: 5 values under 2 names leave a remainder
            // of 1. This is reported only if the statement had no other error, since dropped
            // values would upset the count anyway.
            const bool complete = k == 0 || st.valueCount % static_cast<long long>(k) == 0;
            if (!complete && errors_ == errorsAtStart) RDERR(2, "Previous table is incomplete", &tok);
            // This name opens the next statement, so it is put back for the next call to find.
            if (tok.kind == TIDENT) scanner_.back();
            if (tok.kind == TEOI) st.endOfInput = true;
            if (st.valueCount > 1) st.array = true;
            if (!namesUnreliable) st.indexedNames = st.names.size();
            st.error = errors_ != errorsAtStart;
            writer_.endStatement();
            return st;
        }

        // Columns count from 1; a first column of 0 is taken as 1 so that the unsigned start
        // position cannot wrap around.
        const std::string_view text =
            std::string_view(scanner_.record())
                .substr(static_cast<std::size_t>(std::max(tok.first, 1) - 1),
                        static_cast<std::size_t>(std::max(tok.last - tok.first + 1, 0)));
        if (tok.kind == TIDENT && (state == 2 || state == 5)) {
            if (st.names.size() >= static_cast<std::size_t>(NCOLMX)) {
                RDERR(2, "Too many columns in table", &tok);
                messages_.write("");
                messages_.write(" Table has more than" + I(NCOLMX, 3) + " columns." + " Increase the value");
                messages_.write(std::string(" of NCOLMX in the") +
                                " subroutines RDSCTB and RDTMP1 (both!!).");
                messages_.fatal("RDSCTB", "too many columns");
            }
            if (text.size() > static_cast<std::size_t>(kMaxNameLength)) {
                RDERR(2, "Variable name too long", &tok);
                if (!namesUnreliable) st.indexedNames = st.names.size();
                namesUnreliable = true;
            } else {
                // Names, column types and the writer's columns are added together, so one index
                // serves all three.
                st.names.push_back({upperCase(text), line_});
                st.columnTypes.push_back('?');
                writer_.beginColumn();
            }
            continue;
        }
        if (!isValueToken(tok.kind)) continue;

        if (tok.kind == TINTEG) {
            // An integer is a repeat count only if * follows. The answer is saved before back(),
            // as `ahead` refers to the scanner's own token.
            const Token& ahead = scanner_.next();
            const bool isCount = ahead.kind == TMULT;
            scanner_.back();
            if (isCount) {
                // Table values are dealt out to the columns one at a time, so a repeat is accepted
                // only with a single name.
                if (st.names.size() >= 2 && state != E1 && state != E0) {
                    RDERR(2, "Repeat value not allowed in table", &tok);
                } else if (tok.intValue >= 1) {
                    st.array = true;
                    repeat = tok.intValue;
                } else {
                    // A count of 0 or less is reported and `repeat` stays at 1, so the value after
                    // * is still taken once.
                    RDERR(2, "Repeat value should be positive", &tok);
                }
                continue;
            }
        }
        if (state != 8 && state != 10 && state != 12) continue;  // values in error states are not kept
        // A string after // continues the string already stored, so it is appended without raising
        // the value count.
        if (tok.kind == TSTRNG && previous == 11) {
            writer_.appendString(text.substr(1, text.size() - 2));
            continue;
        }
        // Keeps the total within int, in which the index holds its counts. The subtraction is done
        // in long long, and a value that would pass the limit is reported and dropped.
        if (st.valueCount > static_cast<long long>(INT_MAX) - repeat) {
            RDERR(2, "Too many values for one variable", &tok);
            repeat = 1;
            continue;
        }
        st.valueCount += repeat;
        const std::size_t k = st.names.size();
        if (k > 0) {
            // Values fill a table row by row. With 2 names the third value gives (3 - 1) % 2 = 0,
            // the first column again. With one name the result is always 0, whatever the repeat.
            const auto column = static_cast<std::size_t>((st.valueCount - 1) % static_cast<long long>(k));
            // An integer among reals is a real: nothing is lost.
            const bool integerAsReal = tok.kind == TINTEG && st.columnTypes[column] == 'F';
            // A missing value fits any column and leaves its type open. An integer is accepted
            // once a column is 'F', so `1.5 2` passes, but `1 2.5` is reported because the first
            // value fixes the type.
            if (tok.kind != TMISS && !integerAsReal) {
                char& columnType = st.columnTypes[column];
                if (columnType == '?') {
                    columnType = tok.type;
                } else if (columnType != tok.type && !namesUnreliable) {
                    if (k == 1) {
                        RDERR(2, "Inconsistent variable type", &tok);
                    } else if (!columnMismatchReported) {
                        // Reported once per statement, since one misplaced value can shift all
                        // that follow into the wrong columns.
                        RDERR(2, "Column type inconsistent", &tok);
                        columnMismatchReported = true;
                    }
                }
            }
            const std::string_view value =
                tok.kind == TSTRNG ? text.substr(1, text.size() - 2) : std::string_view();
            if (valueLines_) {
                if (st.valueLines.size() < k) st.valueLines.resize(k);
                // For a single name this is the first element the value fills: after `3*1.0` a
                // further value is element 4. For a table it is the row: with 2 names the third
                // value gives (3 - 1) / 2 + 1 = 2.
                const int element =
                    static_cast<int>(k == 1 ? st.valueCount - repeat + 1
                                            : (st.valueCount - 1) / static_cast<long long>(k) + 1);
                auto& lines = st.valueLines[column];
                // Only the first value of a column on each record is noted; later ones on the same
                // line follow from it.
                if (lines.empty() || lines.back().second != line_) lines.emplace_back(element, line_);
            }
            if (integerAsReal)
                writer_.store(static_cast<int>(column), 'F', repeat, 0, static_cast<double>(tok.intValue),
                              value);
            else
                writer_.store(static_cast<int>(column), tok.type, repeat,
                              tok.kind == TLOGIC ? tok.logicalValue : tok.intValue, tok.doubleValue, value);
        }
        // A repeat count applies to one value only.
        repeat = 1;
    }
}

ParseResult Parser::run(int maxNames) {
    ParseResult result;
    bool end = false;
    while (!end) {
        Statement st = RDSCTB();
        end = st.endOfInput;
        const std::size_t k = st.names.size();
        // The test against k also covers a statement without names, such as the one left after a
        // final semicolon, and so keeps k out of the divisions below when it is 0.
        for (std::size_t i = 0; i < st.indexedNames && i < k; ++i) {
            const StatementName& n = st.names[i];
            bool used = false;
            // The index grows within this loop, so a name repeated in one table header is caught
            // as well. The first use keeps its entry.
            for (const IndexEntry& e : result.index) used = used || e.name == n.name;
            if (used) {
                RDERR(4, "name already used", nullptr, n.name, n.line);
                continue;
            }
            if (static_cast<int>(result.index.size()) >= maxNames) {
                RDERR(4, "exceeded maximum number of names", nullptr, n.name, n.line);
                messages_.write("");
                messages_.write(" Too many names occur in the data file " + fileName_);
                messages_.write(" Increase the value of ILNDAT in RDMACHIN.");
                messages_.fatal("", "");
            }
            IndexEntry e;
            e.name = n.name;
            // '-' marks a column whose values are all missing, or that has no values.
            e.type = st.columnTypes[i] == '?' ? '-' : st.columnTypes[i];
            e.mark = st.array ? 'a' : 's';
            // Values per name: a table of 2 names with 6 values gives 3 for each.
            e.count = static_cast<int>(st.valueCount / static_cast<long long>(k));
            e.position = writer_.columnPosition(static_cast<int>(i));
            e.line = n.line;
            result.index.push_back(std::move(e));
            // Added together with the index entry, even when empty, so that both lists keep the
            // same positions.
            if (valueLines_)
                result.valueLines.push_back(i < st.valueLines.size() ? st.valueLines[i]
                                                                     : std::vector<std::pair<int, int>>());
        }
    }
    // Write failures are checked once here, after all statements, and not at each value.
    if (writer_.failed()) messages_.fatal("RDTMP1", "cannot write the scratch file");
    result.errors = errors_;
    result.warnings = warnings_;
    result.nextFreeRecord = writer_.nextFreeRecord();
    return result;
}

}  // namespace

// Parses a whole data file from the start of the scratch writer's default position; the caller
// sets the limit on names and says whether the lines of the values are wanted.
ParseResult RDINDX(RecordReader& data, ScratchRecords& scratch, std::string_view fileName,
                   ParseMessages& messages, int maxNames, int declaredNameLength, bool valueLines) {
    if (declaredNameLength >= 32) messages.fatal("RDINDX", "variable names too long");
    Parser parser(data, ScratchWriter(scratch), fileName, messages, valueLines);
    return parser.run(maxNames);
}

// Parses further data with the scratch writer started at firstFreeRecord. The index begins empty,
// so duplicates are found only within this data, and the returned entries are the new names alone.
// Lines of values are not collected.
ParseResult RDINDXAppend(RecordReader& data, ScratchRecords& scratch, int firstFreeRecord,
                         std::string_view fileName, ParseMessages& messages) {
    Parser parser(data, ScratchWriter(scratch, firstFreeRecord), fileName, messages, false);
    return parser.run(ILNDAT);
}

}  // namespace orvan::datafile
