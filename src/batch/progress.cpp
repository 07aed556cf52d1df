/*
 * Builds the progress line from counts and times and writes it over the last one on a terminal, or
 * as a new line elsewhere. Calls to update that come too soon are dropped, while note and finish
 * write at once. The text kept for the terminal line lets a note erase it and draw it again below.
 */
#include "batch/progress.hpp"

#include <cmath>
#include <cstdio>

namespace orvan::batch {

std::string clockText(double seconds) {
    // Rounding comes before the split into units, so 59.6 s becomes 60 and shows as 1:00, not
    // 0:60.
    const long long s = seconds > 0.0 ? std::llround(seconds) : 0;
    char buffer[40];
    if (s >= 3600)
        std::snprintf(buffer, sizeof buffer, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(buffer, sizeof buffer, "%lld:%02lld", s / 60, s % 60);
    return buffer;
}

std::string progressText(std::size_t done, std::size_t total, std::size_t failed, double elapsedSeconds) {
    std::string text = std::to_string(done) + "/" + std::to_string(total) + " done, " +
                       std::to_string(failed) + " failed, " + clockText(elapsedSeconds) + " elapsed";
    if (done > 0 && done < total) {
        // With 12 of 64 done after 3 s, this is 3 / 12 * 52 = 13 s.
        const double left = elapsedSeconds / static_cast<double>(done) * static_cast<double>(total - done);
        text += ", about " + clockText(left) + " left";
    }
    return text;
}

Progress::Progress(std::ostream& out, bool terminal, std::size_t total, Clock::time_point start)
    : out_(out), terminal_(terminal), total_(total), start_(start), lastShown_(start) {}

void Progress::update(std::size_t done, std::size_t failed, Clock::time_point now, bool force) {
    const bool secondPassed = now - lastShown_ >= std::chrono::seconds(1);
    if (!force && !secondPassed) return;
    // Plain lines only when something has changed, so that a log does not fill with copies.
    if (!terminal_ && !force && shownOnce_ && done == lastDone_) return;
    const double elapsed = std::chrono::duration<double>(now - start_).count();
    show(progressText(done, total_, failed, elapsed));
    // Moves only when a line is written, so after a quiet spell the next ended case shows at the
    // next call.
    lastShown_ = now;
    lastDone_ = done;
    shownOnce_ = true;
}

void Progress::note(const std::string& line) {
    clearLine();
    out_ << line << "\n";
    if (terminal_ && !current_.empty()) out_ << current_;
    out_.flush();
}

void Progress::finish(std::size_t done, std::size_t failed, Clock::time_point now) {
    const double elapsed = std::chrono::duration<double>(now - start_).count();
    show(progressText(done, total_, failed, elapsed));
    if (terminal_) out_ << "\n";
    current_.clear();
    out_.flush();
}

void Progress::show(const std::string& text) {
    const std::string line = "orvan batch: " + text;
    if (terminal_) {
        // The escape sequence erases what a longer earlier line would leave behind.
        out_ << "\r" << line << "\033[K";
        current_ = line;
    } else {
        out_ << line << "\n";
    }
    out_.flush();
}

void Progress::clearLine() {
    if (terminal_ && !current_.empty()) out_ << "\r\033[K";
}

}  // namespace orvan::batch
