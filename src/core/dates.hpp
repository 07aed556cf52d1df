#pragma once
// Calendar arithmetic on (day number, year) dates, interpolation in input tables, interval
// search, clamping and the justification of fixed-length texts. Pure functions without state.
#include <span>
#include <string>

namespace orvan {

// Gregorian leap year: divisible by 400, or by 4 and not by 100.
bool isLeapYear(int year);
// Number of days of the year: 365 or 366.
inline int daysInYear(int year) {
    return isLeapYear(year) ? 366 : 365;
}

// Day number of a date: first day of the month + day - 1 (any day value is accepted).
int DATONR(int year, int month, int day);
// Month and day of a day number; a day number beyond the year yields a day beyond 31 December.
void NRTODA(int year, int daynr, int& month, int& day);
// Days from (day1, year1) to (day2, year2); negative when date 2 lies before date 1.
int FROMTO(int day1, int year1, int day2, int year2);

// Linear interpolation in a table x1,y1,x2,y2,... of n values (n/2 pairs), constant beyond
// both ends; the first x lower than its predecessor ends the table.
double AFGEN(std::span<const double> table, int n, double x);
// Index 1..n of the last value at or below x within the increasing part of the list.
int STEPNR(std::span<const double> list, int n, double x);
// xmin if x < xmin, otherwise min(x, xmax).
inline double LIMITR8(double xmin, double xmax, double x) {
    return x < xmin ? xmin : (x < xmax ? x : xmax);
}

// Move a fixed-length text to its first (SHIFTL) or last (SHIFTR) position, blank-filling.
void SHIFTL(std::string& text);
void SHIFTR(std::string& text);
// Classify an 80-character line: all blank, or a comment (first non-blank is '*' or '!').
void ANALIN(const std::string& line, bool& isblank, bool& iscomment);

}  // namespace orvan
