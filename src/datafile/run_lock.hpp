#pragma once
// The lock of a run directory: one run at a time may use a directory, because every run there
// writes the same log, marker, final-state and scratch files. The lock is an advisory lock on
// the file "orvan.lck" in the directory, held from the start of the run to its end; the
// operating system drops it when the process ends in any way, so a run that was killed leaves
// no lock behind.
#include <filesystem>
#include <string>

namespace orvan::datafile {

inline constexpr const char* kRunLockFile = "orvan.lck";

class RunDirectoryLock {
  public:
    enum class Result {
        Acquired,     // this run holds the directory
        Busy,         // another run holds it
        Unavailable,  // no lock file can be made there (the run goes on and meets the real fault)
    };

    RunDirectoryLock() = default;
    RunDirectoryLock(const RunDirectoryLock&) = delete;
    RunDirectoryLock& operator=(const RunDirectoryLock&) = delete;
    ~RunDirectoryLock() { release(); }

    // Takes the lock of `dir` without waiting. With Busy, `holder` tells who holds it (the
    // process number written into the lock file), when known.
    Result acquire(const std::filesystem::path& dir, std::string* holder = nullptr);
    // Gives the lock up and removes the lock file; nothing when it is not held.
    void release() noexcept;
    bool held() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
    std::filesystem::path path_;
};

}  // namespace orvan::datafile
