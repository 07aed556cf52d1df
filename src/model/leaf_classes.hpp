#pragma once
// The living leaves of a crop kept in age classes, one class added per day: the detailed crop
// and grass keep their leaves this way. Class 1 is the youngest; every class holds its dry
// weight LCW (kg/ha), its specific leaf area LCSLA (ha/kg) and its physiological age LCAGE (d).
//
// A day of the leaves, in this order:
//   deathByAge   the leaves that die of age today on top of the day's other leaf death D
//                (computed before the classes change);
//   removeDead   D is taken from the oldest classes first, then every class whose age has
//                reached the life span `span` is emptied;
//   ageAndAdd    the remaining classes age by the day's physiological age increase and the
//                day's new leaves become the new class 1.
// An age equal to `span` counts as dead in both deathByAge and removeDead, so the leaves
// removed from the classes are exactly the day's leaf death plus its death by age.
//
// A crop lives at most one agricultural year (366 days) and adds one class a day to the one it
// starts with: the classes hold kMaxLeafClasses = 367 entries.
#include <vector>

namespace orvan::crop {

inline constexpr int kMaxCropDays = 366;                  // days of one crop (crop day 1..366)
inline constexpr int kMaxLeafClasses = kMaxCropDays + 1;  // leaf classes of one crop

class LeafClasses {
  public:
    LeafClasses() : LeafClasses(kMaxLeafClasses) {}
    explicit LeafClasses(int capacity);

    // One class of leaves of weight w (kg/ha), specific leaf area sla (ha/kg) and age 0.
    void start(double w, double sla);

    int NLC() const { return nlc_; }
    int capacity() const { return capacity_; }
    // Class i, 1 <= i <= NLC().
    double LCW(int i) const { return lcw_[static_cast<std::size_t>(i)]; }
    double LCSLA(int i) const { return lcsla_[static_cast<std::size_t>(i)]; }
    double LCAGE(int i) const { return lcage_[static_cast<std::size_t>(i)]; }

    // Weight (kg/ha) and leaf area index (ha/ha) of the living classes.
    double weight() const;
    double area() const;

    // The weight (kg/ha) dying of age today when `death` (kg/ha, at most weight()) is taken
    // from the oldest classes first: what is left of the class where `death` ends, when that
    // class has reached `span`, and every younger class that has reached `span`. The classes do
    // not change.
    double deathByAge(double death, double span) const;

    // Takes `death` (kg/ha) from the oldest classes, then empties the classes that reached
    // `span`; NLC() becomes the number of classes left. Returns the weight removed.
    double removeDead(double death, double span);

    // Every class ages by ageInc (d) and moves one place up; the new class 1 holds w (kg/ha) of
    // leaves of specific leaf area sla (ha/kg) and age 0. Throws std::length_error when the
    // classes are full.
    void ageAndAdd(double ageInc, double w, double sla);

  private:
    int capacity_;
    int nlc_ = 0;
    // Entries 1..capacity_; entry 0 unused.
    std::vector<double> lcw_, lcsla_, lcage_;
};

}  // namespace orvan::crop
