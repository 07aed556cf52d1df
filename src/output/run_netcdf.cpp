/*
 * Creates one NetCDF-4 file for a run and fills it record by record. The constructor defines every
 * dimension and variable from the layout and writes the values that do not change with time;
 * append then adds one output day at the next time index. The ids and shapes saved during
 * construction drive append, so each record must list its values in layout order. markComplete has
 * to come before close, since it still needs the open file. Library errors go through netcdfCheck,
 * except where a close is part of cleaning up.
 */
#include "output/run_netcdf.hpp"

#include <algorithm>
#include <cmath>

#include "core/stop.hpp"
#include "output/netcdf_library.hpp"

namespace orvan::output {

namespace {

constexpr double kFill = NC_FILL_DOUBLE;
constexpr int kDeflateLevel = 4;

void text(int id, int var, const std::string& name, const std::string& value) {
    netcdfText(id, var, name, value);
}

// An empty dims defines a scalar, as used for latitude and longitude.
int defineVar(int id, const std::string& name, nc_type type, std::vector<int> dims) {
    int v = 0;
    netcdfCheck(
        netcdfLibrary().def_var(id, name.c_str(), type, static_cast<int>(dims.size()), dims.data(), &v),
        "variable " + name);
    return v;
}

// zlib at level 4 with the byte shuffle, in chunks of whole profiles of a few output days.
void compress(int id, int var, std::vector<std::size_t> chunks) {
    const NetcdfLibrary& nc = netcdfLibrary();
    // The library reads one chunk length for each dimension of the variable and cannot check the
    // vector's size, so chunks must match: {512} for a time series, {512, 2} for time_bnds.
    netcdfCheck(nc.def_var_chunking(id, var, NC_CHUNKED, chunks.data()), "chunks");
    netcdfCheck(nc.def_var_deflate(id, var, 1, 1, kDeflateLevel), "compression");
}

void putAll(int id, int var, const std::vector<double>& values) {
    // Writes the whole variable, so values must hold as many numbers as its dimensions ask for;
    // the library gets only a pointer.
    if (!values.empty()) netcdfCheck(netcdfLibrary().put_var_double(id, var, values.data()), "values");
}

}  // namespace

// Holds what append needs again. The ids of variables written just once, such as z and latitude,
// stay local to the constructor. Entry k of vars and of shapes belongs to layout variable k.
struct RunNetcdfFile::Ids {
    int time = 0, timeBounds = 0, subRun = 0;
    std::vector<int> vars;  // per layout variable
    std::vector<RecordShape> shapes;
};

RunNetcdfFile::RunNetcdfFile(const std::filesystem::path& target, const RunNetcdfLayout& layout)
    : path_(target), numnod_(layout.z.size()), ids_(std::make_unique<Ids>()) {
    const NetcdfLibrary& nc = requireNetcdf();
    // This stands outside the try block: when creation fails there is no open file to close.
    netcdfCheck(nc.create(target.string().c_str(), NC_NETCDF4 | NC_CLOBBER, &id_),
                "cannot create " + target.string());
    try {
        text(id_, NC_GLOBAL, "Conventions", "CF-1.8");
        text(id_, NC_GLOBAL, "featureType", "timeSeriesProfile");
        text(id_, NC_GLOBAL, "title", layout.title);
        text(id_, NC_GLOBAL, "project", layout.project);
        text(id_, NC_GLOBAL, "program_version", layout.version);
        text(id_, NC_GLOBAL, "source", "ORVAN run, the model's values at double precision");
        text(id_, NC_GLOBAL, "time_convention",
             "time is the end of the output day (midnight after it): states are those at that time, sums "
             "cover time_bnds (the output period) or, for the variables named *_cumulative, the sub-run "
             "up to that time");
        const int zero = 0;
        // The flag starts at 0 and only markComplete sets it to 1, so a file from a run that
        // stopped early can be told from a finished one.
        netcdfCheck(nc.put_att_int(id_, NC_GLOBAL, "run_complete", NC_INT, 1, &zero),
                    "attribute run_complete");

        const int timeDim = 0;
        int dims[4] = {};
        netcdfCheck(nc.def_dim(id_, "time", NC_UNLIMITED, &dims[timeDim]), "dimension time");
        // A length of 0 is NC_UNLIMITED in NetCDF, so an empty profile gets length 1 instead of a
        // second growing dimension.
        netcdfCheck(nc.def_dim(id_, "compartment", std::max<std::size_t>(1, numnod_), &dims[1]),
                    "dimension compartment");
        netcdfCheck(nc.def_dim(id_, "nv", 2, &dims[2]), "dimension nv");
        const int tDim = dims[timeDim], cDim = dims[1], nvDim = dims[2];

        Ids& ids = *ids_;
        ids.time = defineVar(id_, "time", NC_DOUBLE, {tDim});
        text(id_, ids.time, "standard_name", "time");
        text(id_, ids.time, "long_name", "end of the output day");
        text(id_, ids.time, "units", layout.timeUnits);
        text(id_, ids.time, "calendar", "proleptic_gregorian");
        text(id_, ids.time, "axis", "T");
        text(id_, ids.time, "bounds", "time_bnds");
        ids.timeBounds = defineVar(id_, "time_bnds", NC_DOUBLE, {tDim, nvDim});
        ids.subRun = defineVar(id_, "sub_run", NC_INT, {tDim});
        text(id_, ids.subRun, "long_name", "sub-run of the model run");
        // These variables grow with time, so they are stored in chunks. At one record a day, 512
        // records hold more than a year.
        for (int v : {ids.time, ids.timeBounds, ids.subRun})
            compress(id_, v,
                     v == ids.timeBounds ? std::vector<std::size_t>{512, 2} : std::vector<std::size_t>{512});

        const int compartment = defineVar(id_, "compartment", NC_INT, {cDim});
        text(id_, compartment, "long_name", "compartment number, from the top");
        const int z = defineVar(id_, "z", NC_DOUBLE, {cDim});
        text(id_, z, "standard_name", "height");
        text(id_, z, "long_name", "height of the compartment centre above the soil surface");
        text(id_, z, "units", "cm");
        text(id_, z, "positive", "up");
        text(id_, z, "axis", "Z");
        text(id_, z, "bounds", "z_bounds");
        const int zBounds = defineVar(id_, "z_bounds", NC_DOUBLE, {cDim, nvDim});

        const int latitude = defineVar(id_, "latitude", NC_DOUBLE, {});
        text(id_, latitude, "standard_name", "latitude");
        text(id_, latitude, "units", "degrees_north");
        text(id_, latitude, "long_name", "latitude of the field (key file: lat)");
        const int longitude = defineVar(id_, "longitude", NC_DOUBLE, {});
        // The third argument 0 leaves filling on. Nothing is written to longitude later, so it
        // reads back as the fill value.
        netcdfCheck(nc.def_var_fill(id_, longitude, 0, &kFill), "fill value");
        text(id_, longitude, "standard_name", "longitude");
        text(id_, longitude, "units", "degrees_east");
        text(id_, longitude, "long_name", "longitude of the field");
        text(id_, longitude, "comment", "the key file gives no longitude: the value is missing");

        const std::string geo = "latitude longitude";
        // The push_back calls at the end of the loop keep vars and shapes in layout order, on
        // which append relies. Text variables get no fill value, compression or units.
        for (const RecordVariable& rv : layout.variables) {
            int v = 0;
            if (rv.shape == RecordShape::Text) {
                v = defineVar(id_, rv.name, NC_STRING, {tDim});
            } else {
                v = defineVar(
                    id_, rv.name, NC_DOUBLE,
                    rv.shape == RecordShape::Profile ? std::vector<int>{tDim, cDim} : std::vector<int>{tDim});
                netcdfCheck(nc.def_var_fill(id_, v, 0, &kFill), "fill value of " + rv.name);
                if (rv.shape == RecordShape::Profile) {
                    chunkProfiles(id_, v, numnod_);
                    netcdfCheck(nc.def_var_deflate(id_, v, 1, 1, kDeflateLevel), "compression");
                } else {
                    compress(id_, v, {512});
                }
                text(id_, v, "units", rv.units);
            }
            text(id_, v, "long_name", rv.longName);
            text(id_, v, "standard_name", rv.standardName);
            text(id_, v, "cell_methods", rv.cellMethods);
            // Only profiles have a compartment dimension, so only they name z as a coordinate.
            text(id_, v, "coordinates",
                 rv.shape == RecordShape::Profile ? "sub_run z " + geo : "sub_run " + geo);
            ids.vars.push_back(v);
            ids.shapes.push_back(rv.shape);
        }

        std::vector<int> numbers(numnod_);
        std::vector<double> bounds(2 * numnod_);
        for (std::size_t i = 0; i < numnod_; ++i) {
            numbers[i] = static_cast<int>(i + 1);
            // Upper edge first, then lower, side by side because the nv dimension runs fastest: z
            // = -5 and dz = 10 give 0 and -10. These arrays count from 0, and dz needs as many
            // elements as z.
            bounds[2 * i] = layout.z[i] + 0.5 * layout.dz[i];
            bounds[2 * i + 1] = layout.z[i] - 0.5 * layout.dz[i];
        }
        // Data can follow the definitions directly, because the library leaves define mode by
        // itself for NetCDF-4 files. With no compartments there is nothing to write.
        if (numnod_ > 0) netcdfCheck(nc.put_var_int(id_, compartment, numbers.data()), "compartments");
        putAll(id_, z, layout.z);
        putAll(id_, zBounds, bounds);
        netcdfCheck(nc.put_var_double(id_, latitude, &layout.latitude), "latitude");
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the file has to
        // be closed here. The close status is ignored to let the first error through.
        netcdfLibrary().close(id_);
        id_ = -1;
        throw;
    }
}

// Must stay in this source file, where Ids is a complete type that unique_ptr can delete. A failed
// close goes unreported, as a destructor should not throw.
RunNetcdfFile::~RunNetcdfFile() {
    if (id_ >= 0) netcdfLibrary().close(id_);
}

void RunNetcdfFile::append(const OutputRecord& record) {
    const NetcdfLibrary& nc = netcdfLibrary();
    const Ids& ids = *ids_;
    // Start and count serve both one- and two-dimensional variables, as the library reads only as
    // many entries as the variable has dimensions. For record 3, time is written at [3] and
    // time_bnds at [3][0] and [3][1].
    const std::size_t at[2] = {records_, 0};
    const std::size_t one[2] = {1, 2};
    netcdfCheck(nc.put_vara_double(id_, ids.time, at, one, &record.time), "time");
    const double bounds[2] = {record.periodStart, record.time};
    netcdfCheck(nc.put_vara_double(id_, ids.timeBounds, at, one, bounds), "time bounds");
    netcdfCheck(nc.put_vara_int(id_, ids.subRun, at, one, &record.subRun), "sub-run");
    // Each shape has its own counter into the record. A layout of Value, Profile, Value takes
    // values[0], profiles[0] and values[1].
    std::size_t value = 0, profile = 0, name = 0;
    std::vector<double> row(numnod_);
    for (std::size_t k = 0; k < ids.vars.size(); ++k) {
        switch (ids.shapes[k]) {
            case RecordShape::Value: {
                // The checked at() throws when the record has fewer values than the layout asks
                // for. NaN and infinity are stored as the fill value, so readers see them as
                // missing.
                const double x = std::isfinite(record.values.at(value)) ? record.values[value] : kFill;
                ++value;
                netcdfCheck(nc.put_vara_double(id_, ids.vars[k], at, one, &x), "values");
                break;
            }
            case RecordShape::Profile: {
                const std::span<const double> p = record.profiles.at(profile++);
                // A profile shorter than numnod_ is padded with the fill value, and elements
                // beyond numnod_ are dropped.
                for (std::size_t i = 0; i < numnod_; ++i)
                    row[i] = i < p.size() && std::isfinite(p[i]) ? p[i] : kFill;
                const std::size_t count[2] = {1, numnod_};
                netcdfCheck(nc.put_vara_double(id_, ids.vars[k], at, count, row.data()), "profile values");
                break;
            }
            case RecordShape::Text: {
                // The library takes an array of string pointers, here of length one; the text
                // itself stays in the record during the call.
                const char* t = record.texts.at(name++).c_str();
                netcdfCheck(nc.put_vara_string(id_, ids.vars[k], at, one, &t), "names");
                break;
            }
        }
    }
    // Counted only after all writes have succeeded: if one throws, the index stays and another
    // append would write to the same record.
    ++records_;
}

void RunNetcdfFile::markComplete() {
    const int one = 1;
    netcdfCheck(netcdfLibrary().put_att_int(id_, NC_GLOBAL, "run_complete", NC_INT, 1, &one),
                "attribute run_complete");
    // Flushes the data and the flag to disk while the file stays open.
    netcdfCheck(netcdfLibrary().sync(id_), "writing " + path_.string());
}

void RunNetcdfFile::close() {
    if (id_ < 0) return;
    const int id = id_;
    // Cleared before the library call, so that if the check throws, the destructor does not close
    // the same id again. A second close() returns at once.
    id_ = -1;
    netcdfCheck(netcdfLibrary().close(id), "closing " + path_.string());
}

}  // namespace orvan::output
