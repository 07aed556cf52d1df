#pragma once
// A fault of the input, located for the user: the file as its reader names it, the line, the
// keyword, the value as read, what is wrong and what to write instead. Every message about bad
// input is built here, in one form:
//
//     FILE:LINE: KEYWORD = VALUE PROBLEM; REMEDY      (a value of a keyword)
//     FILE:LINE: KEYWORD: PROBLEM; REMEDY             (a keyword without a value to show)
//     FILE:LINE: PROBLEM; REMEDY                      (no keyword)
//
// with ":LINE" left out when the fault has no line (a keyword absent from the file) and
// "; REMEDY" when there is nothing to suggest.
#include <string>
#include <string_view>
#include <vector>

namespace orvan::datafile {

struct IoState;

struct InputFault {
    std::string file;     // as the reader names it, for instance "topsoil.sol"
    int line = 0;         // line of the file, 0 when none applies
    std::string keyword;  // lower case as the user writes it; empty for a fault of the file
    std::string value;    // the value as read; empty when none is shown
    std::string problem;  // "is outside 0.01 .. 10000 (saturated conductivity, cm/d)"
    std::string remedy;   // "write a value from 0.01 to 10000"; empty when none
};

// The one-line text of a fault.
std::string faultText(const InputFault& fault);

// Where the faults of a check are gathered while it reads on: with `collecting` set, a fault
// that a reader can step over is recorded here instead of stopping the run.
struct FaultCollector {
    bool collecting = false;
    std::vector<InputFault> faults;
    // A file whose reading went on past a fault that steers what is read next (a switch, a
    // count, an absent keyword): its later faults may follow from that one and are not kept.
    std::string dependentFile;
};

// A number as the messages show it: the shortest text that reads back to the same double
// ("0.01", "10000", "1e+10"), for a value read with at least one decimal ("-15.0").
std::string faultNumber(double value, bool asValue = false);
std::string faultNumber(long long value);

// The range of a number and its remedy: problem "is outside MIN .. MAX (WHAT)" and remedy
// "write a value from MIN to MAX" ("is not MIN", "write MIN" for a range of one value).
InputFault rangeFault(std::string file, int line, std::string keyword, std::string value,
                      const std::string& min, const std::string& max, std::string_view what);

// Writes the fault where the user sees it: the text on the screen, and " ERROR in ROUTINE: "
// and the text in the log when it is open (" ERROR: " without a routine). Nothing stops here.
void showFault(IoState& io, std::string_view routine, const InputFault& fault);

// True when the fault was recorded by a collecting check (the caller reads on); false when the
// caller is to stop on it. `steers` marks a fault after which the rest of the file's reading may
// depend on it.
bool collectFault(IoState& io, const InputFault& fault, bool steers = false);

}  // namespace orvan::datafile
