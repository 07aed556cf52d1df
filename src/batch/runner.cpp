/*
 * Runs a list of cases as child processes, at most `jobs` at a time, and turns the end of each
 * into a result in list order. One loop in a single thread starts cases, waits for pipe output,
 * stop signals and time limits, and keeps the summary file current, so the shared state needs no
 * locks. A child's report and screen text gather while it runs; once both pipes are closed the
 * process is waited for, and its report, exit status and signal together decide the outcome.
 * Results of cases that could not start or were cancelled take the same last step, which does the
 * counting and announces failures.
 */
#include "batch/runner.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <set>
#include <sstream>

#include "batch/case_run.hpp"
#include "batch/progress.hpp"

namespace orvan::batch {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kScreenTailBytes = 4096;
// Also the index of the report pipe in the child's `sources` array, so the two must change
// together.
constexpr int kReportFd = 3;  // the descriptor a case writes its report to

double secondsBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// The last line of a screen text that holds more than blanks, without its leading blanks.
std::string lastLine(const std::string& text) {
    // Trailing blanks and carriage returns go too: "step 4\n  stopped \r\n\n" gives "stopped".
    // Text without a printable character gives an empty string.
    std::string last, line;
    std::istringstream in(text);
    while (std::getline(in, line)) {
        const auto first = line.find_first_not_of(" \r\t");
        if (first == std::string::npos) continue;
        const auto lastChar = line.find_last_not_of(" \r\t");
        last = line.substr(first, lastChar + 1 - first);
    }
    return last;
}

// The decimal digits of a non-negative number, for the child between fork and exec.
void writeCode(int fd, const char* prefix, int value) {
    // No allocation and no stdio, as neither may be used after a fork. The digits come out last
    // first and are copied back reversed: prefix "exec:" and value 13 give "exec:13\n". The buffer
    // has room for prefixes as short as the two used here.
    char buffer[32];
    std::size_t n = 0;
    for (const char* p = prefix; *p != '\0'; ++p) buffer[n++] = *p;
    char digits[12];
    int d = 0;
    do {
        digits[d++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0 && d < 11);
    while (d > 0) buffer[n++] = digits[--d];
    buffer[n++] = '\n';
    [[maybe_unused]] ssize_t ignored = ::write(fd, buffer, n);
}

// One started case. It has no destructor that frees anything: the descriptors are closed by `poll`
// when they reach their end, and the process is collected by `reap` before the entry is erased.
struct Running {
    std::size_t position = 0;
    pid_t pid = -1;
    int reportFd = -1;
    int screenFd = -1;
    std::string directoryKey;
    Clock::time_point start;
    ProcessEnd end;
};

// Reads what is there; false once the other end is closed.
bool drain(int fd, std::string& into, std::size_t keep) {
    // The descriptor must be non-blocking, or the read after the last available byte would hang
    // the whole batch. A read error other than "nothing there yet" counts as closed.
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            into.append(buffer, static_cast<std::size_t>(n));
            // Trimming waits until twice the limit is reached, so bytes are not shifted on every
            // read: with 4096 the text grows past 8192 and is then cut to its last 4096. A limit
            // of 0 keeps everything, as the report needs.
            if (keep > 0 && into.size() > 2 * keep) into.erase(0, into.size() - keep);
            continue;
        }
        if (n == 0) return false;
        if (errno == EINTR) continue;
        return errno == EAGAIN || errno == EWOULDBLOCK;
    }
}

// The -1 marks the descriptor as finished: `poll` stops watching it, and two of them make the case
// ready for `reap`.
void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// A key that is the same for two spellings of one directory.
std::string directoryKey(const std::filesystem::path& dir) {
    // Symbolic links are resolved, so a link and its target share a key. If that fails, only the
    // spelling is normalised.
    std::error_code ec;
    auto canonical = std::filesystem::weakly_canonical(dir, ec);
    return (ec ? dir.lexically_normal() : canonical).string();
}

// A case is known by its position in the list, which moves from `pending_` to `running_` to a
// filled entry of `results_`, or straight from the first to the last when it does not start. `run`
// is for one call: it empties the queue and moves the results out.
class BatchRun {
  public:
    BatchRun(const std::vector<BatchCase>& cases, const RunnerOptions& options, std::ostream& log)
        : cases_(cases),
          options_(options),
          results_(cases.size()),
          progress_(log, options.terminal, cases.size(), Clock::now()) {
        for (std::size_t i = 0; i < cases.size(); ++i) {
            pending_.push_back(i);
            directoryKeys_.push_back(directoryKey(cases[i].directory));
        }
    }

