#pragma once
// A copy of the bundled example in a fresh directory, for the benchmarks that run it through
// the program.
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <random>
#include <sstream>
#include <string>

namespace orvan::bench {

// A copy of examples/bare_soil whose run ends on 31 December 2016: one sub-run, so the lists of
// files per sub-run keep their first entry.
class ExampleRunDir {
  public:
    // profileLine: a record appended to the profile file bare.pfd (none when empty).
    explicit ExampleRunDir(const std::string& profileLine = "") {
        std::random_device rd;
        dir_ = std::filesystem::temp_directory_path() / ("orvan_example_bench_" + std::to_string(rd()));
        const auto source =
            std::filesystem::path(__FILE__).parent_path().parent_path() / "examples" / "bare_soil";
        std::filesystem::copy(source, dir_, std::filesystem::copy_options::recursive);
        const auto keyFile = dir_ / "orvan.kfl";
        std::ostringstream text;
        std::ifstream in(keyFile);
        int edits = 0;
        for (std::string line; std::getline(in, line);) {
            if (line.starts_with("esrun")) {
                line = "esrun = 31-dec-2016";
                ++edits;
            }
            for (const char* list : {"irgfil", "calfil", "drfil", "bbcfil", "outfil"}) {
                const auto open = line.find('\'');
                const auto close = open == std::string::npos ? open : line.find('\'', open + 1);
                if (line.starts_with(list) && close != std::string::npos) {
                    // A one-element list is written with a repeat count.
                    line = line.substr(0, open) + "1*" + line.substr(open, close + 1 - open);
                    ++edits;
                }
            }
            text << line << "\n";
        }
        in.close();
        ok_ = edits == 6;
        std::ofstream(keyFile) << text.str();
        if (!profileLine.empty()) std::ofstream(dir_ / "bare.pfd", std::ios::app) << profileLine << "\n";
    }
    ~ExampleRunDir() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    ExampleRunDir(const ExampleRunDir&) = delete;
    ExampleRunDir& operator=(const ExampleRunDir&) = delete;

    const std::filesystem::path& path() const { return dir_; }
    bool ok() const { return ok_; }

  private:
    std::filesystem::path dir_;
    bool ok_ = false;
};

}  // namespace orvan::bench
