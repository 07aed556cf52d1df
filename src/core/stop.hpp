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
    // A stop on bad input also carries its message in the located form ("topsoil.sol:5:
    // cofgen3 = ..."), the one line to show a user.
    Stop(const std::string& message, std::string located)
        : std::runtime_error(message), located_(std::move(located)) {}

    // The located message, or the message itself when the stop has none.
    std::string summary() const { return located_.empty() ? std::string(what()) : located_; }

  private:
    std::string located_;
};

}  // namespace orvan
