#include "datafile/value_lines.hpp"

#include <fstream>
#include <vector>

#include "core/stop.hpp"
#include "datafile/parser.hpp"
#include "datafile/units.hpp"

namespace orvan::datafile {

namespace {

// A parse that has been done before without errors: its messages are not repeated.
class SilentMessages : public ParseMessages {
  public:
    void write(std::string_view) override {}
    [[noreturn]] void fatal(std::string_view, std::string_view message) override {
        throw Stop(std::string(message));
    }
};

}  // namespace

int valueLine(const IoState& io, const std::string& fileName, std::string_view upperName, int element,
              int fallback) {
    std::ifstream in(resolveName(io, fileName), std::ios::binary);
    if (!in) return fallback;
    try {
        RecordReader data(in);
        std::vector<std::uint8_t> image;
        MemoryScratchRecords records(image);
        SilentMessages messages;
        const ParseResult parsed = RDINDX(data, records, fileName, messages, ILNDAT, kMaxNameLength, true);
        for (std::size_t i = 0; i < parsed.index.size() && i < parsed.valueLines.size(); ++i) {
            if (parsed.index[i].name != upperName) continue;
            int line = fallback;
            for (const auto& [first, at] : parsed.valueLines[i])
                if (first <= element) line = at;
            return line;
        }
    } catch (const Stop&) {
        // A file that no longer parses keeps the line of its name.
    }
    return fallback;
}

}  // namespace orvan::datafile
