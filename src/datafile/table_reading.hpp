#pragma once
// Reading of the two kinds of input tables the readers share, with the checks that keep a table
// from being misread:
//
//   pair tables   x1, y1, x2, y2, ... read with the variable-length real-array call; the table
//                 holds exactly the values found (never zero padding, so a table whose last x
//                 is 0 or negative interpolates as written); the number of values must be even
//                 and the x values must not fall.
//   yearless dates  day and month lists (dd_..., mm_...) of a table over the agricultural year,
//                 turned into day indices of that year (1 on its first day; a month before fmay
//                 lies in the next calendar year); a day that does not exist in its month stops,
//                 except 29 February in a non-leap year, which is read as 1 March with a log
//                 line; the day indices must rise strictly.
//
// Every failed check stops the run (orvan::Stop) with a message located at the keyword and its
// value; a check that collects faults records it and reads on.
#include <string>
#include <string_view>
#include <vector>

namespace orvan::datafile {

class DataFileLibrary;

// Reads the pair table `name` (at most maxValues values, each within min..max) of the active
// data file on `unit`; `fileName` is the file's name for the messages.
std::vector<double> readPairTable(DataFileLibrary& sim, int unit, const std::string& fileName,
                                  std::string_view name, double min, double max, int maxValues);

// The agricultural year that yearless dates belong to: it starts on day agDay (day number of
// the year) of agYear; fmay is its first month.
struct AgriculturalYear {
    int agDay = 1;
    int agYear = 2000;
    int fmay = 1;
};

// Day index (1 = first day of the agricultural year) of a day of a month, the year following
// from fmay. The day must exist in that month.
int yearlessDayIndex(const AgriculturalYear& ag, int day, int month);

// Checks a day of a month of the lists ddName, mmName (their element `entry`, 0 when they hold
// one date) that falls in `year`: a day that does not exist in its month stops (a check reads on
// with the last day of that month); 29 February of a year that is not a leap year becomes 1 March,
// with a line in the log.
void checkYearlessDate(DataFileLibrary& sim, int unit, const std::string& fileName, const std::string& ddName,
                       const std::string& mmName, int year, int& day, int& month, int entry = 0);

// Reads the day list ddName and the month list mmName (as many months as days, at most
// maxDates) and returns their day indices.
std::vector<int> readYearlessDates(DataFileLibrary& sim, int unit, const std::string& fileName,
                                   const std::string& ddName, const std::string& mmName,
                                   const AgriculturalYear& ag, int maxDates);

}  // namespace orvan::datafile
