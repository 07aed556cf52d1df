#pragma once
// The surface-water system of the extended drainage (swdra = 2): the drainage levels of the
// surface-water file, the management of the secondary system (fixed and automatic weirs, supply,
// q-h tables, target-level phases), the level-storage table, and the state of the secondary
// system seen as one reservoir.
//
// Units: levels in cm relative to the soil surface (negative below), storages in cm of water per
// unit area of the field, rates in cm/d, resistances in d. Levels are numbered 1..5, management
// periods 1..10, q-h table rows and phases 1..10, storage-table rows 1..22; element 0 of every
// such array is unused.
#include <array>
#include <vector>

#include "model/output_files.hpp"

namespace orvan::drainage {

inline constexpr int kMaxSurfaceLevels = 5;
inline constexpr int kMaxPeriods = 10;
inline constexpr int kMaxQhRows = 10;    // rows of the q-h table of one period
inline constexpr int kMaxPhases = 10;    // target-level phases of one automatic weir
inline constexpr int kStorageRows = 22;  // rows of the level-storage table
inline constexpr int kMaxSurfaceDates = 366;

// swdtyp of the surface-water file.
inline constexpr int kOpenChannel = 0;
inline constexpr int kDrainPipe = 1;

// swsrf: which surface water the levels drain to.
inline constexpr int kNoSurfaceWater = 1;
inline constexpr int kSecondaryOnly = 2;
inline constexpr int kPrimaryAndSecondary = 3;

// swman: the weir of a management period.
inline constexpr int kFixedWeir = 1;
inline constexpr int kAutomaticWeir = 2;

// One drainage level of the surface-water file.
struct SurfaceLevel {
    int swdtyp = kOpenChannel;  // 0 open channel, 1 drain pipe
    double zbotdr = 0.0;        // bottom of the drain or channel bed (cm)
    double gwlinf = 0.0;        // groundwater level below which infiltration no longer grows (cm)
    double rdrain = 0.0;        // drainage resistance (d)
    double rinfi = 0.0;         // infiltration resistance (d)
    double rentry = 0.0;        // entry resistance of an open channel (d), scaled by L / WETPER
    double rexit = 0.0;         // exit resistance of an open channel (d), scaled the same way
    double widthr = 0.0;        // bottom width of the channel (cm)
    double taludr = 1.0;        // side slope of the channel, vertical over horizontal (-)
};

// One management period of a controlled secondary system (swsec = 2).
struct ManagementPeriod {
    int periodEnd = 0;       // day index of the agricultural year of the period's last day
    int swman = kFixedWeir;  // 1 fixed weir, 2 automatic weir
    double wscap = 0.0;      // capacity of the external supply (cm/d)
    double wldip = 0.0;      // drop of the level below the target before supply starts (cm)
    int intwl = 1;           // days between adjustments of an automatic weir's target
    double hbweir = 0.0;     // crest level (cm); the lowest crest of an automatic weir
    double alphaw = 0.0;     // weir formula Q = alphaw h^betaw, Q in cm/d and h in cm
    double betaw = 1.0;
    // q-h table (swqhr = 2): rows 1..qhCount, levels falling from 100 cm, discharges (cm/d).
    int qhCount = 0;
    std::array<double, kMaxQhRows + 1> qhLevel{}, qhDischarge{};
    // Automatic weir: largest fall of the target (cm/d), the depth where the head is compared
    // with hcrit (cm, <= 0) and the compartment that holds it, and phases 1..nphase.
    double dropr = 0.0;
    double hdepth = 0.0;
    int hdepthNode = 1;
    int nphase = 0;
    std::array<double, kMaxPhases + 1> wlsman{}, gwlcrit{}, hcrit{}, vcrit{};
};

// The level-storage table: rows 1..22, levels falling from 100 cm (row 1) through the soil
// surface (row 2) to the bottom of the deepest secondary channel (row 22, storage 0).
struct StorageTable {
    std::array<double, kStorageRows + 1> level{}, storage{};
};

// What the surface-water file describes, converted.
struct SurfaceWaterSystem {
    double altcu = 0.0;  // altitude of the soil surface in the reference system of the file (cm)
    double rsro = 0.0;   // runoff resistance of ponded water (d)
    int nrsrf = 0;       // number of drainage levels (level 1 the deepest)
    std::array<SurfaceLevel, kMaxSurfaceLevels + 1> levels{};
    int swnrsrf = 0;  // 1: the top level's drainage resistance falls as its head rises
    double rsurfdeep = 0.0, rsurfshallow = 0.0;
    int swsrf = kNoSurfaceWater;  // 1 none, 2 secondary only, 3 primary and secondary
    int NRPRI = 0;                // levels 1..NRPRI belong to the primary system
    int NRSEC = 0;                // levels NRPRI+1..nrsrf to the secondary system
    int swsec = 0;                // 1 given secondary levels, 2 levels from the water balance
    // (day index, level) pairs of the primary (swsrf = 3) and the given secondary levels.
    std::vector<double> WLPTAB, WLSTAB;
    // swsec = 2.
    double osswlm = 0.0;  // oscillation criterion of the level (cm)
    int nmper = 0;
    int swqhr = 1;  // 1 weir formula, 2 q-h tables
    std::array<ManagementPeriod, kMaxPeriods + 1> periods{};
    StorageTable STORTAB;

