#pragma once
// Progress of a batch on standard error: cases done of the total, failures so far, time
// elapsed and the estimated time left. On a terminal one line is rewritten in place; otherwise
// plain lines are written, at most one a second and only when a case has ended since the last.
#include <chrono>
#include <cstddef>
#include <ostream>
#include <string>

namespace orvan::batch {

// "h:mm:ss", or "m:ss" under an hour.
std::string clockText(double seconds);

// The progress text, e.g. "12/64 done, 1 failed, 0:03 elapsed, about 0:13 left". The time left
// is the mean time per case so far times the cases still to do; it is left out before the first
// case has ended and when none is left.
std::string progressText(std::size_t done, std::size_t total, std::size_t failed, double elapsedSeconds);

class Progress {
  public:
    using Clock = std::chrono::steady_clock;

    Progress(std::ostream& out, bool terminal, std::size_t total, Clock::time_point start);

    // Shows the state when a second has passed since the last line (or `force`).
    void update(std::size_t done, std::size_t failed, Clock::time_point now, bool force = false);
    // A line of its own (the report of a failed case), above the progress line on a terminal.
    void note(const std::string& line);
    // Ends the progress display (the final line stays on the terminal).
    void finish(std::size_t done, std::size_t failed, Clock::time_point now);

  private:
    void show(const std::string& text);
    void clearLine();

    std::ostream& out_;
    bool terminal_;
    std::size_t total_;
    Clock::time_point start_;
    Clock::time_point lastShown_;
    bool shownOnce_ = false;
    std::size_t lastDone_ = 0;
    std::string current_;  // the progress text on the terminal line, empty when none
};

}  // namespace orvan::batch
