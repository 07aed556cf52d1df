/*
 * Turns keyword lists of a data file into checked vectors. Pair tables go from the library's array
 * call straight to the tests on their shape. Date lists take a longer path: days and months are
 * read, each entry gets a calendar year from the agricultural year, is checked and possibly
 * altered, and then becomes a day index; the order of the indices is tested last. Faults go to
 * faultInFile, and where that call returns, the code repairs the value or carries on with it.
 */
#include "datafile/table_reading.hpp"
#include "datafile/library.hpp"

#include "datafile/messages.hpp"
#include "datafile/rddata.hpp"
#include "datafile/reader_stop.hpp"
#include "core/dates.hpp"
#include "textfmt/fixed_format.hpp"

namespace orvan::datafile {

namespace {

// December is answered directly because the subtraction would need month 13. For February it takes
// the day number of 1 March minus that of 1 February: 60 - 32 = 28 in a common year.
int monthLength(int year, int month) {
    return month == 12 ? 31 : DATONR(year, month + 1, 1) - DATONR(year, month, 1);
}

// With agYear 2000 and fmay 10, months 10 to 12 fall in 2000 and months 1 to 9 in 2001. With fmay
// 1 no month is smaller, so the whole year stays in agYear.
int calendarYear(const AgriculturalYear& ag, int month) {
    return ag.agYear + (month < ag.fmay ? 1 : 0);
}

}  // namespace

std::vector<double> readPairTable(DataFileLibrary& sim, int unit, const std::string& fileName,
                                  std::string_view name, double min, double max, int maxValues) {
    std::vector<double> values(static_cast<std::size_t>(maxValues), 0.0);
    int count = 0;
    RDADOR(sim, name, min, max, values, count);
    // The buffer was sized for maxValues and filled with zeros; without this cut the unused tail
    // would look like extra (0, 0) pairs.
    values.resize(static_cast<std::size_t>(count));
    if (count % 2 != 0) {
        faultInFile(sim, unit, fileName,
                    "the table " + std::string(name) + " holds an odd number of values (" +
                        std::to_string(count) + "); it must hold pairs",
                    keywordFault(sim, name, "holds an odd number of values (" + std::to_string(count) + ")",
                                 "write the table as pairs of x and y values"));
        values.pop_back();  // a check reads on with the whole pairs
    }
    // Even positions hold the x values. At k = 4 the third pair is compared with the second, and
    // the fault points at entry 5 of the list. Equal neighbours pass, so a table may contain a
    // vertical step.
    for (int k = 2; k < static_cast<int>(values.size()); k += 2) {
        if (values[static_cast<std::size_t>(k)] < values[static_cast<std::size_t>(k - 2)]) {
            InputFault f = keywordFault(
                sim, name,
                "falls below the x value of the pair before (pair " + std::to_string(k / 2 + 1) + ")",
                "write the pairs with rising x values", k + 1);
            f.value = faultNumber(values[static_cast<std::size_t>(k)], true);
            faultInFile(sim, unit, fileName,
                        "the x values of table " + std::string(name) + " must not decrease (pair " +
                            std::to_string(k / 2 + 1) + ")",
                        f);
        }
    }
    return values;
}

int yearlessDayIndex(const AgriculturalYear& ag, int day, int month) {
    const int year = calendarYear(ag, month);
    // The 1 is added because the first day itself lies 0 days from the start. If the year starts
    // on 1 October 2001 (day 274), 1 January 2002 is 92 days later and gets index 93.
    return FROMTO(ag.agDay, ag.agYear, DATONR(year, month, day), year) + 1;
}

void checkYearlessDate(DataFileLibrary& sim, int unit, const std::string& fileName, const std::string& ddName,
                       const std::string& mmName, int year, int& day, int& month, int entry) {
    // This case has to come before the month-length test, which would otherwise treat 29 > 28 as a
    // fault. Day and month are changed through the references, so the caller must go on with the
    // altered values.
    if (month == 2 && day == 29 && !isLeapYear(year)) {
        WARNING(sim.io, "table reader",
                "29/2 of " + ddName + ", " + mmName + " in " + std::string(textfmt::trimRight(fileName)) +
                    " is read as 1/3 in " + std::to_string(year) + ", which is not a leap year");
        day = 1;
        month = 3;
    } else if (day > monthLength(year, month)) {
        // Only the upper end is tested here; readYearlessDates keeps days at 1 or more through the
        // limits it passes to RDAINR. For 31/4 the remedy names 1 to 30.
        InputFault f = keywordFault(
            sim, ddName,
            "with " + mmName + " " + std::to_string(month) + " gives the date " + std::to_string(day) + "/" +
                std::to_string(month) + ", which does not exist",
            "write a day of the month from 1 to " + std::to_string(monthLength(year, month)), entry);
        f.value = std::to_string(day);
        faultInFile(sim, unit, fileName,
                    "the date " + std::to_string(day) + "/" + std::to_string(month) + " of " + ddName + ", " +
                        mmName + " does not exist",
                    f);
        day = monthLength(year, month);  // a check reads on with the last day of the month
    }
}

std::vector<int> readYearlessDates(DataFileLibrary& sim, int unit, const std::string& fileName,
                                   const std::string& ddName, const std::string& mmName,
                                   const AgriculturalYear& ag, int maxDates) {
    std::vector<int> dd(static_cast<std::size_t>(maxDates), 0), mm(static_cast<std::size_t>(maxDates), 0);
    int count = 0;
    // The day list sets count and the month list is then read with that count, so the two calls
    // cannot change places.
    RDAINR(sim, ddName, 1, 31, dd, count);
    RDFINR(sim, mmName, 1, 12, mm, count);
    std::vector<int> days;
    days.reserve(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
        int day = dd[static_cast<std::size_t>(k)];
        int month = mm[static_cast<std::size_t>(k)];
        checkYearlessDate(sim, unit, fileName, ddName, mmName, calendarYear(ag, month), day, month, k + 1);
        days.push_back(yearlessDayIndex(ag, day, month));
    }
    // Equal indices are refused too, so a repeated date is a fault, as is 29/2 of a non-leap year
    // followed by 1/3. With fmay 10, month 10 followed by month 1 rises, while 1 followed by 10
    // does not.
    for (std::size_t k = 1; k < days.size(); ++k) {
        if (days[k] <= days[k - 1]) {
            const auto entry = static_cast<int>(k + 1);
            faultInFile(
                sim, unit, fileName,
                "the dates of " + ddName + ", " + mmName +
                    " must rise strictly through the agricultural year from month " +
                    std::to_string(ag.fmay) + " (entry " + std::to_string(entry) + ")",
                keywordFault(sim, ddName,
                             "with " + mmName + " gives a date that does not follow the one before it " +
                                 "in the agricultural year from month " + std::to_string(ag.fmay),
                             "write the dates in their order from the first month fmay on", entry));
        }
    }
    return days;
}

}  // namespace orvan::datafile
