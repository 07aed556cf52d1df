/*
 * Keeps the leaf classes in three parallel arrays whose live entries run from 1 to nlc_. The same
 * death and span go first to deathByAge, which only reads, then to removeDead, which shortens the
 * list from its old end, before ageAndAdd shifts it up. The searches by age stop at the first
 * class younger than span, so they rely on ages not falling as the index rises.
 */
#include "model/leaf_classes.hpp"

#include <stdexcept>
#include <string>

namespace orvan::crop {

namespace {
std::size_t at(int i) {
    return static_cast<std::size_t>(i);
}
}  // namespace

LeafClasses::LeafClasses(int capacity)
    : capacity_(capacity),
      lcw_(at(capacity + 1), 0.0),
      lcsla_(at(capacity + 1), 0.0),
      lcage_(at(capacity + 1), 0.0) {}

void LeafClasses::start(double w, double sla) {
    for (int i = 1; i <= nlc_; ++i) lcw_[at(i)] = lcsla_[at(i)] = lcage_[at(i)] = 0.0;
    nlc_ = 1;
    lcw_[1] = w;
    lcsla_[1] = sla;
    lcage_[1] = 0.0;
}

double LeafClasses::weight() const {
    double sum = 0.0;
    for (int i = 1; i <= nlc_; ++i) sum += lcw_[at(i)];
    return sum;
}

double LeafClasses::area() const {
    double sum = 0.0;
    for (int i = 1; i <= nlc_; ++i) sum += lcw_[at(i)] * lcsla_[at(i)];
    return sum;
}

double LeafClasses::deathByAge(double death, double span) const {
    double left = death;
    int i = nlc_;
    // The index is tested before its class is read.
    while (i >= 1 && left > lcw_[at(i)]) {
        left -= lcw_[at(i)];
        --i;
    }
    double byAge = 0.0;
    // With weights 50, 40, 30 for classes 1 to 3, ages 5, 20, 30, span 20 and death 35, class 3 is
    // used up and 5 falls on class 2, whose other 35 die of age.
    if (i >= 1 && left > 0.0 && lcage_[at(i)] >= span) {
        byAge = lcw_[at(i)] - left;
        --i;
    }
    while (i >= 1 && lcage_[at(i)] >= span) {
        byAge += lcw_[at(i)];
        --i;
    }
    return byAge;
}

double LeafClasses::removeDead(double death, double span) {
    double removed = 0.0;
    double left = death;
    int i = nlc_;
    while (left > 0.0 && i >= 1) {
        double& w = lcw_[at(i)];
        if (left >= w) {
            left -= w;
            removed += w;
            w = 0.0;
            --i;
        } else {
            w -= left;
            removed += left;
            left = 0.0;
        }
    }
    // A class only partly taken above is still at i, so its remainder goes here when it is old
    // enough.
    while (i >= 1 && lcage_[at(i)] >= span) {
        removed += lcw_[at(i)];
        lcw_[at(i)] = 0.0;
        --i;
    }
    for (int j = i + 1; j <= nlc_; ++j) lcsla_[at(j)] = lcage_[at(j)] = 0.0;
    nlc_ = i;
    return removed;
}

void LeafClasses::ageAndAdd(double ageInc, double w, double sla) {
    if (nlc_ + 1 > capacity_)
        throw std::length_error("leaf classes: more than " + std::to_string(capacity_) + " classes");
    // Runs from the oldest class down, so that each entry is copied before it is overwritten.
    for (int j = nlc_; j >= 1; --j) {
        lcw_[at(j + 1)] = lcw_[at(j)];
        lcsla_[at(j + 1)] = lcsla_[at(j)];
        lcage_[at(j + 1)] = lcage_[at(j)] + ageInc;
    }
    lcw_[1] = w;
    lcsla_[1] = sla;
    lcage_[1] = 0.0;
    ++nlc_;
}

}  // namespace orvan::crop
