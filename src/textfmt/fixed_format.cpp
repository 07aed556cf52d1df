#include "textfmt/fixed_format.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace orvan::textfmt {

namespace {

std::string stars(int w) {
    return std::string(w > 0 ? static_cast<std::size_t>(w) : 0u, '*');
}

std::string rightAlign(const std::string& body, int w) {
    if (static_cast<int>(body.size()) > w) return stars(w);
    return std::string(static_cast<std::size_t>(w) - body.size(), ' ') + body;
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

std::string F(double value, int w, int d) {
    if (w <= 0) return {};
    if (!std::isfinite(value)) return rightAlign(std::isnan(value) ? "NaN" : (value < 0 ? "-Inf" : "Inf"), w);
    char buf[400];
    // Fixed notation with d decimals, rounded to nearest from the exact binary value (the same
    // text as printf's %.*f).
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed, d);
    if (ec != std::errc()) return stars(w);
    std::string body(buf, end);
    if (d == 0) body += '.';
    bool allZero = body.find_first_not_of("0.") == std::string::npos;
    // The sign of a negative value is kept also when it rounds to zero.
    bool negative = std::signbit(value) && !(allZero && value == 0.0);
    if (negative) body.insert(0, 1, '-');
    if (static_cast<int>(body.size()) > w) {
        // Without room for it, the zero before the point is left out.
        std::size_t zeroPos = negative ? 1 : 0;
        if (body.size() > zeroPos + 1 && body[zeroPos] == '0' && body[zeroPos + 1] == '.' &&
            static_cast<int>(body.size()) - 1 <= w)
            body.erase(zeroPos, 1);
        else
            return stars(w);
    }
    return rightAlign(body, w);
}

namespace {

// Mantissa digits (d of them, as in 0.ddd) and exponent of the value rounded to d significant digits.
void decimalDigits(double mag, int d, std::string& digits, int& exponent) {
    if (mag == 0.0) {
        digits.assign(static_cast<std::size_t>(d), '0');
        exponent = 0;
        return;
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

std::string E(double value, int w, int d) {
    if (w <= 0) return {};
    if (!std::isfinite(value)) return rightAlign(std::isnan(value) ? "NaN" : (value < 0 ? "-Inf" : "Inf"), w);
    std::string digits;
    int exponent = 0;
    decimalDigits(std::fabs(value), d, digits, exponent);
    std::string expText;
    int ae = std::abs(exponent);
    char sign = exponent < 0 ? '-' : '+';
    if (ae <= 99) {
        expText = std::string("E") + sign + (ae < 10 ? "0" : "") + std::to_string(ae);
    } else if (ae <= 999) {
        expText = std::string(1, sign) + std::to_string(ae);
    } else {
        return stars(w);
    }
    bool negative = std::signbit(value) && value != 0.0;
    std::string body = std::string(negative ? "-" : "") + "0." + digits + expText;
    if (static_cast<int>(body.size()) > w) {
        std::size_t zeroPos = negative ? 1 : 0;
        body.erase(zeroPos, 1);
    }
    return rightAlign(body, w);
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
