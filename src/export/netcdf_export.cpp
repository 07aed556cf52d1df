/*
 * Turns the parsed output tables of a case into NetCDF groups through three paths: time series,
 * balance reports and profiles. NetcdfExport owns the file id; addGroup writes a time series or
 * report from whole tables, while addProfiles returns a ProfileStream that defines its group up
 * front and then takes one output day per call. A caller therefore passes over profile rows twice:
 * first through ProfileDays::add to learn the dimensions, then through day() in the same order,
 * before close(). Time series and profiles share defineTime for their time axis, and all three
 * paths define variables through Group and turn printed text into numbers through number(), with
 * kFill for what is missing.
 */
#include "export/netcdf_export.hpp"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>

#include "core/run_state.hpp"
#include "core/stop.hpp"
#include "output/netcdf_library.hpp"

namespace orvan::exporting {

using output::chunkProfiles;
using output::netcdfCheck;
using output::netcdfLibrary;
using output::NetcdfLibrary;
using output::requireNetcdf;

namespace {

// Serves both as the marker for "no value" in memory and as the fill value declared on the data
// variables, so a value of kFill put into an array reads back as missing without further handling.
constexpr double kFill = NC_FILL_DOUBLE;

const NetcdfLibrary& netcdf() {
    return netcdfLibrary();
}

void check(int status, const std::string& what) {
    netcdfCheck(status, what);
}

void text(int id, int var, const std::string& name, const std::string& value) {
    output::netcdfText(id, var, name, value);
}

// The whole text must be a number: "12.5" gives 12.5, while "", "12.5x" or a text with trailing
// blanks gives kFill. Leading blanks are accepted because strtod skips them.
double number(const std::string& t) {
    if (t.empty()) return kFill;
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    return end && *end == '\0' ? v : kFill;
}

// Wraps one group of the file and remembers the dimensions defined in it. It does not own the
// file: its id is usable only as long as the file is open.
class Group {
  public:
    // The library refuses a second group of the same name under one parent, so a kind of file can
    // be added only once per NetCDF file.
    Group(int parent, const std::string& name) {
        check(netcdf().def_grp(parent, name.c_str(), &id_), "group " + name);
    }
    int id() const { return id_; }

    // The dimension of that name, defined on its first use.
    int dim(const std::string& name, std::size_t length) {
        // On later uses the length argument is ignored and the first definition stands. This lets
        // defineTime and the z bounds of a profile group both ask for "nv".
        if (const auto it = dims_.find(name); it != dims_.end()) return it->second;
        int d = 0;
        check(netcdf().def_dim(id_, name.c_str(), length, &d), "dimension " + name);
        dims_[name] = d;
        return d;
    }
    // A data variable (with a fill value for missing values) or, with `filled` false, a
    // coordinate, which has no missing values.
    int var(const std::string& name, nc_type type, std::vector<int> dims, const std::string& units,
            const std::string& longName, bool filled = true) {
        int v = 0;
        // The order of `dims` is the storage order, slowest first, so the time or record dimension
        // has to come before the compartment.
        check(netcdf().def_var(id_, name.c_str(), type, static_cast<int>(dims.size()), dims.data(), &v),
              "variable " + name);
        // Text variables return here, before compression, fill value and units, so `units` and
        // `filled` have no effect on them.
        if (type == NC_STRING) {
            text(id_, v, "long_name", longName);
            return v;
        }
        // Values compressed as in the run's own file: zlib level 4 with the byte shuffle.
        if (!dims.empty()) check(netcdf().def_var_deflate(id_, v, 1, 1, 4), "compression of " + name);
        if (type == NC_DOUBLE && filled)
            check(netcdf().def_var_fill(id_, v, 0, &kFill), "fill value of " + name);
        // With filling switched off, elements that are not written have undefined content;
        // variables defined this way must be written in full, as the callers do with a single put.
        if (!filled) check(netcdf().def_var_fill(id_, v, 1, nullptr), "no fill value of " + name);
        text(id_, v, "units", units);
        text(id_, v, "long_name", longName);
        return v;
    }
    void put(int var, const std::vector<double>& values) {
        // The library writes as many values as the variable's dimensions call for and cannot see
        // the length of the vector, so the caller must pass exactly that many.
        if (!values.empty()) check(netcdf().put_var_double(id_, var, values.data()), "values");
    }
    void put(int var, const std::vector<int>& values) {
        if (!values.empty()) check(netcdf().put_var_int(id_, var, values.data()), "values");
    }
    // The values of record `at` of a variable over (time) or (time, compartment).
    void putRecord(int var, std::size_t at, const std::vector<double>& values) {
        // For a variable over time alone the library reads just the first element of `start` and
        // `count`, so the same arrays serve both shapes. For a profile variable `values` must hold
        // one number per level, or the rest of the record stays at the fill value.
        const std::size_t start[2] = {at, 0};
        const std::size_t count[2] = {1, values.size()};
        check(netcdf().put_vara_double(id_, var, start, count, values.data()), "values");
    }
    void put(int var, const std::vector<std::string>& values) {
        // The pointers refer to the strings in `values` and hold only for the duration of the
        // call.
        std::vector<const char*> texts;
        for (const std::string& v : values) texts.push_back(v.c_str());
        const std::size_t from = 0, count = texts.size();
        if (!texts.empty()) check(netcdf().put_vara_string(id_, var, &from, &count, texts.data()), "names");
    }

