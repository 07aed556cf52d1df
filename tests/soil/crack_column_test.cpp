// Shrinkage cracks in a clay column run through the soil task routine and time control with the
// model's soil processes: the water balance with cracks that drain faster than they fill, and
// runoff from a swollen clay.
#include <gtest/gtest.h>

#include <cmath>

#include "soil/clay_column.hpp"

namespace orvan::soil {
namespace {

using solute_heat::testing::SoluteColumn;
using testing::claySetup;
using testing::rainDay;
using testing::setCracks;

TEST(CrackColumn, CracksDrainingFasterThanTheyFillKeepTheWaterBalance) {
    SoluteColumn col(claySetup(-3000.0));
    setCracks(col.profile(), 10000.0);
    ASSERT_TRUE(col.startSubRun(1));
    // Water in the cracks at the start of the balance: every step drains more than they hold.
    col.water().crackStorage = 0.5;
    col.sim().soil.task.balance.crackStorageInitial = 0.5;
    ASSERT_TRUE(col.runDays(3, [](int) { return rainDay(1.0); }));
    // The solver's own error in this column is about 1.5e-5 cm; clamping the crack storage after
    // the solver took the water would leave most of the 0.5 cm.
    const auto& b = col.sim().soil.task.balance;
    EXPECT_LT(std::fabs(b.balanceError), 1.0e-4);
    EXPECT_GE(col.water().crackStorage, 0.0);
    EXPECT_GT(b.cumulative.rapidDrainage, 0.4);
    EXPECT_GT(b.cumulative.crackToMatrix, 0.0);
}

TEST(CrackColumn, ASwollenClayPondsOnlyUpToPondmx) {
    SoluteColumn col(claySetup(-5.0));
    setCracks(col.profile(), 1.0);
    ASSERT_TRUE(col.startSubRun(1));
    ASSERT_TRUE(col.runDays(2, [](int) { return rainDay(20.0); }));
    const auto& b = col.sim().soil.task.balance;
    EXPECT_EQ(col.sim().soil.task.cracks.areaFraction, 0.0);
    EXPECT_LE(col.water().POND, col.profile().pondmx + 1.0e-9);
    EXPECT_GT(b.cumulative.runoff, 10.0);
    EXPECT_LT(std::fabs(b.balanceError), 1.0e-4);
}

}  // namespace
}  // namespace orvan::soil
