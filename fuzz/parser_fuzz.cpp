// Fuzz target of the data-file parser: any byte sequence must end in an index or in the
// listed messages and a clean stop (orvan::Stop), never in a crash, a hang or unbounded memory.
// Every variable of a parsed file is also read back from the scratch file.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "datafile/parser.hpp"
#include "datafile/record_reader.hpp"
#include "datafile/scratch_file.hpp"
#include "core/stop.hpp"

namespace {

class DiscardMessages : public orvan::datafile::ParseMessages {
  public:
    void write(std::string_view line) override { lines += line.size() + 1; }
    [[noreturn]] void fatal(std::string_view module, std::string_view message) override {
        throw orvan::Stop(std::string(module) + ": " + std::string(message));
    }
    std::size_t lines = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvan::datafile;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::stringstream scratch(std::ios::in | std::ios::out | std::ios::binary);
    RecordReader reader(in);
    StreamScratchRecords records(scratch);
    DiscardMessages messages;
    try {
        ParseResult result = RDINDX(reader, records, "fuzz.dat", messages);
        if (result.errors != 0) return 0;
        ScratchWriter appender(records, result.nextFreeRecord);
        appender.writeIndex("FUZZ.DAT", result.index);
        ScratchReader back(records);
        const auto index = back.readIndex("FUZZ.DAT");
        if (!index || index->size() != result.index.size()) __builtin_trap();
        for (const IndexEntry& e : *index) {
            back.seek(e.position);
            long long n = 0;
            while (n < e.count) {
                ScratchItem item;
                if (!back.nextItem(e.type, item)) __builtin_trap();  // a chain the writer left broken
                n += item.repeat;
            }
            if (n != e.count) __builtin_trap();
        }
    } catch (const orvan::Stop&) {
        // a clean stop with its message
    }
    return 0;
}
