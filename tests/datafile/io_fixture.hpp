#pragma once
// A fresh run directory with an IoState whose console is a pair of string streams.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "datafile/io_state.hpp"
#include "support/located_lines.hpp"
#include "support/temp_dir.hpp"

namespace orvan::datafile::testing {

class IoFixture : public ::testing::Test {
  public:
    ~IoFixture() override { io.reset(); }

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
    // The console output as lines, without the located messages of stops.
    std::vector<std::string> consoleLines() const {
        std::vector<std::string> lines;
        std::istringstream s(out.str());
        for (std::string l; std::getline(s, l);) lines.push_back(l);
        return orvan::testing::withoutLocatedLines(lines);
    }

  private:
    orvan::testing::TempDir tempDir_;

  public:
    std::filesystem::path dir = tempDir_.path();  // the run directory of the test
    std::istringstream in;
    std::ostringstream out;
    std::unique_ptr<IoState> io;
};

}  // namespace orvan::datafile::testing
