// METEO on weather files in a fresh run directory: reading the year, the checks of the rows,
// the day's values, evapotranspiration, missing values and sub-day rainfall.
#include "weather/meteo.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>

#include "datafile/messages.hpp"
#include "datafile/units.hpp"
#include "core/dates.hpp"
#include "model/simulation.hpp"
#include "core/stop.hpp"
#include "run/timer.hpp"
#include "support/temp_dir.hpp"
#include "weather/daily_forcing.hpp"
#include "weather/penmon.hpp"

namespace orvan::weather {
namespace {

// One row of a weather file, as text so that a value can be the missing marker.
struct Row {
    // The date stays 0 here, because weatherFile fills it from the day number before `edit` sees
    // the row.
    int dd = 0, mm = 0, yyyy = 0;
    // Together the defaults describe a complete dry day that METEO accepts with either source of
    // evapotranspiration, so a test sets just the column it is about.
    std::string rad = "10000.0", tmin = "5.0", tmax = "15.0", hum = "0.9", wind = "2.0", rain = "0.0",
                etref = "2.0";
};

// A weather file of `year` with rows for the days first..last; `edit` may change a row.
std::string weatherFile(int year, int first, int last, const std::function<void(int, Row&)>& edit = {}) {
    std::ostringstream s;
    s << "* weather of a test year\n";
    s << "  station dd mm yyyy rad tmin tmax hum wind rain etref\n";
    for (int day = first; day <= last; ++day) {
        Row r;
        // NRTODA gives the month before the day, while the file has the day first. Day 32 of 1990
        // becomes mm = 2, dd = 1.
        NRTODA(year, day, r.mm, r.dd);
        r.yyyy = year;
        // The edit comes after the date is filled in, so that it can also replace the date.
        // Without an edit the std::function is empty, and calling it would throw.
        if (edit) edit(day, r);
        s << "  'Test' " << r.dd << " " << r.mm << " " << r.yyyy << " " << r.rad << " " << r.tmin << " "
          << r.tmax << " " << r.hum << " " << r.wind << " " << r.rain << " " << r.etref << "\n";
    }
    return s.str();
}

// Googletest builds a new fixture for each test, so the run directory, the simulation and the
// settings are not shared between tests. Within one test they do persist, which is why the loops
// over cases below put back what an earlier case changed.
class MeteoTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The unit number is needed first: it is used to open the log and is then handed to the
        // message system.
        sim.run.logUnit = datafile::GETUN(sim.io, 20, 30);
        datafile::FOPNTX(sim.io, sim.run.logUnit, "orvan.log", "new", "del");
        datafile::MESSINI(sim.io, false, true, sim.run.logUnit);
        settings.metfil = "weather";
        settings.swetr = 1;
        // NEWYEAR = 1 makes METEO read the year's file, and METEO sets it back to 0. A test that
        // moves on to another weather file must set it to 1 again, or the table in memory stays in
        // use.
        sim.run.NEWYEAR = 1;
    }

    // Sets the clock to a day of pass `pass`; T counts from 1 January.
    void today(int year, int daynr, int pass = 2) {
        // Pass 2 is the actual pass and pass 1 the potential one. The sub-day rainfall and the
        // checks for numerical soil heat depend on it.
        sim.run.IYEAR = year;
        sim.run.DAYNR = daynr;
        sim.run.IPASS = pass;
        // The day starts at a whole number of T: day 5 starts at T = 4.0, and 06:00 on that day is
        // T = 4.25.
        sim.run.T = daynr - 1;
        // The step is put back to half a day on each call, so a test can tell whether METEO
        // shortened it.
        sim.run.DT = 0.5;
    }
    // Puts a crop on the field; CROPFLAG is 1 for bare soil in these tests. Type 1 is the simple
    // crop, 2 the detailed crop and 3 grass. CFH is a crop factor or a crop height, depending on
    // settings.crop.swcf.
    void crop(int type, double LAI, double CFH) {
        sim.run.CROPFLAG = 2;
        sim.run.ICROP = 1;
        sim.run.IRUN = 1;
        sim.run.CROPTYPE[1][1] = type;
        sim.run.LAI = LAI;
        sim.run.CFH = CFH;
    }
    // Closes the log before reading it back, so it belongs at the end of a test, after the last
    // call that may write to the log.
    std::string log() {
        datafile::closeUnit(sim.io, sim.run.logUnit);
        return dir.read("orvan.log");
    }
    // Returns a reference into the simulation, so a name bound to it shows the new values after a
    // later METEO call.
    const DailyForcing& forcing() const { return sim.meteo.forcing; }

    // The directory and the two streams are declared before `sim` because members are built in the
    // order of declaration and `sim` is constructed from them. They also outlive it on
    // destruction.
    testing::TempDir dir;
    std::istringstream console;
    std::ostringstream screen;
    Simulation sim{dir.path(), console, screen};
    MeteoSettings settings;
};

