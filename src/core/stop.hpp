#pragma once
// A stop of the run: a fatal input error, a consistency check of a reader, or a fatal error
// of the data-file library. The message has already been written to the screen and the log
// by the routine that stops; the program catches the exception at the top and exits non-zero.
#include <stdexcept>
#include <string>

namespace orvan {

class Stop : public std::runtime_error {
  public:
    explicit Stop(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace orvan