    std::vector<CaseResult> run();

  private:
    void launchWhatFits();
    bool launch(std::size_t position);
    void poll();
    void reap(Running& r);
    void record(std::size_t position, CaseResult result);
    void cancel(int signalNumber);
    void keepSummary(bool force);
    CaseResult blankResult(std::size_t position) const;

    // References, so the caller's list and options must outlive this object.
    const std::vector<BatchCase>& cases_;
    const RunnerOptions& options_;
    std::vector<std::optional<CaseResult>> results_;
    std::deque<std::size_t> pending_;
    std::vector<std::string> directoryKeys_;  // by position in the list
    std::vector<Running> running_;
    // Keys of the directories with a running case; two cases in one directory would work on the
    // same files, so the second waits.
    std::set<std::string> busyDirectories_;
    Progress progress_;
    std::size_t done_ = 0, failed_ = 0;
    int signalFd_ = -1;
    // The mask from before the batch blocked its stop signals; both the children and the end of
    // `run` go back to it.
    sigset_t previousMask_{};
    int cancelSignals_ = 0;
    bool summaryChanged_ = false;
    Clock::time_point nextSummary_ = Clock::now();
};

CaseResult BatchRun::blankResult(std::size_t position) const {
    const BatchCase& c = cases_[position];
    CaseResult r;
    r.index = c.index;
    r.directory = c.directoryText;
    r.baseName = c.baseName;
    return r;
}

std::vector<CaseResult> BatchRun::run() {
    // The batch takes its stop signals through a descriptor, so that it can stop its cases and
    // write the summary; the cases get the signal mask and dispositions of a fresh program.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGHUP);
    // Blocking comes first: a signal that is not blocked would take its normal action instead of
    // being read from the descriptor.
    sigprocmask(SIG_BLOCK, &stops, &previousMask_);
    signalFd_ = ::signalfd(-1, &stops, SFD_CLOEXEC | SFD_NONBLOCK);
    struct sigaction previousPipe {};
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    // With SIGPIPE ignored, writing to a log whose reader has gone fails with an error instead of
    // ending the batch before its summary is written.
    sigaction(SIGPIPE, &ignore, &previousPipe);

    const auto start = Clock::now();
    progress_.update(0, 0, start, true);
    for (;;) {
        // After a stop signal nothing new starts, but the loop goes on until the running cases
        // have ended.
        if (cancelSignals_ == 0) launchWhatFits();
        // With no case running no directory is busy, so whatever is still pending here was held
        // back by a stop.
        if (running_.empty()) break;
        poll();
        progress_.update(done_, failed_, Clock::now());
        keepSummary(false);
    }
    for (std::size_t position : pending_) {
        CaseResult r = blankResult(position);
        r.outcome = Outcome::cancelled;
        r.message = "not started: the batch was stopped";
        record(position, r);
    }
    pending_.clear();
    keepSummary(true);
    progress_.finish(done_, failed_, Clock::now());

    closeFd(signalFd_);
    // The mask is restored last; a stop signal that arrived after the final read is still pending
    // and takes its usual effect then.
    sigaction(SIGPIPE, &previousPipe, nullptr);
    sigprocmask(SIG_SETMASK, &previousMask_, nullptr);

    std::vector<CaseResult> results;
    // Each entry is filled by now: started cases were recorded as they ended, the others just
    // above.
    for (auto& r : results_) results.push_back(std::move(*r));
    return results;
}

void BatchRun::launchWhatFits() {
    while (running_.size() < static_cast<std::size_t>(options_.jobs)) {
        // The first case with a free directory goes next, so a later one may overtake. With two
        // jobs and cases in A, A, B, the first and third start, and the second follows when A is
        // free.
        auto next = std::find_if(pending_.begin(), pending_.end(), [&](std::size_t p) {
            return busyDirectories_.count(directoryKeys_[p]) == 0;
        });
        if (next == pending_.end()) return;
        const std::size_t position = *next;
        pending_.erase(next);
        // The return value is not needed: a case that fails to start has already been recorded and
        // takes up no slot, so the loop simply tries the next.
        launch(position);
    }
}

