#include "export/netcdf_export.hpp"

#include <dlfcn.h>
#include <netcdf.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>

#include "core/run_state.hpp"
#include "core/stop.hpp"

namespace orvan::exporting {

namespace {

constexpr double kFill = NC_FILL_DOUBLE;

// The functions of the NetCDF library, opened when the first NetCDF file is written (the library
// and the libraries it needs are not loaded by runs that write none).
struct NetcdfLibrary {
    std::string error;  // why the library could not be opened, empty when it is
    decltype(&::nc_create) create = nullptr;
    decltype(&::nc_close) close = nullptr;
    decltype(&::nc_def_grp) def_grp = nullptr;
    decltype(&::nc_def_dim) def_dim = nullptr;
    decltype(&::nc_def_var) def_var = nullptr;
    decltype(&::nc_def_var_fill) def_var_fill = nullptr;
    decltype(&::nc_put_att_text) put_att_text = nullptr;
    decltype(&::nc_put_var_double) put_var_double = nullptr;
    decltype(&::nc_put_var_int) put_var_int = nullptr;
    decltype(&::nc_strerror) strerror = nullptr;
};

template <class F>
void bind(void* handle, const char* name, F& f, std::string& error) {
    f = reinterpret_cast<F>(dlsym(handle, name));
    if (!f && error.empty()) error = std::string("no function ") + name + " in the NetCDF library";
}

NetcdfLibrary openNetcdf() {
    NetcdfLibrary lib;
    void* handle = nullptr;
    for (const char* name : {ORVAN_NETCDF_LIBRARY_NAME, ORVAN_NETCDF_LIBRARY_PATH, "libnetcdf.so"})
        if ((handle = dlopen(name, RTLD_NOW | RTLD_LOCAL)) != nullptr) break;
    if (!handle) {
        const char* why = dlerror();
        lib.error = std::string("the NetCDF library ") + ORVAN_NETCDF_LIBRARY_NAME + " cannot be opened" +
                    (why ? std::string(": ") + why : std::string());
        return lib;
    }
    bind(handle, "nc_create", lib.create, lib.error);
    bind(handle, "nc_close", lib.close, lib.error);
    bind(handle, "nc_def_grp", lib.def_grp, lib.error);
    bind(handle, "nc_def_dim", lib.def_dim, lib.error);
    bind(handle, "nc_def_var", lib.def_var, lib.error);
    bind(handle, "nc_def_var_fill", lib.def_var_fill, lib.error);
    bind(handle, "nc_put_att_text", lib.put_att_text, lib.error);
    bind(handle, "nc_put_var_double", lib.put_var_double, lib.error);
    bind(handle, "nc_put_var_int", lib.put_var_int, lib.error);
    bind(handle, "nc_strerror", lib.strerror, lib.error);
    return lib;
}

// The library, opened once per process on first use and never changed after (the library stays
// loaded, as a linked one would).
const NetcdfLibrary& netcdf() {
    static const NetcdfLibrary lib = openNetcdf();
    return lib;
}

void check(int status, const std::string& what) {
    if (status != NC_NOERR) throw Stop("NetCDF: " + what + ": " + netcdf().strerror(status));
}

void text(int id, int var, const std::string& name, const std::string& value) {
    if (value.empty()) return;
    check(netcdf().put_att_text(id, var, name.c_str(), value.size(), value.c_str()), "attribute " + name);
}

double number(const std::string& t) {
    if (t.empty()) return kFill;
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    return end && *end == '\0' ? v : kFill;
}

class Group {
  public:
    Group(int parent, const std::string& name) {
        check(netcdf().def_grp(parent, name.c_str(), &id_), "group " + name);
    }
    int id() const { return id_; }

