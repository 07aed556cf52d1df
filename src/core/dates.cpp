/*
 * Converts between dates and day numbers by a table of month starts, looks values up in input
 * tables, and shifts or classifies fixed-width text. The date routines share one leap-year rule,
 * which adds a day from March on.
 */
#include "core/dates.hpp"

namespace orvan {

namespace {
constexpr int kFirstDayCommon[12] = {1, 32, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335};

int firstDayOfMonth(int year, int month) {
    return kFirstDayCommon[month - 1] + (month > 2 && isLeapYear(year) ? 1 : 0);
}
}  // namespace

bool isLeapYear(int year) {
    return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0);
}

int DATONR(int year, int month, int day) {
    return firstDayOfMonth(year, month) + day - 1;
}

void NRTODA(int year, int daynr, int& month, int& day) {
    month = 1;
    // Searching down from December finds the latest month that has begun; a day number below 1
    // matches none and stays in January with a day of 0 or less.
    for (int m = 12; m >= 1; --m) {
        if (firstDayOfMonth(year, m) <= daynr) {
            month = m;
            break;
        }
    }
    day = daynr - firstDayOfMonth(year, month) + 1;
}

int FROMTO(int day1, int year1, int day2, int year2) {
    int days = day2 - day1;
    for (int y = year1; y < year2; ++y) days += daysInYear(y);
    for (int y = year2; y < year1; ++y) days -= daysInYear(y);
    return days;
}

double AFGEN(std::span<const double> table, int n, double x) {
    if (x <= table[0]) return table[1];
    int pairs = n / 2;
    for (int p = 1; p < pairs; ++p) {
        double xp = table[2 * p], xprev = table[2 * p - 2];
        double yp = table[2 * p + 1], yprev = table[2 * p - 1];
        // Tested before interpolating, so zeros that fill an unused tail end the table: with x
        // values 0, 10, 0 and x = 15 the y at 10 is returned.
        if (xp < xprev) return yprev;
        // The preceding x values are below x here, so two equal neighbours cannot reach this
        // division.
        if (xp >= x) return yprev + (yp - yprev) * (x - xprev) / (xp - xprev);
    }
    return table[2 * pairs - 1];
}

int STEPNR(std::span<const double> list, int n, double x) {
    if (x <= list[0]) return 1;
    for (int i = 1; i <= n - 1; ++i) {
        if (list[i] > x) return i;
        if (list[i] < list[i - 1]) return i;
    }
    return n;
}

void SHIFTL(std::string& text) {
    std::size_t lead = text.find_first_not_of(' ');
    if (lead == std::string::npos || lead == 0) return;
    text = text.substr(lead) + std::string(lead, ' ');
}

void SHIFTR(std::string& text) {
    std::size_t last = text.find_last_not_of(' ');
    if (last == std::string::npos || last + 1 == text.size()) return;
    std::size_t trail = text.size() - last - 1;
    text = std::string(trail, ' ') + text.substr(0, last + 1);
}

void ANALIN(const std::string& line, bool& isblank, bool& iscomment) {
    // Text that begins after column 80 is not seen, so such a line counts as blank.
    std::string l = line.substr(0, 80);
    l.resize(80, ' ');
    std::size_t first = l.find_first_not_of(' ');
    isblank = first == std::string::npos;
    iscomment = !isblank && (l[first] == '*' || l[first] == '!');
}

}  // namespace orvan
