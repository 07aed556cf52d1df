#pragma once
// The state and flux files for external models read back: a sequence of blocks, an initial
// block for every new soil state and a daily block per output day, each a fixed sequence of
// records whose lengths follow from the numbers of compartments, layers and drainage levels of
// the initial block. Text files hold a record on as many lines as its values need (one blank
// before every field, so the values are the words of the lines); binary files hold each record
// framed by its byte count. Every compartment of a block gives a row: the initial block its
// layer, thickness and water contents, the daily block its heads, water contents, fluxes and
// drainage with the rates of the day.
#include <filesystem>
#include <string>
#include <vector>

#include "export/output_tables.hpp"

namespace orvan::exporting {

Table readStateBlocks(const FileLayout& layout, const std::filesystem::path& file,
                      const SubRunCalendar& calendar, const std::vector<std::string>& depths);

}  // namespace orvan::exporting
