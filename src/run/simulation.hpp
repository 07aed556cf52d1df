#pragma once
// The simulation object: owns every piece of state that lives for the whole run, so that
// several simulations (in different run directories) can live in one process.
#include <filesystem>
#include <iostream>

#include "crop/crop_state.hpp"
#include "datafile/io_state.hpp"
#include "datafile/reader_state.hpp"
#include "drainage/drainage_state.hpp"
#include "irrigation/irrigation_state.hpp"
#include "output/external_files.hpp"
#include "output/netcdf_output.hpp"
#include "output/output_files.hpp"
#include "run/error_registry.hpp"
#include "run/run_state.hpp"
#include "run/timer_state.hpp"
#include "soil/soil_state.hpp"
#include "solute_heat/heat_state.hpp"
#include "solute_heat/solute_state.hpp"
#include "weather/meteo_state.hpp"

namespace orvan {

class Simulation {
  public:
    explicit Simulation(std::filesystem::path runDir = std::filesystem::current_path(),
                        std::istream& consoleIn = std::cin, std::ostream& consoleOut = std::cout);
    Simulation(const Simulation&) = delete;
    Simulation& operator=(const Simulation&) = delete;

    const std::filesystem::path& runDir() const { return io.runDir; }
    // A file name resolved against the run directory (absolute names are kept).
    std::filesystem::path resolve(const std::string& name) const;
    std::ostream& screen() { return *io.consoleOut; }

    RunState run;
    ErrorRegistry errors;
    datafile::IoState io;
    datafile::ReaderState reader;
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
    output::RunNetcdfOutput netcdfOutput;
};

}  // namespace orvan