  private:
    int id_ = 0;
    std::map<std::string, int> dims_;
};

std::string timeUnits(const Date& start) {
    return "days since " + isoDate(start) + " 00:00:00";
}

// Whole days, zero on the start date: with a start of 1 March, 3 March gives 2.0. Dates before the
// start give negative numbers.
double daysSince(const Date& start, const Date& d) {
    return static_cast<double>(dayIndex(d) - dayIndex(start));
}

// The time coordinate (or, when the times repeat over sub-runs, an auxiliary time variable
// over a record dimension) and the sub-run of each time.
struct TimeAxis {
    int dim = 0;
    bool coordinate = true;
};

// Defines the axis and writes its data at once, so `times` and `subRuns` must be complete and of
// equal length, one entry per record. Variables of the group can use the returned dimension
// afterwards.
TimeAxis defineTime(Group& g, const CaseOutputs& outputs, const std::vector<double>& times,
                    const std::vector<int>& subRuns) {
    const Date& start = outputs.start;
    TimeAxis axis;
    // A coordinate variable has the name of its dimension and must be strictly monotonic. Times 0,
    // 31, 59 pass and give the dimension "time"; 0, 31, 0 fail, so the dimension becomes "record"
    // and "time" is an ordinary variable over it.
    for (std::size_t i = 1; i < times.size(); ++i)
        axis.coordinate = axis.coordinate && times[i] > times[i - 1];
    axis.dim = g.dim(axis.coordinate ? "time" : "record", times.size());
    const int t = g.var("time", NC_DOUBLE, {axis.dim}, timeUnits(start), "output day", false);
    text(g.id(), t, "standard_name", "time");
    text(g.id(), t, "calendar", "proleptic_gregorian");
    if (axis.coordinate) text(g.id(), t, "axis", "T");
    const int s = g.var("sub_run", NC_INT, {axis.dim}, "", "sub-run of the model run", false);
    // An output day covers the days after the previous output day of its sub-run up to its end.
    text(g.id(), t, "bounds", "time_bnds");
    text(g.id(), t, "comment",
         "the date of the output day (at 00:00); time_bnds is the period its sums cover, from the day after "
         "the previous output day of the sub-run to the end of the output day");
    const int nv = g.dim("nv", 2);
    // Units and long name are empty because under the CF conventions a bounds variable takes its
    // attributes from the variable it belongs to.
    const int b = g.var("time_bnds", NC_DOUBLE, {axis.dim, nv}, "", "", false);
    std::vector<double> bounds;
    for (std::size_t i = 0; i < times.size(); ++i) {
        // A record continues the one before only within the same sub-run and at a later time;
        // otherwise its period begins at the start of the sub-run.
        const bool continues = i > 0 && subRuns[i] == subRuns[i - 1] && times[i - 1] < times[i];
        // laterStarts begins with sub-run 2, hence the offset of 2. The max keeps sub-run 1 from
        // wrapping round to a huge unsigned index; that sub-run takes 0.0 below.
        const std::size_t later = static_cast<std::size_t>(std::max(0, subRuns[i] - 2));
        const double subRunStart = subRuns[i] >= 2 && later < outputs.calendar.laterStarts.size()
                                       ? daysSince(start, outputs.calendar.laterStarts[later])
                                       : 0.0;
        // If sub-run 2 starts at day 365 and has output days 395 and 425, the bounds are 365 to
        // 396 and 396 to 426. The min keeps the lower bound from passing the time itself.
        bounds.push_back(continues ? times[i - 1] + 1.0 : std::min(subRunStart, times[i]));
        // Times stand for 00:00 of the output day, so the end of that day is one day later.
        bounds.push_back(times[i] + 1.0);
    }
    g.put(t, times);
    g.put(s, subRuns);
    g.put(b, bounds);
    return axis;
}

// A true coordinate variable is found by its name and needs no mention, so "time" is listed only
// over a "record" dimension. A profile variable passes " z" and gets "sub_run z" or "time sub_run
// z".
void coordinatesOf(Group& g, int var, const TimeAxis& axis, const std::string& more = "") {
    text(g.id(), var, "coordinates", (axis.coordinate ? "sub_run" : "time sub_run") + more);
}

// Sums over the output period (the increments), sums since the start of the sub-run (the
// cumulative terms) and states of the output day.
std::string cellMethodsOf(const FileLayout& layout, const Field& f) {
    // Counters of days are neither sums nor states of a period, so they get no method.
    if (f.name == "day" || f.name == "day_of_crop" || f.name == "day_count") return "";
    const std::string& k = layout.kind;
    if (k == "inc" || f.name.ends_with("_increment") || (k == "man" && f.name == "outflow"))
        return "time: sum";
    // Reached only by fields that are not increments. Terms of the balance kinds count as
    // cumulative except the named states, so a new state column in one of these kinds must be
    // excluded here or it is labelled a sum.
    const bool cumulative = (k == "wba" && f.name != "storage_change" && f.name != "groundwater_level") ||
                            (k == "sba" && f.name.find("amount") == std::string::npos) ||
                            (k == "drf" && !f.name.ends_with("_increment")) ||
                            (k == "swb" && (f.name == "inflow" || f.name == "supply" || f.name == "outflow"));
    return cumulative ? "time: sum (comment: since the start of the sub-run)" : "time: point";
}

// The CF standard names of the quantities that have one.
void standardNameOf(Group& g, int var, const Field& f) {
    if (f.name == "soil_temperature") text(g.id(), var, "standard_name", "soil_temperature");
    if (f.name == "water_content")
        text(g.id(), var, "standard_name", "volume_fraction_of_condensed_water_in_soil");
    if (f.name == "leaf_area_index") text(g.id(), var, "standard_name", "leaf_area_index");
}

// The value fields of the tables of one kind, each name once (tables of crop files may have
// the columns of different crop kinds), and the column of a field in a table (or none).
std::vector<const Field*> fieldsOf(const std::vector<const Table*>& tables) {
    // The first field of a name supplies unit, long name and role for all tables. The pointers
    // lead into the fields the tables refer to, which must outlive the result.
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
    // The number of fields means "not in this table"; valueOf relies on it lying beyond the values
    // of a row.
    return t.valueFields.size();
}

std::string valueOf(const Table& t, const Row& r, const Field& f) {
    const std::size_t c = columnIn(t, f);
    // The bound covers both a table without the field and a row cut short; the empty text then
    // becomes kFill in number().
    return c < r.values.size() ? r.values[c] : std::string();
}

// The starting line of a sub-run in the surface-water files (day 0) repeats the date of the
// day before the first output day of a following sub-run: it stays out of the time axis.
bool startingLine(const Table& t, const Row& r) {
    if (t.layout->kind != "swb" && t.layout->kind != "man") return false;
    // The comparison is with the text "0", not the number, so the value must come without blanks
    // or decimals. A table without a "day" column has no starting lines.
    for (std::size_t i = 0; i < t.valueFields.size() && i < r.values.size(); ++i)
        if (t.valueFields[i]->name == "day") return r.values[i] == "0";
    return false;
}

void timeSeriesGroup(Group& g, const CaseOutputs& outputs, const std::vector<const Table*>& tables) {
    const Date& start = outputs.start;
    std::vector<double> times;
    std::vector<int> subRuns;
    // `times`, `subRuns` and `rows` grow together, one entry per record, and each variable below
    // is filled in this order. A skipped line must therefore be left out of all three.
    std::vector<std::pair<const Table*, const Row*>> rows;
    bool skipped = false;
    for (const Table* t : tables)
        for (const Row& r : t->rows) {
            if (startingLine(*t, r)) {
                skipped = true;
                continue;
            }
            times.push_back(daysSince(start, r.date));
            subRuns.push_back(r.subRun);
            rows.emplace_back(t, &r);
        }
    if (skipped)
        text(g.id(), NC_GLOBAL, "comment",
             "the starting lines of the sub-runs (day 0) are left out of the time axis; the CSV files keep "
             "them");
    const TimeAxis axis = defineTime(g, outputs, times, subRuns);
    // The first table decides for the whole group, so the list must not be empty and its tables
    // must be of one kind; addGroup sees to the former.
    const bool crops = tables.front()->layout->numbered;
    for (const Field* f : fieldsOf(tables)) {
        if (f->role == FieldRole::Text) continue;                   // flag letters stay in the CSV files
        if (crops && f->name == "crop_factor_or_height") continue;  // split below
        const int v = g.var(f->name, NC_DOUBLE, {axis.dim}, f->unit, f->longName);
        coordinatesOf(g, v, axis);
        standardNameOf(g, v, *f);
        text(g.id(), v, "cell_methods", cellMethodsOf(*tables.front()->layout, *f));
        std::vector<double> values;
        // Fields are looked up by name for every row because tables of different crops may have
        // different columns; a row whose table lacks the field gets the fill value.
        for (const auto& [t, r] : rows) values.push_back(number(valueOf(*t, *r, *f)));
        g.put(v, values);
    }
    if (!crops) return;
    // The crop of each row by its name, and CF/H as the crop factor or the height it is.
    std::vector<std::string> names;
    std::vector<double> factor, height;
    for (const auto& [t, r] : rows) {
        names.push_back(r->crop);
        // The crop is found from the sub-run of the row and the crop number of its file, as the
        // column alone does not tell which of the two quantities it holds.
        const CaseOutputs::CalendarCrop crop =
            outputs.crop(r->subRun, cropNumber(OutputFile{t->layout, t->file, 0}));
        const Field* cfh = nullptr;
        for (const Field* f : t->valueFields)
            if (f->name == "crop_factor_or_height") cfh = f;
        const double x = cfh ? number(valueOf(*t, *r, *cfh)) : kFill;
        // A printed 1.1 goes to crop_factor when swcf is 1 and to crop_height when it is 2, with
        // the fill value in the other variable; for any other swcf both are filled.
        factor.push_back(crop.swcf == 1 ? x : kFill);
        height.push_back(crop.swcf == 2 ? x : kFill);
    }
    const int c = g.var("crop", NC_STRING, {axis.dim}, "", "crop data file of the crop", false);
    coordinatesOf(g, c, axis);
    g.put(c, names);
    for (auto [name, unit, longName, data] : {std::tuple{"crop_factor", "1", "crop factor", &factor},
                                              std::tuple{"crop_height", "cm", "crop height", &height}}) {
        const int v = g.var(name, NC_DOUBLE, {axis.dim}, unit, longName);
        coordinatesOf(g, v, axis);
        g.put(v, *data);
    }
}

}  // namespace

// The group's variables and where each value of a row goes.
struct ProfileStream::Variables {
    // Kept beyond the constructor because day() writes through it.
    Group group;
    std::vector<int> index;  // position of compartment c in the compartment dimension, -1 none
    std::size_t levels = 0;
    // Has an entry for left-out columns too, so that one k addresses `fields`, the values of a
    // row, `vars` and `perDay` alike.
    std::vector<int> vars;     // per column of the rows, -1 for a column left out
    std::vector<bool> perDay;  // per column: one value per output day
    std::size_t day = 0;       // output days written so far
};

// All dimensions have fixed lengths taken from `days`, so `days` must be complete before the
// stream is made. The coordinates are written here; the value variables are only defined and
// receive their data from day().
ProfileStream::ProfileStream(int file, const CaseOutputs& outputs, const FileLayout& layout,
                             const std::vector<const Field*>& fields, const ProfileDays& days,
                             const std::vector<bool>& leaveOut, const std::string& sourceFiles)
    : v_(std::make_unique<Variables>(Variables{Group(file, layout.kind), {}, 0, {}, {}, 0})) {
    Group& g = v_->group;
    text(g.id(), NC_GLOBAL, "title", layout.title);
    text(g.id(), NC_GLOBAL, "source_files", sourceFiles);
    // The compartments the file holds (every fifth in ".tep"), from the top.
    std::vector<int>& index = v_->index;
    // Maps compartment numbers to positions: with 1, 6 and 11 present, index[1] is 0, index[6] is
    // 1, index[11] is 2 and the others stay -1. Entry 0 is unused, as compartments count from 1.
    index.assign(days.present.size(), -1);
    std::vector<int> levels;
    std::vector<double> z, bounds;
    const int deepest = static_cast<int>(days.present.size()) - 1;
    // The profile of the case is used only if it reaches the deepest compartment found and has a
    // thickness for each depth; otherwise the printed depths serve, without bounds. The test for
    // deepest >= 0 comes first because a negative value would turn into a huge unsigned one.
    const bool exact = deepest >= 0 && outputs.depths.size() > static_cast<std::size_t>(deepest) &&
                       outputs.thicknesses.size() == outputs.depths.size();
    for (std::size_t c = 1; c < days.present.size(); ++c) {
        if (!days.present[c]) continue;
        index[c] = static_cast<int>(levels.size());
        levels.push_back(static_cast<int>(c));
        const double centre = number(exact ? outputs.depths[c] : days.printed[c]);
        z.push_back(centre);
        if (exact) {
            // Upper edge first: a centre at -15 cm and a thickness of 10 cm give -10 and -20.
            bounds.push_back(centre + 0.5 * outputs.thicknesses[c]);
            bounds.push_back(centre - 0.5 * outputs.thicknesses[c]);
        }
    }
    v_->levels = levels.size();

    std::vector<double> times;
    std::vector<int> subRuns;
    for (const auto& [date, subRun] : days.days) {
        times.push_back(daysSince(outputs.start, date));
        subRuns.push_back(subRun);
    }
    const TimeAxis axis = defineTime(g, outputs, times, subRuns);
    const int levelDim = g.dim("compartment", levels.size());
    const int compartment =
        g.var("compartment", NC_INT, {levelDim}, "", "compartment number, from the top", false);
    g.put(compartment, levels);
    const int zVar = g.var("z", NC_DOUBLE, {levelDim}, "cm",
                           "height of the compartment centre above the soil surface", false);
    text(g.id(), zVar, "standard_name", "height");
    text(g.id(), zVar, "positive", "up");
    text(g.id(), zVar, "axis", "Z");
    g.put(zVar, z);
    if (exact) {
        text(g.id(), zVar, "bounds", "z_bounds");
        const int nv = g.dim("nv", 2);
        const int b = g.var("z_bounds", NC_DOUBLE, {levelDim, nv}, "cm", "", false);
        g.put(b, bounds);
    } else {
        text(g.id(), zVar, "comment",
             "as printed in the output file: the profile of the case could not be read");
    }
    for (std::size_t k = 0; k < fields.size(); ++k) {
        // The day (and, in wide profiles, every value but the profile's) belongs to the output
        // day, the other values to each level.
        const bool perDay = layout.form == FileForm::WideProfile
                                ? fields[k]->role != FieldRole::Repeated
                                : fields[k]->daily || fields[k]->name == "day";
        v_->perDay.push_back(perDay);
        // `leaveOut` may be shorter than `fields`; columns beyond its end are written.
        if (fields[k]->role == FieldRole::Text || (k < leaveOut.size() && leaveOut[k])) {
            v_->vars.push_back(-1);
            continue;
        }
        std::vector<int> dims = {axis.dim};
        if (!perDay) dims.push_back(levelDim);
        const int v = g.var(fields[k]->name, NC_DOUBLE, dims, fields[k]->unit, fields[k]->longName);
        // Chunk sizes can only be set before the variable receives data, so this stays next to the
        // definition.
        if (!perDay) chunkProfiles(g.id(), v, levels.size(), times.size());
        coordinatesOf(g, v, axis, perDay ? "" : " z");
        standardNameOf(g, v, *fields[k]);
        v_->vars.push_back(v);
    }
}

ProfileStream::~ProfileStream() = default;

// Records are placed by a running count, not by date. The calls must therefore match the entries
// of the ProfileDays given to the constructor, one call each and in the same order; a skipped or
// extra call would shift later days against the time axis.
void ProfileStream::day(const std::vector<const Row*>& rows) {
    Variables& v = *v_;
    std::vector<double> values(v.levels);
    for (std::size_t k = 0; k < v.vars.size(); ++k) {
        if (v.vars[k] < 0) continue;
        // Cleared for each column, so that a compartment without a row this day shows as missing
        // instead of keeping the value of the column before.
        std::fill(values.begin(), values.end(), kFill);
        double daily = kFill;
        for (const Row* r : rows) {
            const double x = k < r->values.size() ? number(r->values[k]) : kFill;
            if (v.perDay[k]) {
                // Of several rows of the day, the last one decides.
                daily = x;
            } else if (r->compartment >= 1 && static_cast<std::size_t>(r->compartment) < v.index.size() &&
                       v.index[static_cast<std::size_t>(r->compartment)] >= 0) {
                values[static_cast<std::size_t>(v.index[static_cast<std::size_t>(r->compartment)])] = x;
            }
        }
        if (v.perDay[k])
            v.group.putRecord(v.vars[k], v.day, std::vector<double>{daily});
        else
            v.group.putRecord(v.vars[k], v.day, values);
    }
    // Moves on only after all columns are written, as they share the record number.
    ++v.day;
}

bool ProfileDays::add(const Row& r) {
    if (r.initial) return false;  // initial profiles of the external files stay in the CSV files
    // Compares with the last day only, so the rows of an output day must stand together. The same
    // date in another sub-run is a new day, which is what later makes the times repeat.
    const bool next = days.empty() || !(days.back().first == r.date) || days.back().second != r.subRun;
    if (next) days.emplace_back(r.date, r.subRun);
    // Rows without a compartment still count for the day but add no level.
    if (r.compartment >= 1) {
        const std::size_t c = static_cast<std::size_t>(r.compartment);
        if (present.size() <= c) {
            present.resize(c + 1, false);
            printed.resize(c + 1);
        }
        present[c] = true;
        printed[c] = r.depth;
    }
    return next;
}

namespace {

// Turns the report rows into one variable per balance term with one value per sub-run; a term
// missing from a sub-run is filled.
void reportGroup(Group& g, const Date& start, const std::vector<const Table*>& tables) {
    std::vector<int> subRuns;
    std::vector<double> starts, ends;
    std::vector<std::string> keys;
    std::map<std::string, const ReportRow*> first;
    std::map<std::pair<int, std::string>, std::string> values;
    for (const Table* t : tables)
        for (const ReportRow& r : t->report) {
            // A change of sub-run from one row to the next opens a new position, so the rows of a
            // sub-run must be consecutive. Its period is taken from the first of them.
            if (subRuns.empty() || subRuns.back() != r.subRun) {
                subRuns.push_back(r.subRun);
                starts.push_back(daysSince(start, r.start));
                ends.push_back(daysSince(start, r.end));
            }
            // An example: quantity "water", side "in" and term "rain" make "water_in_rain"; with
            // an empty side the key is "water_rain".
            const std::string key = r.quantity + (r.side.empty() ? "" : "_" + r.side) + "_" + r.term;
            if (!first.count(key)) {
                // `keys` keeps the order of first appearance, which the map would lose to sorting;
                // the first row of a key supplies its unit and long name.
                keys.push_back(key);
                first[key] = &r;
            }
            // Stored under the position in `subRuns`, not the sub-run number, as the column below
            // is indexed by position. A repeated key within a sub-run replaces the earlier value.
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

NetcdfExport::NetcdfExport(const std::filesystem::path& target, const CaseOutputs& outputs)
    : target_(target), outputs_(outputs) {
    // Must precede the first call through the library's function table.
    requireNetcdf();
    check(netcdf().create(target.string().c_str(), NC_NETCDF4 | NC_CLOBBER, &id_),
          "cannot create " + target.string());
    // The destructor does not run when a constructor throws, so the open file has to be closed
    // here before the error is passed on.
    try {
        const RunState defaults;
        text(id_, NC_GLOBAL, "Conventions", "CF-1.8");
        text(id_, NC_GLOBAL, "title", "ORVAN output of the case " + outputs.baseName + ".kfl");
        text(id_, NC_GLOBAL, "project", outputs.project);
        text(id_, NC_GLOBAL, "program_version",
             defaults.versionText + " (" + defaults.versionDate + "), build " + ORVAN_BUILD_VERSION);
        text(id_, NC_GLOBAL, "source", "the fixed-column output files of the run, values as printed");
        text(id_, NC_GLOBAL, "history", "made by orvan export");
        text(id_, NC_GLOBAL, "featureType", "timeSeriesProfile");
        const int complete = outputs.current ? 1 : 0;
        check(netcdf().put_att_int(id_, NC_GLOBAL, "outputs_complete", NC_INT, 1, &complete), "attribute");
        if (!outputs.current)
            text(id_, NC_GLOBAL, "comment",
                 std::string("incomplete: ") + kStaleOutputs + " (" + outputs.staleReason + ")");
    } catch (...) {
        netcdf().close(id_);
        id_ = -1;
        throw;
    }
}

NetcdfExport::~NetcdfExport() {
    // Takes effect only when close() was not called, for example after an error. The status is
    // dropped because a destructor must not throw.
    if (id_ >= 0) netcdf().close(id_);
}

void NetcdfExport::addGroup(const FileLayout& layout, const std::vector<const Table*>& tables) {
    std::vector<const Table*> kind;
    std::string files;
    for (const Table* t : tables)
        if (!t->rows.empty() || !t->report.empty()) {
            kind.push_back(t);
            files += (files.empty() ? "" : " ") + t->file.filename().string();
        }
    if (kind.empty()) return;
    Group g(id_, layout.kind);
    text(g.id(), NC_GLOBAL, "title", layout.title);
    text(g.id(), NC_GLOBAL, "source_files", files);
    if (layout.form == FileForm::Report)
        reportGroup(g, outputs_.start, kind);
    else
        timeSeriesGroup(g, outputs_, kind);
}

std::unique_ptr<ProfileStream> NetcdfExport::addProfiles(const FileLayout& layout,
                                                         const std::vector<const Field*>& fields,
                                                         const ProfileDays& days,
                                                         const std::vector<bool>& leaveOut,
                                                         const std::string& sourceFiles) {
    // The stream works on this file's id without owning it, so it must be fed completely before
    // close().
    return std::make_unique<ProfileStream>(id_, outputs_, layout, fields, days, leaveOut, sourceFiles);
}

void NetcdfExport::close() {
    const int id = id_;
    // Given up before the check, so that an error thrown on closing does not lead the destructor
    // to close the same id again. Errors in writing buffered data can surface here, which is why
    // the export should end with this call and not with the destructor.
    id_ = -1;
    check(netcdf().close(id), "closing " + target_.string());
}

}  // namespace orvan::exporting
