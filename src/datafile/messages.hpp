#pragma once
// Message system of the data-file library: informative messages, warnings and fatal errors,
// sent to the screen and/or the run's log as the message settings say, and the console
// questions of the library. A fatal error ends the run by throwing orvan::Stop after its
// texts have been written and every open file has been flushed.
#include <string>
#include <string_view>

#include "datafile/io_state.hpp"

namespace orvan::datafile {

// Initialises the message system. With a log on unit 0 the defaults stay (screen on, log off);
// with a log unit that is not open the file "DORVIK.LOG" is created on it.
void MESSINI(IoState& io, bool toScreen, bool toLog, int logUnit);
// The current settings: screen on, log off, unit 0 until MESSINI has set them.
void MESSTA(const IoState& io, bool& toScreen, bool& toLog, int& logUnit);
// One informative line: " module: message" (" module" without a message).
void MESSWRT(IoState& io, std::string_view module, std::string_view message);
// One warning line: " WARNING from module: message".
void WARNING(IoState& io, std::string_view module, std::string_view message);
// Writes the error texts, reads one line from the console when screen output is on (the user
// presses Enter), gives a short notice on the console when it is off, flushes every open file
// and throws orvan::Stop.
[[noreturn]] void FATALERR(IoState& io, std::string_view module, std::string_view message);

// Named registry of codes: task 1 stores `code` under `key`, task 2 returns it (0 for an unknown
// key). Keys are taken in upper case, cut or padded to 6 characters; at most 10 keys.
void AMBUSY(IoState& io, int task, std::string_view key, int& code);

// One line to the screen (when on) and to the log (when on and open), without trailing blanks
// removed; used by the message calls and by reports that go where the messages go.
void writeMessageLine(IoState& io, std::string_view line);

// Asks a question on the console: the question and its default answer in a field of 50 columns,
// then ": "; returns the answer without trailing blanks, or the default for an empty answer.
// End of input on the console stops the run.
std::string askConsole(IoState& io, std::string_view question, std::string_view defaultAnswer);

// Flushes every open file of the unit table, so that a stop leaves only whole lines behind.
void flushAllUnits(IoState& io);

// FATALERR with the given text carried by the Stop (for callers whose screen and log texts are
// the short forms of FATALERR but who want a stop message that names the cause).
[[noreturn]] void fatalStop(IoState& io, std::string_view module, std::string_view message,
                            const std::string& stopText, const std::string& located = {});

}  // namespace orvan::datafile
