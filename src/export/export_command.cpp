/*
 * Carries out the export command: the arguments become options, the case is searched for its
 * output files, and these are converted layout by layout. Small outputs are read whole, then
 * written as CSV and handed to the NetCDF file as one group. Profile outputs are streamed instead,
 * with a first reading to learn days and columns where these are needed, and a second that writes.
 * One NetCDF object serves all layouts and is closed after the last. A Stop raised on the way ends
 * in exit status 2.
 */
#include "export/export_command.hpp"

#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>

#include "core/stop.hpp"
#include "export/case_outputs.hpp"
#include "export/csv_export.hpp"
#include "export/netcdf_export.hpp"
#include "export/state_blocks.hpp"
#include "run/command_line.hpp"

namespace orvan::exporting {

namespace fs = std::filesystem;

namespace {

struct Options {
    bool csv = false;
    bool netcdf = false;
    bool force = false;
    fs::path out;
    std::string baseName = "orvan";
};

// Returns false after printing the usage. An unknown option, a second name, an empty argument and
// a final "--out" with no directory after it all fall through to the last branch.
bool parse(const std::vector<std::string>& args, Options& o, std::ostream& err) {
    bool named = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--csv") {
            o.csv = true;
        } else if (a == "--netcdf") {
            o.netcdf = true;
        } else if (a == "--force") {
            o.force = true;
        } else if (a == "--out" && i + 1 < args.size()) {
            o.out = args[++i];
        } else if (!a.empty() && a[0] != '-' && !named) {
            o.baseName = keyFileBaseName(a);
            named = true;
        } else {
            err << "Usage: orvan export [--csv] [--netcdf] [--force] [--out dir] [name]\n";
            return false;
        }
    }
    if (!o.csv && !o.netcdf) o.csv = o.netcdf = true;
    return true;
}

// Profile files (a line per compartment, a wide line per output day, or blocks of records per
// output day) are read row by row: neither their CSV nor their NetCDF form holds more than an
// output day of them in memory.
bool streamed(const FileLayout& layout) {
    return layout.form == FileForm::Profile || layout.form == FileForm::WideProfile ||
           layout.form == FileForm::StateBlocks;
}

// Binary mode keeps the line ends as plain "\n" on every platform.
std::ofstream createCsv(const fs::path& target) {
    std::ofstream file(target, std::ios::binary);
    if (!file) throw Stop("cannot write " + target.string());
    return file;
}

// Closing flushes what is still buffered, so a failed write, on a full disk for example, may show
// only now; hence the test comes after the close.
void finishCsv(std::ofstream& file, const fs::path& target) {
    file.close();
    if (!file) throw Stop("cannot write " + target.string());
}

}  // namespace

