/*
 * Turns the text of single input fields into integers, reals, logical values and date-times. Each
 * decoder fills a result object and reports trouble through its error text instead of stopping, so
 * a caller has to look at the error before using the value. The number decoders expect a field
 * whose form has already been checked and mainly guard the limits. Date-times are split at their
 * separators, checked part by part and combined into days with a fraction, using the calendar
 * functions defined here. The decoders share constant tables only, so they can be called in any
 * order.
 */
#include "datafile/value_decoders.hpp"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <vector>

namespace orvan::datafile {

namespace {

constexpr std::string_view kIntegerTooLarge = "Integer value too large";

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

char upper(char c) {
    // toupper is undefined for negative values, which a plain char above 127 may have; hence the
    // detour through unsigned char.
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// Digits as a number, saturating far above every limit that is checked, so that a very long
// field cannot overflow.
long long digitsValue(std::string_view digits) {
    // Checked after every digit, so the value before a multiplication is at most 10^12 and the
    // next step stays far inside the range of long long.
    constexpr long long kCap = 1000000000000LL;
    long long v = 0;
    for (char c : digits) {
        // Other characters are passed over and an empty field gives 0, so the result is never
        // negative.
        if (!isDigit(c)) continue;
        v = v * 10 + (c - '0');
        if (v > kCap) return kCap;
    }
    return v;
}

// February has its ordinary length here; daysInMonth and serialDayNumber add the leap day
// themselves.
constexpr std::array<int, 12> kMonthDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr std::array<std::string_view, 12> kMonthNames = {"JANUARY",   "FEBRUARY", "MARCH",    "APRIL",
                                                          "MAY",       "JUNE",     "JULY",     "AUGUST",
                                                          "SEPTEMBER", "OCTOBER",  "NOVEMBER", "DECEMBER"};

// The month must be 1 to 12, as it indexes the table; decodeDateTime checks it before calling.
int daysInMonth(long long year, int month) {
    return month == 2 && isLeapYear(year) ? 29 : kMonthDays[static_cast<std::size_t>(month - 1)];
}

}  // namespace

bool isLeapYear(long long year) {
    // 2000 is a leap year through the last term, 1900 is not.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

long long serialDayNumber(long long year, int month, int day) {
    const long long y = year - 1;
    // Counts the days of all complete years before this one, with a leap day for every fourth
    // year, except for centuries not divisible by 400.
    long long n = 365 * y + y / 4 - y / 100 + y / 400;
    for (int m = 1; m < month; ++m) n += kMonthDays[static_cast<std::size_t>(m - 1)];
    if (month >= 3 && isLeapYear(year)) n += 1;
    // The constant sets the origin: for 1 January 1900 the sum is 693595, which gives day 1, so
    // day 0 is 31 December 1899.
    return n + (day - 1) - 693594;
}

DecodedInteger decodeInteger(std::string_view text) {
    DecodedInteger r;
    bool negative = false;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::string_view digits = text.substr(i);
    // Ten digits against ten digits compare as text just as they do as numbers. Leading zeros
    // count towards the length, and the limit is the same for both signs, so -2147483648 is
    // refused too.
    if (digits.size() > 10 || (digits.size() == 10 && digits > std::string_view("2147483647"))) {
        r.error = kIntegerTooLarge;
        return r;
    }
    long long v = 0;
    // Relies on the caller for digits only. A field without any gives 0.
    for (char c : digits) v = v * 10 + (c - '0');
    r.value = static_cast<std::int32_t>(negative ? -v : v);
    return r;
}

// Collects the mantissa digits without the point, counts those behind it and corrects the exponent
// by that count. The conversion thus happens once, on a whole number with an exponent, and rounds
// once.
DecodedDouble RDDECD(std::string_view text) {
    DecodedDouble r;
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::string mantissa;  // all mantissa digits, without the point
    long long afterPoint = 0;
    bool seenPoint = false;
    int significant = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.') {
            seenPoint = true;
        } else if (isDigit(c)) {
            mantissa.push_back(c);
            if (seenPoint) ++afterPoint;
            // Leading zeros do not count, so 0.00123 has three significant digits; zeros after the
            // first other digit do count.
            if (significant > 0 || c != '0') ++significant;
        } else {
            break;  // exponent letter
        }
    }
    long long exponent = 0;
    if (i < text.size()) {
        // The letter itself is not examined, so 1.5D3 and 1.5E3 read the same.
        ++i;  // the exponent letter
        bool expNegative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            expNegative = text[i] == '-';
            ++i;
        }
        exponent = digitsValue(text.substr(i));
        if (expNegative) exponent = -exponent;
    }
    // Judges the exponent as written, before the correction for the decimal places: 1E39 is
    // refused, 1E38 passes.
    if (exponent >= 39 || exponent <= -39) {
        r.error = "Exponent outside limits";
        return r;
    }
    // Only a warning; the value is still decoded.
    if (significant >= 16) r.warning = "Many digits, possible loss of accuracy, even with RD*DOU calls";

