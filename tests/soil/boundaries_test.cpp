// Top and bottom boundaries, the groundwater level, the evaporation limit, the tridiagonal
// solver, the bottom boundary file and the final-state file.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

#include "core/dates.hpp"
#include "core/stop.hpp"
#include "soil/bottom_boundary.hpp"
#include "model/hydraulics.hpp"
#include "soil/top_boundary.hpp"
#include "core/tridag.hpp"
#include "soil_column.hpp"
#include "support/temp_dir.hpp"
#include "textfmt/fixed_format.hpp"

namespace orvan::soil::testing {
namespace {

TEST(TridagTest, SolvesSystemAndReportsZeroPivots) {
    // 4 equations with a known solution.
    const std::vector<double> u0{0.0, 1.0, -2.0, 3.0, 0.5};
    std::vector<double> LO{0, 0, 1, -1, 2}, DI{0, 4, 5, 6, 3}, UP{0, 1, 2, 1, 0}, RHS(5, 0.0);
    for (int i = 1; i <= 4; ++i)
        RHS[i] = (i > 1 ? LO[i] * u0[i - 1] : 0) + DI[i] * u0[i] + (i < 4 ? UP[i] * u0[i + 1] : 0);
    std::vector<double> u(5, 0.0), work(10, 0.0);
    int err = 0;
    TRIDAG(4, LO, DI, UP, RHS, u, work, err);
    EXPECT_EQ(err, 0);
    for (int i = 1; i <= 4; ++i) EXPECT_NEAR(u[i], u0[i], 1e-12);

    struct Case {
        std::vector<double> DI;
        int err;
    };
    // DI(1) = 0 gives 100; a later zero pivot (1 - 1*1/1 = 0) gives 110 and leaves u unchanged.
    for (const Case& c : {Case{{0, 0, 5, 6, 3}, 100}, Case{{0, 1, 1, 6, 3}, 110}}) {
        std::vector<double> lo{0, 0, 1, -1, 2}, up{0, 1, 2, 1, 0}, v(5, 7.0);
        int e = 0;
        TRIDAG(4, lo, c.DI, up, RHS, v, work, e);
        EXPECT_EQ(e, c.err);
        for (int i = 1; i <= 4; ++i) EXPECT_EQ(v[i], 7.0);
    }
}

TEST(ReducevaTest, DaysSinceWettingAndCumulativeMethods) {
    TopBoundaryState top;
    const double expected[] = {0.35, 0.145, 0.111, 0.094};
    for (int d = 0; d < 4; ++d)
        EXPECT_NEAR(REDUCEVA(1, 0.35, 0.5, 5.0, 0.0, d == 0, top), expected[d], 0.0005) << d;
    // Rain above rsigni resets the count.
    EXPECT_NEAR(REDUCEVA(1, 0.35, 0.5, 5.0, 1.0, false, top), 0.35, 1e-12);

    TopBoundaryState top2;
    EXPECT_NEAR(REDUCEVA(2, 0.5, 0.5, 0.4, 0.0, true, top2), 0.316, 0.0005);
    // A wet day gives the potential rate and lowers the actual sum.
    EXPECT_DOUBLE_EQ(REDUCEVA(2, 0.5, 0.5, 0.4, 0.45, false, top2), 0.4);
    EXPECT_NEAR(top2.cumulativeActual, 0.5 * std::sqrt(0.4) - 0.05, 1e-12);
    EXPECT_DOUBLE_EQ(REDUCEVA(0, 0.5, 0.5, 0.4, 0.0, true, top2), 0.4);
}

class BoundaryColumn : public ::testing::Test {
  protected:
    BoundaryColumn() : column_(setup()) { column_.initialise(); }
    static ColumnSetup setup() {
        ColumnSetup s;
        s.numnod = 10;
        s.dz = 10.0;
        s.gwli = -50.0;
        return s;
    }
    SoilColumn column_;
    SoilProfile& p() { return column_.profile(); }
    SoilWaterState& s() { return column_.water(); }
    SoilTaskState& task() { return column_.task(); }
    ErrorRegistry& errors() { return column_.sim().errors; }
};

TEST_F(BoundaryColumn, GroundwaterLevelAndPerchedZone) {
    ASSERT_TRUE(CALCGWL(p(), s(), task(), errors(), 0.0));
    EXPECT_NEAR(s().GWL, -50.0, 1e-9);  // hydrostatic: the zero head lies at -50 cm
    EXPECT_EQ(task().groundwater.saturatedIndex, 5);
    EXPECT_EQ(s().gwlHistory[3], s().GWL);

    for (int i = 1; i <= 10; ++i) s().H[i] = 5.0 + i;  // saturated, no ponding
    ASSERT_TRUE(CALCGWL(p(), s(), task(), errors(), 0.0));
    EXPECT_DOUBLE_EQ(s().GWL, p().Z[1] + s().H[1]);

    const double perched[] = {-50, 10, -20, -30, -40, -50, -60, -70, -80, -90};
    for (int i = 1; i <= 10; ++i) s().H[i] = perched[i - 1];
    ASSERT_TRUE(CALCGWL(p(), s(), task(), errors(), 0.0));
    EXPECT_EQ(task().groundwater.PERCHED, 1);
    EXPECT_EQ(task().groundwater.perchedTop, 1);
    EXPECT_GT(task().groundwater.perchedLevel, p().Z[2]);
    EXPECT_LT(task().groundwater.perchedLevel, p().Z[1]);
    EXPECT_GT(s().GWL, 998.0);

    for (int option : {3, 4, 9}) {
        task().bottom.swbotb = option;
        ErrorRegistry fresh;
        EXPECT_FALSE(CALCGWL(p(), s(), task(), fresh, 0.0));
        int code = 0;
        std::string summary, source;
        fresh.GETFATALERROR(1, code, summary, source);
        EXPECT_EQ(code, 9999);
        EXPECT_EQ(std::string(textfmt::trimRight(summary)), "Groundwater table below lower boundary");
        EXPECT_EQ(std::string(textfmt::trimRight(source)), "CalcGWL");
    }
}

TEST_F(BoundaryColumn, BottomFluxOptions) {
    ASSERT_TRUE(CALCGWL(p(), s(), task(), errors(), 0.0));
    struct Case {
        int option;
        double expected;
    };
    task().bottom.cofqha = -0.1;
    task().bottom.cofqhb = 0.01;
    task().bottom.qbotTable = {1.0, -0.2, 11.0, -1.2};
    s().KMEAN[11] = 0.5;
    const double gwl = s().GWL;
    for (const Case& c : {Case{7, -0.5}, Case{2, -0.2 - 0.1 * 3.5}, Case{6, 0.0}, Case{8, 0.0}}) {
        task().bottom.swbotb = c.option;
        ASSERT_TRUE(BOCOBOT(p(), s(), task(), errors(), 3.5, 0.01, false));
        EXPECT_NEAR(s().QBOT, c.expected, 1e-12) << c.option;
    }
    s().GWL = -200.0;
    task().bottom.swbotb = 4;
    ASSERT_TRUE(BOCOBOT(p(), s(), task(), errors(), 0.0, 0.01, false));
    EXPECT_NEAR(s().QBOT, -0.739, 0.0005);
    s().GWL = gwl;

    // Given level: the head of the bottom compartment follows the level.
    task().bottom.swbotb = 1;
    task().bottom.gwlTable = {1.0, -30.0, 100.0, -30.0};
    ASSERT_TRUE(BOCOBOT(p(), s(), task(), errors(), 0.0, 0.01, false));
    EXPECT_NEAR(s().H[10], -30.0 - p().Z[10], 1e-9);
    EXPECT_DOUBLE_EQ(task().bottom.givenLevel, -30.0);
}

TEST_F(BoundaryColumn, SaturatedZoneLimitsDownwardFlux) {
    ASSERT_TRUE(CALCGWL(p(), s(), task(), errors(), 0.0));
    const double ksat = p().layers[1].KSAT;
    task().bottom.swbotb = 2;
    task().bottom.qbotTable = {1.0, -3.0 * ksat, 400.0, -3.0 * ksat};
    s().QDRA[1][10] = 0.5;  // drainage from the bottom compartment
    ASSERT_TRUE(BOCOBOT(p(), s(), task(), errors(), 0.0, 0.01, true));
    // Through the top of the bottom compartment: q = QBOT - drainage = -0.8 KSAT after scaling.
    EXPECT_NEAR(s().QBOT - s().QDRA[1][10], -0.800000011920929 * ksat, 1e-9);
    EXPECT_NEAR(s().QDRA[1][10] / s().QBOT, 0.5 / (-3.0 * ksat), 1e-12);
    EXPECT_DOUBLE_EQ(s().QDRAIN, s().QDRA[1][10]);
}

TEST_F(BoundaryColumn, TopBoundaryTurnsIntoHead) {
    TopBoundaryInput in{0.01, 1e-5, 0.0, 0.0};
    int restart = 0;
    // Rain far above the infiltration capacity on unsaturated soil: ponding head.
    s().POND = 0.3;
    in.NETRAIN = 5000.0;
    ASSERT_TRUE(BOCOTOP(p(), s(), task(), errors(), in, restart));
    EXPECT_EQ(task().top.topType, 1);
    EXPECT_DOUBLE_EQ(task().top.HSURF, 0.3);
    EXPECT_EQ(restart, 0);
    // Light rain stays a flux.
    s().POND = 0.0;
    in.NETRAIN = 0.5;
    s().QTOP = -0.5;
    ASSERT_TRUE(BOCOTOP(p(), s(), task(), errors(), in, restart));
    EXPECT_EQ(task().top.topType, 0);
    EXPECT_DOUBLE_EQ(s().QTOP, -0.5);
    // All saturated with a net inflow: the surface head is the inflow volume of the step.
    for (int i = 1; i <= 10; ++i) s().H[i] = 1.0;
    s().QBOT = 2.0;
    ASSERT_TRUE(BOCOTOP(p(), s(), task(), errors(), in, restart));
    EXPECT_EQ(task().top.allSaturated, 1);
    EXPECT_EQ(task().top.topType, 1);
    EXPECT_NEAR(task().top.HSURF, in.dt * (2.0 + 0.5), 1e-12);
}

// A profile that cannot hold the water of the step: the excess ponds, also over a given level
// below the surface (the level is no head of the surface), or with a given groundwater level
// above the surface that level.
TEST_F(BoundaryColumn, FullProfilePondsTheExcessOrAGivenLevelAboveTheSurface) {
    const TopBoundaryInput in{0.01, 1e-5, 0.5, 0.0};
    const double space = p().poreVolume - s().storage;
    ASSERT_GT(space, 0.0);
    const double qbot = 2.0 * space / in.dt;  // the bottom brings twice the free pore space
    const double excess = in.dt * (qbot + 0.5) - space;
    struct Case {
        const char* label;
        int swbotb;
        double level;
        int topType;
        double HSURF;
    };
    const Case cases[] = {
        {"free drainage", 7, 0.0, 1, excess},
        {"given level above the surface", 1, 5.0, 1, 5.0},
        {"given level below the surface", 1, -140.0, 1, excess},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        task().bottom.swbotb = c.swbotb;
        task().bottom.givenLevel = c.level;
        s().QBOT = qbot;
        s().POND = 0.0;
        int restart = 0;
        ASSERT_TRUE(BOCOTOP(p(), s(), task(), errors(), in, restart));
        EXPECT_EQ(restart, 0);
        EXPECT_EQ(task().top.topType, c.topType);
        if (c.topType == 1) {
            EXPECT_NEAR(task().top.HSURF, c.HSURF, 1e-9);
            EXPECT_DOUBLE_EQ(s().KMEAN[1], p().layers[1].KSAT);
        } else {
            EXPECT_DOUBLE_EQ(s().QTOP, -0.5);  // the rain rate enters as a flux
        }
    }
}

TEST_F(BoundaryColumn, FinalHeadsFileHasRecordsOfTen) {
    p().numnod = 23;
    for (int i = 1; i <= 23; ++i) s().H[i] = -1.5 * i;
    writeFinalHeads(column_.sim(), "hfinal.dat");
    std::ifstream in(column_.dir() / "hfinal.dat");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].size(), 110u);
    EXPECT_EQ(lines[2].size(), 33u);
    EXPECT_EQ(lines[0].substr(0, 22), "     -1.500     -3.000");
    EXPECT_EQ(lines[2].substr(22, 11), "    -34.500");
}

