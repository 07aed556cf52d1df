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
#include <functional>
#include <string>
#include <vector>

#include "export/output_tables.hpp"

namespace orvan::exporting {

inline constexpr int kMaxDrainageLevels = 5;

// The whole file, with the drainage columns of the levels it has.
Table readStateBlocks(const FileLayout& layout, const std::filesystem::path& file,
                      const SubRunCalendar& calendar, const std::vector<std::string>& depths);

// The columns of the files of the layout, with the drainage columns of the first `levels` levels,
// and the place of each in the columns of every level (`from`).
std::vector<const Field*> stateBlockColumns(const FileLayout& layout, int levels,
                                            std::vector<std::size_t>& from);

// The same a row at a time (no more than a block's records in memory): `sink` gets each row with
// the drainage columns of the first `levels` levels, in the columns of the table it is given
// (which is returned); `found` is set to the levels of the file's initial blocks.
Table readStateBlockRows(const FileLayout& layout, const std::filesystem::path& file,
                         const SubRunCalendar& calendar, const std::vector<std::string>& depths, int levels,
                         int& found, const std::function<void(const Table&, Row&&)>& sink);

}  // namespace orvan::exporting
