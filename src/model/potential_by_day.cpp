/*
 * Keeps a row of daily values per crop and the day last written, which limits how far reads go.
 */
#include "model/potential_by_day.hpp"

#include <algorithm>

namespace orvan::crop {

namespace {
std::size_t index(int i) {
    return static_cast<std::size_t>(i);
}
}  // namespace

PotentialByCropDay::PotentialByCropDay()
    : values_(index(kMaxCropsPerRun + 1), std::vector<double>(index(kMaxCropDays + 1), 0.0)) {}

void PotentialByCropDay::clear(int crop) {
    if (!inside(crop)) return;
    std::fill(values_[index(crop)].begin(), values_[index(crop)].end(), 0.0);
    lastDay_[index(crop)] = 0;
}

void PotentialByCropDay::store(int crop, int day, double value) {
    if (!inside(crop) || day < 1 || day > kMaxCropDays) return;
    values_[index(crop)][index(day)] = value;
    // This is the latest day written, not the highest, so storing an earlier day hides the later
    // ones from at.
    lastDay_[index(crop)] = day;
}

double PotentialByCropDay::at(int crop, int day) const {
    if (!inside(crop)) return 0.0;
    // With day 120 stored last, day 150 reads entry 120.
    const int d = std::min(day, lastDay_[index(crop)]);
    return d >= 1 ? values_[index(crop)][index(d)] : 0.0;
}

int PotentialByCropDay::lastDay(int crop) const {
    return inside(crop) ? lastDay_[index(crop)] : 0;
}

}  // namespace orvan::crop
