/*
 * Converts between calendar fields and serial day values, and formats such values as text. DTARDP
 * checks the fields and adds the time of day to serialDayNumber; DTDPAR reverses this by splitting
 * the day number into leap-year cycles. DTDPST calls DTDPAR first and then replaces each run of
 * letters in the template. Invalid input ends in FATALERR, and the functions keep no state between
 * calls.
 */
#include "datafile/datetime.hpp"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <vector>

#include "datafile/messages.hpp"
#include "datafile/text_helpers.hpp"
#include "textfmt/fixed_format.hpp"

namespace orvan::datafile {

namespace {

constexpr double kFirstInvalidValue = 2958465.0;  // 1 January 10000
constexpr int kDaysBeforeYearOne = 693594;        // day number of 1 January 0001 is -693594
// Counts for a common year; serialDayNumber adds the leap day from March on.
constexpr std::array<int, 12> kDaysBeforeMonth = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
constexpr std::array<int, 12> kMonthLength = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// Each name fills 9 characters, so month m starts at 9 (m - 1).
constexpr std::string_view kMonthNames =
    "January  February March    April    May      June     July     August   SeptemberOctober  November "
    "December ";
// Entries are 8 characters wide and stand in the order of the Descriptor values, since
// lookupDescriptor returns the position plus 1.
constexpr std::string_view kDescriptors =
    "YEAR    MONTH   DAY     HOUR    MINUTE  SECONDS FSECONDSMONTHST MONTHLT ";
enum Descriptor { kYear = 1, kMonth, kDay, kHour, kMinute, kSeconds, kFSeconds, kMonthShort, kMonthLong };
constexpr std::size_t kDescriptorLength = 8;
constexpr std::size_t kMaxFormatLength = 80;
constexpr std::size_t kMaxDescriptors = 20;

int monthLength(int year, int month) {
    return month == 2 && isLeapYear(year) ? 29 : kMonthLength[month - 1];
}

// The descriptor list entry that begins with `word` (1..9), 0 when there is none.
int lookupDescriptor(std::string_view word) {
    // The first entry that fits wins, so the order settles short words: "M" and "MON" give MONTH,
    // "MI" gives MINUTE, and MONTHST needs at least "MONTHS".
    for (std::size_t k = 0; k * kDescriptorLength < kDescriptors.size(); ++k) {
        const std::string_view entry = trimmed(kDescriptors.substr(k * kDescriptorLength, kDescriptorLength));
        if (word.size() <= entry.size() && entry.substr(0, word.size()) == word)
            return static_cast<int>(k) + 1;
    }
    return 0;
}

bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int serialDayNumber(int year, int month, int day) {
    const int y = year - 1;
    // For 1 January 1900, y = 1899 gives 693135 + 474 - 18 + 4 = 693595 days, less 693594 = 1.
    return 365 * y + y / 4 - y / 100 + y / 400 + kDaysBeforeMonth[month - 1] +
           (month >= 3 && isLeapYear(year)) + (day - 1) - kDaysBeforeYearOne;
}

void DTARDP(IoState& io, const DateTimeFields& fields, float fraction, double& value) {
    const auto [year, month, day, hour, minute, second] = fields;
    const bool allSet = year != 0 && month != 0 && day != 0;
    const bool noneSet = year == 0 && month == 0 && day == 0;
    if (!allSet && !noneSet) FATALERR(io, "DTARDP", "year 0 or partial date not allowed");
    if (year < 0) FATALERR(io, "DTARDP", "illegal year");
    if (month != 0 && (month < 1 || month > 12)) FATALERR(io, "DTARDP", "month invalid");
    // The month must have passed its check by now, because monthLength uses it as an index.
    if (day != 0 && (day < 1 || day > monthLength(year, month))) FATALERR(io, "DTARDP", "day invalid");
    if (hour < 0) FATALERR(io, "DTARDP", "hour invalid");
    if (minute < 0 || minute > 59) FATALERR(io, "DTARDP", "minute invalid");
    if (second < 0 || second > 59) FATALERR(io, "DTARDP", "seconds invalid");
    // Written as a negation so that NaN is refused too.
    if (!(fraction >= 0.0f && fraction < 1.0f)) FATALERR(io, "DTARDP", "fractional seconds invalid");
    const double dayNumber = allSet ? serialDayNumber(year, month, day) : 0.0;
    const double v = dayNumber + hour / 24.0 + minute / 1440.0 + second / 86400.0 + fraction / 86400.0;
    // Tested on the sum, because hours can carry past the last day: 31 December 9999 with hour 24
    // reaches 2958465.
    if (v >= kFirstInvalidValue) FATALERR(io, "DTARDP", "year above 9999");
    value = v;
}

void DTDPAR(IoState& io, double value, DateTimeFields& fields, float& fraction) {
    auto fail = [&](const char* message) {
        fields = {};
        fraction = 0.0f;
        FATALERR(io, "DTDPAR", message);
    };
    // NaN needs its own test: it compares false with every limit and would reach the conversions
    // to int.
    if (std::isnan(value)) fail("invalid date/time value");
    if (value >= kFirstInvalidValue) fail("year above 9999");
    // floor keeps the time of day positive before day 0: -1.25 is day -2 at 18:00, not day -1.
    double e = std::floor(value);
    const double f = value - e;
    int s = static_cast<int>(f * 86400.0);
    double r = f * 86400.0 - s;
    // Rounding in the value can leave a full second just short of itself. The carry may run on
    // into the day: second 86399 with r = 0.9999995 becomes 00:00:00 of the next day.
    if (r > 0.999999) {
        s += 1;
        r = 0.0;
        if (s == 86400) {
            e += 1.0;
            s = 0;
        }
    }
    if (e + kDaysBeforeYearOne < 0) fail("date before 1-jan-0001");

    // Days since 1 January 0001 split into 400-, 100-, 4- and 1-year cycles.
    const int n = static_cast<int>(e) + kDaysBeforeYearOne;
    const int q400 = n / 146097;
    const int n400 = n % 146097;
    int q100 = n400 / 36524;
    // The last day of a 400-year cycle would count as a fifth century. For 31 December 2000, n400
    // = 146096 gives 4; taken as 3, it leads to day 366 of 2000.
    if (q100 == 4) q100 = 3;
    const int n100 = n400 - q100 * 36524;
    const int q4 = n100 / 1461;
    const int n4 = n100 % 1461;
    int q1 = n4 / 365;
    // Likewise the 366th day of a leap year, n4 = 1460, would start a fifth year.
    if (q1 == 4) q1 = 3;
    const int year = 400 * q400 + 100 * q100 + 4 * q4 + q1 + 1;
    // Counted from 1; the loop takes off whole months: day 64 of 2003 less 31 and 28 is 5 March.
    int dayOfYear = n4 - 365 * q1 + 1;
    int month = 1;
    while (month < 12 && dayOfYear > monthLength(year, month)) dayOfYear -= monthLength(year, month++);

    fields = {year, month, dayOfYear, s / 3600, (s % 3600) / 60, s % 60};
    fraction = static_cast<float>(r);
}

void DTDPST(IoState& io, std::string_view format, double value, std::string& text, int declaredLength) {
    DateTimeFields fields{};
    float fraction = 0.0f;
    DTDPAR(io, value, fields, fraction);

    const std::string_view given = trimmed(format);
    if (given.empty()) FATALERR(io, "DTDPST", "empty format string");
    if (given.size() > kMaxFormatLength) FATALERR(io, "DTDPST", "date/time format too long");
    const std::string upper = toUpper(given);

    // Descriptors are the maximal runs of letters; [begin, end) of each.
    std::vector<std::pair<std::size_t, std::size_t>> words;
    for (std::size_t i = 0; i < upper.size();) {
        if (!isLetter(upper[i])) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < upper.size() && isLetter(upper[j])) ++j;
        words.emplace_back(i, j);
        i = j;
    }
    // A 20th descriptor is accepted only when it ends the format; with literal text after it the
    // limit is 19.
    if (words.size() > kMaxDescriptors ||
        (words.size() == kMaxDescriptors && words.back().second != upper.size()))
        FATALERR(io, "DTDPST", "date/time format too long");

