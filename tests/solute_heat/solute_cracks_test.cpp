// Solute carried by the water of shrinkage cracks: rain and pond solute into the cracks, out with
// the bypass flow and into the matrix with the lateral infiltration, and the exchange between
// the crack water and the matrix; the solute balance closes in every case.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "soil/clay_column.hpp"
#include "solute_heat/solute.hpp"

namespace orvan::solute_heat {
namespace {

TEST(SoluteCracks, BalanceClosesWithCracksOpenAndSoluteInTheRain) {
    struct Case {
        const char* label;
        double rapcoef, difdes, cpre;
    };
    const Case cases[] = {
        {"cracks hold water between steps", 1.0, 0.1, 0.05},
        {"cracks drain within every step", 10000.0, 0.1, 0.05},
        {"strong exchange into a cleaner matrix", 1.0, 10000.0, 0.05},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        testing::SoluteColumnSetup setup = soil::testing::claySetup(-3000.0);
        setup.solute.cpre = k.cpre;
        setup.solute.cmli = 0.01;
        testing::SoluteColumn col(setup);
        soil::testing::setCracks(col.profile(), k.rapcoef);
        col.profile().difdes = k.difdes;
        ASSERT_TRUE(col.startSubRun(1));
        for (int d = 0; d < 12; ++d) {
            // A cloudburst every fourth day ponds on the dry clay; light rain in between.
            ASSERT_TRUE(
                col.runDays(1, [](int day) { return soil::testing::rainDay(day % 4 == 0 ? 40.0 : 0.5); }));
            const SoluteState& s = col.solute();
            EXPECT_LT(std::fabs(soluteBalance(s)), 1.0e-10 * std::max(1.0, s.SAMPRO)) << d;
            EXPECT_GE(s.SAMCRA, 0.0) << d;
            EXPECT_GE(s.CRACKCONC, 0.0) << d;
        }
        const SoluteState& s = col.solute();
        const auto& water = col.sim().soil.task.balance.cumulative;
        EXPECT_GT(water.crackInflow, 0.0);  // the pond ran into the cracks
        EXPECT_GT(water.rapidDrainage, 0.0);
        EXPECT_GT(s.SQRAP, 0.0);  // the bypass flow carried solute
    }
}

}  // namespace
}  // namespace orvan::solute_heat
