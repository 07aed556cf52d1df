/*
 * Loads the NetCDF C library at run time and wraps the calls that need error handling. The first
 * request opens the library and fills a table of function pointers, which the whole process then
 * shares. A failure to load is kept as text in that table and becomes a Stop only when a caller
 * requires the library.
 */
#include "output/netcdf_library.hpp"

#include <dlfcn.h>

#include <algorithm>

#include "core/stop.hpp"

namespace orvan::output {

namespace {

// Looks up one function and casts it to the type declared in netcdf.h. Only the first missing name
// is kept as the error; the lookups after it still run.
template <class F>
void bind(void* handle, const char* name, F& f, std::string& error) {
    f = reinterpret_cast<F>(dlsym(handle, name));
    if (!f && error.empty()) error = std::string("no function ") + name + " in the NetCDF library";
}

NetcdfLibrary openNetcdf() {
    NetcdfLibrary lib;
    void* handle = nullptr;
    // The first name that opens wins. RTLD_NOW resolves the library's symbols here, so an
    // unresolved one fails at opening and not in a later call.
    for (const char* name : {ORVAN_NETCDF_LIBRARY_NAME, ORVAN_NETCDF_LIBRARY_PATH, "libnetcdf.so"})
        if ((handle = dlopen(name, RTLD_NOW | RTLD_LOCAL)) != nullptr) break;
    if (!handle) {
        // dlerror may return null, which must not reach the std::string constructor.
        const char* why = dlerror();
        lib.error = std::string("the NetCDF library ") + ORVAN_NETCDF_LIBRARY_NAME + " cannot be opened" +
                    (why ? std::string(": ") + why : std::string());
        return lib;
    }
    bind(handle, "nc_create", lib.create, lib.error);
    bind(handle, "nc_close", lib.close, lib.error);
    bind(handle, "nc_sync", lib.sync, lib.error);
    bind(handle, "nc_def_grp", lib.def_grp, lib.error);
    bind(handle, "nc_def_dim", lib.def_dim, lib.error);
    bind(handle, "nc_def_var", lib.def_var, lib.error);
    bind(handle, "nc_def_var_fill", lib.def_var_fill, lib.error);
    bind(handle, "nc_def_var_deflate", lib.def_var_deflate, lib.error);
    bind(handle, "nc_def_var_chunking", lib.def_var_chunking, lib.error);
    bind(handle, "nc_set_var_chunk_cache", lib.set_var_chunk_cache, lib.error);
    bind(handle, "nc_put_att_text", lib.put_att_text, lib.error);
    bind(handle, "nc_put_att_double", lib.put_att_double, lib.error);
    bind(handle, "nc_put_att_int", lib.put_att_int, lib.error);
    bind(handle, "nc_put_var_double", lib.put_var_double, lib.error);
    bind(handle, "nc_put_var_int", lib.put_var_int, lib.error);
    bind(handle, "nc_put_vara_double", lib.put_vara_double, lib.error);
    bind(handle, "nc_put_vara_int", lib.put_vara_int, lib.error);
    bind(handle, "nc_put_vara_string", lib.put_vara_string, lib.error);
    bind(handle, "nc_strerror", lib.strerror, lib.error);
    return lib;
}

}  // namespace

const NetcdfLibrary& netcdfLibrary() {
    // Initialised once, even with several threads; a failed load is remembered too and not tried
    // again.
    static const NetcdfLibrary lib = openNetcdf();
    return lib;
}

const NetcdfLibrary& requireNetcdf() {
    const NetcdfLibrary& lib = netcdfLibrary();
    if (!lib.error.empty()) throw Stop("NetCDF: " + lib.error);
    return lib;
}

void netcdfCheck(int status, const std::string& what) {
    // requireNetcdf guarantees that strerror is bound, because a missing function would have set
    // the error.
    if (status != NC_NOERR) throw Stop("NetCDF: " + what + ": " + requireNetcdf().strerror(status));
}

void netcdfText(int id, int var, const std::string& name, const std::string& value) {
    if (value.empty()) return;
    netcdfCheck(requireNetcdf().put_att_text(id, var, name.c_str(), value.size(), value.c_str()),
                "attribute " + name);
}

void chunkProfiles(int id, int var, std::size_t compartments, std::size_t records) {
    const NetcdfLibrary& nc = requireNetcdf();
    const std::size_t levels = std::max<std::size_t>(1, compartments);
    // 100 compartments give 32768 / 100 = 327 days, about 256 kB of doubles; 50 would give 655,
    // cut to 512. Above 32768 compartments the quotient is 0 and is raised to 1.
    std::size_t days = std::clamp<std::size_t>(32768 / levels, 1, 512);
    if (records > 0) days = std::min(days, records);
    const std::size_t chunks[2] = {days, levels};
    netcdfCheck(nc.def_var_chunking(id, var, NC_CHUNKED, chunks), "chunks");
    // Room for four chunks plus 4096 bytes, in 17 hash slots.
    netcdfCheck(nc.set_var_chunk_cache(id, var, 4 * chunks[0] * chunks[1] * sizeof(double) + 4096, 17, 0.75f),
                "chunk cache");
}

}  // namespace orvan::output