    // Correctly rounded decimal to binary conversion of digits x 10^(exponent - afterPoint).
    std::string number = mantissa.empty() ? std::string("0") : mantissa;
    number += 'e';
    // For -12.5E3 the digits are 125 with one behind the point, so 125e2 is converted and the sign
    // is applied at the end: -12500.
    number += std::to_string(exponent - afterPoint);
    double v = 0.0;
    const auto res = std::from_chars(number.data(), number.data() + number.size(), v);
    if (res.ec == std::errc::result_out_of_range) {
        // Very many digits may still underflow or overflow the double range.
        const bool tiny = static_cast<long long>(mantissa.size()) - afterPoint + exponent < 0;
        if (!tiny) {
            r.error = "Exponent outside limits";
            r.warning.clear();
            return r;
        }
        v = 0.0;
    }
    if (!std::isfinite(v)) {
        r.error = "Exponent outside limits";
        r.warning.clear();
        return r;
    }
    r.value = negative ? -v : v;
    return r;
}

DecodedLogical decodeLogical(std::string_view text) {
    DecodedLogical r;
    // Seven characters is the length of ".FALSE.", the longest accepted text.
    if (text.size() > 7) {
        r.error = "not a logical value";
        return r;
    }
    std::string u;
    for (char c : text) u.push_back(upper(c));
    // Both points are required, the letter case is free; a lone T is an error.
    if (u == ".TRUE.") {
        r.value = true;
    } else if (u != ".FALSE.") {
        r.error = "not a logical value";
    }
    return r;
}

