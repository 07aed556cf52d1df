#pragma once
// A reader of the state and flux files for external models written as a programmer of another
// model would write it from the documented layout, independent of the writers: the text form
// read by column positions, the binary form decoded from its little-endian bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace orvan::testing {

// One field kind of the layout: integer, fixed point with d decimals, head (E8.3, 1 digit).
struct LayoutField {
    char kind;  // 'I', 'F', 'E'
    int width;
    int decimals = 0;
};

// The layout of one record: its fields in order and the fields per text line.
struct RecordLayout {
    std::vector<LayoutField> fields;
    int perLine = 1000;
};

inline RecordLayout repeated(LayoutField f, int count, int perLine) {
    return {std::vector<LayoutField>(static_cast<std::size_t>(count), f), perLine};
}

struct ColumnShape {
    int variant = 1, numnod = 0, numlay = 0, NRLEVS = 0;
};

inline std::vector<RecordLayout> initialLayout(const ColumnShape& c) {
    const LayoutField i8{'I', 8}, f8_0{'F', 8, 0}, f8_4{'F', 8, 4};
    std::vector<RecordLayout> r = {
        {{i8, i8, f8_0, f8_0, f8_0}}, repeated(i8, 3, 1000),       repeated(i8, c.numlay, 5),
        repeated(f8_4, c.numlay, 8),  repeated(f8_4, c.numlay, 8), repeated(f8_4, c.numlay, 8),
        repeated(f8_4, c.numnod, 8),  repeated(f8_4, c.numnod, 8), repeated(f8_4, 2, 8),
    };
    if (c.variant == 2) r.push_back(repeated(f8_4, c.numnod, 8));
    return r;
}

inline std::vector<RecordLayout> dailyLayout(const ColumnShape& c) {
    const LayoutField f8_6{'F', 8, 6};
    RecordLayout first;
    first.fields.push_back({'F', 6, 0});
    for (int k = 0; k < (c.variant == 2 ? 9 : 7); ++k) first.fields.push_back({'F', 7, 6});
    for (int k = 0; k < (c.variant == 2 ? 3 : 2); ++k) first.fields.push_back({'F', 7, 4});
    std::vector<RecordLayout> r = {first, repeated({'E', 8, 3}, c.numnod, 8), repeated(f8_6, c.numnod, 10),
                                   repeated(f8_6, c.numnod, 10), repeated(f8_6, c.numnod + 1, 10)};
    for (int l = 0; l < c.NRLEVS; ++l) r.push_back(repeated(f8_6, c.numnod, 10));
    if (c.variant == 2) {
        r.push_back(repeated({'F', 10, 4}, 4, 1000));
        r.push_back(repeated({'F', 7, 2}, 1, 1000));
        r.push_back(repeated({'F', 8, 4}, c.numnod, 8));
    }
    return r;
}

// A record as read: the values of the text form and of the binary form.
struct ReadRecord {
    std::vector<double> text;    // NaN where the field holds asterisks
    std::vector<double> binary;  // empty when the record was not decoded
};

// Reads one record of the text form from lines[pos...], checking that each line has exactly the
// fields of the layout (one blank before each field, numbers right-aligned); advances pos.
inline std::vector<double> readTextRecord(const std::vector<std::string>& lines, std::size_t& pos,
                                          const RecordLayout& layout) {
    std::vector<double> values;
    std::size_t k = 0;
    while (k < layout.fields.size()) {
        if (pos >= lines.size()) {
            ADD_FAILURE() << "text ends inside a record at line " << pos + 1;
            return values;
        }
        const std::string& line = lines[pos++];
        std::size_t col = 0;
        const std::size_t end = std::min(layout.fields.size(), k + static_cast<std::size_t>(layout.perLine));
        for (; k < end; ++k) {
            const LayoutField& f = layout.fields[k];
            const std::size_t w = static_cast<std::size_t>(f.width) + 1;
            if (col + w > line.size()) {
                ADD_FAILURE() << "line " << pos << " too short for field " << k << ": '" << line << "'";
                return values;
            }
            const std::string cell = line.substr(col, w);
            col += w;
            EXPECT_EQ(cell[0], ' ') << "line " << pos << ": '" << line << "'";
            if (cell.find('*') != std::string::npos) {
                values.push_back(std::numeric_limits<double>::quiet_NaN());
                continue;
            }
            char* stop = nullptr;
            const double v = std::strtod(cell.c_str(), &stop);
            EXPECT_EQ(std::string(stop), "") << "line " << pos << " field '" << cell << "'";
            if (f.kind == 'F') {
                const auto point = cell.find('.');
                EXPECT_NE(point, std::string::npos) << cell;
                EXPECT_EQ(cell.size() - point - 1, static_cast<std::size_t>(f.decimals)) << cell;
            }
            if (f.kind == 'E') {
                EXPECT_EQ(cell.find('E'), cell.size() - 3) << cell;
            }
            values.push_back(v);
        }
        EXPECT_EQ(col, line.size()) << "line " << pos << " longer than its fields: '" << line << "'";
    }
    return values;
}

inline std::uint32_t word(const std::uint8_t* b) {
    return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
           static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

// Reads one framed record of the binary form at bytes[pos...]: count, payload, count.
inline bool readFrame(const std::string& bytes, std::size_t& pos, std::vector<std::uint8_t>& payload) {
    if (pos + 4 > bytes.size()) return false;
    const auto* b = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const std::uint32_t n = word(b + pos);
    if (pos + 8 + n > bytes.size()) {
        ADD_FAILURE() << "binary record beyond the end of the file at byte " << pos;
        return false;
    }
    payload.assign(b + pos + 4, b + pos + 4 + n);
    EXPECT_EQ(word(b + pos + 4 + n), n) << "closing count of the record at byte " << pos;
    pos += 8 + n;
    return true;
}

// Decodes a payload by the layout: int32 for 'I' fields, float32 for the others.
inline std::vector<double> decodeBinary(const std::vector<std::uint8_t>& payload,
                                        const RecordLayout& layout) {
    std::vector<double> values;
    EXPECT_EQ(payload.size(), 4 * layout.fields.size()) << "payload bytes of a record";
    for (std::size_t k = 0; k < layout.fields.size() && 4 * k + 4 <= payload.size(); ++k) {
        const std::uint32_t w = word(payload.data() + 4 * k);
        if (layout.fields[k].kind == 'I') {
            values.push_back(static_cast<std::int32_t>(w));
        } else {
            float f = 0.0f;
            std::memcpy(&f, &w, 4);
            values.push_back(f);
        }
    }
    return values;
}

// Checks that the binary value equals the text value within the text's last decimal.
inline void expectSameValue(double text, double binary, const LayoutField& f, const std::string& where) {
    if (std::isnan(text)) return;
    double half = 0.5;
    if (f.kind == 'F') half = 0.5 * std::pow(10.0, -f.decimals);
    if (f.kind == 'E')
        half = text == 0.0 ? 1.0e-10 : 0.5e-3 * std::pow(10.0, std::floor(std::log10(std::fabs(text))) + 1.0);
    EXPECT_LE(std::fabs(text - binary), half * 1.0001 + 1e-7 * std::fabs(text)) << where;
}

}  // namespace orvan::testing
