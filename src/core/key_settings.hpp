#pragma once
// Settings of the key (run-control) file: project and directory, the simulated period, the
// output dates, the process switches, the optional output files and, per sub-run, the names of
// the files that may change from one sub-run to the next. Set once by RDKEY; time control may
// rewrite the sub-run lists in a run with scaling of the soil hydraulic functions.
#include <array>
#include <string>
#include <vector>

namespace orvan {

// Entries the per-sub-run arrays hold before the key file is read. They are no limit: RDKEY
// grows every per-sub-run array to the number of sub-runs of its key file (RunState).
inline constexpr int kInitialSubRuns = 70;
inline constexpr int kMaxOutputDates = 1000;  // extra output dates

struct KeySettings {
    std::string basename = "orvan";  // key file name without ".kfl" (first command-line argument)

    std::string project;  // base name of the profile, solute and heat data files
    std::string path;     // directory prefix of every input file; may be blank
    int swscre = 0;       // screen output: 0 none, 1 cumulative balance, 2 daily progress line

    // Simulated period: the date values as read and their (day number, year).
    double ssrun = 0.0, esrun = 0.0;
    int SSDAY = 0, SSYEAR = 0, ESDAY = 0, ESYEAR = 0;

    int fmay = 1;      // first month of the agricultural year
    int period = 0;    // output interval in days; 0 no periodic output
    int swres = 0;     // 1: the output interval count restarts with each sub-run
    int FLCONSEC = 0;  // 1: the run period reaches the first day of the next agricultural year

    // Extra output dates, entries 0..numOutputDates-1 (zero beyond).
    int swodat = 0;
    int numOutputDates = 0;
    std::array<int, kMaxOutputDates> outputDay{};
    std::array<int, kMaxOutputDates> outputYear{};

    // Weather.
    std::string metfil;
    double lat = 0.0, alt = 0.0;
    int swetr = 0, swrai = 0;

    int sw1fil = 0;  // 1: one set of output files for all sub-runs

    // Per sub-run file names, entries 1..NRUNS (entry 0 unused), without trailing blanks. A list
    // of one value in the key file is copied to every sub-run.
    using SubRunNames = std::vector<std::string>;
    SubRunNames irgfil = SubRunNames(kInitialSubRuns + 1), calfil = SubRunNames(kInitialSubRuns + 1),
                drfil = SubRunNames(kInitialSubRuns + 1), bbcfil = SubRunNames(kInitialSubRuns + 1),
                outfil = SubRunNames(kInitialSubRuns + 1);
    // The list whose length gave the number of sub-runs (for the messages about that number).
    std::string subRunListKeyword = "irgfil";
    int FLREADCAL = 0;  // 1: the crop calendars are still to be read by time control

    // Process switches.
    int swdra = 0, swsolu = 0, swhea = 0, swvap = 0;
    int swdrf = 0, swswb = 0;  // read only with the surface-water system (swdra = 2)

    // Files for external models.
    int swafo = 0;
    std::string afonam;
    int swaun = 0;
    std::string aunnam;
    int swate = 0;
    std::string atenam;
    int swair = 0;
    std::string airnam;

    // 1: every sub-run writes its end state to outfil + ".state" (optional keyword, 0 when absent).
    int swstate = 0;

    // 1: the run writes its values at double precision into outfil + ".nc" (optional, 0 when
    // absent; `orvan --netcdf` sets it).
    int swnetcdf = 0;
};

}  // namespace orvan
