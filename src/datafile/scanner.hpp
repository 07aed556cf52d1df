#pragma once
// RDLEX: the table-driven scanner of the data-file syntax. Each byte is mapped to one of 22
// character classes; seven recognisers (deterministic automata over those classes) are run
// from the current column, the longest accepted token wins and, between tokens of equal
// length, the later recogniser. A recogniser that fails does not fall back to a shorter
// prefix. Tokens of the current record are kept on a stack of at most 500, so the parser can
// step back any number of tokens within the record.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace orvan::datafile {

// Token kinds (the numbers are the library's own).
enum TokenKind : int {
    TILLEGAL = 0,
    TEOI = 1,
    TEOL = 2,
    TTIME = 3,
    TINTEG = 4,
    TFLOAT = 5,
    TSPACE = 6,
    TCOMMA = 7,
    TEQUAL = 8,
    TSEMIC = 9,
    TMULT = 10,
    TLPAR = 11,
    TRPAR = 12,
    TSCONC = 13,
    TCMMNT = 14,
    TIDENT = 15,
    TSTRNG = 16,
    TLOGIC = 17,
    TMISS = 18,
};

struct Token {
    int kind = TEOL;
    int first = 0;    // first column (1-based)
    int last = 0;     // last column
    char type = ' ';  // value type letter: I F L T C, '-' for missing
    std::int32_t intValue = 0;
    double doubleValue = 0.0;  // floating and date/time values
    bool logicalValue = false;
};

// Character class of a byte (0 other ... 21 other punctuation).
int characterClass(unsigned char c);

// Receives the decode errors (kind 2) and warnings (kind 3) found while scanning a token.
using TokenReport = std::function<void(int kind, std::string_view message, const Token& token)>;
// Receives the fatal internal errors of the scanner (module, message); must not return.
using ScannerFatal = std::function<void(std::string_view module, std::string_view message)>;

class Scanner {
  public:
    static constexpr int kMaxStack = 500;

    Scanner(TokenReport report, ScannerFatal fatal) : report_(std::move(report)), fatal_(std::move(fatal)) {}

    // Mode 2: take a new record (without its end marker).
    void newRecord(std::string_view record);
    // Mode 3: the next token (again the same token after a step back).
    const Token& next();
    // Mode 4: step back one token.
    void back();
    // Mode 1/5: forget the record; the next token is the end of input until a new record.
    void reset();
    // The end of input: every further token is TEOI.
    void endOfInput();

    const std::string& record() const { return record_; }  // with the end marker
    int recordLength() const { return static_cast<int>(record_.size()) - 1; }

  private:
    Token scan(int column);
    void decode(Token& t);

    TokenReport report_;
    ScannerFatal fatal_;
    std::string record_ = "\r";
    bool atEnd_ = true;
    int column_ = 1;  // column where the next scanned token starts
    std::array<Token, kMaxStack> stack_{};
    int stackSize_ = 0;
    int stackPos_ = 0;  // next token to deliver from the stack
};

}  // namespace orvan::datafile
