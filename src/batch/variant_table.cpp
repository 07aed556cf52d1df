/*
 * Reads a CSV table into a list of variants, each a directory name with the values to override,
 * and finds the key file of the template case. The header is parsed once into one override per
 * column; each row then copies those of its filled fields and puts in its own values. Names are
 * completed and checked only after the last row, because the width of generated numbers depends on
 * the row count.
 */
#include "batch/variant_table.hpp"

#include <fstream>
#include <set>
#include <stdexcept>

#include "batch/case_list.hpp"
#include "batch/summary.hpp"
#include "datafile/text_helpers.hpp"

namespace orvan::batch {

namespace fs = std::filesystem;

namespace {

// The name has to denote one directory directly below its parent, so both kinds of slash and the
// special names . and .. are refused.
bool plainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

std::string numbered(int row, std::size_t rows) {
    const std::string digits = std::to_string(row);
    // At least three digits, more when the row count needs them, so that the names sort in row
    // order: row 7 of 12 is variant-007, row 7 of 1500 is variant-0007.
    const std::size_t width = std::max<std::size_t>(3, std::to_string(rows).size());
    return "variant-" + std::string(width - std::min(width, digits.size()), '0') + digits;
}

}  // namespace

std::vector<Variant> readVariantTable(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw UsageError("cannot read the table " + file.string());
    std::vector<std::string> header;
    if (!readCsvRecord(in, header)) throw UsageError(file.string() + ": empty table");
    // -1 matches no field position, so without a name column every field is taken as a value.
    int nameColumn = -1;
    std::vector<datafile::KeywordOverride> columns(header.size());
    for (std::size_t i = 0; i < header.size(); ++i) {
        const std::string h = datafile::stripped(header[i]);
        if (h == "name") {
            nameColumn = static_cast<int>(i);
            continue;
        }
        try {
            // The parser wants a complete assignment; the 0 is a placeholder that lets the header
            // be checked before any row is read, and each row replaces it.
            columns[i] = datafile::parseOverride(h + "=0");
        } catch (const std::invalid_argument&) {
            throw UsageError(file.string() + ": column " + std::to_string(i + 1) + " '" + h +
                             "' is neither name nor FILE:KEYWORD (for instance topsoil.sol:cofgen3)");
        }
    }
    std::vector<Variant> variants;
    std::vector<std::string> fields;
    for (int line = 2; readCsvRecord(in, fields); ++line) {
        // A blank line is skipped but still counted in `line`, so messages point to the right
        // place. In a table of one column, a row with an empty field counts as blank too.
        if (fields.size() == 1 && datafile::stripped(fields[0]).empty()) continue;
        const std::string where = file.string() + ":" + std::to_string(line) + ": ";
        if (fields.size() != header.size())
            throw UsageError(where + std::to_string(fields.size()) + " fields instead of " +
                             std::to_string(header.size()));
        Variant v;
        v.row = static_cast<int>(variants.size()) + 1;
        v.line = line;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const std::string value = datafile::stripped(fields[i]);
            if (static_cast<int>(i) == nameColumn) {
                v.name = value;
                continue;
            }
            if (value.empty()) continue;  // the template's value
            // A copy, so that the column's file and keyword can serve the next row as well.
            datafile::KeywordOverride o = columns[i];
            o.value = datafile::overrideLiteral(value);
            v.overrides.push_back(o);
        }
        variants.push_back(std::move(v));
    }
    std::set<std::string> names;
    for (Variant& v : variants) {
        // Generated names pass the same checks as given ones: a row named variant-002 clashes with
        // an unnamed second row.
        if (v.name.empty()) v.name = numbered(v.row, variants.size());
        if (!plainName(v.name))
            throw UsageError(file.string() + ":" + std::to_string(v.line) + ": the name '" + v.name +
                             "' is not a plain directory name");
        if (!names.insert(v.name).second)
            throw UsageError(file.string() + ":" + std::to_string(v.line) + ": the name '" + v.name +
                             "' is given twice");
    }
    return variants;
}

std::string templateBaseName(const fs::path& templateDir) {
    std::error_code ec;
    if (!fs::is_directory(templateDir, ec))
        throw UsageError("no template case directory " + templateDir.string());
    // Takes precedence, however many other key files the directory has.
    if (fs::exists(templateDir / "orvan.kfl")) return "orvan";
    std::vector<std::string> keys;
    for (const fs::directory_entry& e : fs::directory_iterator(templateDir, ec))
        if (e.is_regular_file() && e.path().extension() == ".kfl") keys.push_back(e.path().stem().string());
    // Only files directly in the directory with the exact extension .kfl were collected; a single
    // one is an unambiguous choice.
    if (keys.size() != 1)
        throw UsageError("the template " + templateDir.string() +
                         (keys.empty() ? " has no key file" : " has several key files and no orvan.kfl"));
    return keys.front();
}

}  // namespace orvan::batch
