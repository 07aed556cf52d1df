/*
 * Turns the state of the simulation on an output day into one record of the run's NetCDF file. The
 * first record also defines the variables: the same gathering code describes them and supplies
 * their values, so the two lists agree in order. The file is created on that first day, stays in
 * the simulation's NetCDF output state, and receives one record per output day. The end of a
 * sub-run may mark it complete, and closing is a separate last step.
 */
#include "output/netcdf_output.hpp"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "core/dates.hpp"
#include "datafile/units.hpp"
#include "model/simulation.hpp"
#include "output/run_netcdf.hpp"
#include "textfmt/fixed_format.hpp"

namespace orvan::output {

namespace {

// Stands for a quantity that does not exist on the day, so that its place in the record is still
// filled.
constexpr double kMissing = std::numeric_limits<double>::quiet_NaN();
constexpr const char* kPeriodSum = "time: sum";
constexpr const char* kSubRunSum = "time: sum (comment: accumulated since the start of the sub-run)";
constexpr const char* kPoint = "time: point";

// "2016-01-01" of a day number in its year.
std::string isoDate(int year, int daynr) {
    // Day 60 of 2016, a leap year, gives "2016-02-29". The buffer holds the ten characters of a
    // date with a four-digit year and the closing zero.
    int month = 0, day = 0;
    NRTODA(year, daynr, month, day);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month, day);
    return buf;
}

// The values of one output day, gathered in the order of the variables they define.
class RecordBuilder {
  public:
    // With `defining` set, each call adds a description and a value; without it, only the value.
    // Nothing but the position links a value to its variable, so a call must not be left out on a
    // later day.
    explicit RecordBuilder(bool defining) : defining_(defining) {}

    void value(const char* name, double x, const char* units, const char* longName, const char* cellMethods,
               const char* standardName = "") {
        if (defining_)
            variables.push_back({name, RecordShape::Value, units, longName, standardName, cellMethods});
        record.values.push_back(x);
    }
    // The span does not own its numbers. The arrays behind it belong to the simulation, to the
    // extras or to DerivedProfiles, and have to live until the record is appended.
    void profile(const char* name, std::span<const double> values, const char* units, const char* longName,
                 const char* standardName = "") {
        if (defining_)
            variables.push_back({name, RecordShape::Profile, units, longName, standardName, kPoint});
        record.profiles.push_back(values);
    }
    // Texts carry no units and no cell method, so those fields of the description stay empty.
    void text(const char* name, std::string t, const char* longName) {
        if (defining_) variables.push_back({name, RecordShape::Text, "", longName, "", ""});
        record.texts.push_back(std::move(t));
    }

    std::vector<RecordVariable> variables;
    OutputRecord record;