TEST_F(MeteoTest, ReadsTheYearOnceAndDerivesTheDay) {
    // Temperatures and radiation rise with the day number, so a value taken from the wrong row
    // shows up. Day 3 has tmin 1.5, tmax 13.0 and rad 300.
    dir.write("weather.990", weatherFile(1990, 1, 365, [](int day, Row& r) {
                  r.tmin = std::to_string(0.5 * day);
                  r.tmax = std::to_string(10.0 + day);
                  r.rad = std::to_string(100.0 * day);
                  r.etref = "3.0";
              }));
    today(1990, 3);
    METEO(sim, settings);
    EXPECT_EQ(sim.run.NEWYEAR, 0);
    EXPECT_EQ(sim.meteo.table.fileName, "weather.990");
    EXPECT_EQ(sim.meteo.table.rows, 365);
    // The radiation of the file is multiplied by 1000: 300 becomes 300000.
    EXPECT_DOUBLE_EQ(forcing().RADGLOB, 300000.0);
    EXPECT_DOUBLE_EQ(forcing().TMEAN, (13.0 + 1.5) / 2);
    // The daytime temperature lies halfway between tmax and the day's mean: the mean is 7.25, so
    // it is (13.0 + 7.25) / 2 = 10.125.
    EXPECT_DOUBLE_EQ(forcing().TDAYTIME, (13.0 + 7.25) / 2);
    EXPECT_DOUBLE_EQ(forcing().TMIN7, (0.5 + 1.0 + 1.5) / 3);  // only three days so far
    // Bare soil: all potential evaporation goes to the soil.
    EXPECT_DOUBLE_EQ(forcing().PEVA, 0.3);
    // The file has etref in mm and the rates are in cm: 3.0 mm gives PEVA = 0.3, and without a
    // crop nothing is left for ETPOT.
    EXPECT_DOUBLE_EQ(forcing().ETPOT, 0.0);
    // Potential transpiration is a tiny positive number on bare soil, not zero, so the comparison
    // is with 1e-10.
    EXPECT_DOUBLE_EQ(sim.run.TRPOT, 1e-10);

    // The year stays in memory: later days need no file.
    std::filesystem::remove(dir / "weather.990");
    // NEWYEAR is 0 since the first call, so METEO must take day 100 from the table; it could not
    // open the removed file.
    today(1990, 100);
    METEO(sim, settings);
    // The mean of seven evenly rising values is the middle one, that of day 97: 48.5.
    EXPECT_DOUBLE_EQ(forcing().TMIN7, 0.5 * 97);  // days 94..100
}

// The extension is the last three digits of the year, with zeros kept: 1990 gives .990 and 2000
// gives .000.
TEST_F(MeteoTest, FileNamesOfTheYear) {
    for (int year : {1990, 2000}) {
        SCOPED_TRACE(year);
        const int days = isLeapYear(year) ? 366 : 365;
        dir.write(year == 1990 ? "weather.990" : "weather.000", weatherFile(year, 1, days));
        // The first round left NEWYEAR at 0; without this line the second year would be looked up
        // in the table of 1990.
        sim.run.NEWYEAR = 1;
        today(year, days);
        METEO(sim, settings);
        EXPECT_EQ(sim.meteo.table.rows, days);
    }
}

TEST_F(MeteoTest, RealWeatherOfDeBilt) {
    std::filesystem::copy_file(std::filesystem::path(ORVAN_SOURCE_DIR) / "tests/weather/data/real.016",
                               dir / "real.016");
    settings.metfil = "real";
    // With swetr = 0 the rates come from Penman-Monteith, which also needs the latitude and
    // altitude set below.
    settings.swetr = 0;
    settings.lat = 52.1;
    settings.alt = 1.9;
    today(2016, 8);
    METEO(sim, settings);
    EXPECT_EQ(sim.meteo.table.rows, 366);
    // 8 January 2016: rad 3690, tmin 1.4, tmax 8.3, hum 0.655, wind 3.22, rain 0.0
    EXPECT_DOUBLE_EQ(forcing().RADGLOB, 3690000.0);
    EXPECT_DOUBLE_EQ(forcing().TMEAN, (8.3 + 1.4) / 2);
    // The seven days end with today, so these are the minimum temperatures of 2 to 8 January.
    EXPECT_NEAR(forcing().TMIN7, (4.6 + 5.2 + 3.8 + 4.7 + 1.6 + 3.5 + 1.4) / 7, 1e-12);
    // The expected rates come from PENMON itself. The test therefore covers the arguments METEO
    // passes, with radiation already multiplied by 1000 and the mean temperature, and not the
    // formula.
    const PotentialRates pm = PENMON(8, 52.1, 1.9, angstromA(52.1), angstromB(52.1), 0.15, 0.23, 3690000.0,
                                     (8.3 + 1.4) / 2, 0.655, 3.22, 0.0, 1, 0.0, 1);
    EXPECT_DOUBLE_EQ(forcing().ETSOIL, pm.ETSOIL);
    EXPECT_DOUBLE_EQ(forcing().PEVA, pm.ETSOIL / 10);
    // The last row of the leap year comes from the same table, as NEWYEAR is not set again.
    today(2016, 366);
    METEO(sim, settings);
    EXPECT_DOUBLE_EQ(forcing().GROSSRAIN, 0.02);  // 31 December: 0.2 mm
}

TEST_F(MeteoTest, RealWeatherYearTotals) {
    std::filesystem::copy_file(std::filesystem::path(ORVAN_SOURCE_DIR) / "tests/weather/data/real.016",
                               dir / "real.016");
    settings.metfil = "real";
    settings.swetr = 1;  // bare soil: all reference evapotranspiration goes to the soil
    double rain = 0.0, peva = 0.0;
    // The file is read on day 1 and the other 365 days use the table. A stop on any day would end
    // the test, so this also shows that the real rows pass the checks for bare soil with etref.
    for (int day = 1; day <= 366; ++day) {
        today(2016, day);
        METEO(sim, settings);
        rain += forcing().GROSSRAIN;
        peva += forcing().PEVA;
    }
    // Totals of the year as published with the data: rain 838.0 mm, reference ET 691.1 mm.
    EXPECT_NEAR(rain, 83.80, 1e-9);
    // Both sums are in cm, so the totals in mm are divided by ten. The evaporation may differ by
    // 0.01 cm, which is 0.1 mm, the last decimal of the total in mm.
    EXPECT_NEAR(peva, 69.11, 0.01);
}

