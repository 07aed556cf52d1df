// The file kinds of the crop, irrigation, drainage, surface-water and external-model output,
// read back: from runs of the bundled examples where an example writes the kind, otherwise from
// lines laid out by the field descriptions of the file formats.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "datafile/units.hpp"
#include "export/csv_export.hpp"
#include "export/export_command.hpp"
#include "export/output_tables.hpp"
#include "export_test_support.hpp"
#include "output/external_output.hpp"
#include "model/simulation.hpp"
#include "textfmt/fixed_format.hpp"

namespace orvan::testing {
namespace {

using textfmt::F;
using textfmt::I;

// The CSV text of a file read by the layout of `kind`.
Csv exported(const TempDir& dir, const std::string& kind, const std::string& file,
             const std::vector<exporting::Date>& starts = {}) {
    std::ostringstream out;
    // The dates in `starts` open the second and later sub-runs. With none, as in most calls here,
    // the rows belong to sub-run 1; with {2017, 1, 1} a row of 1 March 2017 gets sub_run 2.
    const exporting::SubRunCalendar calendar{starts};
    // The `kind` must be one that findLayout knows, because its result is dereferenced without a
    // check.
    exporting::writeCsv(out, exporting::readTable(*exporting::findLayout(kind), dir / file, 0, calendar, {}));
    // The table goes through the CSV writer and is split again, so the tests compare text and not
    // numbers: "1.20" and "1.2" count as different.
    return readCsv(out.str());
}

// Cells of a row by heading.
std::string cell(const Csv& csv, std::size_t row, const std::string& heading) {
    // A row out of range throws from at(). An unknown heading is recorded as a failure by
    // column(), which then returns 0, so the cell that comes back is from the first column and the
    // test has already failed.
    return csv.rows.at(row).at(static_cast<std::size_t>(csv.column(heading)));
}

// Every word of every data line, in order, against the CSV columns `order` ("" skips a word).
void expectWords(const std::string& fixed, const Csv& csv, const std::vector<std::string>& order,
                 const std::string& kind) {
    const std::vector<std::string> lines = dataLines(fixed);
    // An ASSERT here leaves only this helper; the calling test goes on with its next statement.
    ASSERT_EQ(lines.size(), csv.rows.size()) << kind;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::vector<std::string> w = words(lines[i]);
        // This check keeps order[k] in range below. It also catches a blank field or two fields
        // that touch, either of which would shift the later words to the wrong column.
        ASSERT_EQ(w.size(), order.size()) << kind << ": " << lines[i];
        for (std::size_t k = 0; k < w.size(); ++k) {
            if (order[k].empty()) continue;
            // Dates are the one kind of word that the export rewrites: "9/05/2016" in the file
            // must appear as "2016-05-09". Other words must come through exactly as printed.
            const std::string expected = order[k] == "date" ? isoOf(w[k]) : w[k];
            EXPECT_EQ(cell(csv, i, order[k]), expected) << kind << ": " << lines[i];
        }
    }
}

TEST(ExportFileKinds, SimpleCropFilesOfTheExample) {
    TempDir dir;
    runExample(dir, "simple_crop");
    std::ostringstream told;
    // The two flags choose the CSV files and the NetCDF file, in that order; here only CSV is
    // written.
    exporting::exportCase(dir.path(), "orvan", dir / "out", true, false, told);
    const std::vector<std::string> order = {"date",
                                            "day [d]",
                                            "day_of_crop [d]",
                                            "development_stage [1]",
                                            "leaf_area_index [1]",
                                            "crop_factor_or_height",
                                            "rooting_depth [cm]",
                                            "relative_transpiration [1]",
                                            "relative_yield [1]"};
    for (const char* crop : {"field.cr1", "field.cr2"}) {
        const Csv csv = readCsv(dir.read(std::string("out/") + exporting::csvFileName(crop)));
        // The two extra columns are sub_run and crop, which are not words of the file, so the
        // header has 2 + 9 = 11 cells. Columns that belong only to other crop kinds must not
        // appear.
        EXPECT_EQ(csv.header.size(), 2 + order.size()) << "only the simple crop's columns";
        expectWords(dir.read(crop), csv, order, crop);
        // The crop by the name of its calendar entry.
        for (std::size_t r = 0; r < csv.rows.size(); ++r)
            EXPECT_EQ(cell(csv, r, "crop"), crop == std::string("field.cr1") ? "potato" : "rye");
    }
}

TEST(ExportFileKinds, DetailedCropAndScheduledIrrigationsOfTheExamples) {
    // Each example needs a directory of its own: runExample copies without an overwrite option, so
    // a second copy would fail on the orvan.kfl already there.
    TempDir detailed, scheduled;
    runExample(detailed, "detailed_crop");
    runExample(scheduled, "scheduled_irrigation");
    std::ostringstream told;
    exporting::exportCase(detailed.path(), "orvan", detailed / "out", true, false, told);
    exporting::exportCase(scheduled.path(), "orvan", scheduled / "out", true, false, told);
    expectWords(detailed.read("field.cr1"), readCsv(detailed.read("out/field_cr1.csv")),
                {"date", "day [d]", "day_of_crop [d]", "development_stage [1]", "leaf_area_index [1]",
                 "crop_factor_or_height", "rooting_depth [cm]", "relative_transpiration [1]",
                 "relative_transpiration_crt1 [1]", "potential_total_dry_matter [kg/ha]",
                 "total_dry_matter [kg/ha]", "potential_storage_organs [kg/ha]", "storage_organs [kg/ha]"},
                "detailed crop");
    const Csv sc = readCsv(scheduled.read("out/field_sc1.csv"));
    // The empty first entry skips the output name that starts each line of the file.
    expectWords(scheduled.read("field.sc1"), sc, {"", "date", "day_of_crop [d]", "irrigation_depth [mm]"},
                "sc1");
    // With no irrigation at all, expectWords would compare zero lines with zero rows and pass, so
    // the file must have at least one.
    EXPECT_FALSE(sc.rows.empty());
}

TEST(ExportFileKinds, SoluteBalanceAndSoluteReportOfTheExample) {
    TempDir dir;
    runExample(dir, "solute_tracer");
    std::ostringstream told;
    exporting::exportCase(dir.path(), "orvan", dir / "out", true, true, told);
    expectWords(dir.read("tracer.sba"), readCsv(dir.read("out/tracer_sba.csv")),
                {"date", "day [d]", "solute_top [mg/cm2]", "decomposition [mg/cm2]", "root_uptake [mg/cm2]",
                 "amount_profile [mg/cm2]", "amount_cracks [mg/cm2]", "bottom_flux [mg/cm2]",
                 "drainage [mg/cm2]", "rapid_drainage [mg/cm2]", "amount_aquifer [mg/cm2]",
                 "surface_water_flux [mg/cm2]", "balance_error [mg/cm2]", ""},
                "sba");
    // The solute storage and balance terms of the report.
    const Csv bal = readCsv(dir.read("out/tracer_bal.csv"));
    // The report's CSV has one value per row, not one column per term: cell 0 is the report
    // number, cells 3 to 5 name the quantity, the section and the term, and cell 6 holds the
    // value.
    std::string decomposition, finalSolute;
    for (const auto& row : bal.rows) {
        if (row[0] != "1") continue;  // the first report
        if (row[3] == "solute" && row[4] == "out" && row[5] == "decomposition") decomposition = row[6];
        if (row[3] == "solute" && row[4] == "storage" && row[5] == "final") finalSolute = row[6];
    }
    const std::string report = dir.read("tracer.bal");
    // find() stops at the first occurrence, which lies in the first report, so it matches the rows
    // kept above. The value is the first word after the next colon.
    const std::size_t at = report.find("Decomposition");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(decomposition, words(report.substr(report.find(':', at) + 1))[0]);
    const std::size_t fin = report.find("Final");
    // The solute value is the fifth word of the line, hence index 4. The text is cut at the line
    // end so that a shorter line cannot borrow words from the next one. If "Final" is absent,
    // substr throws and the test fails.
    EXPECT_EQ(finalSolute, words(report.substr(fin, report.find('\n', fin) - fin))[4]);
    // The exponent is an E, a sign and two digits, four characters in all. In a text of 10
    // characters such as 0.1234E-01 the E is at index 6, which is 10 - 4.
    EXPECT_EQ(finalSolute.find('E'), finalSolute.size() - 4);  // the exponent form as printed
}

TEST(ExportFileKinds, DrainageLevelsOfTheReport) {
    TempDir dir;
    runExample(dir, "drained_field");
    std::ostringstream told;
    exporting::exportCase(dir.path(), "orvan", dir / "out", true, false, told);
    const Csv bal = readCsv(dir.read("out/drained_bal.csv"));
    std::vector<std::string> levels;
    // rfind with position 0 tests for a prefix, so this keeps just the terms of the first report
    // whose names begin with drainage_level_.
    for (const auto& row : bal.rows)
        if (row[0] == "1" && row[5].rfind("drainage_level_", 0) == 0) levels.push_back(row[5] + "=" + row[6]);
    const std::string report = dir.read("drained.bal");
    const std::size_t at = report.find("Drainage level 1");
    ASSERT_NE(at, std::string::npos);
    // Without a level, levels[0] below would read past the end of the vector.
    ASSERT_FALSE(levels.empty());
    EXPECT_EQ(levels[0], "drainage_level_1=" + words(report.substr(report.find(':', at) + 1))[0]);
}

TEST(ExportFileKinds, DrainageAndSurfaceWaterFilesOfTheDitchExample) {
    TempDir dir;
    runExample(dir, "ditch_weir");
    std::ostringstream told;
    exporting::exportCase(dir.path(), "orvan", dir / "out", true, true, told);

    // Two lines a day, increments and cumulative values, in one row.
    const Csv drf = readCsv(dir.read("out/ditch_drf.csv"));
    const std::vector<std::string> lines = dataLines(dir.read("ditch.drf"));
    ASSERT_EQ(lines.size(), 2 * drf.rows.size());
    const std::vector<std::string> terms = {
        "drainage_level_1", "drainage_level_2",          "drainage_level_3", "drainage_level_4",
        "drainage_level_5", "drainage_to_surface_water", "runoff",           "rapid_drainage"};
    for (std::size_t i = 0; i < drf.rows.size(); ++i) {
        const std::vector<std::string> inc = words(lines[2 * i]), cum = words(lines[2 * i + 1]);
        // Eleven words are the line type, the date, the day number and the eight terms, so term k
        // is word 3 + k on both lines.
        ASSERT_EQ(inc.size(), 11u);
        ASSERT_EQ(cum.size(), 11u);
        EXPECT_EQ(inc[0], "1");
        EXPECT_EQ(cum[0], "2");
        EXPECT_EQ(cell(drf, i, "date"), isoOf(inc[1]));
        EXPECT_EQ(cell(drf, i, "day [d]"), inc[2]);
        for (std::size_t k = 0; k < terms.size(); ++k) {
            EXPECT_EQ(cell(drf, i, terms[k] + "_increment [cm]"), inc[3 + k]) << lines[2 * i];
            EXPECT_EQ(cell(drf, i, terms[k] + " [cm]"), cum[3 + k]) << lines[2 * i + 1];
        }
    }
    // The lines hold no sub-run number, so the export has to derive it from the calendar of the
    // case. The last row shows that it moves on to the second sub-run.
    EXPECT_EQ(cell(drf, drf.rows.size() - 1, "sub_run"), "2");

    expectWords(dir.read("ditch.swb"), readCsv(dir.read("out/ditch_swb.csv")),
                {"date", "day [d]", "groundwater_level [cm]", "target_level [cm]", "surface_water_level [cm]",
                 "storage [cm]", "inflow_increment [cm]", "supply_increment [cm]", "outflow_increment [cm]",
                 "inflow [cm]", "supply [cm]", "outflow [cm]"},
                "swb");

    // Management lines: a dash stands for no head and no air volume of a fixed weir.
    const Csv man = readCsv(dir.read("out/ditch_man.csv"));
    const std::vector<std::string> manLines = dataLines(dir.read("ditch.man"));
    ASSERT_EQ(manLines.size(), man.rows.size());
    const std::vector<std::string> order = {"date",
                                            "day [d]",
                                            "weir_type",
                                            "groundwater_level [cm]",
                                            "pressure_head_target [cm]",
                                            "air_volume [cm]",
                                            "target_level [cm]",
                                            "surface_water_level [cm]",
                                            "outflow [cm]",
                                            "adjustments [1]",
                                            "overflow",
                                            "crest_level [cm]"};
    for (std::size_t i = 0; i < manLines.size(); ++i) {
        const std::vector<std::string> w = words(manLines[i]);
        ASSERT_EQ(w.size(), order.size()) << manLines[i];
        for (std::size_t k = 0; k < w.size(); ++k) {
            std::string expected = k == 0 ? isoOf(w[k]) : w[k];
            // In the overflow column the dash is itself a value and is kept; in the other columns
            // it means that there is no value, and the cell is empty.
            if (w[k] == "-" && order[k] != "overflow") expected.clear();
            EXPECT_EQ(cell(man, i, order[k]), expected) << manLines[i] << " " << order[k];
        }
    }
}

TEST(ExportFileKinds, CropFileWithDetailedCropAndGrassBlocks) {
    TempDir dir;
    // One file for the whole run: a detailed crop, then grass, each after its header.
    const std::string date = I(9, 3) + "/" + I(5, 2, 2) + "/" + I(2016, 4);
    std::string text =
        "*DATE       DAY ID DVS  LAI  CF/H  RD  CRT0 CRT1 CPWDM CWDM  CPWSO CWSO *\n"
        "*dd/mm/yyyy  nr              -/cm  cm            kg/ha kg/ha kg/ha kg/ha*\n"
        "*<============><==><===><===><====><==><===><===><====><====><====><====>\n";
    text += date + I(130, 4) + I(9, 4) + F(0.13, 5, 2) + F(0.67, 5, 2) + F(1.0, 6, 1) + I(10, 4) +
            F(1.0, 5, 2) + F(0.98, 5, 2) + I(1234, 6) + I(1200, 6) + I(0, 6) + I(0, 6) + "\n";
    // The second header has to switch the layout in the middle of the file. After the crop number
    // a detailed crop has its development stage, but grass has its leaf area index in the same
    // columns.
    text +=
        "*DATE       DAY ID LAI  RD  CRT0 PSTDM STDM  PHADM HADM *\n"
        "*dd/mm/yyyy  nr         cm       kg/ha kg/ha kg/ha kg/ha*\n"
        "*<============><==><===><==><===><====><====><====><====>\n";
    // Day 60 of 2017 is 1 March (31 + 28 + 1), after the start of the second sub-run that is
    // passed to `exported` below.
    text += I(1, 3) + "/" + I(3, 2, 2) + "/" + I(2017, 4) + I(60, 4) + I(1, 4) + F(1.2, 5, 2) + I(25, 4) +
            F(0.5, 5, 2) + I(3000, 6) + I(2500, 6) + I(999999, 6) + I(1500, 6) + "\n";
    dir.write("case.cr1", text);
    const Csv csv = exported(dir, "crop", "case.cr1", {{2017, 1, 1}});
    ASSERT_EQ(csv.rows.size(), 2u);
    EXPECT_EQ(cell(csv, 0, "date"), "2016-05-09");
    EXPECT_EQ(cell(csv, 0, "development_stage [1]"), "0.13");
    EXPECT_EQ(cell(csv, 0, "relative_transpiration_crt1 [1]"), "0.98");
    EXPECT_EQ(cell(csv, 0, "potential_total_dry_matter [kg/ha]"), "1234");
    // A column of the other crop kind stays empty in this row; it is not filled with zero.
    EXPECT_EQ(cell(csv, 0, "shoot_dry_matter [kg/ha]"), "");
    EXPECT_EQ(cell(csv, 1, "sub_run"), "2");
    EXPECT_EQ(cell(csv, 1, "leaf_area_index [1]"), "1.20");
    EXPECT_EQ(cell(csv, 1, "rooting_depth [cm]"), "25");
    EXPECT_EQ(cell(csv, 1, "relative_transpiration [1]"), "0.50");
    // Six digits fill the field completely, so the line reads "2500999999" with no blank between
    // the two values. Only reading by column positions separates them; splitting into words, as
    // expectWords does, would not.
    EXPECT_EQ(cell(csv, 1, "potential_harvested_dry_matter [kg/ha]"), "999999");
    EXPECT_EQ(cell(csv, 1, "harvested_dry_matter [kg/ha]"), "1500");
    EXPECT_EQ(cell(csv, 1, "development_stage [1]"), "");
    // Detailed crops bring 12 columns after the date, and grass adds four of its own, the shoot
    // and harvested dry matter with their potentials. With date, sub_run and crop that makes 3 +
    // 12 + 4 = 19.
    EXPECT_EQ(csv.header.size(), 19u);  // date, sub_run, crop and the columns of both crop kinds
}

TEST(ExportFileKinds, ScheduledIrrigationsDrainageAndSurfaceWater) {
    TempDir dir;
    const auto date = [](int d, int m, int y) { return I(d, 3) + "/" + I(m, 2, 2) + "/" + I(y, 4); };
    // Scheduled irrigations: outfil A8, date, DAYCROP I4, depth (mm) I6.
    dir.write("case.sc1",
              "*OUTNAM   DATE       ID DEPTH*\n*         dd/mm/yyyy    mm   *\n"
              "*<======><=============><====>\n" +
                  textfmt::A("case", 8) + date(29, 2, 2016) + I(40, 4) + I(25, 6) + "\n");
    const Csv sc = exported(dir, "sc", "case.sc1");
    ASSERT_EQ(sc.rows.size(), 1u);
    // 2016 is a leap year, so 29 February must be accepted as a date.
    EXPECT_EQ(cell(sc, 0, "date"), "2016-02-29");
    EXPECT_EQ(cell(sc, 0, "day_of_crop [d]"), "40");
    EXPECT_EQ(cell(sc, 0, "irrigation_depth [mm]"), "25");

    // Drainage fluxes: increments and cumulative values on two lines per day.
    std::string drf =
        "* CUMULATIVE DRAINAGE FLUXES, SURFACE RUNOFF AND RAPID DRAINAGE:\n*\n"
        "* First level (primary system) NOT included in sw-reservoir\n*\n\n";
    for (int day : {10, 20}) {
        const std::string d = " " + I(day, 2) + "/" + I(1, 2, 2) + "/" + I(2016, 4) + I(day, 4);
        std::string inc = "1" + d, cum = "2" + d;
        for (int k = 0; k < 8; ++k) {
            // Term k has the increment 0.25 * (k + 1), printed with two decimals, and the
            // cumulative value is scaled by day / 10 and printed with one. On day 20 the first
            // term gives 0.25 and 0.5 and the last 2.00 and 4.0, so a mix-up of lines or terms
            // shows in the text.
            inc += F(0.25 * (k + 1), 8, 2);
            cum += F(0.25 * (k + 1) * day / 10.0, 8, 1);
        }
        drf += inc + "\n" + cum + "\n";
    }
    dir.write("case.drf", drf);
    const Csv d = exported(dir, "drf", "case.drf");
    ASSERT_EQ(d.rows.size(), 2u);
    // These are date and sub_run, the day, and eight terms in two forms each.
    EXPECT_EQ(d.header.size(), 2u + 1u + 16u);
    EXPECT_EQ(cell(d, 1, "date"), "2016-01-20");
    EXPECT_EQ(cell(d, 1, "drainage_level_1_increment [cm]"), "0.25");
    EXPECT_EQ(cell(d, 1, "rapid_drainage_increment [cm]"), "2.00");
    EXPECT_EQ(cell(d, 1, "drainage_level_1 [cm]"), "0.5");
    EXPECT_EQ(cell(d, 1, "rapid_drainage [cm]"), "4.0");

    // Surface-water balance, with its initial line as a comment, and the management file with
    // an automatic and a fixed weir.
    std::string swb = "* Surface water system:\n*>> initial    " + F(-80.0, 7, 1) + F(-100, 7, 1) +
                      F(-110, 7, 1) + F(5.0, 6, 1) + "   0.00   0.00   0.00   0.00   0.00   0.00\n";
    swb += " " + I(10, 2) + "/" + I(1, 2, 2) + "/" + I(2016, 4) + I(10, 4) + F(1.5, 7, 1) + F(-100, 7, 1) +
           F(-105.5, 7, 1) + F(5.5, 6, 1);
    // The first three values are the increments of inflow, supply and outflow, the last three
    // their cumulative values. So 0.1 is the supply increment and 0.9 the cumulative outflow.
    for (double v : {0.3, 0.1, 0.2, 1.3, 0.4, 0.9}) swb += F(v, 7, 2);
    dir.write("case.swb", swb + "\n");
    const Csv s = exported(dir, "swb", "case.swb");
    ASSERT_EQ(s.rows.size(), 1u);
    EXPECT_EQ(cell(s, 0, "groundwater_level [cm]"), "1.5");
    EXPECT_EQ(cell(s, 0, "surface_water_level [cm]"), "-105.5");
    EXPECT_EQ(cell(s, 0, "storage [cm]"), "5.5");
    EXPECT_EQ(cell(s, 0, "supply_increment [cm]"), "0.10");
    EXPECT_EQ(cell(s, 0, "outflow [cm]"), "0.90");

    // Both weir lines share this date and must still give two rows; only the drainage file joins
    // lines of one day.
    const std::string manDate = " " + I(10, 2) + "/" + I(1, 2, 2) + "/" + I(2016, 4) + I(10, 4);
    std::string man = "* Surface water management:\n";
    man += manDate + "    a  " + F(-80, 7, 1) + F(-120, 7, 1) + F(12.5, 7, 1) + F(-100, 7, 1) +
           F(-101, 7, 1) + F(0.4, 7, 1) + I(2, 7) + "      o" + F(-95, 7, 1) + "\n";
    // Each dash sits in a field of seven columns, the same width as the number it replaces, so the
    // fields after it keep their positions.
    man += manDate + "    f  " + F(-80, 7, 1) + "     - " + "     - " + F(-100, 7, 1) + F(-101, 7, 1) +
           F(-0.2, 7, 1) + I(0, 7) + "      -" + F(-95, 7, 1) + "\n";
    dir.write("case.man", man);
    const Csv m = exported(dir, "man", "case.man");
    ASSERT_EQ(m.rows.size(), 2u);
    EXPECT_EQ(cell(m, 0, "weir_type"), "a");
    EXPECT_EQ(cell(m, 0, "pressure_head_target [cm]"), "-120.0");
    EXPECT_EQ(cell(m, 0, "overflow"), "o");
    EXPECT_EQ(cell(m, 0, "crest_level [cm]"), "-95.0");
    EXPECT_EQ(cell(m, 1, "weir_type"), "f");
    EXPECT_EQ(cell(m, 1, "pressure_head_target [cm]"), "");
    EXPECT_EQ(cell(m, 1, "air_volume [cm]"), "");
    EXPECT_EQ(cell(m, 1, "outflow [cm]"), "-0.2");
    EXPECT_EQ(cell(m, 1, "adjustments [1]"), "0");
    EXPECT_EQ(cell(m, 1, "overflow"), "-");
}

TEST(ExportFileKinds, TemperatureFileForExternalModelsWithItsInitialProfile) {
    TempDir dir;
    std::istringstream console;
    std::ostringstream screen;
    Simulation sim(dir.path(), console, screen);
    output::OutputFileState file;
    // Element 0 is a filler: compartments 1 to 3 use elements 1 to 3, and the 0.0 appears in none
    // of the expected rows.
    const std::vector<double> initial = {0.0, 8.0, 8.5, 9.0};
    // 4.25 lies exactly halfway between two values of one decimal and is printed as 4.2. The value
    // 123456.0 needs eight characters where the field has six, and the export must leave that cell
    // empty.
    std::vector<double> now = {0.0, 4.25, 6.0, 123456.0};  // the last does not fit F6.1
    // The date is given as a year and a day of the year: day 60 of 2016 is 29 February (31 + 29).
    // The `true` marks the first call, the one that also writes the initial profile; `file`
    // carries the open unit on to the next call.
    output::OUTATE(sim.io, "case.ate", {2016, 60, 60}, 3, initial, now, 2.5, true, file);
    // The third temperature now fits its field, so the second day shows 7.0 where the first day
    // has an empty cell.
    now[3] = 7.0;
    output::OUTATE(sim.io, "case.ate", {2016, 61, 61}, 3, initial, now, 3.5, false, file);
    // The unit is closed before the file is read back, so that no line is still waiting in a
    // buffer.
    datafile::closeUnit(sim.io, file.unit);

    const Csv csv = exported(dir, "ate", "case.ate");
    ASSERT_EQ(csv.header, (std::vector<std::string>{"date", "sub_run", "initial", "compartment", "depth [cm]",
                                                    "day_count [d]", "air_temperature [degC]",
                                                    "soil_temperature [degC]"}));
    // Three rows come from the initial profile and three from each of the two days. The initial
    // rows carry the first day's date, and the column `initial` tells them apart.
    ASSERT_EQ(csv.rows.size(), 9u);
    const std::vector<std::vector<std::string>> expected = {
        {"2016-02-29", "1", "1", "1", "", "60", "", "8.0"},
        {"2016-02-29", "1", "1", "2", "", "60", "", "8.5"},
        {"2016-02-29", "1", "1", "3", "", "60", "", "9.0"},
        {"2016-02-29", "1", "0", "1", "", "60", "2.5", "4.2"},
        {"2016-02-29", "1", "0", "2", "", "60", "2.5", "6.0"},
        {"2016-02-29", "1", "0", "3", "", "60", "2.5", ""},
        {"2016-03-01", "1", "0", "1", "", "61", "3.5", "4.2"},
        {"2016-03-01", "1", "0", "2", "", "61", "3.5", "6.0"},
        {"2016-03-01", "1", "0", "3", "", "61", "3.5", "7.0"},
    };
    // The initial line repeats the first initial temperature first: the three compartment rows
    // take the three values after it.
    EXPECT_EQ(csv.rows.size(), expected.size());
    for (std::size_t i = 0; i < expected.size() && i < csv.rows.size(); ++i)
        EXPECT_EQ(csv.rows[i], expected[i]) << i;
}

}  // namespace
}  // namespace orvan::testing
