/*
 * Parses a text held in memory with RDINDX and turns the outcome into short strings that a test
 * can compare. parseText feeds the text through a RecordReader, lets the scratch records go to a
 * string stream and gathers the message lines; a Stop is caught and kept as a flag. The Parsed it
 * returns owns that stream, so the stored data can still be followed by values after the parse.
 * For x = 3*0.0 1.0 the index reads X:F:a:4 and the values read 3*0 1.
 */
#pragma once
// Test helpers: parse a data-file text in memory and describe the result compactly.
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "datafile/parser.hpp"
#include "datafile/scratch_file.hpp"
#include "core/stop.hpp"

namespace orvan::datafile::testing {

struct CollectedMessages : ParseMessages {
    std::vector<std::string> lines;
    void write(std::string_view line) override { lines.emplace_back(line); }
    // Must not return, so it throws; the line is stored first, which makes it the last one of a
    // stopped parse.
    [[noreturn]] void fatal(std::string_view module, std::string_view message) override {
        lines.push_back("FATAL " + std::string(module) + ": " + std::string(message));
        throw Stop(std::string(module) + ": " + std::string(message));
    }
};

struct Parsed {
    ParseResult result;
    std::vector<std::string> lines;
    std::stringstream scratch{std::ios::in | std::ios::out | std::ios::binary};
    bool stopped = false;

    // "NAME:type:mark:count" per entry, separated by blanks.
    std::string index() const {
        std::string s;
        for (const IndexEntry& e : result.index) {
            if (!s.empty()) s += ' ';
            s += e.name + ':' + e.type + ':' + e.mark + ':' + std::to_string(e.count);
        }
        return s;
    }
    // "line:Message" of each kind 2/3 message, "line:Variable NAME: message" of kind 4, in order.
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        // The first five lines are the heading of the report; without any message there are none
        // and the list stays empty.
        for (std::size_t i = 5; i < lines.size(); ++i) {
            const std::string& l = lines[i];
            // Here the number fills columns 1 to 5 and the text starts at 8: "     4  Variable X:
            // ..." gives "4:Variable X: ...".
            if (l.size() > 17 && l.compare(6, 11, "  Variable ") == 0) {
                out.push_back(std::to_string(std::stoi(l.substr(1, 5))) + ":" + l.substr(8));
            } else if (l.size() > 6 && l[0] == ' ' && l[5] == ' ' && l[6] != ' ' &&
                       l.substr(1, 4).find_first_not_of(' ') != std::string::npos &&
                       l.substr(1, 4).find_first_not_of(" 0123456789") == std::string::npos) {
                // The text column is 40 wide and padded; the excerpt of the record follows it.
                std::string text = l.substr(6, 40);
                while (!text.empty() && text.back() == ' ') text.pop_back();
                out.push_back(std::to_string(std::stoi(l.substr(1, 4))) + ":" + text);
            }
        }
        return out;
    }
};

inline std::unique_ptr<Parsed> parseText(const std::string& text) {
    auto p = std::make_unique<Parsed>();
    std::istringstream in(text);
    RecordReader reader(in);
    StreamScratchRecords records(p->scratch);
    CollectedMessages messages;
    try {
        p->result = RDINDX(reader, records, "test.dat", messages);
    } catch (const Stop&) {
        // The assignment did not happen, so result is still empty; only the lines tell what went
        // wrong.
        p->stopped = true;
    }
    p->lines = messages.lines;
    return p;
}

// Values of one variable read back from the scratch file, as text: "3*0 1.5 -" style.
inline std::string values(Parsed& p, const std::string& name) {
    // The comparison is exact and the index holds capitals, so ask for X, not x.
    for (const IndexEntry& e : p.result.index) {
        if (e.name != name) continue;
        StreamScratchRecords records(p.scratch);
        ScratchReader reader(records);
        reader.seek(e.position);
        std::string out;
        int n = 0;
        // Counts values, not stored items: 3*0 1 has a count of 4 but is done after two items.
        while (n < e.count) {
            ScratchItem item;
            if (!reader.nextItem(e.type, item)) return out + " <broken chain>";
            if (!out.empty()) out += ' ';
            if (item.repeat != 1) out += std::to_string(item.repeat) + '*';
            if (item.missing) {
                out += '-';
            } else if (e.type == 'I' || e.type == 'L') {
                out += std::to_string(item.intValue);
            } else if (e.type == 'C') {
                out += item.text;
            } else {
                std::ostringstream s;
                // The default of 6 digits would show 1.5003530092592594 as 1.50035.
                s.precision(17);
                s << item.doubleValue;
                out += s.str();
            }
            n += item.repeat;
        }
        return out;
    }
    return "<absent>";
}

}  // namespace orvan::datafile::testing
