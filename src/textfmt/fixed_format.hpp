#pragma once
// Fixed-column text notation of the model's output files: every writer builds its lines from
// these edit descriptors, so that field widths, decimals, rounding and overflow are the same
// in every file.
//
//   I(42, 5)          -> "   42"        Iw
//   I(7, 5, 3)        -> "  007"        Iw.m
//   F(-1.5, 6, 2)     -> " -1.50"       Fw.d; F(0.001234, 7, 6) -> ".001234"
//   E(1500.0, 11, 4)  -> " 0.1500E+04"  Ew.d
//   E(-100.0, 8, 3, 1) -> "-.100E+3"    Ew.dEe (e exponent digits)
//   G(1500.0, 12, 5)  -> "  1500.0    " Gw.d
//   A("ab", 4)        -> "  ab"         Aw (right-justified when the field is wider)
//   X(3)              -> "   "          nX
// A value that does not fit its field gives w asterisks. Rounding is to nearest from the
// exact binary value of the double.
#include <string>
#include <string_view>

namespace orvan::textfmt {

std::string I(long long value, int w);
std::string I(long long value, int w, int m);
std::string F(double value, int w, int d);
// Fw.d for a quantity whose sign means nothing once rounded away (a balance error): a value that
// rounds to zero is written as 0.00, not -0.00. Same width as F.
std::string unsignedZeroF(double value, int w, int d);
std::string E(double value, int w, int d);
// Ew.dEe: the exponent with exactly e digits (zero-padded); a value whose exponent needs more
// digits gives w asterisks.
std::string E(double value, int w, int d, int e);
std::string G(double value, int w, int d);
// F(value, w, d) and E(value, w, d) appended to a line, without a string of their own.
void appendF(std::string& line, double value, int w, int d);
void appendE(std::string& line, double value, int w, int d);
std::string A(std::string_view text, int w);
inline std::string X(int n) {
    return std::string(n > 0 ? static_cast<std::size_t>(n) : 0u, ' ');
}

// A text cut or blank-padded on the right to exactly n characters (a fixed-length text).
std::string padded(std::string_view text, int n);
// The text without trailing blanks.
std::string_view trimRight(std::string_view text);
// Length of the text without trailing blanks.
inline int trimmedLength(std::string_view text) {
    return static_cast<int>(trimRight(text).size());
}

}  // namespace orvan::textfmt
