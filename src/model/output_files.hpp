#pragma once
// What every balance and profile writer shares: the context of the output day (file name
// parts, sub-run, clock), the unit and opened-flag each writer keeps between its calls, the
// opening of a writer's file on its first call, and the pieces of the data lines (the date
// fields, the rounded day number, lines with tab stops).
#include <string>
#include <string_view>

#include "datafile/io_state.hpp"

namespace orvan {
class Simulation;
}

namespace orvan::output {

// The values every writer needs besides the ones it prints.
struct OutputContext {
    std::string path;    // directory prefix of the run's files (may be blank)
    std::string outfil;  // base name of the output files of this sub-run
    int IRUN = 1;        // current sub-run
    int DAYNR = 1;       // day number of the current day in IYEAR
    int IYEAR = 2000;
    int DAYCUM = 0;  // day count since 1 January of the start year
    double T = 0.0;  // time since the start of the agricultural year (d)
    int sw1fil = 0;  // 1: one set of output files for all sub-runs
    int swscre = 0;  // screen output: 0 none, 1 cumulative balance, 2 progress line
};

// The context of the current day from the key settings and the clock.
OutputContext soilOutputContext(const Simulation& sim);

// Unit and opened-flag of one writer. `opened` false means: the next call opens the file.
struct OutputFileState {
    int unit = 0;
    bool opened = false;
    // Data lines written with a value too wide for its field (shown as asterisks), and the date
    // field of the first of them.
    int overflowLines = 0;
    std::string firstOverflowDate;
};

// Counts a data line of `file` that holds asterisks (a value too wide for its field).
void noteOverflow(OutputFileState& file, const std::string& line, const std::string& date);

// The files of the balance and profile writers of the soil part (owned by the simulation).
struct SoilOutputFiles {
    OutputFileState wba, inc, tep, vap, sba, bal;
};

// How a writer's call found its file.
enum class FileOpening {
    AlreadyOpen,  // the file was open from an earlier call of this sub-run: just write
    Opened,       // a new file was created: write its header lines first
    Continued,    // one file for all sub-runs, still open from an earlier sub-run: carry on in it
};

// File name of a writer: path without trailing blanks, outfil without leading or trailing
// blanks, then the extension.
std::string outputFileName(const OutputContext& ctx, std::string_view extension);

// Makes sure the writer's file is open before it writes. When the flag is set nothing happens.
// Otherwise, with sw1fil = 1 a file of the same name that is still open (the flags were cleared
// at the start of a sub-run while the files of the first one stayed open) is taken over, so the
// file goes on rather than being replaced; in every other case the file is created on a free
// unit of the output range, replacing an older file.
FileOpening openOutputFile(datafile::IoState& io, const OutputContext& ctx, std::string_view extension,
                           OutputFileState& file);

// Clears the units and flags (start of a sub-run with sw1fil = 0, or of the run): the next call
// of each writer opens its file.
void resetSoilOutputFiles(SoilOutputFiles& files);
// Closes every file of the writers that is open and clears its state (end of a sub-run with
// sw1fil = 0, end of the program with sw1fil = 1).
void closeSoilOutputFiles(datafile::IoState& io, SoilOutputFiles& files);

// T rounded to the nearest whole day, halves away from zero.
int roundedDay(double T);

// Day and month of the current day.
struct DayMonth {
    int day = 0;
    int month = 0;
};
DayMonth dayMonth(const OutputContext& ctx);

// The date field of the daily files: day in 3 columns, "/", month with 2 digits, "/", the year
// in 4 columns (" 1/03/2002").
std::string dateField(int day, int month, int year);

// A line built field by field, with tab stops: at(c) continues at column c (1-based), filling
// with blanks; writing left of the end overwrites what is there.
class ColumnLine {
  public:
    ColumnLine& at(int column);
    ColumnLine& put(std::string_view text);
    const std::string& str() const { return text_; }

  private:
    std::string text_;
    std::size_t position_ = 0;
};

// One line to the screen.
void writeScreenLine(datafile::IoState& io, std::string_view line);

}  // namespace orvan::output