    // Bottom of the deepest channel of the secondary system (cm).
    double deepestSecondaryBottom() const { return levels[static_cast<std::size_t>(NRPRI + 1)].zbotdr; }
    const ManagementPeriod& period(int p) const { return periods[static_cast<std::size_t>(p)]; }
};

// The state of the secondary system, set when the file is read and advanced after every
// accepted soil step.
struct SurfaceWaterReservoir {
    double WLS = 0.0;                 // surface-water level (cm)
    double WLST = 0.0;                // target level of an automatic weir, crest of a fixed weir (cm)
    double WST = 0.0;                 // storage (cm)
    double initialStorage = 0.0;      // storage at the start of the sub-run (cm)
    double WLPRI = 0.0;               // level of the primary system (cm), swsrf = 3
    int IMPER = 1;                    // current management period
    int NUMADJ = 0;                   // number of changes of the target level
    int OVERFL = 0;                   // 1: an automatic weir could not hold its target in the last step
    double HWLMAN = 0.0;              // head at hdepth on the last adjustment day (cm)
    double VTAIR = 0.0;               // air volume of the profile on the last adjustment day (cm)
    int FIRSTCALL = 0;                // 0 until the level balance has run once in the sub-run
    int lastAdjustmentDay = -1;       // day (integer part of T) of the last target adjustment
    std::array<double, 4> WLSHIST{};  // the last four levels, oldest first (cm)
    int levelsInHistory = 0;          // levels of the sub-run in WLSHIST so far (at most 4)
    bool oscillationRegistered = false;
    // Per level: the wetted perimeter of an open channel (cm) and the level it exchanged against
    // in the last step (channel water or drain bottom, cm).
    std::array<double, kMaxSurfaceLevels + 1> WETPER{}, exchangeLevel{};
    // Fluxes of the last step (cm/d) and the cumulative terms of the sub-run (cm).
    double QSUPP = 0.0, QOUT = 0.0;
    double CQDRD = 0.0;   // drainage from the field into the reservoir
    double CQSUPP = 0.0;  // external supply
    double CQOUT = 0.0;   // outflow over the weir
};

// Files of the drainage and surface-water writers and the cumulative values of their previous
// records, from which they write increments.
struct SurfaceWaterOutput {
    output::OutputFileState drf, swb, man;
    std::array<double, 8> drfPrevious{};  // CQD(1..5), CQDRD, CRUNO, CQDRAR
    std::array<double, 3> swbPrevious{};  // D+RO+R, CQSUPP, CQOUT
};

}  // namespace orvan::drainage