bool BatchRun::launch(std::size_t position) {
    const BatchCase& c = cases_[position];
    // Checked at launch rather than when the batch begins, since an earlier case may take long
    // enough for the directory to change.
    if (auto reason = unusableDirectory(c.directory)) {
        CaseResult r = blankResult(position);
        r.outcome = Outcome::missing;
        r.message = *reason;
        record(position, r);
        return false;
    }
    int report[2], screen[2];
    // Close-on-exec keeps these ends out of other cases' programs. A write end held open elsewhere
    // would delay the end-of-file by which `poll` recognises that this case is over.
    if (::pipe2(report, O_CLOEXEC) != 0) {
        CaseResult r = blankResult(position);
        r.outcome = Outcome::stopped;
        r.message = std::string("cannot start the run: ") + std::strerror(errno);
        record(position, r);
        return false;
    }
    if (::pipe2(screen, O_CLOEXEC) != 0) {
        ::close(report[0]);
        ::close(report[1]);
        CaseResult r = blankResult(position);
        r.outcome = Outcome::stopped;
        r.message = std::string("cannot start the run: ") + std::strerror(errno);
        record(position, r);
        return false;
    }
    // Everything the child needs is made before the fork: between fork and exec it only calls
    // functions that are safe there.
    const std::string program = options_.program.string();
    const std::string directory = c.directory.string();
    std::vector<std::string> args = {"orvan",    "batch",       "--run-case",
                                     c.baseName, "--report-fd", std::to_string(kReportFd)};
    // The pointers lead into the strings of `args`, which must not change from here to the exec.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid == 0) {
        ::sigprocmask(SIG_SETMASK, &previousMask_, nullptr);
        ::signal(SIGPIPE, SIG_DFL);
        const int devnull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        // Standard input from /dev/null, the screen into one pipe, the report on descriptor 3:
        // each source is first moved above the targets, so that no target overwrites a source.
        const int sources[4] = {devnull, screen[1], screen[1], report[1]};
        int moved[4];
        // The floor of 10 lies above the targets 0 to 3. It also rules out a `dup2` of a
        // descriptor onto itself, which would leave close-on-exec set; a real copy has it cleared,
        // so just these four survive the exec.
        for (int i = 0; i < 4; ++i) moved[i] = sources[i] < 0 ? -1 : ::fcntl(sources[i], F_DUPFD_CLOEXEC, 10);
        for (int i = 0; i < 4; ++i)
            if (moved[i] >= 0) ::dup2(moved[i], i);
        // The exec comes after this, so a relative program path would be looked up from the case's
        // directory, not the batch's.
        if (::chdir(directory.c_str()) != 0) {
            // The prefix together with status 127 is what `classifyEnd` looks for; the error
            // number travels as text behind it.
            writeCode(kReportFd, "chdir:", errno);
            ::_exit(127);
        }
        ::execv(program.c_str(), argv.data());
        writeCode(kReportFd, "exec:", errno);
        ::_exit(127);
    }
    ::close(report[1]);
    ::close(screen[1]);
    if (pid < 0) {
        const int error = errno;
        ::close(report[0]);
        ::close(screen[0]);
        CaseResult r = blankResult(position);
        r.outcome = Outcome::stopped;
        r.message = std::string("cannot start the run: ") + std::strerror(error);
        record(position, r);
        return false;
    }
    ::fcntl(report[0], F_SETFL, O_NONBLOCK);
    ::fcntl(screen[0], F_SETFL, O_NONBLOCK);
    // From here the entry in `running_` answers for the process and for both read ends.
    Running r;
    r.position = position;
    r.pid = pid;
    r.reportFd = report[0];
    r.screenFd = screen[0];
    r.directoryKey = directoryKeys_[position];
    r.start = Clock::now();
    busyDirectories_.insert(r.directoryKey);
    running_.push_back(std::move(r));
    return true;
}