ExportSummary exportCase(const fs::path& dir, const std::string& baseName, const fs::path& outDir, bool csv,
                         bool netcdf, std::ostream& out, bool force) {
    ExportSummary summary;
    const CaseOutputs c = findCaseOutputs(dir, baseName);
    // Leaves before anything is created; the caller turns the zero count of files read into exit
    // status 1.
    if (c.files.empty()) return summary;
    requireCurrentOutputs(c, force);
    // Reached with outdated outputs only under force, since the call above throws otherwise.
    if (!c.current)
        out << "incomplete: " << kStaleOutputs << " (" << c.staleReason << "), exported as it is\n";
    fs::create_directories(outDir);
    const fs::path ncTarget = outDir / (c.baseName + ".nc");
    std::unique_ptr<NetcdfExport> nc = netcdf ? std::make_unique<NetcdfExport>(ncTarget, c) : nullptr;
    const auto told = [&](const fs::path& file, const fs::path& target, std::size_t rows) {
        out << file.filename().string() << " -> " << target.string() << " (" << rows << " rows)\n";
        summary.written.push_back(target);
    };
    for (const FileLayout& layout : fileLayouts()) {
        std::vector<const OutputFile*> files;
        for (const OutputFile& f : c.files)
            if (f.layout == &layout) files.push_back(&f);
        if (files.empty()) continue;
        summary.filesRead += static_cast<int>(files.size());
        if (!streamed(layout)) {
            std::vector<Table> tables;
            for (const OutputFile* f : files) tables.push_back(readOutputFile(c, *f));
            for (const Table& t : tables) {
                if (!csv) break;
                const fs::path target = outDir / csvFileName(t.file);
                std::ofstream file = createCsv(target);
                writeCsv(file, t);
                finishCsv(file, target);
                told(t.file, target, t.layout->form == FileForm::Report ? t.report.size() : t.rows.size());
            }
            // The pointers stay valid because the vector of tables no longer grows from here on.
            std::vector<const Table*> kind;
            for (const Table& t : tables) kind.push_back(&t);
            if (nc) nc->addGroup(layout, kind);
            continue;
        }
        // Profiles, day by day. A first reading finds what the NetCDF group needs before its first
        // value (the output days, the compartments, the columns with values over time) and the
        // drainage levels of the state blocks.
        const bool blocks = layout.form == FileForm::StateBlocks;
        // Hides the two readers behind one call. Only the state block reader takes the number of
        // levels and sets the number found; for other layouts found stays 0.
        const auto readFile = [&](const OutputFile& f, int levels, int& found,
                                  const std::function<void(const Table&, Row&&)>& sink) {
            if (blocks) return readStateBlockRows(layout, f.path, c.calendar, c.depths, levels, found, sink);
            return readRows(layout, f.path, f.fixedSubRun, c.calendar, c.depths, sink);
        };
        ProfileDays days;
        std::vector<const Field*> fields;
        std::vector<bool> valued;  // per column of every level: a value outside the initial rows
        std::string sources;
        int levels = 0;
        if (nc || blocks)
            for (const OutputFile* f : files) {
                int found = 0;
                // Reads with the largest number of levels, so that each possible column has a
                // fixed index in valued. Initial rows are skipped: they count neither as output
                // days nor as values over time.
                fields = readFile(*f, kMaxDrainageLevels, found, [&](const Table&, Row&& r) {
                             if (r.initial) return;
                             if (nc) days.add(r);
                             valued.resize(r.values.size(), false);
                             for (std::size_t k = 0; k < r.values.size(); ++k)
                                 if (!r.values[k].empty()) valued[k] = true;
                         }).valueFields;
                // The largest number over all files, so that they share one set of columns in the
                // second reading.
                levels = std::max(levels, found);
                sources += (sources.empty() ? "" : " ") + f->path.filename().string();
            }
        std::vector<bool> leaveOut;
        if (blocks) {
            // The drainage columns of the levels the files have; a column of the initial blocks
            // alone has no value over time.
            std::vector<std::size_t> from;
            fields = stateBlockColumns(layout, levels, from);
            // The indexes in from refer to the columns of the full set of levels. With from = 0,
            // 1, 4 and valued = true, false, true, leaveOut becomes false, true, true: column 1
            // had no value and column 4 lies beyond the rows seen. The bounds test also covers
            // files with initial rows alone, where valued is empty.
            for (std::size_t i : from) leaveOut.push_back(i >= valued.size() || !valued[i]);
        }
        // Without an output day there is no stream, and the second reading then serves the CSV
        // files only.
        std::unique_ptr<ProfileStream> stream =
            nc && !days.days.empty() ? nc->addProfiles(layout, fields, days, leaveOut, sources) : nullptr;
        ProfileDays seen;
        std::vector<Row> day;
        // Passes the gathered rows on as pointers into day, which are invalid once day is cleared.
        const auto flush = [&] {
            std::vector<const Row*> rows;
            for (const Row& r : day) rows.push_back(&r);
            if (stream && !rows.empty()) stream->day(rows);
            day.clear();
        };
        for (const OutputFile* f : files) {
            const fs::path target = outDir / csvFileName(f->path);
            std::ofstream file = csv ? createCsv(target) : std::ofstream();
            bool header = false;
            std::size_t rows = 0;
            int found = 0;
            const Table columns = readFile(*f, levels, found, [&](const Table& t, Row&& r) {
                if (csv) {
                    // The header waits for the first row, because the table with the columns
                    // arrives together with it.
                    if (!header) writeCsvHeader(file, t);
                    header = true;
                    writeCsvRow(file, t, r);
                }
                ++rows;
                if (!stream || r.initial) return;
                // The flush comes before the row is kept, so a row that opens a new day does not
                // join the batch of the previous one. Both seen and day outlive the loop over the
                // files, so a batch may be passed on while the next file is being read. The row is
                // moved away last, after its CSV line is written.
                if (seen.add(r)) flush();
                day.push_back(std::move(r));
            });
            if (!csv) continue;
            if (!header) writeCsvHeader(file, columns);  // a file without data lines still has its header
            finishCsv(file, target);
            told(f->path, target, rows);
        }
        // No later row triggers the flush of the last day, so it is done here.
        flush();
    }
    if (nc) {
        nc->close();
        out << "NetCDF -> " << ncTarget.string() << "\n";
        summary.written.push_back(ncTarget);
    }
    return summary;
}

// Help is recognised only as the sole argument; combined with others it is rejected by parse like
// an unknown option, with status 2.
int runExportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                     const fs::path& dir) {
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        out << "Usage: orvan export [--csv] [--netcdf] [--force] [--out dir] [name]\n"
               "  Converts the output files of the run of name.kfl (default: orvan.kfl) into CSV files\n"
               "  (--csv) and one NetCDF file (--netcdf); both without either option. They are written\n"
               "  in the working directory, or in dir. Outputs of a run that did not end normally (no\n"
               "  orvan.oke) or older than its input files are refused unless --force, which exports them\n"
               "  marked incomplete. Exit status: 0 done, 1 no output files, 2 an error or such outputs.\n";
        return 0;
    }
    Options o;
    if (!parse(args, o, err)) return 2;
    try {
        const ExportSummary s =
            exportCase(dir, o.baseName, o.out.empty() ? dir : o.out, o.csv, o.netcdf, out, o.force);
        if (s.filesRead == 0) {
            err << "orvan export: no output files of a run of " << o.baseName << ".kfl found\n";
            return 1;
        }
    } catch (const Stop& e) {
        err << "orvan export: " << e.what() << "\n";
        return 2;
    }
    return 0;
}

}  // namespace orvan::exporting
