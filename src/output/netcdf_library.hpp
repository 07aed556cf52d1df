#pragma once
// The functions of the NetCDF C library, opened (dlopen) when the first NetCDF file of the process
// is written or read: the library and the forty libraries it needs are not loaded by a run that
// writes none. The export, the run's own NetCDF file and the Python reader all go through here.
#include <netcdf.h>

#include <string>

namespace orvan::output {

struct NetcdfLibrary {
    std::string error;  // why the library could not be opened, empty when it is
    decltype(&::nc_create) create = nullptr;
    decltype(&::nc_close) close = nullptr;
    decltype(&::nc_sync) sync = nullptr;
    decltype(&::nc_def_grp) def_grp = nullptr;
    decltype(&::nc_def_dim) def_dim = nullptr;
    decltype(&::nc_def_var) def_var = nullptr;
    decltype(&::nc_def_var_fill) def_var_fill = nullptr;
    decltype(&::nc_def_var_deflate) def_var_deflate = nullptr;
    decltype(&::nc_def_var_chunking) def_var_chunking = nullptr;
    decltype(&::nc_set_var_chunk_cache) set_var_chunk_cache = nullptr;
    decltype(&::nc_put_att_text) put_att_text = nullptr;
    decltype(&::nc_put_att_double) put_att_double = nullptr;
    decltype(&::nc_put_att_int) put_att_int = nullptr;
    decltype(&::nc_put_var_double) put_var_double = nullptr;
    decltype(&::nc_put_var_int) put_var_int = nullptr;
    decltype(&::nc_put_vara_double) put_vara_double = nullptr;
    decltype(&::nc_put_vara_int) put_vara_int = nullptr;
    decltype(&::nc_put_vara_string) put_vara_string = nullptr;
    decltype(&::nc_strerror) strerror = nullptr;
};

// The library, opened once per process on first use and never changed after (the library stays
// loaded, as a linked one would). `error` tells why it is not there.
const NetcdfLibrary& netcdfLibrary();

// Stops (orvan::Stop) with the library's message when `status` is an error; also when the library
// could not be opened.
void netcdfCheck(int status, const std::string& what);

// A text attribute of a variable (or NC_GLOBAL); an empty text is left out.
void netcdfText(int id, int var, const std::string& name, const std::string& value);

// Chunks of whole profiles of a few output days (some 256 kB) for a variable over (time,
// compartment) written a day at a time, and a cache of a few such chunks: the library then holds
// no more than that of the variable, whatever the length of the run.
// `records` > 0: the length of a fixed time dimension.
void chunkProfiles(int id, int var, std::size_t compartments, std::size_t records = 0);
const NetcdfLibrary& requireNetcdf();

}  // namespace orvan::output
