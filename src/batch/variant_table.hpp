#pragma once
// A table of variants of one case (`orvan batch --table`): a CSV file whose header names the
// values to set, "FILE:KEYWORD" per column, and optionally a column "name" (the variant's
// directory); each further row is one variant. An empty field keeps the template's value.
#include <filesystem>
#include <string>
#include <vector>

#include "datafile/overrides.hpp"

namespace orvan::batch {

struct Variant {
    int row = 0;       // 1-based, counting variants only
    int line = 0;      // line in the table file
    std::string name;  // directory name: the name column, or "variant-001" ...
    std::vector<datafile::KeywordOverride> overrides;
};

// Reads the table; throws UsageError for a bad header, a row of another width, a name that is
// no plain directory name, or a name given twice.
std::vector<Variant> readVariantTable(const std::filesystem::path& file);

// The base name of the template's key file: orvan when it has orvan.kfl, else that of its only
// key file; throws UsageError when there is none or the choice is not clear.
std::string templateBaseName(const std::filesystem::path& templateDir);

}  // namespace orvan::batch
