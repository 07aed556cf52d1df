#pragma once
// The directory of one test: new and empty at the start, unique per process and test, removed
// with everything in it at the end of the test. Every test that writes files writes them here.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/unique_directory.hpp"

namespace orvan::testing {

// The name of the running test ("Suite.Name"), "orvan" outside a test.
inline std::string currentTestName() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return info ? std::string(info->test_suite_name()) + "." + info->name() : std::string("orvan");
}

class TempDir {
  public:
    TempDir() : dir_(currentTestName()) {}

    const std::filesystem::path& path() const { return dir_.path(); }
    std::filesystem::path operator/(const std::string& name) const { return dir_.path() / name; }

    void write(const std::string& name, const std::string& text) const {
        std::ofstream out(dir_.path() / name, std::ios::binary);
        out << text;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(dir_.path() / name, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(dir_.path() / name); }

  private:
    UniqueDirectory dir_;
};

}  // namespace orvan::testing
