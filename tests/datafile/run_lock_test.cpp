// The lock of a run directory: one holder at a time, the holder named, released at the end.
#include "datafile/run_lock.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "support/temp_dir.hpp"

namespace orvan::datafile {
namespace {

using Result = RunDirectoryLock::Result;

TEST(RunDirectoryLock, OneHolderAtATimeAndTheFileGoesWithTheLock) {
    orvan::testing::TempDir dir;
    RunDirectoryLock first, second;
    ASSERT_EQ(first.acquire(dir.path()), Result::Acquired);
    EXPECT_TRUE(first.held());
    EXPECT_EQ(dir.read(kRunLockFile), std::to_string(::getpid()) + "\n");

    std::string holder;
    EXPECT_EQ(second.acquire(dir.path(), &holder), Result::Busy);
    EXPECT_FALSE(second.held());
    EXPECT_EQ(holder, std::to_string(::getpid()));

    first.release();
    EXPECT_FALSE(dir.exists(kRunLockFile));
    {
        RunDirectoryLock scoped;
        EXPECT_EQ(scoped.acquire(dir.path()), Result::Acquired);
        EXPECT_EQ(second.acquire(dir.path()), Result::Busy);
    }
    // Released with the end of its holder.
    EXPECT_FALSE(dir.exists(kRunLockFile));
    EXPECT_EQ(second.acquire(dir.path()), Result::Acquired);
}

TEST(RunDirectoryLock, NoLockWhereNoFileCanBeMade) {
    orvan::testing::TempDir dir;
    RunDirectoryLock lock;
    EXPECT_EQ(lock.acquire(dir / "no-such-directory"), Result::Unavailable);
    EXPECT_FALSE(lock.held());
}

}  // namespace
}  // namespace orvan::datafile
