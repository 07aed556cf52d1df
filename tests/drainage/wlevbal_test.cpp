// The level balance of the secondary system: fixed and automatic weirs, supply, the q-h table,
// adjustment days, the oscillation warning and the balance of every step.
#include "drainage/wlevbal.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "drainage/bocodre.hpp"
#include "drainage/surface_water_fixture.hpp"
#include "core/error_registry.hpp"

namespace orvan::drainage {
namespace {

// The ditch of the fixture under a profile of 10 compartments of 10 cm holding 10 cm of air.
struct Balance {
    SurfaceWaterSystem system = testing::oneDitch();
    SurfaceWaterReservoir reservoir;
    ErrorRegistry errors;
    soil::SoilProfile profile;
    soil::SoilWaterState water;

    Balance() {
        testing::withStorageTable(system);
        profile.numnod = 10;
        for (int i = 1; i <= 10; ++i) {
            profile.dz[static_cast<std::size_t>(i)] = 10.0;
            water.SATWC[static_cast<std::size_t>(i)] = 0.4;
            water.THETA[static_cast<std::size_t>(i)] = 0.3;
            water.H[static_cast<std::size_t>(i)] = -200.0;
        }
        start(-90.0);
    }
    void start(double level) {
        reservoir.WLS = reservoir.WLST = level;
        reservoir.WST = storage(level);
    }
    double storage(double level) { return WSTLEV(level, system.STORTAB, errors); }
    bool step(double T, double dt, double qdrtot, double gwl = -60.0, double runoff = 0.0,
              double bypass = 0.0) {
        ReservoirStepInputs in;
        in.T = T;
        in.dt = dt;
        in.QDRTOT = qdrtot;
        in.QBYPASS = bypass;
        in.RUNOFF = runoff;
        in.GWL = gwl;
        in.DAYNR = static_cast<int>(T) + 1;
        in.IYEAR = 2016;
        return WLEVBAL(system, in, profile, water, reservoir, errors);
    }
    void automatic(int intwl, double dropr) {
        ManagementPeriod& p = system.periods[1];
        p.swman = kAutomaticWeir;
        p.hbweir = -95.0;
        p.intwl = intwl;
        p.dropr = dropr;
        p.hdepthNode = 3;
        p.nphase = 3;
        p.wlsman = {0.0, -90.0, -70.0, -50.0};
        p.gwlcrit = {0.0, 0.0, -60.0, -80.0};
        p.hcrit = {0.0, 0.0, -100.0, -100.0};
        p.vcrit = {0.0, 0.0, 5.0, 5.0};
    }
};

TEST(WLEVBAL, FixedWeirWithSupplyBelowTheDipAndOutflowAboveTheCrest) {
    // Crest -80 cm, supply of up to 0.5 cm/d when the level falls below -100 + ... : dip 20 cm.
    Balance b;
    b.system.levels[1].zbotdr = -150.0;
    testing::withStorageTable(b.system);
    ManagementPeriod& p = b.system.periods[1];
    p.wscap = 0.5;
    p.wldip = 20.0;
    const double s100 = b.storage(-100.0), s80 = b.storage(-80.0);

    // Just below -100 cm: a small supply brings the level back to -100 cm.
    b.start(-100.5);
    const double before = b.reservoir.WST;
    ASSERT_TRUE(b.step(10.0, 1.0, 0.0));
    EXPECT_DOUBLE_EQ(b.reservoir.WST, s100);
    EXPECT_DOUBLE_EQ(b.reservoir.WLS, -100.0);
    EXPECT_NEAR(b.reservoir.QSUPP, s100 - before, 1e-12);
    EXPECT_LT(b.reservoir.QSUPP, 0.5);
    // Far below: the full supply, and the level stays below -100 cm.
    b.start(-120.0);
    ASSERT_TRUE(b.step(11.0, 1.0, -0.2));
    EXPECT_EQ(b.reservoir.QSUPP, 0.5);
    EXPECT_NEAR(b.reservoir.WST, b.storage(-120.0) + 0.3, 1e-12);
    EXPECT_LT(b.reservoir.WLS, -100.0);
    // Between -100 and -80 cm nothing flows in or out.
    b.start(-90.0);
    ASSERT_TRUE(b.step(12.0, 1.0, 0.01));
    EXPECT_EQ(b.reservoir.QSUPP, 0.0);
    EXPECT_EQ(b.reservoir.QOUT, 0.0);
    EXPECT_GT(b.reservoir.WLS, -90.0);
    // Above the crest the weir lets out what the formula gives at the new level.
    b.start(-80.0);
    ASSERT_TRUE(b.step(13.0, 1.0, 1.0));
    EXPECT_GT(b.reservoir.WLS, -80.0);
    EXPECT_NEAR(b.reservoir.QOUT, p.alphaw * std::pow(b.reservoir.WLS + 80.0, 1.5), 1e-3);
    EXPECT_NEAR(b.reservoir.WST, s80 + 1.0 - b.reservoir.QOUT, 1e-12);
    EXPECT_NEAR(b.storage(b.reservoir.WLS), b.reservoir.WST, 2e-3 * (b.storage(-79.0) - s80));
    EXPECT_EQ(b.reservoir.OVERFL, 0);
}

TEST(WLEVBAL, QhTableDischarge) {
    Balance b;
    b.system.swqhr = 2;
    ManagementPeriod& p = b.system.periods[1];
    p.qhCount = 3;
    p.qhLevel = {0.0, 100.0, -60.0, -80.0};
    p.qhDischarge = {0.0, 40.0, 2.0, 0.0};
    b.start(-80.0);
    ASSERT_TRUE(b.step(0.0, 0.1, 1.0));
    EXPECT_NEAR(b.reservoir.QOUT, QHTAB(b.reservoir.WLS, p), 2e-3);
    // More than the table's top discharge overflows the system.
    ASSERT_FALSE(b.step(0.1, 0.1, 41.0));
    EXPECT_EQ(b.errors.records().back().summary.find("surface water system has overflowed!"), 0u);
}

TEST(WLEVBAL, AutomaticWeirChoosesTheHighestPhaseWhoseCriteriaHold) {
    struct Case {
        const char* label;
        double gwl, theta, head, target;
    };
    const Case cases[] = {
        {"all criteria of phase 2", -65.0, 0.3, -150.0, -70.0},
        {"deep groundwater: phase 3", -85.0, 0.3, -150.0, -50.0},
        {"shallow groundwater: phase 1", -50.0, 0.3, -150.0, -90.0},
        {"too little air", -85.0, 0.36, -150.0, -90.0},
        {"too wet at hdepth", -85.0, 0.3, -50.0, -90.0},
    };
    for (const Case& c : cases) {
        Balance b;
        b.automatic(1, 0.0);
        for (int i = 1; i <= 10; ++i) b.water.THETA[static_cast<std::size_t>(i)] = c.theta;
        b.water.H[3] = c.head;
        b.start(-90.0);
        ASSERT_TRUE(b.step(0.0, 1.0, 0.0, c.gwl)) << c.label;
        EXPECT_EQ(b.reservoir.WLST, c.target) << c.label;
        EXPECT_NEAR(b.reservoir.VTAIR, (0.4 - c.theta) * 100.0, 1e-12) << c.label;
        EXPECT_EQ(b.reservoir.HWLMAN, c.head) << c.label;
        EXPECT_EQ(b.reservoir.NUMADJ, c.target == -90.0 ? 0 : 1) << c.label;
    }
}

TEST(WLEVBAL, FallingTargetMovesDroprPerDayOfTheInterval) {
    // Daily adjustments: -50 falls to -80 by 10 cm a day; a rising target applies at once.
    Balance b;
    b.automatic(1, 10.0);
    b.start(-50.0);
    const double gwlPhase1 = -50.0;
    for (double expected : {-60.0, -70.0, -80.0, -90.0, -90.0}) {
        ASSERT_TRUE(b.step(b.reservoir.FIRSTCALL == 0 ? 0.0 : b.reservoir.lastAdjustmentDay + 1.0, 1.0, 0.0,
                           gwlPhase1));
        EXPECT_EQ(b.reservoir.WLST, expected);
    }
    ASSERT_TRUE(b.step(5.0, 1.0, 0.0, -85.0));
    EXPECT_EQ(b.reservoir.WLST, -50.0);
    // Weekly adjustments with steps of 0.25 d: the target falls 7 x 10 cm at one adjustment,
    // whatever the length of the steps, and holds until the next.
    Balance w;
    w.automatic(7, 10.0);
    w.start(-50.0);
    ASSERT_TRUE(w.step(0.0, 0.25, 0.0, -85.0));  // first call: rises to phase 3 at -50 (no change)
    EXPECT_EQ(w.reservoir.WLST, -50.0);
    for (double t = 0.25; t < 6.0; t += 0.25) ASSERT_TRUE(w.step(t, 0.25, 0.0, gwlPhase1));
    EXPECT_EQ(w.reservoir.WLST, -50.0);
    ASSERT_TRUE(w.step(6.0, 0.25, 0.0, gwlPhase1));
    EXPECT_EQ(w.reservoir.WLST, -90.0);  // max(-50 - 70, -90)
}

TEST(WLEVBAL, AdjustmentDaysOfAWeeklyInterval) {
    Balance b;
    b.automatic(7, 0.0);
    b.start(-90.0);
    // Alternating groundwater makes every adjustment change the target.
    std::vector<double> adjusted;
    double gwl = -85.0;
    for (double t = 0.0; t < 21.0; t += 0.5) {
        const int before = b.reservoir.NUMADJ;
        ASSERT_TRUE(b.step(t, 0.5, 0.0, gwl));
        if (b.reservoir.NUMADJ != before) {
            adjusted.push_back(t);
            gwl = gwl == -85.0 ? -50.0 : -85.0;
        }
    }
    EXPECT_EQ(adjusted, (std::vector<double>{0.0, 6.0, 13.0, 20.0}));
    // Two steps that both start within 1e-5 d of the day's start adjust once.
    Balance once;
    once.automatic(7, 0.0);
    once.start(-90.0);
    ASSERT_TRUE(once.step(5.0, 1.0, 0.0, -50.0));  // first call
    ASSERT_TRUE(once.step(6.0, 1.0e-6, 0.0, -85.0));
    EXPECT_EQ(once.reservoir.WLST, -50.0);
    ASSERT_TRUE(once.step(6.0 + 1.0e-6, 1.0e-6, 0.0, -50.0));
    EXPECT_EQ(once.reservoir.WLST, -50.0);
    EXPECT_EQ(once.reservoir.NUMADJ, 1);
}

TEST(WLEVBAL, AutomaticWeirHoldsItsTargetWhileItsCapacityAllows) {
    Balance b;
    b.automatic(1, 0.0);
    b.system.periods[1].alphaw = 1.0;
    b.start(-60.0);
    b.reservoir.WLST = -70.0;  // the level of the step's start lies 25 cm over the crest
    b.reservoir.FIRSTCALL = 1;
    ASSERT_TRUE(b.step(0.5, 0.5, 0.2, -65.0));
    EXPECT_EQ(b.reservoir.WLS, -70.0);
    EXPECT_DOUBLE_EQ(b.reservoir.WST, b.storage(-70.0));
    EXPECT_EQ(b.reservoir.OVERFL, 0);
    // With little capacity the weir overflows and the level follows from the weir formula.
    Balance small;
    small.automatic(1, 0.0);
    small.system.periods[1].alphaw = 1.0e-4;
    small.start(-60.0);
    small.reservoir.WLST = -70.0;
    small.reservoir.FIRSTCALL = 1;
    ASSERT_TRUE(small.step(0.5, 0.5, 0.2, -65.0));
    EXPECT_EQ(small.reservoir.OVERFL, 1);
    EXPECT_GT(small.reservoir.WLS, -70.0);
}

TEST(WLEVBAL, ReservoirRunningDry) {
    Balance b;
    b.start(-99.0);
    const double s = b.reservoir.WST;
    ASSERT_TRUE(b.step(0.0, 1.0, -(s + 0.05)));
    EXPECT_EQ(b.reservoir.WST, 0.0);
    EXPECT_EQ(b.reservoir.WLS, -100.0);
    b.start(-99.0);
    ASSERT_FALSE(b.step(1.0, 1.0, -(s + 0.2)));
    EXPECT_EQ(b.errors.records().back().summary.find("error algorithm for sw falling dry"), 0u);
}

TEST(WLEVBAL, OscillationRegisteredOnceWithItsFirstDay) {
    Balance b;
    b.system.periods[1].hbweir = -30.0;
    b.system.osswlm = 5.0;
    const double levels[] = {-50.0, -40.0, -50.0, -40.0, -50.0, -40.0, -50.0};
    int step = 0;
    for (double level : levels) {
        // Inflow or loss that moves the level of the step to the wanted one.
        const double q = b.storage(level) - b.reservoir.WST;
        ASSERT_TRUE(b.step(step, 1.0, q));
        EXPECT_NEAR(b.reservoir.WLS, level, 1e-9);
        EXPECT_EQ(b.errors.records().empty(), step < 3) << step;
        ++step;
    }
    ASSERT_EQ(b.errors.records().size(), 1u);
    const ErrorRecord& r = b.errors.records()[0];
    EXPECT_EQ(r.severity, kError);
    EXPECT_EQ(r.summary.find("sw-level oscillation; advise: reduction of dtmax; first on 04/01/2016"), 0u);
    EXPECT_EQ(r.source.find("WLEVBAL"), 0u);
    EXPECT_EQ(b.errors.GETERRORSTATUS(), 0);
}

TEST(WLEVBAL, EveryStepBalancesTheReservoir) {
    // Random steps over fixed and automatic weirs, with the weir formula and a q-h table, supply
    // and periods: on every step that does not run dry the storage changes by
    // (QDRTOT + QBYPASS + QSUPP - QOUT) dt + RUNOFF.
    std::mt19937 random(2016);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int variant = 0; variant < 4; ++variant) {
        Balance b;
        b.system.nmper = 2;
        b.system.periods[1].periodEnd = 20;
        b.system.periods[2] = b.system.periods[1];
        b.system.periods[2].periodEnd = 366;
        b.system.periods[2].hbweir = -60.0;
        for (int p = 1; p <= 2; ++p) {
            b.system.periods[static_cast<std::size_t>(p)].wscap = 0.3;
            b.system.periods[static_cast<std::size_t>(p)].wldip = 5.0;
        }
        if (variant % 2 == 1) {
            b.automatic(3, 4.0);
            b.system.periods[2].swman = kFixedWeir;
        }
        if (variant >= 2) {
            b.system.swqhr = 2;
            for (int p = 1; p <= 2; ++p) {
                ManagementPeriod& mp = b.system.periods[static_cast<std::size_t>(p)];
                mp.qhCount = 3;
                mp.qhLevel = {0.0, 100.0, mp.hbweir + 20.0, mp.hbweir};
                mp.qhDischarge = {0.0, 30.0, 1.5, 0.0};
            }
        }
        int checked = 0;
        for (double t = 0.0; t < 40.0;) {
            const double dt = 0.01 + 0.3 * unit(random);
            const double q = -0.6 + 1.5 * unit(random);
            const double runoff = unit(random) < 0.2 ? 0.2 * unit(random) : 0.0;
            const double bypass = unit(random) < 0.1 ? 0.1 : 0.0;
            const double gwl = -100.0 + 80.0 * unit(random);
            const double before = b.reservoir.WST;
            ASSERT_TRUE(b.step(t, dt, q, gwl, runoff, bypass)) << variant << " at " << t;
            const SurfaceWaterReservoir& r = b.reservoir;
            if (r.WST > 0.0) {
                ++checked;
                ASSERT_NEAR(r.WST - before, (q + bypass + r.QSUPP - r.QOUT) * dt + runoff, 1e-9)
                    << variant << " at " << t;
            }
            t += dt;
        }
        EXPECT_GT(checked, 100) << variant;
        // The sums add up the steps.
        const SurfaceWaterReservoir& r = b.reservoir;
        EXPECT_GT(r.CQOUT, 0.0) << variant;
        EXPECT_GT(r.CQSUPP, 0.0) << variant;
    }
}

TEST(WLEVBAL, FieldDrawsOnlyTheSupplyTheBalanceGrants) {
    // Crest -80 cm with a dip of 20 cm: the supply level is the ditch bed, so the period's supply
    // capacity is never granted. A field that would draw 1 cm/d from a ditch holding little water
    // gets only the storage, and the ditch runs dry without a stop and without water made up.
    Balance b;
    ManagementPeriod& p = b.system.periods[1];
    p.wscap = 0.25;
    p.wldip = 20.0;
    b.system.levels[1].rexit = 0.0;
    b.start(-95.0);
    const double storage = b.reservoir.WST;
    std::array<double, kMaxSurfaceLevels + 1> QDRLEV{};
    double QDRTOT = 0.0;
    ASSERT_TRUE(BOCODRE(b.system, testing::spacings(), {-195.0, 0.0, 0.2, 1.0, 0.0}, b.reservoir, b.errors,
                        QDRLEV, QDRTOT));
    EXPECT_NEAR(QDRTOT, -storage, 1e-12);
    ASSERT_TRUE(b.step(0.0, 1.0, QDRTOT));
    EXPECT_EQ(b.reservoir.QSUPP, 0.0);
    EXPECT_NEAR(b.reservoir.WST, 0.0, 1e-12);
    EXPECT_EQ(b.errors.GETERRORSTATUS(), 0);
}

TEST(WBALLEV, GivenLevelsDeriveSupplyOrOutflow) {
    Balance b;
    b.system.swsec = 1;
    b.system.WLSTAB = {1.0, -60.0, 11.0, -50.0};
    b.start(-60.0);
    ReservoirStepInputs in;
    in.T = 0.0;
    in.dt = 1.0;
    in.QDRTOT = 0.5;
    // The level rises 1 cm in the step: what the drainage brings beyond that leaves.
    ASSERT_TRUE(WBALLEV(b.system, in, b.reservoir, b.errors));
    EXPECT_EQ(b.reservoir.WLS, -59.0);
    const double rise = b.storage(-59.0) - b.storage(-60.0);
    EXPECT_NEAR(b.reservoir.QOUT, 0.5 - rise, 1e-12);
    EXPECT_EQ(b.reservoir.QSUPP, 0.0);
    // Without inflow the rise is supplied.
    in.T = 1.0;
    in.QDRTOT = 0.0;
    ASSERT_TRUE(WBALLEV(b.system, in, b.reservoir, b.errors));
    EXPECT_NEAR(b.reservoir.QSUPP, b.storage(-58.0) - b.storage(-59.0), 1e-12);
    EXPECT_EQ(b.reservoir.QOUT, 0.0);
    EXPECT_NEAR(b.reservoir.CQDRD, 0.5, 1e-12);
    EXPECT_NEAR(b.reservoir.WST - b.storage(-60.0),
                b.reservoir.CQDRD + b.reservoir.CQSUPP - b.reservoir.CQOUT, 1e-12);
}

}  // namespace
}  // namespace orvan::drainage
