#include "export/file_layouts.hpp"

namespace orvan::exporting {

namespace {

Field skip(int width) {
    return {FieldRole::Skip, width, "", "", "", ""};
}
Field date(int width) {
    return {FieldRole::Date, width, "date", "", "date of the output day", ""};
}
Field value(int width, const char* name, const char* unit, const char* longName, const char* missing = "") {
    return {FieldRole::Value, width, name, unit, longName, missing};
}

// Soil temperatures are -99.9 without soil heat; a groundwater level of 999 means none in the profile.
constexpr const char* kNoTemperature = "-99.9";
constexpr const char* kNoGroundwater = "999.0";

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
    return all;
}

}  // namespace

const std::vector<FileLayout>& fileLayouts() {
    static const std::vector<FileLayout> layouts = makeLayouts();
    return layouts;
}

const FileLayout* findLayout(const std::string& kind) {
    for (const FileLayout& l : fileLayouts())
        if (l.kind == kind) return &l;
    return nullptr;
}

}  // namespace orvan::exporting
