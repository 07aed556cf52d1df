/*
 * Turns one record at a time into tokens with decoded values. The recognisers are tables built at
 * compile time from the character classes; scan runs them from a column and picks the winner,
 * decode fills in its value, and next keeps the result on a stack from which back lets it be
 * delivered again. Until newRecord supplies a record, next gives TEOI. The carriage return that
 * newRecord appends has no transition in the tables, so it halts every recogniser at the end of
 * the record.
 */
#include "datafile/scanner.hpp"

#include "datafile/value_decoders.hpp"
#include "core/stop.hpp"

namespace orvan::datafile {

namespace {

// Character classes.
enum Cls : int {
    cOther = 0,
    cCR,
    cBlank,
    cBang,
    cDollar,
    cQuote,
    cLPar,
    cRPar,
    cStar,
    cPlus,
    cComma,
    cMinus,
    cDot,
    cSlash,
    cDigit,
    cColon,
    cSemi,
    cEqual,
    cExpLetter,  // D E d e
    cLetter,
    cUnder,
    cPunct,
    // The classes index the columns of Automaton::next, so this count must stay last. A new class
    // is accepted in comments by itself, but in strings only when it is added to the list in
    // makeString.
    kClassCount
};

// Bytes not assigned here stay cOther, which only a comment accepts; inside quotes such a byte
// makes the string fail.
constexpr std::array<std::int8_t, 256> makeClassTable() {
    std::array<std::int8_t, 256> t{};  // everything "other" by default
    t['\r'] = cCR;
    t[' '] = cBlank;
    t['\t'] = cBlank;  // a tab separates like a blank (files written by spreadsheets and scripts)
    t['!'] = cBang;
    t['$'] = cDollar;
    t['\''] = cQuote;
    t['('] = cLPar;
    t[')'] = cRPar;
    t['*'] = cStar;
    t['+'] = cPlus;
    t[','] = cComma;
    t['-'] = cMinus;
    t['.'] = cDot;
    t['/'] = cSlash;
    for (int c = '0'; c <= '9'; ++c) t[c] = cDigit;
    t[':'] = cColon;
    t[';'] = cSemi;
    t['='] = cEqual;
    for (int c = 'A'; c <= 'Z'; ++c) t[c] = cLetter;
    for (int c = 'a'; c <= 'z'; ++c) t[c] = cLetter;
    // Must follow the letter loops, which would otherwise set these four back to cLetter and leave
    // makeNumber without exponents.
    t['D'] = t['E'] = t['d'] = t['e'] = cExpLetter;
    t['_'] = cUnder;
    for (char c : {'"', '#', '%', '&', '<', '>', '?', '@', '[', '\\', ']', '^', '`', '{', '|', '}', '~'})
        t[static_cast<unsigned char>(c)] = cPunct;
    return t;
}

constexpr std::array<std::int8_t, 256> kClass = makeClassTable();

// A recogniser: per state the next state for each class (-1: the automaton stops there) and
// the token kind it accepts when it stops in that state (0: it fails).
struct Automaton {
    // Must exceed the highest state number in use, which is 18 in makeDateTime.
    static constexpr int kStates = 20;
    std::array<std::array<std::int8_t, kClassCount>, kStates> next{};
    std::array<std::int8_t, kStates> accepts{};

