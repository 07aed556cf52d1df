#pragma once
// The (x, y) tables of the crop data files: pairs x1, y1, x2, y2, ... holding exactly the
// values read (no zero padding), x not falling, interpolated linearly with AFGEN (constant
// beyond both ends). Every crop reader reads its tables through readCropTable.
#include <string>
#include <string_view>
#include <vector>

namespace orvan::datafile {
class DataFileLibrary;
}

namespace orvan::crop {

struct CropTable {
    std::vector<double> values;  // x1, y1, x2, y2, ...

    int size() const { return static_cast<int>(values.size()); }  // number of values (2 per pair)
    int pairs() const { return size() / 2; }
    double x(int pair) const { return values[static_cast<std::size_t>(2 * pair - 2)]; }  // pair 1..pairs()
    double y(int pair) const { return values[static_cast<std::size_t>(2 * pair - 1)]; }
    // Linear interpolation at x, constant beyond both ends.
    double at(double x) const;
    // The largest y value, not below `floor`.
    double maxY(double floor) const;
};

// Reads the pair table `name` (at most maxValues values, each within min..max) of the active
// crop data file on `unit`; stops on an odd count or falling x values (the data-file library's
// pair-table checks).
CropTable readCropTable(datafile::DataFileLibrary& sim, int unit, const std::string& fileName, std::string_view name,
                        double min, double max, int maxValues);

}  // namespace orvan::crop
