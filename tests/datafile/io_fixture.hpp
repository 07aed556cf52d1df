#pragma once
// A fresh run directory with an IoState whose console is a pair of string streams.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "datafile/io_state.hpp"

namespace orvan::datafile::testing {

class IoFixture : public ::testing::Test {
  public:
    IoFixture() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string tag = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : tag)
            if (c == '/') c = '_';
        dir = std::filesystem::temp_directory_path() /
              ("orvan_io_" + tag + "_" + std::to_string(::getpid()) + "_" +
               std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    ~IoFixture() override {
        io.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // A new IoState whose console answers with `answers`.
    IoState& makeIo(const std::string& answers = "") {
        in.str(answers);
        in.clear();
        out.str("");
        io = std::make_unique<IoState>(dir, in, out);
        return *io;
    }

    void writeFile(const std::string& name, const std::string& text) {
        std::ofstream f(dir / name, std::ios::binary);
        f << text;
    }
    std::string readFile(const std::string& name) const {
        std::ifstream f(dir / name, std::ios::binary);
        std::ostringstream s;
        s << f.rdbuf();
        return s.str();
    }
    // The console output as lines.
    std::vector<std::string> consoleLines() const {
        std::vector<std::string> lines;
        std::istringstream s(out.str());
        for (std::string l; std::getline(s, l);) lines.push_back(l);
        return lines;
    }

  public:
    std::filesystem::path dir;
    std::istringstream in;
    std::ostringstream out;
    std::unique_ptr<IoState> io;
};

}  // namespace orvan::datafile::testing
