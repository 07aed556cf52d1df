#pragma once
// Run-level state owned by the main program for the whole run: sub-run and pass, the clock,
// the day and crop flags, step-control flags and the crop interface values that the task
// routines exchange. Settings of the key file and of the profile file are added by their readers.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "core/clock_inputs.hpp"
#include "core/crop_calendar.hpp"
#include "core/key_settings.hpp"

namespace orvan {

inline constexpr int kMaxCalendarCrops = 70;  // crops per calendar (entry 0 is bare soil)

struct RunState {
    // Settings of the key file (RDKEY).
    KeySettings key;
    // `orvan --netcdf`: the run writes its NetCDF file whatever the key file's swnetcdf.
    bool netcdfRequested = false;

    // Sub-runs and passes.
    int NRUNS = 1;  // number of sub-runs
    int IRUN = 0;   // current sub-run, 1..NRUNS
    int IPASS = 0;  // 1 potential, 2 actual

    // Clock (set by TIMER).
    double T = 0.0;     // time since the start of the agricultural year (d)
    double DT = 0.0;    // current time step (d)
    double TCUM = 0.0;  // time since 1 January of the start year (d)
    int DAYNR = 0, IYEAR = 0, DAYCUM = 0;
    int AGDAYNR = 0, AGYEAR = 0;
    int FLDAYEND = 0, FLRUNEND = 0, FLOUTPUT = 0, NEWYEAR = 0;
    int FLDAYSTART = 0;

    // Crop calendar state (set by TIMER).
    int CROPFLAG = 1;  // 1 bare soil, 2 crop present
    int ICROP = 0;
    int DAYCROP = 0;
    // 1 outside scheduled irrigation; 2 from date 3 of the present crop's calendar entry on (until
    // time control ends the crop).
    int SCHEDSTOP = 0;
    // CROPTYPE[icrop][irun]: 0 none, 1 simple crop, 2 detailed crop, 3 grass.
    std::array<std::vector<int>, kMaxCalendarCrops + 1> CROPTYPE = cropTypeRows();
    int CROPINIT = 0;
    int CROPSTATUS = 0;  // 0 growing, 1 mature, 2 end date reached, 3 leaves lost
    int CROPOUTOPEN = 0;
    CropCalendar calendar;  // crop calendars of all sub-runs (TIMER)

    // Crop interface values.
    double RD = 0.0, RDMAX = 0.0, LAI = 0.0, CFH = 0.0, DVS = 0.0, SOILCOVER = 0.0;
    double TRPOT = 0.0, TRACT = 0.0, TRREL = 0.0;
    double ZROOT = 0.0;  // -RD while a crop is present, 0 otherwise (cm)

    // Step control between the soil solver and time control.
    int REDOFLAG = 0, RESTARTFLAG = 0, DTMINFLAG = 0, ITERNO = 0;
    // Values time control reads from the profile, soil, solute, weather and surface-water parts.
    ClockInputs clockIn;

    // Irrigation of the day (IRRIG task 3; 0 on days without irrigation).
    double irrigationAmount = 0.0;         // IRRDEPTH (cm)
    int irrigationKind = 0;                // IRRKIND: 0 over the canopy (sprinkling), 1 at the soil surface
    double irrigationConcentration = 0.0;  // IRRCONC: solute concentration of the water (mg/cm3)
    int fixedIrrigationOn = 0;             // FIXEDSW: fixed irrigation of the sub-run (IRRIG task 1)
    int scheduledIrrigationOn = 0;         // SCHEDSW: the present crop is scheduled (IRRIG task 2)

    // Unit of the log file "ORVAN.LOG".
    int logUnit = 0;

    // Version text and date of the model.
    std::string versionText = "Orvan version 2.09d";
    std::string versionDate = "September 2, 2002";

    // Entries 1..subRunSlots() of every per-sub-run array exist.
    int subRunSlots() const { return static_cast<int>(key.outfil.size()) - 1; }
    // Grows every per-sub-run array (the key file's lists, the crop types and the crop calendars)
    // to hold sub-runs 1..nruns; never shrinks them.
    void growSubRunArrays(int nruns) {
        const std::size_t size = static_cast<std::size_t>(std::max(nruns, subRunSlots())) + 1;
        for (KeySettings::SubRunNames* list :
             {&key.irgfil, &key.calfil, &key.drfil, &key.bbcfil, &key.outfil})
            list->resize(size);
        for (std::vector<int>& row : CROPTYPE) row.resize(size, 0);
        calendar.NCROP.resize(size, 0);
        calendar.crops.resize(size);
    }

  private:
    static std::array<std::vector<int>, kMaxCalendarCrops + 1> cropTypeRows() {
        std::array<std::vector<int>, kMaxCalendarCrops + 1> rows;
        rows.fill(std::vector<int>(kInitialSubRuns + 1, 0));
        return rows;
    }
};

}  // namespace orvan
