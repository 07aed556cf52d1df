/*
 * Converts case, searches name lists and fills fixed-length texts, using 1-based indices and
 * columns throughout. IFINDC and SFINDG check their arguments, then share one search loop that
 * does no checking of its own. ADDREF formats a number and hands it to ADDSTR, which advances the
 * caller's position so that calls can be chained.
 */
#include "datafile/text_helpers.hpp"

#include <algorithm>

#include "datafile/messages.hpp"
#include "textfmt/fixed_format.hpp"

namespace orvan::datafile {

// Only the letters a to z change, whatever the locale; other bytes and the length stay as they
// are.
std::string toUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string toLower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

int trimmedLength(std::string_view text) {
    return textfmt::trimmedLength(text);
}

std::string_view trimmed(std::string_view text) {
    return textfmt::trimRight(text);
}

namespace {

// Both ends are tested because a search may run either way. An empty list fails for whatever
// bounds are given.
void checkBounds(IoState& io, const char* module, std::size_t size, int first, int last) {
    const int n = static_cast<int>(size);
    if (first < 1 || first > n || last < 1 || last > n) FATALERR(io, module, "search outside array bounds");
}

bool matches(std::string_view element, std::string_view name, int mode) {
    element = trimmed(element);
    switch (mode) {
        case kMatchStart:
            return element.substr(0, name.size()) == name;
        case kMatchEnd:
            // The size test must come first: for a shorter element the unsigned subtraction would
            // wrap to a huge offset. An empty name matches in this mode and in kMatchStart.
            return element.size() >= name.size() && element.substr(element.size() - name.size()) == name;
        default:
            return element == name;
    }
}

int search(std::span<const std::string> list, int first, int last, std::string_view name, int mode) {
    const int step = first <= last ? 1 : -1;
    for (int i = first;; i += step) {
        if (matches(list[static_cast<std::size_t>(i - 1)], name, mode)) return i;
        // Testing after the comparison includes last itself: 5 to 3 visits 5, 4, 3. Among
        // duplicates the first one met wins, so a downward search finds the highest index.
        if (i == last) break;
    }
    return 0;
}

}  // namespace

int IFINDC(IoState& io, std::span<const std::string> list, int elementLength, int first, int last,
           std::string_view name, int nameLength) {
    // These are the declared lengths passed by the caller; the strings themselves are not
    // measured.
    if (elementLength != nameLength) FATALERR(io, "IFINDC", "string size mismatch");
    checkBounds(io, "IFINDC", list.size(), first, last);
    return search(list, first, last, trimmed(name), kMatchWhole);
}

int SFINDG(IoState& io, std::span<const std::string> list, int elementLength, int first, int last,
           std::string_view name, int mode) {
    name = trimmed(name);
    if (static_cast<int>(name.size()) > elementLength) FATALERR(io, "SFINDG", "search string too long");
    if (mode < kMatchWhole || mode > kMatchEnd) FATALERR(io, "SFINDG", "illegal match mode");
    checkBounds(io, "SFINDG", list.size(), first, last);
    return search(list, first, last, name, mode);
}

void ADDSTR(IoState& io, std::string& target, int declaredLength, int& position, std::string_view piece) {
    // With declaredLength 6, three characters at position 4 just fit, since 3 + 3 = 6, and leave
    // position at 7; at position 5 they are fatal.
    if (position < 1 || position - 1 + static_cast<int>(piece.size()) > declaredLength)
        FATALERR(io, "ADDSTR", "internal error");
    const auto at = static_cast<std::size_t>(position - 1);
    // The padding must precede replace, which throws when its start lies beyond the end of the
    // text.
    if (target.size() < static_cast<std::size_t>(declaredLength)) target.resize(declaredLength, ' ');
    target.replace(at, piece.size(), piece);
    position += static_cast<int>(piece.size());
}

void ADDREF(IoState& io, std::string& target, int declaredLength, int& position, long long value, int width,
            int minDigits) {
    const std::string piece = textfmt::I(value, width, minDigits);
    // Testing here as well makes the fatal message name ADDREF instead of ADDSTR.
    if (position < 1 || position - 1 + static_cast<int>(piece.size()) > declaredLength)
        FATALERR(io, "ADDREF", "internal error");
    ADDSTR(io, target, declaredLength, position, piece);
}

}  // namespace orvan::datafile
