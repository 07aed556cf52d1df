#pragma once
// Date/time values of the data files: the serial day number (1 January 1900 at 00:00 = 1.0)
// plus the time of day as a fraction of a day. Valid dates run from 1 January 0001 (-693594)
// up to, not including, 1 January 10000 (2958465). Day number 0 with a time stands for a time
// of day alone.
#include <array>
#include <string>
#include <string_view>

#include "datafile/io_state.hpp"
#include "core/dates.hpp"

namespace orvan::datafile {

// Calendar fields of a date/time value: year, month, day, hour, minute, second.
using DateTimeFields = std::array<int, 6>;

// Serial day number of a date (y, m, d) of the Gregorian calendar.
int serialDayNumber(int year, int month, int day);
// The Gregorian leap-year rule of the calendar utilities.
using orvan::isLeapYear;

// Fields and a fraction of a second (0 <= fraction < 1) to a value. A year, month and day of 0
// give a time of day alone; the hour has no upper limit (24 hours add a day).
void DTARDP(IoState& io, const DateTimeFields& fields, float fraction, double& value);
// A value to its fields and fraction of a second; a value less than a millionth of a second
// before a full second is taken as that second. Before a stop the fields and fraction are 0.
void DTDPAR(IoState& io, double value, DateTimeFields& fields, float& fraction);
// Formats a value by a template of descriptors (YEAR, MONTH, DAY, HOUR, MINUTE, SECONDS,
// FSECONDS, MONTHST, MONTHLT, or any prefix that names one) and literal text between them, for
// instance "DAY-MONTHST-YEAR HOUR:MIN:SEC" gives 05-Mar-2003 09:07:02. `declaredLength` is the
// room of the output text; `text` receives the result without trailing blanks.
void DTDPST(IoState& io, std::string_view format, double value, std::string& text, int declaredLength = 80);
// The current local date and time of the system clock (whole seconds).
void SYSDATETIME(DateTimeFields& fields);

}  // namespace orvan::datafile