    // Found before the loop because SECONDS usually comes first and must know whether its fraction
    // is written separately.
    const bool withFraction = std::any_of(words.begin(), words.end(), [&](const auto& w) {
        return lookupDescriptor(std::string_view(upper).substr(w.first, w.second - w.first)) == kFSeconds;
    });

    std::string out;
    auto append = [&](std::string_view piece) {
        // The room is checked before each piece is added; text itself is assigned only at the end,
        // so a stop leaves it as it was.
        if (out.size() + piece.size() > static_cast<std::size_t>(declaredLength))
            FATALERR(io, "DTDPST", "output string too small");
        out += piece;
    };
    // Literal text before the first descriptor, or the whole format when it has no letters.
    append(std::string_view(upper).substr(0, words.empty() ? upper.size() : words.front().first));

    const auto [year, month, day, hour, minute, second] = fields;
    int previous = 0;
    for (std::size_t k = 0; k < words.size(); ++k) {
        const std::string_view word =
            std::string_view(upper).substr(words[k].first, words[k].second - words[k].first);
        const int d = lookupDescriptor(word);
        std::string piece;
        switch (d) {
            case kYear:
                piece = textfmt::I(year, 4, 4);
                break;
            case kMonth:
                piece = textfmt::I(month, 2, 2);
                break;
            case kDay:
                piece = textfmt::I(day, 2, 2);
                break;
            case kHour:
                piece = textfmt::I(hour, 2, 2);
                break;
            case kMinute:
                piece = textfmt::I(minute, 2, 2);
                break;
            case kSeconds:
                piece = textfmt::I(second + (!withFraction && fraction >= 0.5f ? 1 : 0), 2, 2);
                break;
            case kFSeconds: {
                if (previous != 0 && previous != kSeconds)
                    FATALERR(io, "DTDPST", "Fractional seconds not allowed after previous descriptor");
                // Cut, not rounded: a fraction below 1 then never exceeds 999999, which fits the
                // six digits.
                const int micro = static_cast<int>(static_cast<double>(fraction) * 1e6);
                piece = "0." + textfmt::I(micro, 6, 6);
                // A point already written replaces the "0.": a quarter second after "SECONDS."
                // adds "250000", after a blank "0.250000".
                if (!out.empty() && out.back() == '.') piece = piece.substr(2);
                break;
            }
            case kMonthShort:
                piece = std::string(kMonthNames.substr(static_cast<std::size_t>(month - 1) * 9, 3));
                break;
            case kMonthLong:
                piece = std::string(trimmed(kMonthNames.substr(static_cast<std::size_t>(month - 1) * 9, 9)));
                break;
            default:
                MESSWRT(io, "Edit descriptor", word);
                FATALERR(io, "DTDPST", "Date/time edit descriptor unknown");
        }
        append(piece);
        previous = d;
        const std::size_t literalEnd = k + 1 < words.size() ? words[k + 1].first : upper.size();
        append(std::string_view(upper).substr(words[k].second, literalEnd - words[k].second));
    }
    text = out;
}

void SYSDATETIME(DateTimeFields& fields) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm counts years from 1900 and months from 0.
    fields = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
              local.tm_hour,        local.tm_min,     local.tm_sec};
}

}  // namespace orvan::datafile