  private:
    bool defining_;
};

// Profile arrays that the model does not keep as such: the mean flux of each compartment and
// the solute flux, compartments 1..numnod from index 0.
struct DerivedProfiles {
    // Filled only when the profile output is on, the solute flux only when there are
    // concentrations as well; otherwise they stay empty.
    std::vector<double> waterFlux, soluteFlux;
};

// The order of the calls below is the order of the variables in the file. Which branches run
// depends mostly on the key settings, and they have to be the same on each day as on the day that
// opened the file. A quantity that comes and goes during the run is therefore written as missing,
// not skipped.
void gather(Simulation& sim, const SoilOutputExtras& extras, RecordBuilder& b, DerivedProfiles& derived) {
    const RunState& r = sim.run;
    const KeySettings& key = r.key;
    const soil::SoilProfile& p = sim.soil.profile;
    const soil::SoilWaterState& w = sim.soil.water;
    const soil::WaterBalanceSums& sums = sim.soil.task.balance;
    const soil::PeriodWaterSums& per = sums.period;
    const soil::CumulativeWaterSums& cum = sums.cumulative;
    const std::size_t n = static_cast<std::size_t>(p.numnod);

    // Sums of the output period (".inc").
    b.value("rain_gross", per.rainGross, "cm", "gross rain of the period", kPeriodSum,
            "thickness_of_rainfall_amount");
    b.value("irrigation_gross", per.irrigationGross, "cm", "gross irrigation of the period", kPeriodSum);
    b.value("interception", per.interception, "cm", "interception of the period", kPeriodSum);
    b.value("runoff", per.runoff, "cm", "surface runoff of the period", kPeriodSum);
    b.value("transpiration_potential", per.transpirationPotential, "cm",
            "potential transpiration of the period", kPeriodSum);
    b.value("transpiration_actual", per.transpirationActual, "cm", "actual transpiration of the period",
            kPeriodSum);
    b.value("evaporation_potential", per.evaporationPotential, "cm",
            "potential soil evaporation of the period", kPeriodSum);
    b.value("evaporation_actual", per.evaporationActual, "cm", "actual soil evaporation of the period",
            kPeriodSum);
    b.value("drainage", periodLateralFlux(per), "cm",
            "lateral drainage of the period, rapid drainage included", kPeriodSum);
    b.value("bottom_flux", per.bottomFlux, "cm", "net flux through the bottom of the period, positive upward",
            kPeriodSum);

    // Sums of the sub-run and the state of the column (".wba").
    b.value("rain_gross_cumulative", cum.rainGross, "cm", "cumulative gross rain", kSubRunSum,
            "thickness_of_rainfall_amount");
    b.value("rain_net_cumulative", cum.rainNet, "cm", "cumulative net rain", kSubRunSum);
    b.value("irrigation_gross_cumulative", cum.irrigationGross, "cm", "cumulative gross irrigation",
            kSubRunSum);
    b.value("irrigation_net_cumulative", cum.irrigationNet, "cm", "cumulative net irrigation", kSubRunSum);
    b.value("runoff_cumulative", cum.runoff, "cm", "cumulative surface runoff", kSubRunSum);
    b.value("transpiration_potential_cumulative", cum.transpirationPotential, "cm",
            "cumulative potential transpiration", kSubRunSum);
    b.value("transpiration_actual_cumulative", cum.transpirationActual, "cm",
            "cumulative actual transpiration", kSubRunSum);
    b.value("evaporation_potential_cumulative", cum.evaporationPotential, "cm",
            "cumulative potential soil evaporation", kSubRunSum);
    b.value("evaporation_actual_cumulative", cum.evaporationActual, "cm",
            "cumulative actual soil evaporation", kSubRunSum);
    b.value("drainage_lateral_cumulative", cumulativeLateralFlux(cum), "cm",
            "cumulative lateral drainage, rapid drainage included", kSubRunSum);
    b.value("bottom_flux_cumulative", cum.bottomFlux, "cm",
            "cumulative net flux through the bottom, positive upward", kSubRunSum);
    // Every level a drainage file may have, so that the variables stay the same over sub-runs
    // whose files have more or fewer levels; missing beyond the levels of the sub-run.
    if (key.swdra > 0) {
        // The empty first name lets the level number serve as index. There have to be names for
        // all kBalanceDrainageLevels levels, so a larger constant needs more entries here.
        constexpr const char* names[] = {"",
                                         "drainage_level_1_cumulative",
                                         "drainage_level_2_cumulative",
                                         "drainage_level_3_cumulative",
                                         "drainage_level_4_cumulative",
                                         "drainage_level_5_cumulative"};
        // With NRLEVS = 2, levels 1 and 2 get their sums and the levels from 3 on get the missing
        // value.
        for (int l = 1; l <= soil::kBalanceDrainageLevels; ++l)
            b.value(names[l],
                    l <= sim.soil.task.NRLEVS ? cum.drainagePerLevel[static_cast<std::size_t>(l)] : kMissing,
                    "cm", "cumulative drainage to the level", kSubRunSum);
    }
    const ProfileWaterStatus status = profileWaterStatus(w, sums);
    b.value("storage", status.storage + status.POND, "cm", "water in the profile and ponding", kPoint);
    // Ponding is added to the storage before the initial storage is taken off, so water that moves
    // from the pond into the soil changes nothing. A storage of 50 cm with 1 cm of ponding and 48
    // cm at the start gives 3 cm.
    b.value("storage_change", status.storage + status.POND - status.storageInitial, "cm",
            "change of the water storage since the start of the sub-run", kPoint);
    b.value("ponding", status.POND, "cm", "ponding depth", kPoint);
    // The model marks a profile without groundwater by 999, which would otherwise read as a level
    // far above the surface; a level of -120 passes unchanged.
    b.value("groundwater_level", status.GWL >= 999.0 ? kMissing : status.GWL, "cm",
            "groundwater level, negative below the surface (missing: no groundwater in the profile)", kPoint);
    b.value("balance_error", status.balanceError, "cm", "cumulative water balance error", kSubRunSum);

    // Profiles (".vap" and ".tep").
    const bool solute = key.swsolu == 1 && !extras.concentration.empty();
    if (key.swvap == 1) {
        derived.waterFlux.resize(n);
        // Compartment i + 1 lies between interfaces i + 1 and i + 2, so QFLUX needs numnod + 1
        // interfaces. Fluxes of -0.2 and -0.4 cm/d give -0.3, a downward flux.
        for (std::size_t i = 0; i < n; ++i) derived.waterFlux[i] = 0.5 * (w.QFLUX[i + 1] + w.QFLUX[i + 2]);
        // The model's arrays count from 1; the subspan leaves out the unused element 0 and keeps
        // numnod values.
        b.profile("water_content", std::span<const double>(w.THETA).subspan(1, n), "1",
                  "volumetric water content", "volume_fraction_of_condensed_water_in_soil");
        b.profile("pressure_head", std::span<const double>(w.H).subspan(1, n), "cm",
                  "soil water pressure head");
        b.profile("water_flux", derived.waterFlux, "cm d-1",
                  "mean of the water fluxes through the top and bottom of the compartment, positive upward");
        // Needs both the solute switch and a concentration array in the extras; the water flux
        // computed above is used again here.
        if (solute) {
            derived.soluteFlux.resize(n);
            // cm/d times mg/cm3 gives mg/cm2/d: -0.3 times 0.5 is -0.15. The flux array counts
            // from 0 and the concentrations from 1, hence the shifted index.
            for (std::size_t i = 0; i < n; ++i)
                derived.soluteFlux[i] = derived.waterFlux[i] * extras.concentration[i + 1];
            b.profile("solute_concentration", extras.concentration.subspan(1, n), "mg cm-3",
                      "solute concentration");
            b.profile("solute_flux", derived.soluteFlux, "mg cm-2 d-1",
                      "solute flux through the compartment");
        }
    }
    // The switch alone is not enough: without temperatures in the extras there is no array to take
    // the profile from.
    if (key.swhea == 1 && !extras.temperature.empty())
        b.profile("soil_temperature", std::span<const double>(extras.temperature).subspan(1, n), "degC",
                  "soil temperature", "soil_temperature");

    // Solute balance (".sba").
    if (key.swsolu == 1) {
        // When the extras hold no solute balance, a default one takes its place, so that the
        // solute variables are still defined and the record keeps its length.
        const SoluteBalanceValues none;
        const SoluteBalanceValues& s = extras.solute ? *extras.solute : none;
        b.value("solute_top", s.rain + s.irrigation, "mg cm-2",
                "solute in at the top with rain and irrigation", kSubRunSum);
        b.value("solute_decomposition", s.decomposition, "mg cm-2", "solute decomposed", kSubRunSum);
        b.value("solute_root_uptake", s.rootUptake, "mg cm-2", "solute taken up by the roots", kSubRunSum);
        b.value("solute_amount_profile", s.profile, "mg cm-2", "solute in the profile", kPoint);
        b.value("solute_amount_cracks", s.cracks, "mg cm-2", "solute in the cracks", kPoint);
        b.value("solute_bottom_flux", s.bottom, "mg cm-2", "solute through the bottom, positive upward",
                kSubRunSum);
        b.value("solute_drainage", s.drainage, "mg cm-2", "solute with the lateral drainage", kSubRunSum);
        b.value("solute_rapid_drainage", s.rapidDrainage, "mg cm-2", "solute with the rapid drainage",
                kSubRunSum);
        b.value("solute_amount_aquifer", s.aquifer, "mg cm-2", "solute in the aquifer", kPoint);
        b.value("solute_surface_water_flux", s.surfaceWater, "mg cm-2", "solute to the surface water",
                kSubRunSum);
        b.value("solute_balance_error", soluteBalanceError(s), "mg cm-2", "solute balance error", kSubRunSum);
    }

    // The crop on the field: its name from the calendar and its state; missing on bare soil.
    const bool crop = r.CROPFLAG == 2 && r.ICROP >= 1;
    // Tells how CFH is to be read: 1 as a crop factor, 2 as a height in cm. One of the two
    // variables below gets it and the other is missing; with another value both are missing.
    const int swcf = sim.crop.present.swcf;
    // The calendar is asked only when a crop is on the field, since ICROP is then at least 1 and a
    // valid entry number to look up.
    b.text("crop",
           crop ? std::string(textfmt::trimRight(r.calendar.crop(r.IRUN, r.ICROP).cropFile)) : std::string(),
           "crop data file of the crop on the field, empty for bare soil");
    // The model's crop values are passed on only with a crop on the field, so numbers left in the
    // run state are not reported for bare soil.
    b.value("development_stage", crop ? r.DVS : kMissing, "1", "development stage of the crop", kPoint);
    b.value("leaf_area_index", crop ? r.LAI : kMissing, "1", "leaf area index", kPoint, "leaf_area_index");
    b.value("soil_cover", crop ? r.SOILCOVER : kMissing, "1", "soil cover fraction of the crop", kPoint);
    b.value("crop_factor", crop && swcf == 1 ? r.CFH : kMissing, "1", "crop factor (crops given by a factor)",
            kPoint);
    b.value("crop_height", crop && swcf == 2 ? r.CFH : kMissing, "cm",
            "crop height (crops given by a height)", kPoint);
    b.value("rooting_depth", crop ? r.RD : kMissing, "cm", "rooting depth", kPoint);

    // The surface-water reservoir (".swb").
    if (key.swdra == 2) {
        // With swdra = 2 these variables come in addition to the drainage levels above, which any
        // positive swdra gives.
        const drainage::SurfaceWaterReservoir& s = sim.drainage.reservoir;
        b.value("surface_water_level", s.WLS, "cm", "surface-water level, negative below the surface",
                kPoint);
        b.value("surface_water_storage", s.WST, "cm", "storage of the surface-water reservoir", kPoint);
        b.value("surface_water_target_level", s.WLST, "cm", "target level of the weir", kPoint);
        b.value("surface_water_inflow_cumulative", s.CQDRD, "cm", "cumulative drainage into the reservoir",
                kSubRunSum);
        b.value("surface_water_supply_cumulative", s.CQSUPP, "cm", "cumulative external supply", kSubRunSum);
        b.value("surface_water_outflow_cumulative", s.CQOUT, "cm", "cumulative outflow over the weir",
                kSubRunSum);
    }
}

std::string fileName(const Simulation& sim) {
    return outputFileName(soilOutputContext(sim), ".nc");
}

}  // namespace