    constexpr Automaton() {
        // Zero would not do as the default, since it is the number of the start state.
        for (auto& row : next) row.fill(-1);
        accepts.fill(0);
    }
    constexpr void on(int from, std::initializer_list<int> classes, int to) {
        for (int c : classes)
            next[static_cast<std::size_t>(from)][static_cast<std::size_t>(c)] = static_cast<std::int8_t>(to);
    }
    constexpr void accept(int state, int kind) {
        accepts[static_cast<std::size_t>(state)] = static_cast<std::int8_t>(kind);
    }
};

// Letters are split over two classes, so a rule for any letter has to name both.
constexpr std::initializer_list<int> kLetters = {cExpLetter, cLetter};
constexpr std::initializer_list<int> kDateSep = {cMinus, cSlash};

// The character after the first number decides: a minus or slash leads to a date, a colon to a
// time alone. 12-MAY-1999_14:30 passes states 1, 2, 4, 5, 6, 7, 8, 9 and stops in 10, which
// accepts. Hours without minutes end in state 8, which does not accept. Digit counts and ranges
// are not checked here.
constexpr Automaton makeDateTime() {
    Automaton a;
    a.on(0, {cDigit}, 1);
    a.on(1, {cDigit}, 1);
    a.on(1, kDateSep, 2);
    a.on(1, {cColon}, 14);
    a.on(2, {cDigit}, 3);
    a.on(2, kLetters, 4);
    a.on(3, {cDigit}, 3);
    a.on(3, kDateSep, 5);
    a.on(4, kLetters, 4);
    a.on(4, kDateSep, 5);
    a.on(5, {cDigit}, 6);
    a.on(6, {cDigit}, 6);  // a whole date
    a.on(6, {cUnder}, 7);
    a.on(7, {cDigit}, 8);  // hours
    a.on(8, {cDigit}, 8);
    a.on(8, {cColon}, 9);
    a.on(9, {cDigit}, 10);  // minutes
    a.on(10, {cDigit}, 10);
    a.on(10, {cColon}, 11);
    a.on(11, {cDigit}, 12);  // seconds
    a.on(12, {cDigit}, 12);
    a.on(12, {cDot}, 13);
    a.on(13, {cDigit}, 13);  // fraction
    a.on(14, {cDigit}, 15);  // a time alone: minutes
    a.on(15, {cDigit}, 15);
    a.on(15, {cColon}, 16);
    a.on(16, {cDigit}, 17);  // seconds
    a.on(17, {cDigit}, 17);
    a.on(17, {cDot}, 18);
    a.on(18, {cDigit}, 18);
    for (int s : {6, 10, 12, 13, 15, 17, 18}) a.accept(s, TTIME);
    return a;
}

// Digits with an optional sign stay in state 2 and give an integer; a point or an exponent makes a
// float. A leading point needs a digit after it, so .5 goes through 4 to 3. For 3D the run ends in
// state 5, which accepts nothing, and the 3 is not recovered as an integer.
constexpr Automaton makeNumber() {
    Automaton a;
    a.on(0, {cPlus, cMinus}, 1);
    a.on(0, {cDigit}, 2);
    a.on(0, {cDot}, 4);
    a.on(1, {cDigit}, 2);
    a.on(1, {cDot}, 4);
    a.on(2, {cDigit}, 2);
    a.on(2, {cDot}, 3);
    a.on(2, {cExpLetter}, 5);
    a.on(3, {cDigit}, 3);
    a.on(3, {cExpLetter}, 5);
    a.on(4, {cDigit}, 3);
    a.on(5, {cPlus, cMinus}, 6);
    a.on(5, {cDigit}, 7);
    a.on(6, {cDigit}, 6);
    a.on(7, {cDigit}, 7);
    a.accept(2, TINTEG);
    for (int s : {3, 6, 7}) a.accept(s, TFLOAT);
    return a;
}

// Blanks around a separator belong to its token: " = " is one TEQUAL of three columns, and TSPACE
// arises only where blanks stand without a separator. A single slash stops in state 8 and is not
// accepted; the two slashes of TSCONC must be adjacent.
constexpr Automaton makeSeparators() {
    Automaton a;
    for (int s : {0, 1}) {
        a.on(s, {cComma}, 2);
        a.on(s, {cEqual}, 3);
        a.on(s, {cSemi}, 4);
        a.on(s, {cStar}, 5);
        a.on(s, {cLPar}, 6);
        a.on(s, {cRPar}, 7);
        a.on(s, {cSlash}, 8);
        a.on(s, {cBang}, 10);
    }
    a.on(0, {cBlank}, 1);
    a.on(1, {cBlank}, 1);
    for (int s : {2, 3, 4, 5, 6, 7, 9}) a.on(s, {cBlank}, s);
    a.on(8, {cSlash}, 9);
    // If cCR were included, the comment would take in the end marker and reach past recordLength.
    for (int c = 0; c < kClassCount; ++c)
        if (c != cCR) a.on(10, {c}, 10);  // a comment runs to the end of the record
    a.accept(1, TSPACE);
    a.accept(2, TCOMMA);
    a.accept(3, TEQUAL);
    a.accept(4, TSEMIC);
    a.accept(5, TMULT);
    a.accept(6, TLPAR);
    a.accept(7, TRPAR);
    a.accept(9, TSCONC);
    a.accept(10, TCMMNT);
    return a;
}

// A digit cannot come first, so E5 is a name while 5E5 is a number.
constexpr Automaton makeName() {
    Automaton a;
    a.on(0, kLetters, 1);
    a.on(1, {cExpLetter, cLetter, cDigit, cUnder, cDollar}, 1);
    a.accept(1, TIDENT);
    return a;
}

// At least one character must stand between the quotes. The first quote after it closes the
// string, so a quote cannot be part of the text.
constexpr Automaton makeString() {
    Automaton a;
    const std::initializer_list<int> printable = {cBlank, cBang,      cDollar, cLPar,  cRPar,  cStar,  cPlus,
                                                  cComma, cMinus,     cDot,    cSlash, cDigit, cColon, cSemi,
                                                  cEqual, cExpLetter, cLetter, cUnder, cPunct};
    a.on(0, {cQuote}, 1);
    a.on(1, printable, 2);
    a.on(2, printable, 2);
    a.on(2, {cQuote}, 3);
    a.accept(3, TSTRNG);
    return a;
}

// Any letters between the points pass here; decode hands the text to decodeLogical. A digit has no
// transition, which leaves .5 to makeNumber.
constexpr Automaton makeLogical() {
    Automaton a;
    a.on(0, {cDot}, 1);
    a.on(1, kLetters, 1);
    a.on(1, {cDot}, 2);
    a.accept(2, TLOGIC);
    return a;
}

// For -5 makeNumber accepts two columns and wins; for a lone minus it stops in a state that
// accepts nothing, and TMISS remains.
constexpr Automaton makeMissing() {
    Automaton a;
    a.on(0, {cMinus}, 1);
    a.accept(1, TMISS);
    return a;
}

// In the order in which they are run; on equal lengths the later one wins.
constexpr std::array<Automaton, 7> kRecognisers = {
    makeDateTime(), makeNumber(), makeSeparators(), makeName(), makeString(), makeLogical(), makeMissing()};

}  // namespace

int characterClass(unsigned char c) {
    return kClass[c];
}

// Empties the stack, so back cannot reach into the previous record, and references obtained from
// next are overwritten as new tokens arrive.
void Scanner::newRecord(std::string_view record) {
    record_.assign(record);
    record_.push_back('\r');
    atEnd_ = false;
    column_ = 1;
    stackSize_ = 0;
    stackPos_ = 0;
}

void Scanner::reset() {
    record_.assign(1, '\r');
    atEnd_ = true;
    column_ = 1;
    stackSize_ = 0;
    stackPos_ = 0;
}

void Scanner::endOfInput() {
    reset();
}

// For 12:30 makeDateTime takes five columns and makeNumber two, so the token is TTIME. For "12:"
// the first stops in state 14 without accepting, and the integer 12 wins.
Token Scanner::scan(int column) {
    Token best;
    int bestLength = 0;
    const std::size_t start = static_cast<std::size_t>(column - 1);
    for (const Automaton& a : kRecognisers) {
        int state = 0;
        std::size_t pos = start;
        while (pos < record_.size()) {
            const int cls = kClass[static_cast<unsigned char>(record_[pos])];
            const int n = a.next[static_cast<std::size_t>(state)][static_cast<std::size_t>(cls)];
            if (n < 0) break;
            state = n;
            ++pos;
        }
        const int kind = a.accepts[static_cast<std::size_t>(state)];
        const int length = static_cast<int>(pos - start);
        if (kind != 0 && length > 0 && length >= bestLength) {
            bestLength = length;
            best.kind = kind;
        }
    }
    // An illegal token still covers one column, so next moves forward whatever the input.
    if (bestLength == 0) {
        best.kind = TILLEGAL;
        bestLength = 1;
    }
    best.first = column;
    best.last = column + bestLength - 1;
    return best;
}

// Runs once per token, when it is scanned; a token delivered again after back is not decoded or
// reported a second time. The decoder's value is stored even when an error is reported. A string
// only gets its type letter: its text, quotes included, is found through first and last.
void Scanner::decode(Token& t) {
    const std::string_view text = std::string_view(record_).substr(
        static_cast<std::size_t>(t.first - 1), static_cast<std::size_t>(t.last - t.first + 1));
    switch (t.kind) {
        case TINTEG: {
            t.type = 'I';
            const DecodedInteger d = decodeInteger(text);
            t.intValue = d.value;
            if (!d.error.empty()) report_(2, d.error, t);
            break;
        }
        case TFLOAT: {
            t.type = 'F';
            const DecodedDouble d = RDDECD(text);
            t.doubleValue = d.value;
            if (!d.error.empty()) report_(2, d.error, t);
            if (!d.warning.empty()) report_(3, d.warning, t);
            break;
        }
        case TTIME: {
            t.type = 'T';
            const DecodedTime d = decodeDateTime(text);
            t.doubleValue = d.value;
            if (!d.error.empty()) report_(2, d.error, t);
            break;
        }
        case TLOGIC: {
            t.type = 'L';
            const DecodedLogical d = decodeLogical(text);
            t.logicalValue = d.value;
            if (!d.error.empty()) report_(2, d.error, t);
            break;
        }
        case TSTRNG:
            t.type = 'C';
            break;
        case TMISS:
            t.type = '-';
            break;
        default:
            break;
    }
}

const Token& Scanner::next() {
    // After back, tokens come from the stack until stackPos_ has caught up with stackSize_.
    if (stackPos_ < stackSize_) return stack_[static_cast<std::size_t>(stackPos_++)];
    if (atEnd_) {
        stack_[0] = Token{};
        stack_[0].kind = TEOI;
        stackSize_ = 0;
        stackPos_ = 0;
        return stack_[0];
    }
    // Repeating TEOL leaves stackPos_ alone, so one call of back undoes it however often it was
    // delivered. An empty record has length 0 and gives TEOL at once.
    const int length = recordLength();
    // The end of the record is delivered once; asking again gives the same token.
    if (column_ > length && stackSize_ > 0 && stack_[static_cast<std::size_t>(stackSize_ - 1)].kind == TEOL)
        return stack_[static_cast<std::size_t>(stackSize_ - 1)];
    // TEOL takes a slot too. The throw keeps the write below inside the array even if fatal_
    // returns.
    if (stackSize_ >= kMaxStack) {
        fatal_("LEXPARSE", "Internal error, too many stack elements");
        throw Stop("LEXPARSE: Internal error, too many stack elements");
    }
    Token t;
    if (column_ > length) {
        t.kind = TEOL;
        // This is the column of the end marker, so the substr in decode stays within record_.
        t.first = t.last = length + 1;
    } else {
        t = scan(column_);
        column_ = t.last + 1;
    }
    Token& slot = stack_[static_cast<std::size_t>(stackSize_++)];
    slot = t;
    ++stackPos_;
    decode(slot);
    return slot;
}

// Goes back at most to the first token of the record; a further step is a fatal error.
void Scanner::back() {
    if (atEnd_) return;  // the end of input is delivered again anyway
    if (stackPos_ == 0) {
        fatal_("RDLEX", "Internal error, empty stack");
        throw Stop("RDLEX: Internal error, empty stack");
    }
    --stackPos_;
}

}  // namespace orvan::datafile
