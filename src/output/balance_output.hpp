#pragma once
// Writers of the balance and profile files of the soil part:
//   OUTWBA ".wba"  cumulative water balance of each output day (and its screen output)
//   OUTINC ".inc"  water balance increments of each output period
//   OUTTEP ".tep"  soil temperatures of every fifth compartment
//   OUTVAP ".vap"  profiles of water content, head, solute, temperature and fluxes
//   OUTSBA ".sba"  cumulative solute balance
//   OUTBAL ".bal"  balance report of a sub-run
// None of them computes physics: each formats what the soil part has accumulated. Each opens
// its file on its first call (see openOutputFile) and writes the header lines right after.
// Amounts in cm of water or mg/cm2 of solute; fluxes positive upward.
#include <span>

#include "datafile/io_state.hpp"
#include "model/output_files.hpp"
#include "model/soil_water_state.hpp"
#include "model/water_balance.hpp"

namespace orvan::output {

// The water of the profile as the balance files print it.
struct ProfileWaterStatus {
    double storage = 0.0;         // water in the profile (cm)
    double POND = 0.0;            // ponding depth (cm)
    double storageInitial = 0.0;  // storage + ponding at the start of the sub-run (cm)
    double GWL = 999.0;           // groundwater level (cm), 999 without groundwater
    double balanceError = 0.0;    // cumulative water balance error of the soil part (cm)
};
ProfileWaterStatus profileWaterStatus(const soil::SoilWaterState& water, const soil::WaterBalanceSums& sums);

// DSTOR of ".wba": (storage + ponding) minus the storage at the start of the sub-run, both
// rounded to single precision before the subtraction.
double storageChange(const ProfileWaterStatus& status);

// Lateral drainage of ".wba": the cumulative drainage of all levels plus the rapid drainage
// through cracks.
double cumulativeLateralFlux(const soil::CumulativeWaterSums& cum);
// Drainage of ".inc": the period's lateral drainage plus the period's rapid drainage through
// cracks, each counted once: the soil part keeps the period drainage without the bypass flow
// (as it keeps the cumulative one), so the increments equal the differences of the ".wba"
// lateral flux.
double periodLateralFlux(const soil::PeriodWaterSums& period);

// Cumulative solute terms of the sub-run (mg/cm2).
struct SoluteBalanceValues {
    double rain = 0.0;           // solute in with rain
    double irrigation = 0.0;     // solute in with irrigation
    double decomposition = 0.0;  // DECTOT
    double rootUptake = 0.0;     // ROTTOT
    double profile = 0.0;        // SAMPRO, amount in the profile
    double cracks = 0.0;         // SAMCRA, amount in the cracks
    double bottom = 0.0;         // SQBOT, bottom flux, positive upward
    double drainage = 0.0;       // SQDRA
    double rapidDrainage = 0.0;  // SQRAP, rapid drainage through cracks
    double aquifer = 0.0;        // SAMAQ, amount in the aquifer
    double surfaceWater = 0.0;   // SQSUR, flux to surface water
    double initial = 0.0;        // amount in the profile at the start of the sub-run
};
// SOLBAL = SAMPRO + SAMCRA - SQTOP - SQBOT + SQDRA + SQRAP + DECTOT + ROTTOT - initial amount,
// with SQTOP = rain + irrigation.
double soluteBalanceError(const SoluteBalanceValues& s);

// The columns of the ".vap" profile, arrays indexed 1..numnod (QFLUX 1..numnod+1).
struct ProfileColumns {
    int numnod = 0;
    std::span<const double> Z;      // centre depth (cm, negative below the surface)
    std::span<const double> THETA;  // water content (cm3/cm3)
    std::span<const double> H;      // pressure head (cm)
    std::span<const double> QFLUX;  // flux at the upper interface of each compartment (cm/d)
    // Solute concentration (mg/cm3); left empty without solute transport (written as 0).
    std::span<const double> concentration;
    // Soil temperature (degrees C); without heat flow it is set to -99.9 here and written so.
    std::span<double> temperature;
    int swhea = 0;
};

// Start dates of the ".bal" period: the first day of the agricultural year and `ssrun`.
struct BalancePeriodStart {
    int AGDAYNR = 1, AGYEAR = 2000;
    int SSDAY = 1, SSYEAR = 2000;
};
struct CalendarDate {
    int day = 0, month = 0, year = 0;
};
struct BalancePeriod {
    CalendarDate start, end;
};
// The period of the report: from the start of the agricultural year, or from `ssrun` when the
// agricultural year began earlier, until the day before the current day of the clock.
BalancePeriod balancePeriod(const OutputContext& ctx, const BalancePeriodStart& start);

// Drainage levels of the ".bal" report.
struct DrainageLevels {
    int swdra = 0;  // 0 none, 1 basic drainage, 2 surface-water system
    int count = 0;  // number of drainage levels (at most 5)
};

// ".wba": one line of cumulative values; screen output per `swscre`.
void OUTWBA(datafile::IoState& io, const OutputContext& ctx, const soil::CumulativeWaterSums& cum,
            const ProfileWaterStatus& status, OutputFileState& file);
// ".inc": one line of the period's sums.
void OUTINC(datafile::IoState& io, const OutputContext& ctx, const soil::PeriodWaterSums& period,
            OutputFileState& file);
// ".tep": one line with the temperatures (degrees C, indexed 1..numnod) of compartments
// 1, 6, 11, ...; all of them on the one line, also beyond 20 values. A compartment without a
// temperature in TSOIL is written as -99.9.
void OUTTEP(datafile::IoState& io, const OutputContext& ctx, int numnod, std::span<const double> TSOIL,
            OutputFileState& file);
// Which profile a ".vap" call writes.
enum class ProfileBlock {
    Initial,    // the state a new soil state starts from: written as a block of comment lines
    OutputDay,  // the profile of an output day: data lines
};
// ".vap": one line per compartment and a closing line of two blanks. The initial profile is
// written when the soil part builds a new state, which is also when the file is opened; a
// sub-run that continues the state of the previous one opens its own file on its first output
// day, and that day's profile is data like every other output day.
void OUTVAP(datafile::IoState& io, const OutputContext& ctx, const ProfileColumns& profile,
            ProfileBlock block, OutputFileState& file);
// ".sba": one line of cumulative solute terms.
void OUTSBA(datafile::IoState& io, const OutputContext& ctx, const SoluteBalanceValues& solute,
            OutputFileState& file);
// ".bal": the report of the sub-run. `profileDepth` is the depth of the bottom of the profile
// (cm, positive); `solute` is null without solute transport. Closed afterwards when sw1fil = 0.
void OUTBAL(datafile::IoState& io, const OutputContext& ctx, const BalancePeriodStart& start,
            double profileDepth, const ProfileWaterStatus& status, const soil::CumulativeWaterSums& cum,
            const DrainageLevels& levels, const SoluteBalanceValues* solute, OutputFileState& file);

// Depth of the bottom of the profile: 0.5 dz(numnod) minus the centre depth Z(numnod) (cm).
double profileBottomDepth(int numnod, std::span<const double> dz, std::span<const double> Z);

}  // namespace orvan::output