// The open file of the simulation.
RunNetcdfFile* openFile(Simulation& sim) {
    // The state holds the file as its base type. The unchecked cast is valid because
    // writeNetcdfOutputDay stores a RunNetcdfFile there; with no file open the result is null.
    return static_cast<RunNetcdfFile*>(sim.netcdfOutput.file.get());
}

// Both conditions are needed: output days in a pass other than 2 leave no record and create no
// file.
bool netcdfOutputOn(const Simulation& sim) {
    return sim.run.key.swnetcdf == 1 && sim.run.IPASS == 2;
}

// Gathers first and creates the file afterwards, because the layout needs the variables that
// gathering has defined. The first day goes through the same append as the later ones.
void writeNetcdfOutputDay(Simulation& sim, const SoilOutputExtras& extras) {
    if (!netcdfOutputOn(sim)) return;
    RunNetcdfOutput& out = sim.netcdfOutput;
    const RunState& r = sim.run;
    const KeySettings& key = r.key;
    const bool opening = !out.file;
    RecordBuilder b(opening);
    // Declared here and not in gather, because the record refers to these arrays until it is
    // appended.
    DerivedProfiles derived;
    gather(sim, extras, b, derived);
    // The added 1 puts the time at the end of the day. With FROMTO giving 9 and a period of 10
    // days, the time is 10 and the period starts at 0, which is 00:00 on the start date.
    b.record.time = static_cast<double>(FROMTO(key.SSDAY, key.SSYEAR, r.DAYNR, r.IYEAR) + 1);
    b.record.periodStart = b.record.time - sim.soil.task.balance.period.days;
    b.record.subRun = r.IRUN;
    if (opening) {
        const soil::SoilProfile& p = sim.soil.profile;
        RunNetcdfLayout layout;
        layout.title = "ORVAN run of the key file " + std::string(textfmt::trimRight(key.basename)) + ".kfl";
        layout.project = std::string(textfmt::trimRight(key.project));
        layout.version = std::string(textfmt::trimRight(r.versionText)) + " (" +
                         std::string(textfmt::trimRight(r.versionDate)) + "), build " + ORVAN_BUILD_VERSION;
        // The origin has to be the same start date that FROMTO counts from above, or all times
        // would be shifted.
        layout.timeUnits = "days since " + isoDate(key.SSYEAR, key.SSDAY) + " 00:00:00";
        layout.latitude = key.lat;
        // The compartment depths and thicknesses, without element 0, are handed over once, when
        // the file is created.
        layout.z.assign(p.Z.begin() + 1, p.Z.begin() + 1 + p.numnod);
        layout.dz.assign(p.dz.begin() + 1, p.dz.begin() + 1 + p.numnod);
        // Only the descriptions are moved out; the values in b.record are still needed for the
        // append below.
        layout.variables = std::move(b.variables);
        // If creating the file throws, out.file stays empty and no half-opened file is left in the
        // state.
        out.file = std::make_unique<RunNetcdfFile>(datafile::resolveName(sim.io, fileName(sim)), layout);
    }
    openFile(sim)->append(b.record);
}

void finishNetcdfSubRun(Simulation& sim) {
    RunNetcdfOutput& out = sim.netcdfOutput;
    // There may be no file at all, for instance when the output is switched off or no output day
    // has occurred.
    if (!out.file || sim.run.IPASS != 2) return;
    // With sw1fil = 0 each sub-run marks the file. Otherwise only the last one does: of NRUNS = 3,
    // sub-runs 1 and 2 leave it unmarked. The file stays open in both cases.
    if (sim.run.key.sw1fil == 0 || sim.run.IRUN >= sim.run.NRUNS) openFile(sim)->markComplete();
}

void closeNetcdfOutput(Simulation& sim) {
    RunNetcdfOutput& out = sim.netcdfOutput;
    if (!out.file) return;
    // Taken before the move below, since openFile reads out.file, which is empty afterwards.
    RunNetcdfFile* file = openFile(sim);
    // Ownership leaves the simulation before the close. Should close throw, the object is still
    // destroyed at the end of the scope, and a second call finds no file and returns.
    const std::unique_ptr<OpenNetcdfFile> owned = std::move(out.file);
    file->close();
}

}  // namespace orvan::output
