#pragma once
// The simulation object: owns every piece of state that lives for the whole run, so that
// several simulations (in different run directories) can live in one process.
#include <filesystem>
#include <iostream>

#include "model/crop_state.hpp"
#include "datafile/library.hpp"
#include "model/drainage_state.hpp"
#include "model/irrigation_state.hpp"
#include "model/external_files.hpp"
#include "model/output_files.hpp"
#include "core/error_registry.hpp"
#include "core/run_state.hpp"
#include "core/timer_state.hpp"
#include "model/soil_state.hpp"
#include "model/heat_state.hpp"
#include "model/solute_state.hpp"
#include "model/meteo_state.hpp"
#include "model/run_netcdf_state.hpp"

namespace orvan {

// The data-file library's state (its files and units, the log, the parsed data files) is the
// base, so that the library takes a simulation without knowing the rest of it.
class Simulation : public datafile::DataFileLibrary {
  public:
    explicit Simulation(std::filesystem::path runDir = std::filesystem::current_path(),
                        std::istream& consoleIn = std::cin, std::ostream& consoleOut = std::cout);
    Simulation(const Simulation&) = delete;
    Simulation& operator=(const Simulation&) = delete;

    const std::filesystem::path& runDir() const { return io.runDir; }
    // A file name resolved against the run directory (absolute names are kept).
    std::filesystem::path resolve(const std::string& name) const;
    int runLogUnit() const override { return run.logUnit; }
    // From the keyword reference of the input file kinds.
    std::string keywordDescription(std::string_view fileName, std::string_view keyword) const override;

    RunState run;
    ErrorRegistry errors;
    soil::SoilState soil;
    TimerState timer;                    // persistent state of time control
    weather::MeteoState meteo;           // METEO: weather file of the year and the forcing of the day
    output::SoilOutputFiles soilOutput;  // units and flags of the balance and profile writers
    solute_heat::HeatState heat;         // soil temperatures
    solute_heat::SoluteState solute;     // solute concentrations and amounts
    drainage::DrainageState drainage;    // field drainage: drainage file data, level spacings
    crop::CropState crop;                // the present crop's parameters, crop states, crop output file

    // Irrigation: the sub-run's fixed events, the present crop's schedule, its output file.
    irrigation::IrrigationState irrigation;

    // Files for external models: units, opened flags, their period sums.
    output::ExternalOutputFiles externalOutput;

    // The run's NetCDF file (swnetcdf = 1), open from its first output day.
    RunNetcdfOutput netcdfOutput;
};

}  // namespace orvan
