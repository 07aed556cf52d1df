// The compiled part of the Python package `orvan`: a case run in-process (each call a
// simulation object of its own, the interpreter lock released while it runs) and the output
// files of a case read by the field positions of the file layouts, as arrays of numbers.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "batch/case_run.hpp"
#include "bmi_binding.hpp"
#include "check/case_check.hpp"
#include "core/run_state.hpp"
#include "datafile/case_edit.hpp"
#include "datafile/overrides.hpp"
#include "export/case_outputs.hpp"
#include "export/file_layouts.hpp"
#include "export/output_tables.hpp"
#include "run/routines.hpp"

namespace py = pybind11;
namespace fs = std::filesystem;
using namespace orvan::exporting;

namespace {

// Marks a missing value in the double columns; the integer flag of a column is false as soon as
// one is present.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A number as the fixed-column writers print it: the usual forms, and the exponent form that
// leaves out the E when the exponent needs three digits ("0.123-100").
bool parseNumber(const std::string& text, double& value) {
    // Fails on empty text before value is written, so the caller's preset stays. On other failures
    // value may already have been overwritten.
    if (text.empty()) return false;
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtod stops at the first character it can't use, and end decides what follows: no progress
    // means no number, the end of the text means a usual form, anything else may be an exponent
    // without its letter.
    value = std::strtod(begin, &end);
    if (end == begin) return false;
    if (*end == '\0') return true;
    // In "0.123-100" strtod reads 0.123 and stops at the minus sign. The digit test before the
    // sign means a text such as "1.-100" is refused.
    if ((*end == '+' || *end == '-') && end > begin && end[-1] >= '0' && end[-1] <= '9') {
        char* expEnd = nullptr;
        const long exponent = std::strtol(end, &expEnd, 10);
        // The exponent has to reach the end of the text, so "0.123-100x" fails, and so does a lone
        // trailing sign, where strtol consumes nothing.
        if (*expEnd != '\0') return false;
        // For "0.123-100" this is 0.123 times ten to the power -100.
        value *= std::pow(10.0, static_cast<double>(exponent));
        return true;
    }
    return false;
}

// Strict test on the characters: an optional sign and then digits, so "-5" passes while "5." and
// "1e3" don't, although both are whole numbers.
bool isInteger(const std::string& text) {
    // Reading text[0] is valid for an empty std::string, which yields the null character; i is
    // then 0 and equals the size, so empty text and a lone sign both return false.
    std::size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
    if (i == text.size()) return false;
    for (; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

// A column of numbers read from texts: NaN where the file has no value.
struct NumberColumn {
    // One entry per text, in the same order, also for missing and unreadable ones, so that columns
    // of one table stay aligned by row.
    std::vector<double> values;
    bool integer = true;                  // every text an integer, none missing
    std::vector<std::size_t> unreadable;  // rows whose text is no number
};

// Converts without throwing and leaves the verdict on unreadable texts to the caller. The texts
// "3", "" and "x" give the values 3, NaN, NaN, integer false and unreadable holding row 2, counted
// from zero. The pointers are borrowed and must stay valid during the call.
NumberColumn numbers(const std::vector<const std::string*>& texts) {
    NumberColumn c;
    c.values.reserve(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string& t = *texts[i];
        double v = kNaN;
        if (t.empty()) {
            c.integer = false;
        } else if (parseNumber(t, v)) {
            if (!isInteger(t)) c.integer = false;
        } else {
            c.unreadable.push_back(i);
            c.integer = false;
            // parseNumber may have left a partial value, for example 12 from "12abc", so NaN is
            // put back.
            v = kNaN;
        }
        c.values.push_back(v);
    }
    // A column without rows has nothing to prove it integer, and the flag would otherwise keep its
    // initial true.
    if (texts.empty()) c.integer = false;
    return c;
}

// These strings are what Python sees as "form" in both the tables and the layouts, so changing one
// changes the interface. There is no default branch, which lets a compiler warn when a new form is
// not handled; a value outside the enumeration gives an empty string.
const char* formName(FileForm f) {
    switch (f) {
        case FileForm::TimeSeries:
            return "time_series";
        case FileForm::Profile:
            return "profile";
        case FileForm::WideProfile:
            return "wide_profile";
        case FileForm::Report:
            return "report";
        case FileForm::StateBlocks:
            return "state_blocks";
    }
    return "";
}

// Days counted from 1970-01-01, which gives 0; that is the origin of numpy's datetime64, so
// dates() can cast the numbers directly. The index of the origin is computed once, on the first
// call.
long long epochDay(const Date& d) {
    static const long long kEpoch = dayIndex(Date{1970, 1, 1});
    return dayIndex(d) - kEpoch;
}

// Copies into a new numpy array, so the vector may go out of scope afterwards. It creates a Python
// object and thus needs the interpreter lock.
template <typename T>
py::array_t<T> toArray(const std::vector<T>& v) {
    py::array_t<T> a(static_cast<py::ssize_t>(v.size()));
    std::copy(v.begin(), v.end(), a.mutable_data());
    return a;
}

// Takes the day counts of epochDay. They are first copied to 64-bit integers, which astype then
// reads as days since 1970: 31 becomes 1970-02-01.
py::object dates(const std::vector<long long>& days) {
    return toArray<std::int64_t>(std::vector<std::int64_t>(days.begin(), days.end()))
        .attr("astype")("datetime64[D]");
}

// Keeps a table together with the file it came from, since tableDict needs the path and sub-run
// facts of the file beside the rows.
struct ReadFile {
    OutputFile file;
    Table table;
};

// Filled by readCase while the interpreter lock is released and turned into Python objects
// afterwards.
struct ReadCase {
    CaseOutputs outputs;
    std::vector<ReadFile> files;
};

// Text fields become a list of str and get no entry in integers; other fields become a double
// array plus a flag under their name. Missing values pass as NaN, but unreadable text raises
// ValueError for the whole read instead of slipping through as NaN.
py::object column(const std::vector<const std::string*>& texts, const Field& field, const ReadFile& f,
                  py::dict& integers) {
    if (field.role == FieldRole::Text) {
        py::list out;
        for (const std::string* t : texts) out.append(py::str(*t));
        return out;
    }
    const NumberColumn c = numbers(texts);
    if (!c.unreadable.empty()) {
        // The first unreadable row is reported, counted from one for the reader: index 4 is named
        // as data row 5.
        const std::size_t row = c.unreadable.front();
        throw py::value_error(f.file.path.string() + ": the " + field.name + " of data row " +
                              std::to_string(row + 1) + " is no number: '" + *texts[row] + "'");
    }
    // The array stays double even when the flag is true; the flag tells the Python side that a
    // conversion to integers would lose nothing in form.
    integers[py::str(field.name)] = c.integer;
    return toArray(c.values);
}

// Builds the file's facts, its field descriptions and its columns. Reports have a fixed set of
// columns and return early; the other forms share the row loop below and add columns according to
// the layout. Every column has one entry per row.
py::dict tableDict(const ReadFile& f) {
    const Table& t = f.table;
    const FileLayout& layout = *t.layout;
    py::dict d;
    d["kind"] = layout.kind;
    d["extension"] = layout.extension;
    d["title"] = layout.title;
    d["form"] = formName(layout.form);
    d["path"] = f.file.path;
    d["fixed_sub_run"] = f.file.fixedSubRun;
    d["number"] = cropNumber(f.file);
    d["initial_profiles"] = layout.initialProfiles;
    py::list fields;
    for (const Field* field : t.valueFields) {
        py::dict fd;
        fd["name"] = field->name;
        fd["unit"] = field->unit;
        fd["long_name"] = field->longName;
        fd["text"] = field->role == FieldRole::Text;
        fields.append(fd);
    }
    d["fields"] = fields;
    py::dict columns;
    py::dict integers;
    if (layout.form == FileForm::Report) {
        std::vector<int> subRun;
        std::vector<long long> start, end;
        std::vector<const std::string*> value;
        py::list quantity, side, term, unit;
        for (const ReportRow& r : t.report) {
            subRun.push_back(r.subRun);
            start.push_back(epochDay(r.start));
            end.push_back(epochDay(r.end));
            // Holds addresses of strings inside the table, which is const here and outlives the
            // vector, so no text is copied before the conversion.
            value.push_back(&r.value);
            quantity.append(r.quantity);
            side.append(r.side);
            term.append(r.term);
            unit.append(r.unit);
        }
        columns["sub_run"] = toArray(subRun);
        columns["period_start"] = dates(start);
        columns["period_end"] = dates(end);
        columns["quantity"] = quantity;
        columns["side"] = side;
        columns["term"] = term;
        // Report values have no field of their own in the layout, so one is made up; column() uses
        // just its role and its name, the latter as key and in error messages.
        const Field valueField{FieldRole::Value, 0, "value", "", "", ""};
        columns["value"] = column(value, valueField, f, integers);
        columns["unit"] = unit;
        d["columns"] = columns;
        d["integers"] = integers;
        return d;
    }
    std::vector<long long> day;
    std::vector<int> subRun, compartment;
    std::vector<bool> initial;
    std::vector<const std::string*> depth;
    for (const Row& r : t.rows) {
        day.push_back(epochDay(r.date));
        subRun.push_back(r.subRun);
        compartment.push_back(r.compartment);
        initial.push_back(r.initial);
        depth.push_back(&r.depth);
    }
    columns["date"] = dates(day);
    columns["sub_run"] = toArray(subRun);
    if (layout.initialProfiles) {
        py::array_t<bool> a(static_cast<py::ssize_t>(initial.size()));
        // std::vector<bool> packs its elements and has no plain bool storage to point at, so the
        // flags are copied one by one into the numpy array.
        for (std::size_t i = 0; i < initial.size(); ++i) a.mutable_data()[i] = initial[i];
        columns["initial"] = a;
    }
    // A time series has one row per date and no place in the profile, so it gets neither
    // compartment nor depth.
    if (layout.form != FileForm::TimeSeries) columns["compartment"] = toArray(compartment);
    if (layout.numbered) {
        py::list crop;
        for (const Row& r : t.rows) crop.append(py::str(r.crop));
        columns["crop"] = crop;
    }
    if (layout.form != FileForm::TimeSeries) {
        const Field depthField{FieldRole::Depth, 0, "depth", "cm", "", ""};
        columns["depth"] = column(depth, depthField, f, integers);
    }
    for (std::size_t k = 0; k < t.valueFields.size(); ++k) {
        std::vector<const std::string*> texts;
        texts.reserve(t.rows.size());
        // The values of a row are matched to valueFields by position: the k-th text belongs to the
        // k-th field, so each row must hold at least as many values as there are fields.
        for (const Row& r : t.rows) texts.push_back(&r.values[k]);
        columns[py::str(t.valueFields[k]->name)] = column(texts, *t.valueFields[k], f, integers);
    }
    d["columns"] = columns;
    d["integers"] = integers;
    return d;
}

using Overrides = std::vector<orvan::datafile::KeywordOverride>;

// Values set as (file, keyword, value written as in a data file).
Overrides overridesOf(const std::vector<std::tuple<std::string, std::string, std::string>>& set) {
    Overrides all;
    for (const auto& [file, keyword, value] : set) {
        try {
            // The three parts are joined to the form "file:keyword=value", so that the parser of
            // override texts also judges these. One bad entry ends the whole conversion with a
            // ValueError.
            all.push_back(orvan::datafile::parseOverride(file + ":" + keyword + "=" + value));
        } catch (const std::invalid_argument& e) {
            throw py::value_error(e.what());
        }
    }
    return all;
}

py::dict runCase(const fs::path& dir, const std::string& name,
                 const std::vector<std::tuple<std::string, std::string, std::string>>& set, bool netcdf) {
    // Done before anything runs: a value that can't be parsed raises ValueError, whereas an
    // unknown file or keyword is found below and comes back as a stopped run in the result.
    const Overrides overrides = overridesOf(set);
    orvan::batch::CaseReport report;
    int status = 0;
    std::string screen;
    {
        // From here to the end of the block no Python object may be touched. The results go to
        // plain C++ variables declared outside, and the dictionary is built after the lock is held
        // again.
        py::gil_scoped_release release;
        // Values set must name a file the case reads and a keyword a reader asks of it, as for
        // `orvan --set`: otherwise the run does not start and ends as a stop.
        report.messages = orvan::check::overrideProblems(dir, name, overrides);
        if (!report.messages.empty()) {
            report.message = report.messages.front();
            status = orvan::kRunStopped;
            for (const std::string& p : report.messages) screen += " orvan: " + p + "\n";
        } else {
            // An empty input stream: reading from it meets the end at once, so the run gets no
            // answers from the terminal of the Python process.
            std::istringstream console;
            std::ostringstream out;
            status = orvan::batch::runCase(dir, name, report, console, out, overrides, netcdf);
            screen = out.str();
        }
    }
    py::dict d;
    d["exit_status"] = status;
    d["message"] = report.message;
    d["messages"] = report.messages;
    d["files"] = report.files;
    d["screen"] = screen;
    d["simulated_days"] = report.simulatedDays;
    d["time_steps"] = report.timeSteps;
    if (report.balanceError)
        d["balance_error"] = *report.balanceError;
    else
        d["balance_error"] = py::none();
    d["unconverged_steps"] = report.unconvergedSteps;
    if (report.largestBalanceError)
        d["largest_balance_error"] = *report.largestBalanceError;
    else
        d["largest_balance_error"] = py::none();
    return d;
}

// The values of a data file (or of a data text): per keyword its type letter, whether it is a
// list, its line and its values (None for a missing value; dates as serial day numbers).
py::list keywordValues(const std::vector<orvan::datafile::FileKeywordValues>& all) {
    py::list out;
    for (const auto& k : all) {
        py::list values;
        for (const auto& v : k.values) {
            if (v.missing)
                values.append(py::none());
            else if (k.type == 'I')
                values.append(py::int_(v.integer));
            else if (k.type == 'L')
                values.append(py::bool_(v.integer != 0));
            else if (k.type == 'C')
                values.append(py::str(v.text));
            else
                values.append(py::float_(v.real));
        }
        // A single value also comes as a list of one; the array flag tells it from a list keyword
        // that happens to hold one value.
        out.append(py::make_tuple(k.name, std::string(1, k.type), k.array, k.line, values));
    }
    return out;
}

py::list parseFile(const fs::path& file) {
    try {
        return keywordValues(orvan::datafile::parseDataFile(file));
    } catch (const std::invalid_argument& e) {
        throw py::value_error(e.what());
    }
}

py::list parseText(const std::string& text, const std::string& name) {
    try {
        return keywordValues(orvan::datafile::parseDataText(text, name));
    } catch (const std::invalid_argument& e) {
        throw py::value_error(e.what());
    }
}

// The data files a case reads (as its readers name them), found by reading it as `orvan check`
// does, and the problems of values set for it.
py::dict inspectCase(const fs::path& dir, const std::string& name,
                     const std::vector<std::tuple<std::string, std::string, std::string>>& set) {
    orvan::check::CheckOptions options;
    options.overrides = overridesOf(set);
    // The check gets a log name of its own, which lets the log be deleted afterwards without
    // touching one under another name.
    options.logName = "orvan_set.log";
    orvan::check::CheckReport report;
    {
        py::gil_scoped_release release;
        report = orvan::check::checkCase(dir, name, options);
        std::error_code ec;
        // The log is removed unless the check found the directory busy. The overload with an error
        // code doesn't throw, so a log that can't be deleted doesn't fail the inspection.
        if (!report.directoryBusy) fs::remove(dir / options.logName, ec);
    }
    py::dict d;
    d["files"] = report.files;
    d["problems"] = report.overrides;
    d["errors"] = report.errors;
    d["missing"] = report.missing;
    return d;
}

void saveCase(const fs::path& from, const fs::path& to,
              const std::vector<std::tuple<std::string, std::string, std::string>>& set) {
    // Parsed before the copy starts, so a malformed value raises ValueError with nothing written
    // yet.
    const Overrides overrides = overridesOf(set);
    try {
        orvan::datafile::saveCase(from, to, overrides);
    } catch (const std::invalid_argument& e) {
        throw py::value_error(e.what());
    }
}

std::string literal(const std::string& value) {
    return orvan::datafile::overrideLiteral(value);
}

// Finding and reading the files happens without the interpreter lock; the dictionary is built from
// the results afterwards. The facts of the case are returned even when its tables are refused, so
// the caller can explain why.
py::dict readCase(const fs::path& dir, const std::string& name, bool force) {
    ReadCase c;
    {
        py::gil_scoped_release release;
        c.outputs = findCaseOutputs(dir, name);
        // Outputs of an earlier or unfinished run are not read unless forced (the caller refuses them).
        if (c.outputs.current || force)
            for (const OutputFile& f : c.outputs.files) c.files.push_back({f, readOutputFile(c.outputs, f)});
    }
    py::dict d;
    d["base_name"] = c.outputs.baseName;
    d["project"] = c.outputs.project;
    // An array with one date, not a scalar, so the caller has to take its first element.
    d["start"] = dates({epochDay(c.outputs.start)});
    d["sub_runs"] = c.outputs.subRuns;
    std::vector<long long> starts;
    for (const Date& s : c.outputs.calendar.laterStarts) starts.push_back(epochDay(s));
    d["later_sub_run_starts"] = dates(starts);
    std::vector<double> depths;
    // Starts at 1 because the entry at index 0 is not passed on: 4 entries give 3 depths, and an
    // empty vector gives none.
    for (std::size_t i = 1; i < c.outputs.depths.size(); ++i) {
        double v = kNaN;
        parseNumber(c.outputs.depths[i], v);
        depths.push_back(v);
    }
    d["depths"] = toArray(depths);
    // Drops entry 0 like the depths. The test for empty is needed because moving begin() one past
    // the end of an empty vector is undefined.
    std::vector<double> thicknesses(c.outputs.thicknesses.begin() + (c.outputs.thicknesses.empty() ? 0 : 1),
                                    c.outputs.thicknesses.end());
    d["thicknesses"] = toArray(thicknesses);
    d["complete"] = c.outputs.current;
    // True just when outputs exist but were held back: 3 outdated files without force give True
    // and an empty table list, while a case with no files gives False.
    d["refused"] = !c.outputs.current && !force && !c.outputs.files.empty();
    d["stale_message"] = std::string(kStaleOutputs);
    d["stale_reason"] = c.outputs.staleReason;
    py::list runNetcdf;
    for (const fs::path& p : c.outputs.runNetcdf) runNetcdf.append(p);
    d["run_netcdf"] = runNetcdf;

    py::list tables;
    for (const ReadFile& f : c.files) tables.append(tableDict(f));
    d["tables"] = tables;
    return d;
}

// Describes the kinds without reading a case; kind, extension, title and form carry the same keys
// as in the tables of read_case.
py::list layouts() {
    py::list all;
    for (const FileLayout& l : fileLayouts()) {
        py::dict d;
        d["kind"] = l.kind;
        d["extension"] = l.extension;
        d["title"] = l.title;
        d["form"] = formName(l.form);
        d["numbered"] = l.numbered;
        all.append(d);
    }
    return all;
}

}  // namespace

// The name _orvan must match the file name of the compiled module, or Python finds no init
// function on import. The names in py::arg are keyword arguments for Python callers, so renaming
// one can break them.
PYBIND11_MODULE(_orvan, m) {
    m.doc() = "The compiled core of the orvan package: in-process runs and the output readers.";
    m.def("parse_file", &parseFile, py::arg("path"), "The keywords of a data file with their values.");
    m.def("parse_text", &parseText, py::arg("text"), py::arg("name"), "The keywords of a data text.");
    m.def("inspect_case", &inspectCase, py::arg("case_dir"), py::arg("name"), py::arg("set"),
          "The data files the case reads and the problems of the values set for it.");
    m.def("save_case", &saveCase, py::arg("from_dir"), py::arg("to_dir"), py::arg("set"),
          "Copies the case with the values written into its files.");
    m.def("literal", &literal, py::arg("value"), "A value as a data-file literal (a bare word quoted).");
    m.def("run_case", &runCase, py::arg("case_dir"), py::arg("name"), py::arg("set"), py::arg("netcdf") = false,
          "Runs name.kfl in case_dir in a simulation of its own; the interpreter lock is released "
          "while it runs. Returns the exit status, messages, files written and counts of the run.");
    m.def("read_case", &readCase, py::arg("case_dir"), py::arg("name"), py::arg("force") = false,
          "Reads every output file of the case by the file layouts; returns its tables as arrays.");
    m.def("layouts", &layouts, "The output file kinds the reader knows.");
    bindBmi(m);
    // A default-constructed state is made once at import just to read the model's version text;
    // the build version comes from a macro and is fixed at compile time.
    orvan::RunState defaults;
    m.attr("model_version") = defaults.versionText;
    m.attr("build_version") = ORVAN_BUILD_VERSION;
}