TEST_F(MeteoTest, FileStartingOnTheSecondOfJanuaryStops) {
    dir.write("weather.990", weatherFile(1990, 2, 365));
    today(1990, 2);
    EXPECT_THROW(METEO(sim, settings), Stop);
    // The log line pads the file name to 80 characters: `weather.990` has 11, so 69 blanks follow
    // before the date.
    const std::string line = "in meteo file " + std::string("weather.990") + std::string(80 - 11, ' ') +
                             "the date of  2/ 1 is not correct!";
    // The long-standing line stays in the log; the screen has the located form, with the row's line.
    EXPECT_NE(log().find(line), std::string::npos);
    EXPECT_NE(
        screen.str().find("weather.990:3: the row of 1/1/1990 is expected here (row 1; the file starts on 1 "
                          "January with a row for every day), 2/1/1990 found; add the missing row of "
                          "1/1/1990\n  interrupt: first adapt meteo file !"),
        std::string::npos)
        << screen.str();
}

TEST_F(MeteoTest, GapInTheFileStopsAtTheFirstWrongRow) {
    dir.write("weather.990", weatherFile(1990, 1, 364, [](int day, Row& r) {
                  // From row 40 on, the dates run one day ahead: day 40 is 9 February, but the row
                  // says 10 February. The file ends at row 364, so the last date is day 365 and
                  // stays within 1990.
                  if (day >= 40) NRTODA(1990, day + 1, r.mm, r.dd);  // 9 February is missing
              }));
    // Today's own row is correct. The stop comes from checking the dates of the whole file when it
    // is read, not from looking up the day.
    today(1990, 1);
    EXPECT_THROW(METEO(sim, settings), Stop);
    EXPECT_NE(log().find("the date of 10/ 2 is not correct!"), std::string::npos) << log();
    EXPECT_NE(screen.str().find("weather.990:42: the row of 9/2/1990 is expected here"), std::string::npos)
        << screen.str();
}

TEST_F(MeteoTest, DaysOutsideTheFileStop) {
    // A leap year file with 365 rows: day 365 is there, day 366 is not.
    dir.write("weather.000", weatherFile(2000, 1, 365));
    today(2000, 365);
    // A file that ends early is accepted when it is read, as long as its rows follow on from 1
    // January. The stop comes only on the day that has no row.
    METEO(sim, settings);
    today(2000, 366);
    EXPECT_THROW(METEO(sim, settings), Stop);
    EXPECT_NE(screen.str().find("METEO - no meteo data for today available"), std::string::npos);
}

TEST_F(MeteoTest, WrongYearInTheFileIsAReadingError) {
    dir.write("weather.990", weatherFile(1990, 1, 365, [](int day, Row& r) {
                  if (day == 10) r.yyyy = 1991;
              }));
    today(1990, 1);
    // The text is checked in the exception itself, so EXPECT_THROW is not enough here. It names
    // the column and the row, with the row number padded to three places.
    try {
        METEO(sim, settings);
        ADD_FAILURE() << "no stop";
    } catch (const Stop& e) {
        EXPECT_NE(std::string(e.what()).find("'yyyy( 10)'"), std::string::npos) << e.what();
    }
}

