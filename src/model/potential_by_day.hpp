#pragma once
// A value of the potential pass (pass 1, no water stress) by crop of the calendar (1..3) and crop
// day (1..366), written day by day by the potential pass and read back by the actual pass for
// its output lines. Task 1 of the potential pass clears the crop's values, so that the actual
// pass never prints the potential of an earlier sub-run; a crop day the potential pass did not
// reach (it ended the crop earlier) reads the last day it reached.
#include <array>
#include <vector>

#include "model/leaf_classes.hpp"

namespace orvan::crop {

inline constexpr int kMaxCropsPerRun = 3;  // crops of one calendar

class PotentialByCropDay {
  public:
    PotentialByCropDay();

    // Forgets the values of crop `crop`.
    void clear(int crop);
    // The value of crop day `day`; a crop or day outside the table is not kept.
    void store(int crop, int day, double value);
    // The value of crop day `day`, or of the last day stored when that came earlier; 0 when
    // nothing is stored.
    double at(int crop, int day) const;
    // The last crop day stored (0 when none).
    int lastDay(int crop) const;

  private:
    static bool inside(int crop) { return crop >= 1 && crop <= kMaxCropsPerRun; }
    // [crop][day], entries 0 unused.
    std::vector<std::vector<double>> values_;
    std::array<int, kMaxCropsPerRun + 1> lastDay_{};
};

}  // namespace orvan::crop