// The bottom boundary file through the reading library.
class BottomBoundaryFile : public ::testing::Test {
  protected:
    BottomBoundaryFile() : sim_(dir_.path(), in_, out_) {}
    BottomBoundary read(const std::string& text, int sw1fil) {
        // Each file gets its own name: the reading library keeps the files it has parsed.
        const std::string name = "run" + std::to_string(++files_) + ".bbc";
        dir_.write(name, text);
        BottomBoundary b;
        RDBBC(sim_, name, sw1fil, calendar_, b);
        return b;
    }
    orvan::testing::TempDir dir_;
    std::istringstream in_;
    std::ostringstream out_;
    Simulation sim_;
    BoundaryCalendar calendar_{1, 2016, 1, 1.0, 366.0};
    int files_ = 0;
};

TEST_F(BottomBoundaryFile, DatedTablesInBothFormsAndCosine) {
    BottomBoundary b = read("swbotb = 1\ndd_bbc1 = 1 15\nmm_bbc1 = 1 2\ngwlevel = -100.0 -80.0\n", 0);
    ASSERT_EQ(b.gwlTable.size(), 4u);
    EXPECT_DOUBLE_EQ(b.gwlTable[2], 46.0);  // 15 February is day 46
    EXPECT_DOUBLE_EQ(tableValue(b.gwlTable, 23.5), -90.0);

    b = read("swbotb = 5\ndate_bbc5 = 2016-01-01 2016-03-01\npresshead = 10.0 20.0\n", 1);
    ASSERT_EQ(b.headTable.size(), 4u);
    EXPECT_DOUBLE_EQ(b.headTable[2], 61.0);  // 1 March of a leap year

    b = read("swbotb = 2\nswc2 = 1\nc2ave = -0.1\nc2amp = 0.05\nc2max = 100.0\n", 0);
    ASSERT_EQ(b.qbotTable.size(), 732u);
    EXPECT_DOUBLE_EQ(b.qbotTable[2 * 99 + 1], -0.05);  // maximum on day 100
}

