/*
 * Evaluates crop tables by handing the flat value array to AFGEN with its count of values, not of
 * pairs.
 */
#include "model/crop_table.hpp"

#include <algorithm>

#include "datafile/library.hpp"
#include "datafile/table_reading.hpp"
#include "core/dates.hpp"

namespace orvan::crop {

double CropTable::at(double x) const {
    return AFGEN(values, size(), x);
}

double CropTable::maxY(double floor) const {
    // Starting from floor means a table without pairs returns floor itself.
    double m = floor;
    for (int p = 1; p <= pairs(); ++p) m = std::max(m, y(p));
    return m;
}

CropTable readCropTable(datafile::DataFileLibrary& sim, int unit, const std::string& fileName, std::string_view name,
                        double min, double max, int maxValues) {
    return CropTable{datafile::readPairTable(sim, unit, fileName, name, min, max, maxValues)};
}

}  // namespace orvan::crop