DecodedTime decodeDateTime(std::string_view text) {
    DecodedTime r;
    // Resets the value along with setting the message, so a refused text never carries a
    // half-built time.
    auto fail = [&r](std::string_view message) {
        r.value = 0.0;
        r.error = message;
        return r;
    };
    // Split at the separators; at most six are taken.
    std::vector<std::string_view> fields;
    std::vector<char> seps;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Six separators give at most seven fields, as in 2024-03-05_12:30:15.5; any further
        // separator stays inside the last field.
        if ((c == '-' || c == '/' || c == ':' || c == '_' || c == '.') && seps.size() < 6) {
            fields.push_back(text.substr(start, i - start));
            seps.push_back(c);
            start = i + 1;
        }
    }
    fields.push_back(text.substr(start));
    // fraction: the text from the '.' separator onwards, when it is followed by digits
    auto field = [&fields](std::size_t k) { return k < fields.size() ? fields[k] : std::string_view(); };

    long long year = 1900, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    double fraction = 0.0;
    // Equal to the number of fields means that no time was given; otherwise it is the index of the
    // hour.
    std::size_t timeStart = fields.size();  // no time fields
    // The first separator decides the layout: '-' or '/' begins a date, ':' a time without a date.
    if (!seps.empty() && (seps[0] == '-' || seps[0] == '/')) {
        const std::string_view f2 = field(1);
        // A middle field of digits means year-month-day, as in 2024-03-05; otherwise it is taken
        // as a month name in day-month-year, as in 05-MAR-2024.
        bool allDigits = !f2.empty();
        for (char c : f2) allDigits = allDigits && isDigit(c);
        if (allDigits) {
            year = digitsValue(field(0));
            month = digitsValue(f2);
            day = digitsValue(field(2));
        } else {
            day = digitsValue(field(0));
            year = digitsValue(field(2));
            if (f2.size() < 3) return fail("length of month not correct");
            std::string name;
            for (char c : f2) name.push_back(upper(c));
            month = 0;
            for (std::size_t m = 0; m < kMonthNames.size(); ++m) {
                const std::string_view full = kMonthNames[m];
                // Accepts the first three letters or the full name and nothing between: MAR and
                // MARCH pass, MARC does not.
                if ((name.size() == 3 && full.substr(0, 3) == name) || (name.size() >= 4 && full == name)) {
                    month = static_cast<long long>(m) + 1;
                    break;
                }
            }
            if (month == 0) return fail("illegal month name");
        }
        if (seps.size() >= 3) timeStart = 3;
    } else if (!seps.empty() && seps[0] == ':') {
        // Three zeros mark the absent date, which the check further down allows only together.
        year = month = day = 0;
        timeStart = 0;
    }
    if (timeStart < fields.size()) {
        hour = digitsValue(field(timeStart));
        minute = digitsValue(field(timeStart + 1));
        if (timeStart + 2 < fields.size()) second = digitsValue(field(timeStart + 2));
        // A '.' separator before a further field of digits gives the fraction of a second.
        const std::size_t fracField = timeStart + 3;
        // The separator in front of field k is seps[k - 1]; only a point there makes the field a
        // fraction.
        if (fracField < fields.size() && fracField - 1 < seps.size() && seps[fracField - 1] == '.' &&
            !fields[fracField].empty()) {
            std::string number = "0.";
            number.append(fields[fracField]);
            double f = 0.0;
            std::from_chars(number.data(), number.data() + number.size(), f);
            // Rounded to single precision on purpose of the stored value: .9999999999 becomes 1
            // and is then refused by the range check.
            fraction = static_cast<double>(static_cast<float>(f));
        }
    }

    const int zeros = (year == 0) + (month == 0) + (day == 0);
    if (zeros != 0 && zeros != 3) return fail("year 0 or partial date not allowed");
    if (year < 0) return fail("illegal year");
    if (zeros == 0) {
        if (month < 1 || month > 12) return fail("month invalid");
        if (day < 1 || day > daysInMonth(year, static_cast<int>(month))) return fail("day invalid");
    }
    // Hours have no upper limit of their own: without a date, 36:00 gives 1.5 days.
    if (hour < 0) return fail("hour invalid");
    if (minute < 0 || minute > 59) return fail("minute invalid");
    if (second < 0 || second > 59) return fail("seconds invalid");
    if (fraction < 0.0 || fraction >= 1.0) return fail("fractional seconds invalid");
    // Years beyond 9999 are refused below; cap here so the day count cannot overflow.
    if (year > 100000) return fail("year above 9999");
    const double dayNumber =
        zeros == 3
            ? 0.0
            : static_cast<double>(serialDayNumber(year, static_cast<int>(month), static_cast<int>(day)));
    // Whole days plus the parts of a day: 1900-01-02_06:00 gives 2 + 6/24 = 2.25.
    const double value = dayNumber + static_cast<double>(hour) / 24.0 + static_cast<double>(minute) / 1440.0 +
                         static_cast<double>(second) / 86400.0 + fraction / 86400.0;
    // 2958465 is the day number of 1 January 10000. Testing the sum also catches hours that carry
    // a late date over that border.
    if (value >= 2958465.0) return fail("year above 9999");
    r.value = value;
    return r;
}

}  // namespace orvan::datafile
