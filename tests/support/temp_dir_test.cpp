// The directories of the tests: each new and empty, its own even within one process and test,
// under the system temporary directory but never that directory itself, and gone at the end.
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace orvan::testing {
namespace {

namespace fs = std::filesystem;

TEST(TempDir, EveryDirectoryIsNewEmptyAndRemovedAtTheEnd) {
    fs::path first, second, fromThread;
    {
        TempDir a;
        TempDir b;
        std::thread([&fromThread] {
            TempDir c;
            c.write("x.txt", "x");
            fromThread = c.path();
        }).join();
        first = a.path(), second = b.path();
        for (const fs::path& p : {first, second}) {
            EXPECT_TRUE(fs::is_directory(p)) << p;
            EXPECT_TRUE(fs::is_empty(p)) << p;
            EXPECT_EQ(p.parent_path(), fs::temp_directory_path()) << p;
            EXPECT_NE(p.filename().string().find("TempDir.EveryDirectoryIsNewEmptyAndRemovedAtTheEnd"),
                      std::string::npos)
                << p;
        }
        EXPECT_NE(first, second);
        EXPECT_NE(fromThread, first);
        EXPECT_NE(fromThread, second);
        EXPECT_FALSE(fs::exists(fromThread));

        a.write("sub.txt", "text\r\n");
        EXPECT_TRUE(a.exists("sub.txt"));
        EXPECT_EQ(a.read("sub.txt"), "text\r\n");
        EXPECT_EQ(a / "sub.txt", first / "sub.txt");
        EXPECT_FALSE(b.exists("sub.txt"));
        fs::create_directories(a / "deeper/still");
    }
    EXPECT_FALSE(fs::exists(first));
    EXPECT_FALSE(fs::exists(second));
}

}  // namespace
}  // namespace orvan::testing
