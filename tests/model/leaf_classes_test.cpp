// Leaf age classes: the leaves removed are the day's death plus the death by age computed
// before, classes whose age reaches the life span die, the remaining classes age and shift, and
// the classes hold a crop of 366 days.
#include "model/leaf_classes.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace orvan::crop {
namespace {

// Classes of the given weights (youngest first) whose ages are 0, ageInc, 2 ageInc, ...
LeafClasses classes(const std::vector<double>& weights, double ageInc) {
    LeafClasses lc;
    lc.start(weights.back(), 0.002);
    for (std::size_t k = weights.size() - 1; k-- > 0;) lc.ageAndAdd(ageInc, weights[k], 0.002);
    return lc;
}

TEST(LeafClasses, RemovedLeavesAreTheDeathPlusTheDeathByAge) {
    struct Case {
        const char* what;
        std::vector<double> weights;  // youngest first; ages 0, 1, 2, ...
        double death, span;
        double byAge;  // leaves dying of age on top of `death`
        int left;      // classes left
    };
    const std::vector<Case> cases = {
        {"no death, nothing old", {10, 20, 30}, 0.0, 5.0, 0.0, 3},
        {"death within the oldest class", {10, 20, 30}, 12.0, 5.0, 0.0, 3},
        {"death ending on a class boundary", {10, 20, 30}, 30.0, 5.0, 0.0, 2},
        {"death over two classes", {10, 20, 30}, 40.0, 5.0, 0.0, 2},
        {"all leaves die", {10, 20, 30}, 60.0, 5.0, 0.0, 0},
        // Ages 0, 1, 2: an age equal to the span is dead.
        {"the oldest class reaches its span", {10, 20, 30}, 0.0, 2.0, 30.0, 2},
        {"two classes reach their span", {10, 20, 30}, 0.0, 1.0, 50.0, 1},
        {"the rest of a partly dead class dies of age", {10, 20, 30}, 12.0, 2.0, 18.0, 2},
        {"death takes an old class, age the next", {10, 20, 30}, 30.0, 1.0, 20.0, 1},
        {"death within a young class past the old ones", {10, 20, 30}, 45.0, 1.0, 5.0, 1},
        {"span 0: every class dies", {10, 20, 30}, 5.0, 0.0, 55.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LeafClasses lc = classes(c.weights, 1.0);
        const double before = lc.weight();
        const double byAge = lc.deathByAge(c.death, c.span);
        EXPECT_DOUBLE_EQ(byAge, c.byAge);
        const double removed = lc.removeDead(c.death, c.span);
        EXPECT_DOUBLE_EQ(removed, c.death + byAge);
        EXPECT_DOUBLE_EQ(before - lc.weight(), removed);
        EXPECT_EQ(lc.NLC(), c.left);
        for (int i = 1; i <= lc.NLC(); ++i) {
            EXPECT_GT(lc.LCW(i), 0.0) << "class " << i;
            EXPECT_LT(lc.LCAGE(i), c.span) << "class " << i;
        }
    }
}

TEST(LeafClasses, ClassesAgeShiftAndTakeTheNewLeaves) {
    LeafClasses lc;
    lc.start(30.0, 0.003);
    lc.ageAndAdd(0.5, 20.0, 0.002);
    lc.ageAndAdd(0.25, 10.0, 0.001);
    ASSERT_EQ(lc.NLC(), 3);
    const double w[] = {10.0, 20.0, 30.0}, sla[] = {0.001, 0.002, 0.003}, age[] = {0.0, 0.25, 0.75};
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(lc.LCW(i), w[i - 1]);
        EXPECT_EQ(lc.LCSLA(i), sla[i - 1]);
        EXPECT_EQ(lc.LCAGE(i), age[i - 1]);
    }
    EXPECT_DOUBLE_EQ(lc.weight(), 60.0);
    EXPECT_DOUBLE_EQ(lc.area(), 10 * 0.001 + 20 * 0.002 + 30 * 0.003);
    // A new start leaves one class.
    lc.start(5.0, 0.004);
    EXPECT_EQ(lc.NLC(), 1);
    EXPECT_DOUBLE_EQ(lc.area(), 0.02);
}

TEST(LeafClasses, HoldACropOfAFullYear) {
    // One class to start with and one a day for 366 days; none dies (long span).
    LeafClasses lc;
    lc.start(1.0, 0.002);
    for (int day = 1; day <= kMaxCropDays; ++day) {
        lc.removeDead(0.0, 1000.0);
        lc.ageAndAdd(1.0, 1.0, 0.002);
    }
    EXPECT_EQ(lc.NLC(), kMaxLeafClasses);
    EXPECT_EQ(lc.LCAGE(lc.NLC()), 366.0);
    EXPECT_DOUBLE_EQ(lc.weight(), 367.0);
    EXPECT_THROW(lc.ageAndAdd(1.0, 1.0, 0.002), std::length_error);
}

}  // namespace
}  // namespace orvan::crop
