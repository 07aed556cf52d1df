#pragma once
// Small text helpers of the data-file library: case conversion, trimmed length, searching a
// list of fixed-length names, and appending texts and numbers to a text at a moving position.
#include <span>
#include <string>
#include <string_view>

#include "datafile/io_state.hpp"

namespace orvan::datafile {

std::string toUpper(std::string_view text);
std::string toLower(std::string_view text);
// Length of the text without trailing blanks (0 for an empty or blank text).
int trimmedLength(std::string_view text);
// The text without trailing blanks.
std::string_view trimmed(std::string_view text);

// Index (1-based) of the first element of `list` equal to `name`, searching from index `first`
// to index `last` (downwards when first > last); 0 when absent. Elements and name are compared
// without trailing blanks. The declared lengths of the elements and of the name must agree
// (fatal "string size mismatch"); first and last must lie in 1..size (fatal "search outside
// array bounds").
int IFINDC(IoState& io, std::span<const std::string> list, int elementLength, int first, int last,
           std::string_view name, int nameLength);

// Match modes of SFINDG.
enum SearchMode : int { kMatchWhole = 1, kMatchStart = 2, kMatchEnd = 3 };
// As IFINDC, with a match mode: the whole element, the element starts with the name, or the
// element ends with the name (elements without trailing blanks). Fatal "search string too long"
// when the name without trailing blanks is longer than the elements.
int SFINDG(IoState& io, std::span<const std::string> list, int elementLength, int first, int last,
           std::string_view name, int mode);

// Appends `piece` to `target` at the 1-based column `position` (the next free column) and moves
// the position past it. `target` is a fixed-length text of `declaredLength` characters (padded
// with blanks as needed). Fatal "internal error" when the piece does not fit.
void ADDSTR(IoState& io, std::string& target, int declaredLength, int& position, std::string_view piece);
// The same with an integer written in `width` columns with at least `minDigits` digits
// (leading zeros), for instance width 5, minDigits 5 gives 00042.
void ADDREF(IoState& io, std::string& target, int declaredLength, int& position, long long value, int width,
            int minDigits);

}  // namespace orvan::datafile