void BatchRun::poll() {
    std::vector<pollfd> fds;
    std::vector<std::pair<std::size_t, bool>> owner;  // running index, report (true) or screen
    fds.push_back({signalFd_, POLLIN, 0});
    // A filler for the signal descriptor, so that `owner[k]` belongs to `fds[k]`.
    owner.emplace_back(0, false);
    for (std::size_t i = 0; i < running_.size(); ++i) {
        if (running_[i].reportFd >= 0) {
            fds.push_back({running_[i].reportFd, POLLIN, 0});
            owner.emplace_back(i, true);
        }
        if (running_[i].screenFd >= 0) {
            fds.push_back({running_[i].screenFd, POLLIN, 0});
            owner.emplace_back(i, false);
        }
    }
    // Wake up for the progress line and for the earliest time limit.
    const auto now = Clock::now();
    double wait = 1.0;
    if (options_.timeoutSeconds) {
        for (const Running& r : running_)
            if (!r.end.timedOut)
                wait = std::min(wait, *options_.timeoutSeconds - secondsBetween(r.start, now));
    }
    // The extra millisecond makes up for the cut to whole ones, which could wake the loop just
    // short of the limit. With a limit of 10 s and a run started 9.5 s ago the wait is 501 ms; an
    // overdue run gives 1 ms.
    const int timeoutMs = static_cast<int>(std::clamp(wait, 0.0, 1.0) * 1000.0) + 1;
    const int ready = ::poll(fds.data(), fds.size(), timeoutMs);
    if (ready < 0 && errno != EINTR) return;

    if (ready > 0) {
        if (fds[0].revents != 0) {
            signalfd_siginfo info{};
            while (::read(signalFd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info))
                cancel(static_cast<int>(info.ssi_signo));
        }
        for (std::size_t k = 1; k < fds.size(); ++k) {
            // Any event counts, not just data: a closed pipe with nothing left in it reports a
            // hang-up, and the read then finds the end.
            if (fds[k].revents == 0) continue;
            Running& r = running_[owner[k].first];
            if (owner[k].second) {
                if (!drain(r.reportFd, r.end.report, 0)) closeFd(r.reportFd);
            } else if (!drain(r.screenFd, r.end.screenTail, kScreenTailBytes)) {
                closeFd(r.screenFd);
            }
        }
    }
    if (options_.timeoutSeconds) {
        const auto later = Clock::now();
        for (Running& r : running_) {
            if (!r.end.timedOut && secondsBetween(r.start, later) >= *options_.timeoutSeconds) {
                // Set once, so the run is killed a single time and no longer shortens the wait. It
                // stays in `running_` until its pipes close like those of any other.
                r.end.timedOut = true;
                ::kill(r.pid, SIGKILL);
            }
        }
    }
    // A process whose descriptors are both closed has ended (or is about to).
    for (std::size_t i = 0; i < running_.size();) {
        if (running_[i].reportFd < 0 && running_[i].screenFd < 0) {
            reap(running_[i]);
            busyDirectories_.erase(running_[i].directoryKey);
            // Erasing shifts later entries down, so the index stays put. This has to follow the
            // reading loop, which uses the indexes stored in `owner`.
            running_.erase(running_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

void BatchRun::reap(Running& r) {
    int status = 0;
    // May block briefly, as the pipes can close a moment before the process is gone.
    while (::waitpid(r.pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) r.end.exitStatus = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) r.end.signal = WTERMSIG(status);
    // Set for each case that ends after a stop signal, but it matters only if a signal ended the
    // process; one that still exits by itself is judged by its exit status.
    r.end.cancelled = cancelSignals_ > 0;
    CaseResult result = blankResult(r.position);
    result.wallSeconds = secondsBetween(r.start, Clock::now());
    classifyEnd(r.end, options_.timeoutSeconds.value_or(0.0), result);
    record(r.position, std::move(result));
}

void BatchRun::record(std::size_t position, CaseResult result) {
    ++done_;
    if (result.outcome != Outcome::completed) {
        // Interrupted and cancelled cases count as failed too, though cancelled ones get no line
        // of their own: after a stop there could be one for each case left in the list.
        ++failed_;
        if (result.outcome != Outcome::cancelled) {
            std::string line = "orvan batch: case " + std::to_string(result.index) + " (" + result.directory;
            if (result.baseName != "orvan") line += " " + result.baseName;
            line += ") " + std::string(outcomeName(result.outcome));
            if (result.exitStatus) line += ", exit status " + std::to_string(*result.exitStatus);
            if (!result.message.empty()) line += ": " + result.message;
            progress_.note(line);
        }
    }
    results_[position] = std::move(result);
    summaryChanged_ = true;
}

void BatchRun::cancel(int signalNumber) {
    // The first signal asks the cases to end with SIGTERM; any later one, of whichever kind, kills
    // them.
    ++cancelSignals_;
    if (cancelSignals_ == 1)
        progress_.note(std::string("orvan batch: ") + strsignal(signalNumber) +
                       ": stopping the running cases, starting no more (again to kill them)");
    for (const Running& r : running_) ::kill(r.pid, cancelSignals_ == 1 ? SIGTERM : SIGKILL);
}

// The summary is rewritten whole, at most once a second, and for a long list no sooner than 50
// times the time its last writing took, so that keeping it costs at most some 2 % of the batch.
void BatchRun::keepSummary(bool force) {
    if (options_.summaryFile.empty() || !summaryChanged_) return;
    const auto now = Clock::now();
    if (!force && now < nextSummary_) return;
    std::vector<std::vector<std::string>> rows;
    // Cases without a result yet are left out; the rest appear in list order, whatever order they
    // ended in.
    for (const auto& r : results_)
        if (r) rows.push_back(summaryFields(*r));
    rows = withKeptRows(options_.keptRows, std::move(rows));
    try {
        writeSummaryFile(options_.summaryFile, rows);
    } catch (const UsageError& e) {
        progress_.note(std::string("orvan batch: ") + e.what());
    }
    summaryChanged_ = false;
    const auto written = Clock::now();
    // Writing for 0.2 s puts the next one off by 10 s; writing for 10 ms would give 0.5 s, so the
    // minimum of 1 s holds.
    nextSummary_ = written + std::max<Clock::duration>(std::chrono::seconds(1), 50 * (written - now));
}

}  // namespace

// The report supplies figures and message first; then a signal outranks the exit status, and both
// may replace the message.
void classifyEnd(const ProcessEnd& end, double timeoutSeconds, CaseResult& result) {
    CaseReport report;
    const bool reported = decodeReport(end.report, report);
    if (reported) {
        // A case that stopped before its first time step did not run: its counts and balance
        // error stay empty rather than 0.
        if (report.simulatedDays > 0 || report.timeSteps > 0) {
            result.simulatedDays = report.simulatedDays;
            result.timeSteps = report.timeSteps;
            result.balanceError = report.balanceError;
            if (report.largestBalanceError) {
                result.unconvergedSteps = report.unconvergedSteps;
                result.largestBalanceError = report.largestBalanceError;
            }
        }
        result.message = report.message;
        result.subRuns = report.subRuns;
    }
    if (end.signal) {
        // The shell's convention: a case killed by SIGKILL (9) gets 137.
        result.exitStatus = 128 + *end.signal;
        // The time limit is tested before the stop of the batch, so a case to which both apply
        // counts as timed out.
        if (end.timedOut) {
            result.outcome = Outcome::timeout;
            char limit[32];
            std::snprintf(limit, sizeof limit, "%g", timeoutSeconds);
            result.message = std::string("killed after the time limit of ") + limit + " s";
        } else if (end.cancelled) {
            result.outcome = Outcome::cancelled;
            result.message = "stopped with the batch";
        } else {
            result.outcome = Outcome::crashed;
            result.message = std::string("killed by signal ") + std::to_string(*end.signal) + " (" +
                             strsignal(*end.signal) + ")";
            if (const std::string screen = lastLine(end.screenTail); !screen.empty())
                result.message += "; last screen line: " + screen;
        }
        return;
    }
    const int status = end.exitStatus.value_or(-1);
    result.exitStatus = status;
    if (!reported && status == 127 && end.report.starts_with("chdir:")) {
        result.outcome = Outcome::missing;
        // The case itself never ran, so 127 would not be its own status.
        result.exitStatus.reset();
        result.message = std::string("cannot enter the run directory: ") +
                         std::strerror(std::atoi(end.report.c_str() + 6));
        return;
    }
    if (!reported && status == 127 && end.report.starts_with("exec:")) {
        result.outcome = Outcome::stopped;
        result.message =
            std::string("cannot start the program: ") + std::strerror(std::atoi(end.report.c_str() + 5));
        return;
    }
    result.outcome = status == 0 ? Outcome::completed : status == 1 ? Outcome::interrupted : Outcome::stopped;
    if (!reported && status == 0) {
        // A normal exit that sent no report is not taken for a completed run.
        result.outcome = Outcome::stopped;
        result.message = "the run ended without reporting";
    }
    // Without a message from the report, the last screen line is the best hint at the cause; a
    // completed case needs none.
    if (result.message.empty() && result.outcome != Outcome::completed)
        result.message = lastLine(end.screenTail);
}

std::optional<std::string> unusableDirectory(const std::filesystem::path& dir) {
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0) return std::string("run directory not found: ") + std::strerror(errno);
    if (!S_ISDIR(st.st_mode)) return std::string("not a directory");
    // Execute permission on a directory is what allows entering it.
    if (::access(dir.c_str(), R_OK | X_OK) != 0)
        return std::string("cannot read the run directory: ") + std::strerror(errno);
    return std::nullopt;
}

std::vector<CaseResult> runCases(const std::vector<BatchCase>& cases, const RunnerOptions& options,
                                 std::ostream& log) {
    BatchRun batch(cases, options, log);
    return batch.run();
}

}  // namespace orvan::batch