TEST_F(BottomBoundaryFile, BadInputStopsWithMessage) {
    struct Case {
        std::string text;
        int sw1fil;
        std::string message;  // part of the stop message
    };
    const std::string file = "Fatal error in file: ";
    const std::vector<Case> cases = {
        {"swbotb = 10\n", 0, "Range error of identifier 'swbotb'"},                         // unknown option
        {"swbotb = 1\ndd_bbc1 = 1 15\nmm_bbc1 = 1 2\ngwlevel = 1*-100.0\n", 0, "GWLEVEL"},  // wrong length
        {"swbotb = 1\ndd_bbc1 = 1*31\nmm_bbc1 = 1*4\ngwlevel = 1*-100.0\n", 0,
         ": the date 31/4 of dd_bbc1, mm_bbc1 does not exist"},
        {"swbotb = 1\ndd_bbc1 = 15 1\nmm_bbc1 = 2 2\ngwlevel = -100.0 -90.0\n", 0,
         ": the dates of dd_bbc1, mm_bbc1 must rise strictly through the agricultural year from month 1 "
         "(entry "
         "2)"},
        {"swbotb = 1\ndd_bbc1 = 1 1\nmm_bbc1 = 3 3\ngwlevel = -100.0 -90.0\n", 0,
         ": the dates of dd_bbc1, mm_bbc1 must rise strictly"},
        {"swbotb = 5\ndate_bbc5 = 2016-03-01 2016-03-01\npresshead = 10.0 20.0\n", 1,
         ": the dates of date_bbc5 must rise strictly (entry 2)"},
        {"swbotb = 9\nshape_9 = 1.0\nhdrain_9 = -100.0\ndate_bb9a = 2016-03-01 2016-02-01\n"
         "HeadAqAve = -10.0 -20.0\n",
         1, ": the dates of date_bb9a must rise strictly (entry 2)"},
        {"swbotb = 3\nshape = 1.0\nhdrain = -100.0\nrimlay = 100.0\naqave = -50.0\naqamp = 10.0\naqtamx = "
         "100\n"
         "aqper = 0.0\n",
         0, ": a varying aquifer head (aqamp > 0.1) needs a period aqper above 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string name = "run" + std::to_string(files_ + 1) + ".bbc";
        try {
            read(c.text, c.sw1fil);
            ADD_FAILURE() << "no stop";
        } catch (const Stop& stop) {
            const std::string message = stop.what();
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
            if (c.message.front() == ':') {
                EXPECT_EQ(message.rfind(" " + file + name, 0), 0u) << message;
            }
        }
    }
    // A table wholly before the run is used with a notice in the log, not refused.
    EXPECT_NO_THROW(read("swbotb = 1\ndate_bbc1 = 2010-01-01 2010-02-01\ngwlevel = -100.0 -90.0\n", 1));
}

// With the agricultural year starting in April, dates of the day-month form follow that year:
// from April to March; the same dates in calendar order stop.
TEST_F(BottomBoundaryFile, DayMonthDatesFollowTheAgriculturalYear) {
    calendar_ = BoundaryCalendar{orvan::DATONR(2016, 4, 1), 2016, 4, 1.0, 365.0};
    BottomBoundary b =
        read("swbotb = 1\ndd_bbc1 = 1 1 1 1\nmm_bbc1 = 4 7 10 1\ngwlevel = -100.0 -80.0 -90.0 -120.0\n", 0);
    EXPECT_EQ(b.gwlTable, (std::vector<double>{1.0, -100.0, 92.0, -80.0, 184.0, -90.0, 276.0, -120.0}));
    EXPECT_DOUBLE_EQ(tableValue(b.gwlTable, 300.0), -120.0);
    EXPECT_THROW(
        read("swbotb = 1\ndd_bbc1 = 1 1 1 1\nmm_bbc1 = 1 4 7 10\ngwlevel = -100.0 -80.0 -90.0 -120.0\n", 0),
        Stop);
}

}  // namespace
}  // namespace orvan::soil::testing
