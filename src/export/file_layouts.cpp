/*
 * Builds the table that describes the output files of a run: how each file is named, which form it
 * has, and which columns, widths and units its lines hold. Small helpers make the fields,
 * makeLayouts gathers the entries, and fileLayouts builds the list once and hands out a reference.
 * findCaseOutputs walks the list to find the files that exist and keeps pointers to its entries,
 * and the CSV headings come from the names and units given here. Widths must follow the print
 * formats, since the place of a column is the sum of the widths before it.
 */
#include "export/file_layouts.hpp"

#include <tuple>

namespace orvan::exporting {

namespace {

// Columns that are passed over, such as the X1 of a print format or a date printed twice. They
// have no name, but their width has to be listed, or the fields after them would move to the left.
Field skip(int width) {
    return {FieldRole::Skip, width, "", "", "", ""};
}
// The usual width is 11: the format I3 "/" I2.2 "/" I4 takes 3 + 1 + 2 + 1 + 4 characters. The CSV
// writer prints the date of a row by itself, ahead of the value columns.
Field date(int width) {
    return {FieldRole::Date, width, "date", "", "date of the output day", ""};
}
// A column exported under its name, with the unit in brackets in the heading. A dimensionless
// quantity has the unit "1", while an empty unit leaves the name alone. The missing text is the
// one that stands for no value, given where a file has such a mark.
Field value(int width, const char* name, const char* unit, const char* longName, const char* missing = "") {
    return {FieldRole::Value, width, name, unit, longName, missing};
}

// Soil temperatures are -99.9 without soil heat; a groundwater level of 999 means none in the profile.
constexpr const char* kNoTemperature = "-99.9";
constexpr const char* kNoGroundwater = "999.0";

// Each entry gives kind, extension, description, naming, name keyword, form, the text that marks
// its lines, and the fields, in the order of the braces; wide profiles add the first compartment
// and the step between compartments. For wba the date takes columns 1 to 11, day 12 to 17 and
// rain_gross 18 to 24. With step 5, as in tep, the n-th repeated column belongs to compartment 1 +
// 5 (n - 1), so the third is compartment 11. The order of the list is also the order in which the
// files of a case are listed.
std::vector<FileLayout> makeLayouts() {
    std::vector<FileLayout> all;

    // Cumulative water balance: " dd/mm/yyyy", I6, then the sums; the date again at the end.
    all.push_back(
        {"wba",
         ".wba",
         "cumulative water balance since the start of the sub-run",
         FileNaming::PerSubRun,
         "",
         FileForm::TimeSeries,
         "",
         {date(11), value(6, "day", "d", "day count of the sub-run, or of the run with one set of files"),
          value(7, "rain_gross", "cm", "cumulative gross rain"),
          value(7, "rain_net", "cm", "cumulative net rain"),
          value(6, "irrigation_gross", "cm", "cumulative gross irrigation"),
          value(6, "irrigation_net", "cm", "cumulative net irrigation"),
          value(8, "runoff", "cm", "cumulative surface runoff"),
          value(7, "transpiration_potential", "cm", "cumulative potential transpiration"),
          value(7, "transpiration_actual", "cm", "cumulative actual transpiration"),
          value(7, "evaporation_potential", "cm", "cumulative potential soil evaporation"),
          value(7, "evaporation_actual", "cm", "cumulative actual soil evaporation"),
          value(8, "drainage_lateral", "cm", "cumulative lateral drainage, rapid drainage included"),
          value(8, "bottom_flux", "cm", "cumulative net flux through the bottom, positive upward"),
          value(8, "storage_change", "cm", "change of the water storage since the start of the sub-run"),
          value(8, "groundwater_level", "cm", "groundwater level, negative below the surface",
                kNoGroundwater),
          value(6, "balance_error", "cm", "cumulative water balance error"), skip(12)}});

    // Increments of the output period: date (I3 "/" I2.2 "/" I4), I4, 8 x F8.3, F9.3, F8.3.
    all.push_back({"inc",
                   ".inc",
                   "water balance increments of the output period",
                   FileNaming::PerSubRun,
                   "",
                   FileForm::TimeSeries,
                   "",
                   {date(11), value(4, "day", "d", "day of the sub-run"),
                    value(8, "rain_gross", "cm", "gross rain of the period"),
                    value(8, "irrigation_gross", "cm", "gross irrigation of the period"),
                    value(8, "interception", "cm", "interception of the period"),
                    value(8, "runoff", "cm", "runoff of the period"),
                    value(8, "transpiration_potential", "cm", "potential transpiration of the period"),
                    value(8, "transpiration_actual", "cm", "actual transpiration of the period"),
                    value(8, "evaporation_potential", "cm", "potential soil evaporation of the period"),
                    value(8, "evaporation_actual", "cm", "actual soil evaporation of the period"),
                    value(9, "drainage", "cm", "lateral drainage of the period, rapid drainage included"),
                    value(8, "bottom_flux", "cm", "net bottom flux of the period, positive upward")}});

    // Soil temperatures of compartments 1, 6, 11, ...: date, I4, F6.1 each.
    all.push_back({"tep",
                   ".tep",
                   "soil temperatures of every fifth compartment",
                   FileNaming::PerSubRun,
                   "",
                   FileForm::WideProfile,
                   "",
                   {date(11),
                    value(4, "day", "d", "day of the sub-run"),
                    {FieldRole::Repeated, 6, "soil_temperature", "degC", "soil temperature", kNoTemperature}},
                   1,
                   5});

    // Profiles: date, I4, X1 + F7.1 depth, F7.3, F11.3, E11.3, F6.1, E12.3, E12.3; the initial
    // profile is a block of comment lines.
    all.push_back({"vap",
                   ".vap",
                   "water content, head, solute and temperature profiles",
                   FileNaming::PerSubRun,
                   "",
                   FileForm::Profile,
                   "",
                   {date(11),
                    value(4, "day", "d", "day of the sub-run"),
                    {FieldRole::Depth, 8, "depth", "cm",
                     "depth of the compartment centre, negative below the surface", ""},
                    value(7, "water_content", "cm3/cm3", "volumetric water content"),
                    value(11, "pressure_head", "cm", "soil water pressure head"),
                    value(11, "solute_concentration", "mg/cm3", "solute concentration"),
                    value(6, "soil_temperature", "degC", "soil temperature", kNoTemperature),
                    value(12, "water_flux", "cm/d", "water flux through the compartment, positive upward"),
                    value(12, "solute_flux", "mg/cm2/d", "solute flux through the compartment")}});

    // Cumulative solute balance: date, I4, 10 x E12.4, E11.2, the date again.
    all.push_back({"sba",
                   ".sba",
                   "cumulative solute balance since the start of the sub-run",
                   FileNaming::PerSubRun,
                   "",
                   FileForm::TimeSeries,
                   "",
                   {date(11), value(4, "day", "d", "day of the sub-run"),
                    value(12, "solute_top", "mg/cm2", "solute in at the top with rain and irrigation"),
                    value(12, "decomposition", "mg/cm2", "solute decomposed"),
                    value(12, "root_uptake", "mg/cm2", "solute taken up by the roots"),
                    value(12, "amount_profile", "mg/cm2", "solute in the profile"),
                    value(12, "amount_cracks", "mg/cm2", "solute in the cracks"),
                    value(12, "bottom_flux", "mg/cm2", "solute through the bottom of the profile"),
                    value(12, "drainage", "mg/cm2", "solute with the lateral drainage"),
                    value(12, "rapid_drainage", "mg/cm2", "solute with the rapid drainage through cracks"),
                    value(12, "amount_aquifer", "mg/cm2", "solute in the aquifer"),
                    value(12, "surface_water_flux", "mg/cm2", "solute to the surface water"),
                    value(11, "balance_error", "mg/cm2", "solute balance error"), skip(10)}});

    // Balance report of each sub-run.
    all.push_back({"bal",
                   ".bal",
                   "water and solute balance of each sub-run",
                   FileNaming::PerSubRun,
                   "",
                   FileForm::Report,
                   "",
                   {}});

    // Irrigation events for external models: 'IRRIGATION', I5, X1, I3, X1, I5, F10.3, F10.3.
    all.push_back(
        {"air",
         ".air",
         "irrigation events",
         FileNaming::Fixed,
         "airnam",
         FileForm::TimeSeries,
         "'IRRIGATION'",
         {{FieldRole::Year, 5, "", "", "", ""},
          skip(1),
          {FieldRole::DayNumber, 3, "", "", "", ""},
          skip(1),
          value(5, "day_count", "d", "day count since 1 January of the first year"),
          value(10, "irrigation_depth", "m", "irrigation depth of the day"),
          value(10, "irrigation_concentration", "mg/cm3", "solute concentration of the irrigation water")}});
    // Temperature profiles for external models: I4, X1, I3, X1, I5, then F6.1: the air
    // temperature and the soil temperatures of compartments 1..numnod; the initial profile of a
    // new soil state comes first, on a line of the same date.
    {
        // The date is given as a year and a day number, so there is no date column. The part
        // before the soil temperatures takes 4 + 1 + 3 + 1 + 5 + 6 = 20 characters and each soil
        // temperature 6 more: compartment 1 stands in columns 21 to 26, compartment 3 in 33 to 38.
        // The closing 1, 1 makes the columns start at compartment 1 and skip none.
        FileLayout ate{
            "ate",
            ".ate",
            "soil temperature profiles for external models",
            FileNaming::Fixed,
            "atenam",
            FileForm::WideProfile,
            "",
            {{FieldRole::Year, 4, "", "", "", ""},
             skip(1),
             {FieldRole::DayNumber, 3, "", "", "", ""},
             skip(1),
             value(5, "day_count", "d", "day count since 1 January of the first year"),
             value(6, "air_temperature", "degC", "mean air temperature of the day"),
             {FieldRole::Repeated, 6, "soil_temperature", "degC", "soil temperature", kNoTemperature}},
            1,
            1};
        // Two rows can carry the same date here, and the flag gives the CSV an initial column (1
        // or 0) that tells them apart.
        ate.initialProfiles = true;
        all.push_back(ate);
    }

    // Crop files, one per crop (".cr1", ".cr2" ...); the header tells the crop kind of the lines
    // that follow: simple crop, detailed crop, grass.
    {
        // Fields used by more than one crop kind are made once, so a quantity keeps the same name,
        // unit and width in the variants that share it.
        const Field day = value(4, "day", "d", "day of the sub-run");
        const Field cropDay = value(4, "day_of_crop", "d", "day since the crop started");
        const Field dvs = value(5, "development_stage", "1", "development stage of the crop");
        const Field lai = value(5, "leaf_area_index", "1", "leaf area index");
        // The unit is left empty because the column holds either a dimensionless factor or a
        // height in cm; the CSV heading is then the name alone.
        const Field cfh = value(6, "crop_factor_or_height", "", "crop factor (-) or crop height (cm)");
        const Field rd = value(4, "rooting_depth", "cm", "rooting depth");
        const Field crt =
            value(5, "relative_transpiration", "1", "cumulative actual over potential transpiration");
        const auto mass = [](const char* name, const char* longName) {
            return value(6, name, "kg/ha", longName);
        };
        // The field list stays empty because the variants below bring their own.
        FileLayout crop{
            "crop", ".cr", "crop development and growth", FileNaming::PerSubRun, "", FileForm::TimeSeries,
            "",     {}};
        // Makes findCaseOutputs try the suffixes 1 to 9 after the extension, so ".cr" finds .cr1
        // to .cr9. The extension must therefore be given without a digit.
        crop.numbered = true;
        // A variant holds the header that announces it, a line mark, and the fields of the lines
        // after it. The widths add up to the length of the header: 49 characters for the simple
        // crop, 73 for the detailed crop and 57 for grass, which is a quick check when a column
        // changes. The grass lines have no development stage and no crop factor or height.
        crop.variants = {
            {"*DATE       DAY ID DVS  LAI  CF/H  RD  CRT  RELY*",
             "",
             {date(11), day, cropDay, dvs, lai, cfh, rd, crt,
              value(5, "relative_yield", "1", "relative yield of the simple crop")}},
            {"*DATE       DAY ID DVS  LAI  CF/H  RD  CRT0 CRT1 CPWDM CWDM  CPWSO CWSO *",
             "",
             {date(11), day, cropDay, dvs, lai, cfh, rd, crt,
              value(5, "relative_transpiration_crt1", "1",
                    "relative transpiration CRT1 of the detailed crop"),
              mass("potential_total_dry_matter", "potential total dry matter"),
              mass("total_dry_matter", "total dry matter"),
              mass("potential_storage_organs", "potential dry matter of the storage organs"),
              mass("storage_organs", "dry matter of the storage organs")}},
            {"*DATE       DAY ID LAI  RD  CRT0 PSTDM STDM  PHADM HADM *",
             "",
             {date(11), day, cropDay, lai, rd, crt,
              mass("potential_shoot_dry_matter", "potential shoot dry matter"),
              mass("shoot_dry_matter", "shoot dry matter"),
              mass("potential_harvested_dry_matter", "potential harvested dry matter"),
              mass("harvested_dry_matter", "harvested dry matter")}},
        };
        all.push_back(crop);
    }

    // Scheduled irrigations, one file per crop: outfil (A8), date, DAYCROP I4, depth I6 (mm).
    {
        // The 8 characters of outfil at the start are skipped; the depth then stands in columns 24
        // to 29, after 8 + 11 + 4 = 23 others. It is in mm here, but in m in the air file and in
        // cm in the water balances.
        FileLayout sc{"sc",
                      ".sc",
                      "scheduled irrigations",
                      FileNaming::PerSubRun,
                      "",
                      FileForm::TimeSeries,
                      "",
                      {skip(8), date(11), value(4, "day_of_crop", "d", "day since the crop started"),
                       value(6, "irrigation_depth", "mm", "depth of the scheduled irrigation")}};
        sc.numbered = true;
        all.push_back(sc);
    }

    // Drainage fluxes: a line "1" of increments (F8.2) and a line "2" of cumulative values
    // (F8.1) per output day, each after the date (X1, I2 "/" I2.2 "/" I4) and I4.
    {
        // names and longNames run in parallel, in the order of the printed columns. The loop below
        // counts to 8, so an entry added to one array needs a partner in the other and a new
        // bound.
        const char* names[] = {"drainage_level_1", "drainage_level_2", "drainage_level_3",
                               "drainage_level_4", "drainage_level_5", "drainage_to_surface_water",
                               "runoff",           "rapid_drainage"};
        const char* longNames[] = {"drainage flux to level 1", "drainage flux to level 2",
                                   "drainage flux to level 3", "drainage flux to level 4",
                                   "drainage flux to level 5", "drainage into the surface-water reservoir",
                                   "surface runoff",           "rapid drainage through cracks"};
        std::vector<Field> increments = {date(11), value(4, "day", "d", "day of the sub-run")};
        // Copied before the loop, so both lists start with the same date and day, and both come to
        // 11 + 4 + 8 x 8 = 79 characters.
        std::vector<Field> cumulative = increments;
        for (int i = 0; i < 8; ++i) {
            // The suffix keeps the columns apart once both lines share a row:
            // drainage_level_1_increment holds the period, drainage_level_1 the sum.
            increments.push_back({FieldRole::Value, 8, std::string(names[i]) + "_increment", "cm",
                                  std::string(longNames[i]) + " since the previous output day", ""});
            cumulative.push_back(
                {FieldRole::Value, 8, names[i], "cm", std::string("cumulative ") + longNames[i], ""});
        }
        FileLayout drf{"drf",
                       ".drf",
                       "drainage fluxes, runoff and rapid drainage",
                       FileNaming::PerSubRun,
                       "",
                       FileForm::TimeSeries,
                       "",
                       {}};
        // No header tells these lines apart; the mark "1" or "2" does, so the marks must match
        // what the file prints.
        drf.variants = {{"", "1", increments}, {"", "2", cumulative}};
        // Asks for one row per output day from its two lines, with the increments and the sums
        // side by side.
        drf.mergeSameDate = true;
        all.push_back(drf);
    }

    // Surface-water balance: date, I4, 3 x F7.1, F6.1, 6 x F7.2; the initial line is a comment.
    all.push_back(
        {"swb",
         ".swb",
         "state and water balance of the surface-water reservoir",
         FileNaming::PerSubRun,
         "",
         FileForm::TimeSeries,
         "",
         {date(11), value(4, "day", "d", "day of the sub-run"),
          value(7, "groundwater_level", "cm", "groundwater level, or the ponding depth at the surface"),
          value(7, "target_level", "cm", "target level of the weir"),
          value(7, "surface_water_level", "cm", "surface-water level, negative below the surface"),
          value(6, "storage", "cm", "storage of the surface-water reservoir per unit area"),
          value(7, "inflow_increment", "cm", "drainage, runoff and rapid drainage into the reservoir"),
          value(7, "supply_increment", "cm", "external supply to the reservoir"),
          value(7, "outflow_increment", "cm", "outflow from the reservoir"),
          value(7, "inflow", "cm", "cumulative drainage, runoff and rapid drainage into the reservoir"),
          value(7, "supply", "cm", "cumulative external supply"),
          value(7, "outflow", "cm", "cumulative outflow")}});

    // Surface-water management: date, I4, 4X, weir type, 2X, 6 x F7.1 (a dash for no value),
    // I7, 6X, the overflow flag, F7.1.
    all.push_back(
        {"man",
         ".man",
         "weir management of the surface-water system",
         FileNaming::PerSubRun,
         "",
         FileForm::TimeSeries,
         "",
         {date(11),
          value(4, "day", "d", "day of the sub-run"),
          skip(4),
          {FieldRole::Text, 1, "weir_type", "", "a automatic weir, f fixed weir", ""},
          skip(2),
          value(7, "groundwater_level", "cm", "groundwater level, or the ponding depth at the surface"),
          value(7, "pressure_head_target", "cm", "pressure head used for the target level", "-"),
          value(7, "air_volume", "cm", "air volume of the soil profile", "-"),
          value(7, "target_level", "cm", "target level of the automatic weir, or crest of the fixed weir"),
          value(7, "surface_water_level", "cm", "surface-water level"),
          value(7, "outflow", "cm", "outflow since the previous output day, negative for supply"),
          value(7, "adjustments", "1", "number of adjustments of the target level"),
          skip(6),
          {FieldRole::Text, 1, "overflow", "", "o when the automatic weir overflowed", ""},
          value(7, "crest_level", "cm", "crest level of the weir")}});
    // State and flux files for external models, text and binary, short (1) and long (2) variant:
    // the values of the records, one row per compartment of each block. Rates in m/d, lengths in m.
    {
        // For values of a whole day and not of one compartment. The width is 0 because these files
        // are described as records of values and not by columns. Variant 0 puts a field in both
        // variants of the file, 1 only in the short one and 2 only in the long one.
        const auto day = [](const char* name, const char* unit, const char* longName, int variant = 0) {
            Field f{FieldRole::Value, 0, name, unit, longName, ""};
            f.daily = true;
            f.variant = variant;
            return f;
        };
        const auto node = [](const char* name, const char* unit, const char* longName, int variant = 0) {
            Field f{FieldRole::Value, 0, name, unit, longName, ""};
            f.variant = variant;
            return f;
        };
        // One list serves both variants. The short one has rain and irrigation as one sum, and
        // their interception too; the long one gives them apart and adds the balance error, soil
        // cover, leaf area, rooting depth, crop factor or height, and the temperatures.
        std::vector<Field> fields = {
            day("day_count", "d", "day count since 1 January of the first year"),
            day("rain_and_irrigation", "m/d", "gross rain and irrigation", 1),
            day("interception", "m/d", "interception of rain and irrigation", 1),
            day("rain", "m/d", "gross rain", 2),
            day("irrigation", "m/d", "gross irrigation", 2),
            day("rain_interception", "m/d", "interception of rain", 2),
            day("irrigation_interception", "m/d", "interception of irrigation", 2),
            day("evaporation", "m/d", "actual soil evaporation"),
            day("potential_evaporation", "m/d", "potential soil evaporation"),
            day("potential_transpiration", "m/d", "potential transpiration"),
            day("runoff", "m/d", "surface runoff"),
            day("groundwater_depth", "m", "groundwater depth below the surface"),
            day("ponding", "m", "ponding depth"),
            day("balance_error", "m", "water balance error", 2),
            day("soil_cover", "1", "soil cover", 2),
            day("leaf_area_index", "1", "leaf area index", 2),
            day("rooting_depth", "m", "rooting depth", 2),
            day("crop_factor_or_height", "", "crop factor (-) or crop height (cm)", 2),
            day("air_temperature", "degC", "mean air temperature of the day", 2),
            node("layer", "1", "soil layer of the compartment (initial block)"),
            node("thickness", "m", "thickness of the compartment (initial block)"),
            node("saturated_water_content", "cm3/cm3",
                 "saturated water content of the layer's bottom compartment"),
            node("water_content_at_100cm", "cm3/cm3",
                 "water content of the layer's bottom compartment at -100 cm"),
            node("water_content_at_15849cm", "cm3/cm3",
                 "water content of the layer's bottom compartment at -15849 cm"),
            node("pressure_head", "cm", "pressure head"),
            node("water_content", "cm3/cm3", "water content"),
            node("root_extraction", "m/d", "root water extraction"),
            node("flux_top", "m/d", "water flux through the top of the compartment, positive downward"),
            node("flux_bottom", "m/d", "water flux through the bottom of the compartment, positive downward"),
        };
        // The strings are temporaries, but they live until the push_back statement ends and Field
        // copies their text, so the pointers from c_str() are not kept.
        for (int l = 1; l <= 5; ++l)
            fields.push_back(node(("drainage_level_" + std::to_string(l)).c_str(), "m/d",
                                  ("drainage to level " + std::to_string(l)).c_str()));
        fields.push_back(node("soil_temperature", "degC", "soil temperature", 2));
        // No groundwater in the profile is a depth of -9.99 m; no soil heat a temperature of -99.9.
        for (Field& f : fields) {
            // day and node leave the missing text empty, so the marks are set by name, after the
            // last field has been added; a field renamed above must be renamed here too, or it
            // loses its mark. The groundwater mark is in m, unlike the 999.0 cm of the water
            // balance.
            if (f.name == "groundwater_depth") f.missing = "-9.99";
            if (f.name == "soil_temperature") f.missing = "-99.9";
        }
        // Each variant exists as text and as binary. fixedName compares the variant with swafo or
        // swaun of the key file, so swafo 1 selects the afo file, swafo 2 the pfo file, and
        // another value neither; aun and pun follow swaun in the same way.
        for (const auto& [kind, extension, variant, binary] :
             {std::tuple{"afo", ".afo", 1, false}, std::tuple{"pfo", ".pfo", 2, false},
              std::tuple{"aun", ".aun", 1, true}, std::tuple{"pun", ".pun", 2, true}}) {
            FileLayout f{kind,
                         extension,
                         "soil state and mean daily fluxes for external models",
                         FileNaming::Fixed,
                         binary ? "aunnam" : "afonam",
                         FileForm::StateBlocks,
                         "",
                         fields};
            f.initialProfiles = true;
            f.variant = variant;
            f.binary = binary;
            all.push_back(f);
        }
    }
    return all;
}

}  // namespace

// The list is built at the first call and lives until the program ends. OutputFile holds pointers
// into it, so it must not change afterwards; the const reference keeps callers from adding
// entries, which could move the others in memory.
const std::vector<FileLayout>& fileLayouts() {
    static const std::vector<FileLayout> layouts = makeLayouts();
    return layouts;
}

// Compares the kind exactly, case included, and returns nullptr for an unknown one, so callers
// must test the result. The pointer refers to the shared list and is not to be deleted. Kinds have
// to be unique, because the first match is returned.
const FileLayout* findLayout(const std::string& kind) {
    for (const FileLayout& l : fileLayouts())
        if (l.kind == kind) return &l;
    return nullptr;
}

}  // namespace orvan::exporting
