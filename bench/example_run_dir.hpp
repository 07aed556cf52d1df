#pragma once
// A copy of a bundled example in a fresh directory, for the benchmarks that run it through the
// program.
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

#include "support/unique_directory.hpp"

namespace orvan::bench {

// A copy of examples/<example> whose run ends on 31 December 2016: one sub-run, so the lists of
// files per sub-run keep their first entry (written with a repeat count, 1*'name').
class ExampleRunDir {
  public:
    // profileLine: a record appended to the example's profile file profileFile (none when empty);
    // runEnd: the last day of the run.
    explicit ExampleRunDir(const std::string& example, const std::string& profileFile = "",
                           const std::string& profileLine = "", const std::string& runEnd = "31-dec-2016") {
        const auto source =
            std::filesystem::path(__FILE__).parent_path().parent_path() / "examples" / example;
        std::filesystem::copy(source, dir_.path(), std::filesystem::copy_options::recursive);
        const auto keyFile = dir_.path() / "orvan.kfl";
        std::ostringstream text;
        std::ifstream in(keyFile);
        for (std::string line; std::getline(in, line);) {
            if (line.starts_with("esrun")) {
                line = "esrun = " + runEnd;
                ok_ = true;
            }
            for (const char* list : {"irgfil", "calfil", "drfil", "bbcfil", "outfil"}) {
                const auto open = line.find('\'');
                const auto close = open == std::string::npos ? open : line.find('\'', open + 1);
                if (line.starts_with(list) && close != std::string::npos &&
                    line.rfind('*', open) == std::string::npos) {
                    // A one-element list is written with a repeat count.
                    line = line.substr(0, open) + "1*" + line.substr(open, close + 1 - open);
                }
            }
            text << line << "\n";
        }
        in.close();
        std::ofstream(keyFile) << text.str();
        if (!profileLine.empty())
            std::ofstream(dir_.path() / profileFile, std::ios::app) << profileLine << "\n";
    }
    // Replaces the record of `keyword` in `file` of the copy by `record`.
    void replaceRecord(const std::string& file, const std::string& keyword, const std::string& record) {
        std::ifstream in(dir_.path() / file);
        std::ostringstream text;
        for (std::string line; std::getline(in, line);) {
            const bool match = line.starts_with(keyword) && line.size() > keyword.size() &&
                               (line[keyword.size()] == ' ' || line[keyword.size()] == '=');
            text << (match ? record : line) << "\n";
        }
        in.close();
        std::ofstream(dir_.path() / file) << text.str();
    }

    ExampleRunDir(const ExampleRunDir&) = delete;
    ExampleRunDir& operator=(const ExampleRunDir&) = delete;

    const std::filesystem::path& path() const { return dir_.path(); }
    bool ok() const { return ok_; }

  private:
    orvan::testing::UniqueDirectory dir_{"bench-example"};
    bool ok_ = false;
};

}  // namespace orvan::bench
