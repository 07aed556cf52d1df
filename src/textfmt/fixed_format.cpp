#include "textfmt/fixed_format.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace orvan::textfmt {

namespace {

std::string stars(int w) {
    return std::string(w > 0 ? static_cast<std::size_t>(w) : 0u, '*');
}

// The text of `size` characters at `text`, right-aligned in w, or asterisks when it is wider.
std::string rightAligned(const char* text, std::size_t size, int w) {
    if (static_cast<int>(size) > w) return stars(w);
    std::string out(static_cast<std::size_t>(w), ' ');
    std::memcpy(out.data() + (static_cast<std::size_t>(w) - size), text, size);
    return out;
}

std::string rightAlign(const std::string& body, int w) {
    return rightAligned(body.data(), body.size(), w);
}

// Powers of ten that doubles hold exactly.
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kMaxExactPow10 = 22;
constexpr std::uint64_t kIntPow10[] = {1ull,
                                       10ull,
                                       100ull,
                                       1000ull,
                                       10000ull,
                                       100000ull,
                                       1000000ull,
                                       10000000ull,
                                       100000000ull,
                                       1000000000ull,
                                       10000000000ull,
                                       100000000000ull,
                                       1000000000000ull,
                                       10000000000000ull,
                                       100000000000000ull,
                                       1000000000000000ull};
constexpr int kMaxFastDigits = 15;

// r rounded to the nearest integer, r being a product or quotient of a double with an exact power
// of ten in one rounding: decided when the fraction of r lies clear of one half by more than that
// rounding can move it, and r lies below 10^15. False where only the exact decimal expansion can
// decide (a tie or near-tie), which the callers then take from std::to_chars.
bool roundOfOneRounding(double r, std::uint64_t& q) {
    if (!(r >= 0.0 && r < 1.0e15)) return false;
    const auto whole = static_cast<std::uint64_t>(r);        // r truncated, below 2^53
    const double fraction = r - static_cast<double>(whole);  // exact
    const double margin = r * 0x1p-51 + 0x1p-70;
    if (std::fabs(fraction - 0.5) <= margin) return false;
    q = whole + (fraction > 0.5 ? 1u : 0u);
    return true;
}

// Decimal digits of v, at least `minDigits` of them (leading zeros), written at p; returns the end.
char* writeDigits(char* p, std::uint64_t v, int minDigits) {
    char tmp[24];
    int n = 0;
    do {
        tmp[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    while (n < minDigits) tmp[n++] = '0';
    while (n > 0) *p++ = tmp[--n];
    return p;
}

// |value| with d decimals as std::to_chars(fixed, d) writes it (the exact binary value rounded
// to nearest), by one multiplication where that decides the rounding.
char* fixedDigits(char* buf, char* bufEnd, double mag, int d, bool& ok) {
    std::uint64_t q = 0;
    if (d >= 0 && d <= kMaxFastDigits && roundOfOneRounding(mag * kPow10[d], q)) {
        ok = true;
        char* p = writeDigits(buf, q / kIntPow10[d], 1);
        if (d > 0) {
            *p++ = '.';
            p = writeDigits(p, q % kIntPow10[d], d);
        }
        return p;
    }
    auto [end, ec] = std::to_chars(buf, bufEnd, mag, std::chars_format::fixed, d);
    ok = ec == std::errc();
    return end;
}

}  // namespace

std::string I(long long value, int w) {
    return I(value, w, 1);
}

std::string I(long long value, int w, int m) {
    if (w <= 0) return {};
    std::string digits;
    if (!(value == 0 && m == 0)) {
        unsigned long long mag = value < 0 ? 0ull - static_cast<unsigned long long>(value)
                                           : static_cast<unsigned long long>(value);
        digits = std::to_string(mag);
        if (static_cast<int>(digits.size()) < m)
            digits.insert(0, static_cast<std::size_t>(m) - digits.size(), '0');
    }
    if (value < 0) digits.insert(0, 1, '-');
    return rightAlign(digits, w);
}

namespace {

// The characters of Fw.d without its leading blanks: `size` characters at `text` (in buf or a
// literal), or none at all (size -1) when the field is all asterisks. w > 0.
struct FieldBody {
    const char* text = nullptr;
    int size = -1;
};

FieldBody fixedBody(double value, int w, int d, char (&buf)[404]) {
    if (!std::isfinite(value)) {
        const char* t = std::isnan(value) ? "NaN" : (value < 0 ? "-Inf" : "Inf");
        const int n = static_cast<int>(std::strlen(t));
        return n > w ? FieldBody{} : FieldBody{t, n};
    }
    char* body = buf + 1;  // room for the sign
    // Fixed notation with d decimals, rounded to nearest from the exact binary value (the same
    // text as printf's %.*f).
    bool ok = false;
    char* end = fixedDigits(body, buf + sizeof buf - 1, std::fabs(value), d, ok);
    if (!ok) return {};
    if (d == 0) *end++ = '.';
    bool allZero = true;
    for (const char* c = body; c < end && allZero; ++c) allZero = *c == '0' || *c == '.';
    // The sign of a negative value is kept also when it rounds to zero.
    const bool negative = std::signbit(value) && !(allZero && value == 0.0);
    char* begin = body;
    if (negative) *--begin = '-';
    if (end - begin > w) {
        // Without room for it, the zero before the point is left out.
        const std::ptrdiff_t zeroPos = negative ? 1 : 0;
        if (end - begin > zeroPos + 1 && begin[zeroPos] == '0' && begin[zeroPos + 1] == '.' &&
            end - begin - 1 <= w) {
            if (negative) begin[1] = '-';
            ++begin;
        } else {
            return {};
        }
    }
    return {begin, static_cast<int>(end - begin)};
}

// A field of width w from its body: blanks before it, or w asterisks.
void appendField(std::string& line, const FieldBody& b, int w) {
    if (b.size < 0) {
        line.append(static_cast<std::size_t>(w), '*');
        return;
    }
    line.append(static_cast<std::size_t>(w - b.size), ' ');
    line.append(b.text, static_cast<std::size_t>(b.size));
}

}  // namespace

std::string F(double value, int w, int d) {
    if (w <= 0) return {};
    char buf[404];
    const FieldBody b = fixedBody(value, w, d, buf);
    if (b.size < 0) return stars(w);
    return rightAligned(b.text, static_cast<std::size_t>(b.size), w);
}

std::string unsignedZeroF(double value, int w, int d) {
    std::string text = F(value, w, d);
    const std::size_t minus = text.find('-');
    if (minus != std::string::npos && text.find_first_of("123456789", minus) == std::string::npos &&
        text.find('*') == std::string::npos)
        text[minus] = ' ';
    return text;
}

void appendF(std::string& line, double value, int w, int d) {
    if (w <= 0) return;
    char buf[404];
    appendField(line, fixedBody(value, w, d, buf), w);
}

namespace {

// Mantissa digits (d of them, as in 0.ddd) and exponent of the value rounded to d significant digits.
void decimalDigits(double mag, int d, std::string& digits, int& exponent) {
    if (mag == 0.0) {
        digits.assign(static_cast<std::size_t>(d), '0');
        exponent = 0;
        return;
    }
    if (d >= 1 && d <= kMaxFastDigits) {
        // The decade of mag from its binary exponent (one off at most), then the d leading digits
        // by one multiplication or division with an exact power of ten, where that decides them.
        // mag = f 2^e2 with f in [0.5, 1), from the biased exponent of a normal mag; then
        // (e2 - 1) log10(2), rounded down, by integer arithmetic (78913/2^18 is log10(2) to 1e-6).
        const int e2 = static_cast<int>((std::bit_cast<std::uint64_t>(mag) >> 52) & 0x7ff) - 1022;
        int e10 = ((e2 - 1) * 78913) >> 18;
        for (int attempt = 0; attempt < 2; ++attempt) {
            const int shift = d - 1 - e10;  // mag 10^shift has d digits before the point
            if (shift < -kMaxExactPow10 || shift > kMaxExactPow10) break;
            const double r = shift >= 0 ? mag * kPow10[shift] : mag / kPow10[-shift];
            std::uint64_t q = 0;
            if (!roundOfOneRounding(r, q)) break;
            if (q < kIntPow10[d - 1]) {
                --e10;  // the estimate was one decade high
                continue;
            }
            if (q >= kIntPow10[d]) {
                if (r >= static_cast<double>(kIntPow10[d])) {
                    ++e10;  // one decade low
                    continue;
                }
                break;  // rounds up into the next decade: left to the exact conversion
            }
            char text[24];
            char* end = writeDigits(text, q, d);
            digits.assign(text, end);
            exponent = e10 + 1;
            return;
        }
    }
    char buf[64];
    int p = d > 0 ? d - 1 : 0;
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, mag, std::chars_format::scientific, p);
    if (ec != std::errc()) {
        digits.assign(static_cast<std::size_t>(d), '*');
        exponent = 0;
        return;
    }
    std::string s(buf, end);
    std::size_t ePos = s.find('e');
    std::string mant = s.substr(0, ePos);
    exponent = std::atoi(s.c_str() + ePos + 1) + 1;
    digits.clear();
    for (char c : mant)
        if (c != '.') digits += c;
    if (d == 0) digits.clear();
}

}  // namespace

namespace {

// The characters of Ew.d without its leading blanks, in buf (see FieldBody). w > 0.
FieldBody exponentBody(double value, int w, int d, std::string& buf) {
    if (!std::isfinite(value)) {
        const char* t = std::isnan(value) ? "NaN" : (value < 0 ? "-Inf" : "Inf");
        const int n = static_cast<int>(std::strlen(t));
        return n > w ? FieldBody{} : FieldBody{t, n};
    }
    std::string digits;
    int exponent = 0;
    decimalDigits(std::fabs(value), d, digits, exponent);
    const int ae = std::abs(exponent);
    if (ae > 999) return {};
    std::string& body = buf;
    body.clear();
    const bool negative = std::signbit(value) && value != 0.0;
    if (negative) body += '-';
    body += "0.";
    body += digits;
    const char sign = exponent < 0 ? '-' : '+';
    if (ae <= 99) {
        // E+dd
        const char exp[4] = {'E', sign, static_cast<char>('0' + ae / 10), static_cast<char>('0' + ae % 10)};
        body.append(exp, 4);
    } else {
        const char exp[4] = {sign, static_cast<char>('0' + ae / 100), static_cast<char>('0' + ae / 10 % 10),
                             static_cast<char>('0' + ae % 10)};
        body.append(exp, 4);
    }
    if (static_cast<int>(body.size()) > w) {
        std::size_t zeroPos = negative ? 1 : 0;
        body.erase(zeroPos, 1);
    }
    if (static_cast<int>(body.size()) > w) return {};
    return {body.data(), static_cast<int>(body.size())};
}

}  // namespace

std::string E(double value, int w, int d) {
    if (w <= 0) return {};
    std::string buf;
    const FieldBody b = exponentBody(value, w, d, buf);
    if (b.size < 0) return stars(w);
    return rightAligned(b.text, static_cast<std::size_t>(b.size), w);
}

void appendE(std::string& line, double value, int w, int d) {
    if (w <= 0) return;
    std::string buf;
    appendField(line, exponentBody(value, w, d, buf), w);
}

std::string E(double value, int w, int d, int e) {
    if (w <= 0) return {};
    if (!std::isfinite(value)) return rightAlign(std::isnan(value) ? "NaN" : (value < 0 ? "-Inf" : "Inf"), w);
    std::string digits;
    int exponent = 0;
    decimalDigits(std::fabs(value), d, digits, exponent);
    std::string expDigits = std::to_string(std::abs(exponent));
    if (static_cast<int>(expDigits.size()) > e) return stars(w);
    expDigits.insert(0, static_cast<std::size_t>(e) - expDigits.size(), '0');
    const bool negative = std::signbit(value) && value != 0.0;
    std::string body =
        std::string(negative ? "-" : "") + "0." + digits + "E" + (exponent < 0 ? '-' : '+') + expDigits;
    // Without room for it, the zero before the point is left out.
    if (static_cast<int>(body.size()) > w) body.erase(negative ? 1 : 0, 1);
    return rightAlign(body, w);
}

std::string G(double value, int w, int d) {
    if (w <= 0) return {};
    if (!std::isfinite(value)) return E(value, w, d);
    const int n = 4;  // blanks after the fixed-point form
    double mag = std::fabs(value);
    if (mag == 0.0) return F(value, w - n, d > 0 ? d - 1 : 0) + X(n);
    std::string digits;
    int k = 0;
    decimalDigits(mag, d, digits, k);  // value rounds to 0.ddd x 10^k
    if (k >= 0 && k <= d) return F(value, w - n, d - k) + X(n);
    return E(value, w, d);
}

std::string A(std::string_view text, int w) {
    if (w <= 0) return {};
    if (static_cast<int>(text.size()) >= w) return std::string(text.substr(0, static_cast<std::size_t>(w)));
    return std::string(static_cast<std::size_t>(w) - text.size(), ' ') + std::string(text);
}

std::string padded(std::string_view text, int n) {
    if (n <= 0) return {};
    std::string s(text.substr(0, std::min(text.size(), static_cast<std::size_t>(n))));
    s.resize(static_cast<std::size_t>(n), ' ');
    return s;
}

std::string_view trimRight(std::string_view text) {
    std::size_t end = text.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

}  // namespace orvan::textfmt