    int dim(const std::string& name, std::size_t length) {
        int d = 0;
        check(netcdf().def_dim(id_, name.c_str(), length, &d), "dimension " + name);
        return d;
    }
    // A data variable (with a fill value for missing values) or, with `filled` false, a
    // coordinate, which has no missing values.
    int var(const std::string& name, nc_type type, std::vector<int> dims, const std::string& units,
            const std::string& longName, bool filled = true) {
        int v = 0;
        check(netcdf().def_var(id_, name.c_str(), type, static_cast<int>(dims.size()), dims.data(), &v),
              "variable " + name);
        if (type == NC_DOUBLE && filled)
            check(netcdf().def_var_fill(id_, v, 0, &kFill), "fill value of " + name);
        if (!filled) check(netcdf().def_var_fill(id_, v, 1, nullptr), "no fill value of " + name);
        text(id_, v, "units", units);
        text(id_, v, "long_name", longName);
        return v;
    }
    void put(int var, const std::vector<double>& values) {
        if (!values.empty()) check(netcdf().put_var_double(id_, var, values.data()), "values");
    }
    void put(int var, const std::vector<int>& values) {
        if (!values.empty()) check(netcdf().put_var_int(id_, var, values.data()), "values");
    }

  private:
    int id_ = 0;
};

std::string timeUnits(const Date& start) {
    return "days since " + isoDate(start) + " 00:00:00";
}

double daysSince(const Date& start, const Date& d) {
    return static_cast<double>(dayIndex(d) - dayIndex(start));
}

// The time coordinate (or, when the times repeat over sub-runs, an auxiliary time variable
// over a record dimension) and the sub-run of each time.
struct TimeAxis {
    int dim = 0;
    bool coordinate = true;
};

TimeAxis defineTime(Group& g, const Date& start, const std::vector<double>& times,
                    const std::vector<int>& subRuns) {
    TimeAxis axis;
    for (std::size_t i = 1; i < times.size(); ++i)
        axis.coordinate = axis.coordinate && times[i] > times[i - 1];
    axis.dim = g.dim(axis.coordinate ? "time" : "record", times.size());
    const int t = g.var("time", NC_DOUBLE, {axis.dim}, timeUnits(start), "output day", false);
    text(g.id(), t, "standard_name", "time");
    text(g.id(), t, "calendar", "proleptic_gregorian");
    if (axis.coordinate) text(g.id(), t, "axis", "T");
    const int s = g.var("sub_run", NC_INT, {axis.dim}, "", "sub-run of the model run", false);
    g.put(t, times);
    g.put(s, subRuns);
    return axis;
}

void coordinatesOf(Group& g, int var, const TimeAxis& axis, const std::string& more = "") {
    if (!axis.coordinate) text(g.id(), var, "coordinates", "time sub_run" + more);
}

// The value fields of the tables of one kind, each name once (tables of crop files may have
// the columns of different crop kinds), and the column of a field in a table (or none).
std::vector<const Field*> fieldsOf(const std::vector<const Table*>& tables) {
    std::vector<const Field*> out;
    for (const Table* t : tables)
        for (const Field* f : t->valueFields)
            if (std::none_of(out.begin(), out.end(), [&](const Field* o) { return o->name == f->name; }))
                out.push_back(f);
    return out;
}

std::size_t columnIn(const Table& t, const Field& f) {
    for (std::size_t i = 0; i < t.valueFields.size(); ++i)
        if (t.valueFields[i]->name == f.name) return i;
    return t.valueFields.size();
}

std::string valueOf(const Table& t, const Row& r, const Field& f) {
    const std::size_t c = columnIn(t, f);
    return c < r.values.size() ? r.values[c] : std::string();
}

void timeSeriesGroup(Group& g, const Date& start, const std::vector<const Table*>& tables) {
    std::vector<double> times;
    std::vector<int> subRuns;
    for (const Table* t : tables)
        for (const Row& r : t->rows) {
            times.push_back(daysSince(start, r.date));
            subRuns.push_back(r.subRun);
        }
    const TimeAxis axis = defineTime(g, start, times, subRuns);
    for (const Field* f : fieldsOf(tables)) {
        if (f->role == FieldRole::Text) continue;  // flag letters stay in the CSV files
        const int v = g.var(f->name, NC_DOUBLE, {axis.dim}, f->unit, f->longName);
        coordinatesOf(g, v, axis);
        std::vector<double> values;
        for (const Table* t : tables)
            for (const Row& r : t->rows) values.push_back(number(valueOf(*t, r, *f)));
        g.put(v, values);
    }
}

void profileGroup(Group& g, const Date& start, const std::vector<const Table*>& tables) {
    // Output days: consecutive rows of one date and sub-run; levels in the order of the first day.
    struct Day {
        Date date;
        int subRun = 0;
        std::vector<const Row*> rows;
    };
    std::vector<Day> days;
    std::vector<std::string> levels;
    bool byDepth = true;
    for (const Table* t : tables)
        for (const Row& r : t->rows) {
            if (r.initial) continue;  // initial profiles of the external files stay in the CSV files
            if (days.empty() || !(days.back().date == r.date) || days.back().subRun != r.subRun)
                days.push_back(Day{r.date, r.subRun, {}});
            days.back().rows.push_back(&r);
            byDepth = byDepth && !r.depth.empty();
        }
    const auto levelOf = [&](const Row& r) { return byDepth ? r.depth : std::to_string(r.compartment); };
    for (const Day& d : days)
        for (const Row* r : d.rows)
            if (std::find(levels.begin(), levels.end(), levelOf(*r)) == levels.end())
                levels.push_back(levelOf(*r));

    std::vector<double> times;
    std::vector<int> subRuns;
    for (const Day& d : days) {
        times.push_back(daysSince(start, d.date));
        subRuns.push_back(d.subRun);
    }
    const TimeAxis axis = defineTime(g, start, times, subRuns);
    const int levelDim = g.dim(byDepth ? "depth" : "compartment", levels.size());
    std::vector<double> levelValues;
    for (const std::string& l : levels) levelValues.push_back(number(l));
    if (byDepth) {
        const int z = g.var("depth", NC_DOUBLE, {levelDim}, "cm",
                            "height of the compartment centre above the soil surface", false);
        text(g.id(), z, "positive", "up");
        text(g.id(), z, "axis", "Z");
        g.put(z, levelValues);
    } else {
        const int z =
            g.var("compartment", NC_DOUBLE, {levelDim}, "", "compartment number, from the top", false);
        g.put(z, levelValues);
    }
    const std::vector<const Field*>& fields = tables.front()->valueFields;
    for (std::size_t k = 0; k < fields.size(); ++k) {
        // The day (and, in wide profiles, every value but the profile's) belongs to the output
        // day, the other values to each level.
        if (fields[k]->role == FieldRole::Text) continue;
        // A variable of the initial blocks alone has no value over time.
        bool any = false;
        for (const Day& d : days)
            for (const Row* r : d.rows) any = any || (k < r->values.size() && !r->values[k].empty());
        if (!any && tables.front()->layout->form == FileForm::StateBlocks) continue;
        const bool perDay = tables.front()->layout->form == FileForm::WideProfile
                                ? fields[k]->role != FieldRole::Repeated
                                : fields[k]->daily || fields[k]->name == "day";
        std::vector<int> dims = {axis.dim};
        if (!perDay) dims.push_back(levelDim);
        const int v = g.var(fields[k]->name, NC_DOUBLE, dims, fields[k]->unit, fields[k]->longName);
        coordinatesOf(g, v, axis);
        std::vector<double> values(perDay ? days.size() : days.size() * levels.size(), kFill);
        for (std::size_t i = 0; i < days.size(); ++i)
            for (const Row* r : days[i].rows) {
                const double x = k < r->values.size() ? number(r->values[k]) : kFill;
                if (perDay) {
                    values[i] = x;
                    continue;
                }
                const auto at = std::find(levels.begin(), levels.end(), levelOf(*r)) - levels.begin();
                values[i * levels.size() + static_cast<std::size_t>(at)] = x;
            }
        g.put(v, values);
    }
}

void reportGroup(Group& g, const Date& start, const std::vector<const Table*>& tables) {
    std::vector<int> subRuns;
    std::vector<double> starts, ends;
    std::vector<std::string> keys;
    std::map<std::string, const ReportRow*> first;
    std::map<std::pair<int, std::string>, std::string> values;
    for (const Table* t : tables)
        for (const ReportRow& r : t->report) {
            if (subRuns.empty() || subRuns.back() != r.subRun) {
                subRuns.push_back(r.subRun);
                starts.push_back(daysSince(start, r.start));
                ends.push_back(daysSince(start, r.end));
            }
            const std::string key = r.quantity + (r.side.empty() ? "" : "_" + r.side) + "_" + r.term;
            if (!first.count(key)) {
                keys.push_back(key);
                first[key] = &r;
            }
            values[{static_cast<int>(subRuns.size()) - 1, key}] = r.value;
        }
    const int dim = g.dim("sub_run", subRuns.size());
    const int s = g.var("sub_run", NC_INT, {dim}, "", "sub-run of the model run", false);
    g.put(s, subRuns);
    for (auto [name, data] : {std::pair{"period_start", &starts}, std::pair{"period_end", &ends}}) {
        const int v = g.var(name, NC_DOUBLE, {dim}, timeUnits(start),
                            std::string(name) == "period_start" ? "first day of the balance period"
                                                                : "last day of the balance period",
                            false);
        text(g.id(), v, "calendar", "proleptic_gregorian");
        g.put(v, *data);
    }
    for (const std::string& key : keys) {
        const ReportRow& r = *first[key];
        std::string longName = r.quantity + (r.side.empty() ? "" : " " + r.side) + " " + r.term;
        std::replace(longName.begin(), longName.end(), '_', ' ');
        const int v = g.var(key, NC_DOUBLE, {dim}, r.unit, longName);
        std::vector<double> column(subRuns.size(), kFill);
        for (std::size_t i = 0; i < subRuns.size(); ++i) {
            const auto it = values.find({static_cast<int>(i), key});
            if (it != values.end()) column[i] = number(it->second);
        }
        g.put(v, column);
    }
}

}  // namespace

void writeNetcdf(const std::filesystem::path& target, const CaseOutputs& outputs,
                 const std::vector<Table>& tables) {
    if (!netcdf().error.empty()) throw Stop("NetCDF: " + netcdf().error);
    int id = 0;
    check(netcdf().create(target.string().c_str(), NC_NETCDF4 | NC_CLOBBER, &id),
          "cannot create " + target.string());
    try {
        const RunState defaults;
        text(id, NC_GLOBAL, "Conventions", "CF-1.8");
        text(id, NC_GLOBAL, "title", "ORVAN output of the case " + outputs.baseName + ".kfl");
        text(id, NC_GLOBAL, "project", outputs.project);
        text(id, NC_GLOBAL, "program_version",
             defaults.versionText + " (" + defaults.versionDate + "), build " + ORVAN_BUILD_VERSION);
        text(id, NC_GLOBAL, "source", "the fixed-column output files of the run, values as printed");
        text(id, NC_GLOBAL, "history", "made by orvan export");
        for (const FileLayout& layout : fileLayouts()) {
            std::vector<const Table*> kind;
            std::string files;
            for (const Table& t : tables)
                if (t.layout == &layout && (!t.rows.empty() || !t.report.empty())) {
                    kind.push_back(&t);
                    files += (files.empty() ? "" : " ") + t.file.filename().string();
                }
            if (kind.empty()) continue;
            Group g(id, layout.kind);
            text(g.id(), NC_GLOBAL, "title", layout.title);
            text(g.id(), NC_GLOBAL, "source_files", files);
            if (layout.form == FileForm::Report)
                reportGroup(g, outputs.start, kind);
            else if (layout.form == FileForm::TimeSeries)
                timeSeriesGroup(g, outputs.start, kind);
            else
                profileGroup(g, outputs.start, kind);
        }
    } catch (...) {
        netcdf().close(id);
        throw;
    }
    check(netcdf().close(id), "closing " + target.string());
}

}  // namespace orvan::exporting
