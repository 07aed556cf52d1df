#pragma once
// Decoders of the literal values of a data file: integers, floating values, logicals and
// date/time literals. Each returns the value and, when the literal is not acceptable, the
// message that is reported at the token (lower case; the report raises the first letter).
#include <cstdint>
#include <string>
#include <string_view>

namespace orvan::datafile {

struct DecodedInteger {
    std::int32_t value = 0;
    std::string error;  // empty when the literal is acceptable
};

struct DecodedDouble {
    double value = 0.0;
    std::string error;
    std::string warning;  // "Many digits ..." for 16 or more significant digits
};

struct DecodedLogical {
    bool value = false;
    std::string error;
};

struct DecodedTime {
    double value = 0.0;  // serial day number plus the time of day as a fraction
    std::string error;
};

// Optional sign and at most 10 digits not above 2147483647 (compared on the digits, so
// -2147483648 is refused as well).
DecodedInteger decodeInteger(std::string_view text);
// RDDECD: sign, mantissa with decimal point, exponent letter E/e/D/d with its own sign. The
// written exponent must stay below 39 in magnitude.
DecodedDouble RDDECD(std::string_view text);
// ".TRUE." or ".FALSE." in any letter case, at most 7 characters.
DecodedLogical decodeLogical(std::string_view text);
// Date/time literal: 1-jan-1990, 1990/01/31, 1-jan-1990_12:30:15.5 or a time alone 12:30.
DecodedTime decodeDateTime(std::string_view text);

// Serial day number of a calendar date (1 January 1900 is 1).
long long serialDayNumber(long long year, int month, int day);
bool isLeapYear(long long year);

}  // namespace orvan::datafile