TEST_F(MeteoTest, RangesFollowTheSourceOfEvapotranspirationAndTheCrop) {
    struct Case {
        const char* what;
        // swetr is 0 for Penman-Monteith and 1 for etref of the file; crop is 0 for bare soil or
        // else the crop type; idev 1 is a fixed crop duration; swshf 2 is numerical soil heat;
        // pass 1 is the potential pass.
        int swetr, crop, idev, swshf, pass;
        const char* column;
        const char* value;
        bool stops;
    };
    // Neighbouring cases mostly differ in one setting, so a failure points to the condition that
    // selects the range. tmin 40 passes the default and the widened range but not that of
    // Penman-Monteith, and 55 is too high for the widened one as well.
    const Case cases[] = {
        {"tmin 40 is fine without Penman-Monteith", 1, 0, 2, 0, 2, "tmin", "40.0", false},
        {"tmin 40 is out of the Penman-Monteith range", 0, 0, 2, 0, 2, "tmin", "40.0", true},
        {"a crop using temperatures widens it", 0, 2, 2, 0, 2, "tmin", "40.0", false},
        {"a simple crop of fixed duration does not", 0, 1, 1, 0, 2, "tmin", "40.0", true},
        {"numerical soil heat on bare soil widens it", 0, 0, 2, 2, 2, "tmin", "40.0", false},
        {"but not in the potential pass", 0, 0, 2, 2, 1, "tmin", "40.0", true},
        {"tmin 55 is out of every range but the default", 1, 2, 2, 0, 2, "tmin", "55.0", true},
        {"negative radiation under a detailed crop", 1, 2, 2, 0, 2, "rad", "-1.0", true},
        {"negative radiation on bare soil with etref", 1, 0, 2, 0, 2, "rad", "-1.0", false},
        {"etref above 100", 1, 0, 2, 0, 2, "etref", "101.0", true},
        {"etref is not checked with Penman-Monteith", 0, 0, 2, 0, 2, "etref", "101.0", false},
        {"hum above 10 with Penman-Monteith", 0, 0, 2, 0, 2, "hum", "11.0", true},
        {"negative rain", 1, 0, 2, 0, 2, "rain", "-1.0", true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings.metfil = "range" + std::to_string(++n);  // a new file for every case
        dir.write(settings.metfil + ".990", weatherFile(1990, 1, 365, [&](int day, Row& r) {
                      // The value is in row 20 while today is day 1, so a stop can come only from
                      // the ranges applied on reading. For the same reason tmin 40 above tmax 15
                      // does not matter in the cases that pass: that comparison is made for the
                      // day in use.
                      if (day != 20) return;
                      // A name that is not in the chain below ends up at rain, so a case for
                      // another column needs its own branch.
                      const std::string col = c.column;
                      (col == "tmin"    ? r.tmin
                       : col == "rad"   ? r.rad
                       : col == "etref" ? r.etref
                       : col == "hum"   ? r.hum
                                        : r.rain) = c.value;
                  }));
        settings.swetr = c.swetr;
        settings.swshf = c.swshf;
        settings.crop.idev = c.idev;
        // An earlier case may have left a crop on the field; bare soil is restored before this
        // case chooses its own. The crop must be in place before METEO reads the file, because it
        // helps to choose the ranges.
        sim.run.CROPFLAG = 1;
        if (c.crop != 0) crop(c.crop, 0.0, 1.0);
        sim.run.NEWYEAR = 1;
        today(1990, 1, c.pass);
        if (!c.stops) {
            EXPECT_NO_THROW(METEO(sim, settings));
            continue;
        }
        // The reading call stops on the value of that column in row 20.
        const std::string column = "'" + std::string(c.column) + "( 20)'";
        try {
            METEO(sim, settings);
            ADD_FAILURE() << "no stop";
        } catch (const Stop& e) {
            // The column name and the row number together show that the intended value caused the
            // stop: for tmin the text is 'tmin( 20)'.
            EXPECT_NE(std::string(e.what()).find(column), std::string::npos) << e.what();
        }
    }
}

TEST_F(MeteoTest, MissingValuesStopOnlyWhenTheDayNeedsThem) {
    // The last three members have defaults, so the shorter entries below mean no soil heat, the
    // actual pass and bare soil.
    struct Case {
        const char* what;
        int swetr;
        const char* column;
        bool stops;
        int swshf = 0;     // soil heat method
        int pass = 2;      // pass of the day
        int cropType = 0;  // 0 bare soil
    };
    // The same column appears with and without a use for it: a missing tmin passes with etref
    // alone, stops with numerical soil heat, and passes again in the potential pass.
    const Case cases[] = {
        {"hum for Penman-Monteith", 0, "hum", true},
        {"wind for Penman-Monteith", 0, "wind", true},
        {"rad for Penman-Monteith", 0, "rad", true},
        {"tmax for Penman-Monteith", 0, "tmax", true},
        {"etref is not used by Penman-Monteith", 0, "etref", false},
        {"etref from the file", 1, "etref", true},
        {"hum is not used with etref", 1, "hum", false},
        {"rain is always used", 1, "rain", true},
        {"tmin is not used with etref", 1, "tmin", false},
        {"tmin for numerical soil heat", 1, "tmin", true, 2},
        {"tmax for numerical soil heat under a crop", 1, "tmax", true, 2, 2, 1},
        {"tmin for soil heat in the potential pass", 1, "tmin", false, 2, 1},
        {"tmin for the analytical soil heat", 1, "tmin", false, 1},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings.metfil = "gap" + std::to_string(++n);  // a new file for every case
        dir.write(settings.metfil + ".990", weatherFile(1990, 1, 365, [&](int day, Row& r) {
                      // Day 32 is 1 February, the date expected in the message.
                      if (day != 32) return;
                      // Here the chain below falls back to etref, so any other new column needs a
                      // branch of its own.
                      const std::string col = c.column;
                      (col == "hum"    ? r.hum
                       : col == "wind" ? r.wind
                       : col == "rad"  ? r.rad
                       : col == "tmin" ? r.tmin
                       : col == "tmax" ? r.tmax
                       : col == "rain" ? r.rain
                                       : r.etref) = "-";
                  }));
        settings.swetr = c.swetr;
        settings.swshf = c.swshf;
        settings.lat = 52;
        sim.run.CROPFLAG = 1;
        if (c.cropType != 0) crop(c.cropType, 0.0, 1.0);
        sim.run.NEWYEAR = 1;
        // The screen is emptied for each case, so the message of an earlier case cannot satisfy
        // the search.
        screen.str("");
        today(1990, 31, c.pass);  // the day before is complete
        // This call reads the whole year, including the missing value of day 32. It passes because
        // the marker is accepted on reading and judged on the day that needs the value.
        EXPECT_NO_THROW(METEO(sim, settings));
        today(1990, 32, c.pass);
        if (!c.stops) {
            EXPECT_NO_THROW(METEO(sim, settings));
            continue;
        }
        EXPECT_THROW(METEO(sim, settings), Stop);
        const std::string expected = "METEO - missing value of " + std::string(c.column) + " in meteo file " +
                                     settings.metfil + ".990 on 1/2/1990";
        EXPECT_NE(screen.str().find(expected), std::string::npos) << screen.str();
    }
}

TEST_F(MeteoTest, AssimilatingCropNeedsItsRadiationAndTemperatures) {
    // The year's file is read on bare soil with the reference evapotranspiration of the file, so
    // its ranges let missing and negative radiation through; a detailed crop (or grass) sown
    // later stops on the days it needs them: today's radiation and tmax, and tmin of the last
    // seven days.
    struct Case {
        const char* what;
        const char* column;
        const char* value;
        int row;           // the row that holds the value
        int cropType;      // the crop of day 32
        const char* stop;  // the start of the message, empty: no stop
    };
    // The seven days that end on day 32 are 26 to 32. A gap in row 26 therefore stops the run,
    // while the one in row 25 is just outside and does not.
    const Case cases[] = {
        {"missing radiation", "rad", "-", 32, 2, "METEO - missing value of rad in meteo file gap"},
        {"negative radiation", "rad", "-5.0", 32, 2, "METEO - negative value of rad in meteo file gap"},
        {"missing tmax", "tmax", "-", 32, 2, "METEO - missing value of tmax in meteo file gap"},
        {"missing tmin of today", "tmin", "-", 32, 3, "METEO - missing value of tmin in meteo file gap"},
        {"missing tmin six days ago", "tmin", "-", 26, 2, "METEO - missing value of tmin in meteo file gap"},
        {"missing tmin seven days ago", "tmin", "-", 25, 2, ""},
        {"missing radiation under a simple crop", "rad", "-", 32, 1, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings.metfil = "gap" + std::to_string(++n);
        dir.write(settings.metfil + ".990", weatherFile(1990, 1, 365, [&](int day, Row& r) {
                      if (day != c.row) return;
                      const std::string col = c.column;
                      (col == "rad" ? r.rad : col == "tmin" ? r.tmin : r.tmax) = c.value;
                  }));
        settings.swetr = 1;
        sim.run.CROPFLAG = 1;
        sim.run.NEWYEAR = 1;
        screen.str("");
        // Both passes are tried: a crop that assimilates needs these values in the potential pass
        // too.
        for (const int pass : {1, 2}) {
            today(1990, 1, pass);
            // The second pass starts with the crop of the first still there. Bare soil and NEWYEAR
            // = 1 make METEO read the file again with the wide ranges; with the crop in place, the
            // negative radiation would already stop the reading.
            sim.run.CROPFLAG = 1;
            sim.run.NEWYEAR = 1;
            EXPECT_NO_THROW(METEO(sim, settings));
            // The crop comes after the reading and before day 32, so that the stop is left to the
            // checks of the day.
            crop(c.cropType, 1.0, 1.0);
            today(1990, 32, pass);
            if (std::string(c.stop).empty()) {
                EXPECT_NO_THROW(METEO(sim, settings));
                continue;
            }
            EXPECT_THROW(METEO(sim, settings), Stop);
            int month = 0, dayOfMonth = 0;
            // The message gives the date of the row with the bad value, not today's: for row 26
            // that is 26/1/1990, although the clock is at 1/2/1990.
            NRTODA(1990, c.row, month, dayOfMonth);
            const std::string date = std::to_string(dayOfMonth) + "/" + std::to_string(month) + "/1990";
            EXPECT_NE(screen.str().find(c.stop), std::string::npos) << screen.str();
            EXPECT_NE(screen.str().find(".990 on " + date), std::string::npos) << screen.str();
        }
    }
}

// Penman-Monteith takes the mean of both temperatures: a day with tmin above tmax stops.
TEST_F(MeteoTest, MinimumAboveMaximumTemperatureStopsWherePenmanMonteithUsesThem) {
    struct Case {
        const char* what;
        int swetr;
        const char* tmin;
        bool stops;
    };
    // Equal temperatures are accepted; the stop needs tmin strictly above tmax. The value 20.5 is
    // within the Penman-Monteith range, so the file is read and the comparison is what stops the
    // day.
    const Case cases[] = {
        {"Penman-Monteith", 0, "20.5", true},
        {"equal temperatures", 0, "15.0", false},
        {"reference evapotranspiration from the file", 1, "20.5", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings.metfil = "temp" + std::to_string(++n);
        dir.write(settings.metfil + ".990", weatherFile(1990, 1, 365, [&](int day, Row& r) {
                      if (day == 32) r.tmin = c.tmin;  // tmax is 15.0
                  }));
        settings.swetr = c.swetr;
        settings.lat = 52;
        sim.run.NEWYEAR = 1;
        screen.str("");
        // The day before is complete and in order, and it passes although the table already holds
        // the wrong row: the comparison is made per day.
        today(1990, 31);
        EXPECT_NO_THROW(METEO(sim, settings));
        today(1990, 32);
        if (!c.stops) {
            EXPECT_NO_THROW(METEO(sim, settings));
            continue;
        }
        EXPECT_THROW(METEO(sim, settings), Stop);
        // The message prints numbers without trailing zeros, so the 15.0 of the file appears as
        // 15.
        EXPECT_NE(screen.str().find("METEO - tmin above tmax in meteo file " + settings.metfil +
                                    ".990 on 1/2/1990: tmin 20.5, tmax 15"),
                  std::string::npos)
            << screen.str();
    }
}

TEST_F(MeteoTest, InterceptionAndCropFactors) {
    dir.write("weather.990", weatherFile(1990, 1, 365, [](int, Row& r) {
                  r.rain = "10.0";
                  r.etref = "4.0";
              }));
    // The canopy holds at most cofab * LAI = 0.25 * 3 = 0.75 mm, or 0.075 cm. The product kdir *
    // kdif = 0.45 sets how fast the evaporation of the soil falls with LAI.
    settings.crop.cofab = 0.25;
    settings.crop.kdir = 0.75;
    settings.crop.kdif = 0.6;
    settings.crop.swcf = 2;  // CFH is a crop height: etref is used as it is
    crop(2, 3.0, 80.0);
    today(1990, 150);
    METEO(sim, settings);
    // With 10 mm of rain the interception is 0.075 * 40 / 43 = 0.06977 cm, a little below the
    // 0.075 cm the canopy can hold.
    EXPECT_NEAR(forcing().INTERC, 0.06977, 5e-6);
    EXPECT_NEAR(forcing().DAYNETRAIN, 1.0 - forcing().INTERC, 1e-15);
    // ETDRY is in mm and ETPOT in cm, hence 4.0 and 0.4 for the same rate.
    EXPECT_DOUBLE_EQ(forcing().ETDRY, 4.0);
    EXPECT_DOUBLE_EQ(forcing().ETPOT, 0.4);
    // The wet fraction is the part of the day's 4 mm that goes to drying the canopy: 0.6977 / 4 =
    // 0.174.
    EXPECT_NEAR(forcing().WETFRAC, 10 * forcing().INTERC / 4.0, 1e-15);
    // The soil gets 0.4 * exp(-1.35) = 0.104 cm. Without a given soil cover this is not reduced by
    // the wet fraction.
    const double peva = 0.4 * std::exp(-0.45 * 3.0);
    EXPECT_NEAR(forcing().PEVA, peva, 1e-15);
    // Transpiration is what remains of the 4 mm after the wet fraction and the soil: (3.302 -
    // 1.037) / 10 = 0.227 cm.
    EXPECT_NEAR(sim.run.TRPOT, ((1 - forcing().WETFRAC) * 4.0 - 10 * peva) / 10, 1e-15);

    // Sprinkling of 2 cm joins the rain on the canopy; surface irrigation does not.
    sim.run.irrigationAmount = 2.0;
    sim.run.irrigationKind = kSprinkling;
    // METEO may be called again for the same day: it works the day out anew from the table with
    // the changed irrigation.
    METEO(sim, settings);
    // Rain and sprinkling together are 30 mm, which gives 0.075 * 40 / 41 = 0.0732 cm of
    // interception.
    const double i30 = 0.075 * 120.0 / 123.0;
    EXPECT_NEAR(forcing().INTERC, i30, 1e-15);
    // The loss is shared in proportion to the amounts: 20 of the 30 mm are irrigation, so two
    // thirds of the interception is taken from the 2 cm.
    EXPECT_NEAR(forcing().IRRFLUX, 2.0 - 2 * i30 / 3, 1e-15);
    sim.run.irrigationKind = kSurfaceIrrigation;
    METEO(sim, settings);
    EXPECT_DOUBLE_EQ(forcing().IRRFLUX, 2.0);

    // A simple crop with soil cover given: the cover splits the rates.
    sim.run.irrigationAmount = 0.0;
    settings.crop.swgc = 2;
    // With swcf = 1 CFH is a factor on etref: the crop's rate is 1.1 * 4.0 = 4.4 mm, while the
    // soil keeps 4.0 mm.
    settings.crop.swcf = 1;
    crop(1, 1.2, 1.1);
    sim.run.SOILCOVER = 0.4;
    METEO(sim, settings);
    const double wet = forcing().WETFRAC;
    // A cover of 0.4 leaves 0.6 of the soil's rate. Unlike the split by LAI above, this one does
    // reduce the evaporation of the soil by the wet fraction.
    EXPECT_NEAR(forcing().PEVA, (1 - wet) * 0.6 * 4.0 / 10, 1e-15);
    EXPECT_NEAR(sim.run.TRPOT, (1 - wet) * 0.4 * 4.4 / 10, 1e-15);
    // ... but only for the simple crop.
    crop(3, 1.2, 1.1);
    // swgc is still 2 and SOILCOVER still 0.4, but for crop type 3 the soil's share follows from
    // LAI again: 0.4 * exp(-0.54) = 0.233 cm.
    METEO(sim, settings);
    EXPECT_NEAR(forcing().PEVA, 0.4 * std::exp(-0.45 * 1.2), 1e-15);
}

class SubDayRainTest : public MeteoTest {
  protected:
    void SetUp() override {
        // This override replaces the one of the base class, so it has to call it; otherwise the
        // log, the file name and NEWYEAR would not be set.
        MeteoTest::SetUp();
        settings.swrai = 1;
        // Every day has 6 mm, so the records of a day in the sub-day file must end at 6 mm, within
        // rounding, to be accepted.
        dir.write("weather.016", weatherFile(2016, 1, 366, [](int, Row& r) { r.rain = "6.0"; }));
    }
};

TEST_F(SubDayRainTest, PeriodsOfTheDayAndTheFirstStep) {
    // The records hold the cumulative rain of their day in mm. Comment lines, an empty line and
    // commas between the values are accepted, and reading ends at the first record after today, so
    // the unreadable last line does no harm. The sub-day file has an extra r after metfil; the
    // messages write it as weatherR.016.
    dir.write("weatherr.016",
              "* sub-day rainfall\n"
              "! station day month year hour minute cumulative rain\n"
              "DeBilt 4 1 2016 12 0 3.0\n"
              "\n"
              "DeBilt 5 1 2016 6 0 2.0\n"
              "DeBilt,5,1,2016,12,0,5.0\n"
              "DeBilt 5 1 2016 12 0 5.5\n"
              "DeBilt 5 1 2016 18 0 6.0\n"
              "DeBilt 6 1 2016 6 0 1.0\n"
              "this line is not read on day 5\n");
    today(2016, 5);
    METEO(sim, settings);
    const DailyForcing& f = forcing();
    EXPECT_EQ(f.SUBDAYRAIN, 1);
    // The day's last record is at 18:00, after which a dry period follows. The closing time 2.0
    // lies beyond the end of the day, so no step of the day reaches it.
    const double times[] = {0.0, 0.25, 0.5, 0.75, 2.0};
    // Rates are in cm per day: 2 mm up to 06:00 is 0.2 / 0.25 = 0.8, and the next 3 mm give 1.2.
    // Of the two records at 12:00 the first counts: 6.0 - 5.0 = 1 mm in the last quarter gives
    // 0.4, where 5.5 would have given 0.2.
    const double rates[] = {0.8, 1.2, 0.4, 0.0, 0.0};
    for (int k = 1; k <= 5; ++k) {
        EXPECT_NEAR(f.RAINTIME[k], times[k - 1], 1e-12) << k;
        EXPECT_NEAR(f.RAINFLUX[k], rates[k - 1], 1e-12) << k;
    }
    EXPECT_DOUBLE_EQ(f.NETRAIN, 0.8);
    EXPECT_EQ(f.RAINBREAK, 1);
    EXPECT_DOUBLE_EQ(sim.run.DT, 0.25);  // T = 4.0: the first step ends at 06:00

    // A day without records in the file: the daily rain applies all day.
    dir.write("weatherr.016", "DeBilt 5 1 2016 6 0 2.0\nDeBilt 5 1 2016 18 0 6.0\n");
    // The 6 mm of the weather file are spread over the whole day, 0.6 cm per day, and the first
    // step is not cut.
    today(2016, 7);
    METEO(sim, settings);
    EXPECT_EQ(f.SUBDAYRAIN, 0);
    EXPECT_DOUBLE_EQ(f.NETRAIN, 0.6);
    EXPECT_EQ(f.RAINBREAK, 0);
    EXPECT_DOUBLE_EQ(sim.run.DT, 0.5);

    // The potential pass does not use the sub-day file, nor the periods of the actual pass.
    today(2016, 5);
    // The actual pass runs first to fill the periods of day 5, so the potential pass after it has
    // something to clear.
    METEO(sim, settings);
    today(2016, 5, 1);
    METEO(sim, settings);
    EXPECT_EQ(f.SUBDAYRAIN, 0);
    EXPECT_DOUBLE_EQ(f.NETRAIN, 0.6);
    EXPECT_EQ(f.RAINBREAK, 0);
    EXPECT_DOUBLE_EQ(sim.run.DT, 0.5);
}

TEST_F(SubDayRainTest, DryFirstPeriodStillEndsTheFirstStep) {
    // A record at 00:00 does not make a period without length, and 24:00 is accepted as the end of
    // the day. The first period is dry and ends at 03:00, so the step becomes 3 / 24 = 0.125.
    dir.write("weatherr.016", "S 5 1 2016 0 0 0.0\nS 5 1 2016 3 0 0.0\nS 5 1 2016 24 0 6.0\n");
    today(2016, 5);
    METEO(sim, settings);
    EXPECT_DOUBLE_EQ(forcing().NETRAIN, 0.0);
    EXPECT_EQ(forcing().RAINBREAK, 1);
    EXPECT_DOUBLE_EQ(sim.run.DT, 0.125);
}

// The day's sub-day total must be the rainfall of the weather file within the rounding of the
// two files: half a unit of the last decimal of each.
TEST_F(SubDayRainTest, DayTotalsAgreeWithinTheRoundingOfTheFiles) {
    // Replaces the file written in SetUp. This works because METEO has not read the year yet.
    dir.write("weather.016",
              weatherFile(2016, 1, 366, [](int day, Row& r) { r.rain = day == 5 ? "6.3" : "6.0"; }));
    struct Case {
        // The total is text because its number of decimals sets the rounding: 6.4 may differ from
        // 6.3 by 0.05 + 0.05 = 0.1, but 6.41 by only 0.05 + 0.005 = 0.055.
        const char* total;
        bool stops;
    };
    // Weather in 0.1 mm (+-0.05): 6.35 in 0.01 mm (+-0.005) and 6.4 in 0.1 mm (+-0.05) may be the
    // same rain; 6.41 and 6.19 in 0.01 mm cannot.
    const Case cases[] = {{"6.35", false}, {"6.4", false}, {"6.25", false}, {"6.41", true}, {"6.19", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        // The sub-day file is read again when METEO is called, so rewriting it is enough; NEWYEAR
        // concerns just the year's weather file.
        dir.write("weatherr.016", std::string("S 5 1 2016 6 0 2.0\nS 5 1 2016 12 0 ") + c.total + "\n");
        today(2016, 5);
        if (c.stops)
            EXPECT_THROW(METEO(sim, settings), Stop);
        else
            EXPECT_NO_THROW(METEO(sim, settings));
    }
}

// The periods as time control walks through them: every step of the day lies within one period
// and carries its rate, so the steps deliver the day's net rain.
TEST_F(SubDayRainTest, TimeControlDeliversThePeriodsOfTheDay) {
    dir.write("weatherr.016", "S 5 1 2016 6 0 2.0\nS 5 1 2016 12 0 5.0\nS 5 1 2016 18 0 6.0\n");
    KeySettings& key = sim.run.key;
    key.SSYEAR = key.ESYEAR = 2016;
    key.SSDAY = 5;
    key.ESDAY = 6;
    key.fmay = 1;
    sim.soil.profile.dtmin = 1e-5;
    sim.soil.profile.dtmax = 0.4;
    sim.soil.profile.msteps = 100000;
    sim.run.IRUN = 1;
    sim.run.IPASS = 2;
    // Time control sets the clock at the start of day 5 here, in place of today(). It has to come
    // before METEO, which needs the day and shortens the first step.
    TIMER(1, sim);
    sim.run.DT = 0.4;  // the first step as long as allowed: the weather part cuts it at 06:00
    METEO(sim, settings);
    // The fifth start, 1.0, is the end of the day. It bounds the last period, so the search below
    // can look at periodStart[k + 1].
    const double periodStart[] = {0.0, 0.25, 0.5, 0.75, 1.0}, rate[] = {0.8, 1.2, 0.4, 0.0};
    double rain = 0.0;
    while (sim.run.FLDAYEND == 0) {
        // The rate is taken before TIMER moves the clock, because it belongs to the step that
        // starts now. METEO was called once for the day; from here on TIMER moves from period to
        // period.
        const double t0 = sim.run.T - 4, netrain = forcing().NETRAIN;
        sim.run.ITERNO = 1;  // converging steps grow
        TIMER(2, sim);
        const double t1 = sim.run.T - 4;
        // Finds the period in which the step starts. The margin of 1e-12 puts a start that
        // rounding left just below 0.25 in the second period, not at the end of the first.
        int k = 0;
        while (t0 >= periodStart[k + 1] - 1e-12) ++k;
        EXPECT_LE(t1, periodStart[k + 1] + 1e-12) << "step " << t0 << ".." << t1;
        EXPECT_DOUBLE_EQ(netrain, rate[k]) << "step " << t0 << ".." << t1;
        rain += netrain * (t1 - t0);
    }
    // The steps deliver 0.2 + 0.3 + 0.1 = 0.6 cm, however TIMER has divided the day.
    EXPECT_NEAR(rain, 0.6, 1e-12);
}

TEST_F(SubDayRainTest, BadSubDayFilesStop) {
    // Records every 10 minutes; the 99th reaches the day's 6 mm of the weather file.
    std::string many;
    // Record i is at i * 10 minutes: i = 99 falls at 16:30 with 6.0 mm and i = 100 at 16:40 with
    // 6.06 mm.
    for (int i = 1; i <= 100; ++i)
        many += "S 5 1 2016 " + std::to_string(i / 6) + " " + std::to_string((i % 6) * 10) + " " +
                std::to_string(6.0 * i / 99) + "\n";
    struct Case {
        const char* what;
        const char* file;  // nullptr: no sub-day file
        // An empty message means that only the stop itself is checked.
        std::string text, message;
    };
    // Several texts end at the expected 6 mm, so that the total cannot be the cause of the stop.
    // Dates are checked on other days than today too. The hour 2147483647 times 60 does not fit in
    // a 32-bit int, so it must be refused before it can wrap to a time within the day.
    const Case cases[] = {
        {"more than 99 records", "weatherr.016", many,
         "METEO - more than 99 records in sub-day rainfall file weatherR.016 on 5/1/2016"},
        {"decreasing amounts", "weatherr.016", "S 5 1 2016 6 0 2.0\nS 5 1 2016 7 0 1.0\n",
         "METEO - cumulative rainfall decreases in sub-day rainfall file weatherR.016 on 5/1/2016"},
        {"unreadable record", "weatherr.016", "S 5 1 2016 6 0 2.0\nS 5 1 2016 seven 0 3.0\n",
         "METEO - unreadable record in sub-day rainfall file weatherR.016 at line 2"},
        {"a moment after midnight", "weatherr.016", "S 5 1 2016 6 0 2.0\nS 5 1 2016 25 0 6.0\n",
         "METEO - time outside the day in sub-day rainfall file weatherR.016 on 5/1/2016 (line 2)"},
        {"minutes beyond the hour", "weatherr.016", "S 5 1 2016 6 75 2.0\n",
         "METEO - time outside the day in sub-day rainfall file weatherR.016 on 5/1/2016 (line 1)"},
        {"an hour that overflows the minutes of the day", "weatherr.016", "S 5 1 2016 2147483647 0 6.0\n",
         "METEO - time outside the day in sub-day rainfall file weatherR.016 on 5/1/2016 (line 1)"},
        {"a day beyond every month, on another day", "weatherr.016",
         "S 4 1 2016 6 0 6.0\nS 2147483647 1 2016 6 0 1.0\nS 5 1 2016 6 0 6.0\n",
         "METEO - date 2147483647/1/2016 does not exist in sub-day rainfall file weatherR.016 at line 2: "
         "S 2147483647 1 2016 6 0 1.0"},
        {"month 13", "weatherr.016", "S 5 13 2016 6 0 6.0\n",
         "METEO - date 5/13/2016 does not exist in sub-day rainfall file weatherR.016 at line 1"},
        {"30 February", "weatherr.016", "S 30 2 2016 6 0 6.0\n",
         "METEO - date 30/2/2016 does not exist in sub-day rainfall file weatherR.016 at line 1"},
        {"a negative first amount", "weatherr.016", "S 5 1 2016 6 0 -1.0\nS 5 1 2016 12 0 6.0\n",
         "METEO - negative cumulative rainfall in sub-day rainfall file weatherR.016 at line 1: "
         "S 5 1 2016 6 0 -1.0"},
        {"more rain than the weather file", "weatherr.016", "S 5 1 2016 6 0 2.0\nS 5 1 2016 12 0 7.0\n",
         "METEO - the rainfall of 5/1/2016 in sub-day rainfall file weatherR.016 (7 mm) differs from the "
         "rainfall in meteo file weather.016 (6 mm)"},
        {"less rain than the weather file", "weatherr.016", "S 5 1 2016 6 0 2.0\n",
         "METEO - the rainfall of 5/1/2016 in sub-day rainfall file weatherR.016 (2 mm) differs from the "
         "rainfall in meteo file weather.016 (6 mm)"},
        {"no sub-day file", nullptr, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the file of the case before, so that the case without a file really finds none.
        // In the first case there is nothing to remove, which is not an error.
        std::filesystem::remove(dir / "weatherr.016");
        if (c.file) dir.write(c.file, c.text);
        screen.str("");
        today(2016, 5);
        EXPECT_THROW(METEO(sim, settings), Stop);
        if (!c.message.empty()) {
            EXPECT_NE(screen.str().find(c.message), std::string::npos) << screen.str();
        }
        // A stop must not leave the sub-day file open, so units 10 to 18 are checked after each
        // case; the log has a unit of 20 or higher.
        for (int unit = 10; unit < 19; ++unit) EXPECT_FALSE(datafile::unitOpen(sim.io, unit)) << unit;
    }
    // 99 records are accepted.
    std::string ninetyNine = many.substr(0, many.rfind("S 5 1 2016"));
    dir.write("weatherr.016", ninetyNine);
    today(2016, 5);
    EXPECT_NO_THROW(METEO(sim, settings));
}

}  // namespace
}  // namespace orvan::weather
