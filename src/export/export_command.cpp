#include "export/export_command.hpp"

#include <exception>
#include <filesystem>
#include <fstream>
#include <ostream>

#include "core/stop.hpp"
#include "export/case_outputs.hpp"
#include "export/csv_export.hpp"
#include "export/netcdf_export.hpp"
#include "run/command_line.hpp"

namespace orvan::exporting {

namespace fs = std::filesystem;

namespace {

struct Options {
    bool csv = false;
    bool netcdf = false;
    fs::path out;
    std::string baseName = "orvan";
};

bool parse(const std::vector<std::string>& args, Options& o, std::ostream& err) {
    bool named = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--csv") {
            o.csv = true;
        } else if (a == "--netcdf") {
            o.netcdf = true;
        } else if (a == "--out" && i + 1 < args.size()) {
            o.out = args[++i];
        } else if (!a.empty() && a[0] != '-' && !named) {
            o.baseName = keyFileBaseName(a);
            named = true;
        } else {
            err << "Usage: orvan export [--csv] [--netcdf] [--out dir] [name]\n";
            return false;
        }
    }
    if (!o.csv && !o.netcdf) o.csv = o.netcdf = true;
    return true;
}

}  // namespace

ExportSummary exportCase(const fs::path& dir, const std::string& baseName, const fs::path& outDir, bool csv,
                         bool netcdf, std::ostream& out) {
    ExportSummary summary;
    const CaseOutputs c = findCaseOutputs(dir, baseName);
    std::vector<Table> tables;
    for (const OutputFile& f : c.files)
        tables.push_back(readTable(*f.layout, f.path, f.fixedSubRun, c.calendar, c.depths));
    summary.filesRead = static_cast<int>(tables.size());
    if (tables.empty()) return summary;
    fs::create_directories(outDir);
    if (csv) {
        for (const Table& t : tables) {
            const fs::path target = outDir / csvFileName(t.file);
            std::ofstream file(target, std::ios::binary);
            writeCsv(file, t);
            file.close();
            if (!file) throw Stop("cannot write " + target.string());
            const std::size_t rows = t.layout->form == FileForm::Report ? t.report.size() : t.rows.size();
            out << t.file.filename().string() << " -> " << target.string() << " (" << rows << " rows)\n";
            summary.written.push_back(target);
        }
    }
    if (netcdf) {
        const fs::path target = outDir / (c.baseName + ".nc");
        writeNetcdf(target, c, tables);
        out << "NetCDF -> " << target.string() << "\n";
        summary.written.push_back(target);
    }
    return summary;
}

int runExportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                     const fs::path& dir) {
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        out << "Usage: orvan export [--csv] [--netcdf] [--out dir] [name]\n"
               "  Converts the output files of the run of name.kfl (default: orvan.kfl) into CSV files\n"
               "  (--csv) and one NetCDF file (--netcdf); both without either option. They are written\n"
               "  in the working directory, or in dir. Exit status: 0 done, 1 no output files, 2 an error.\n";
        return 0;
    }
    Options o;
    if (!parse(args, o, err)) return 2;
    try {
        const ExportSummary s =
            exportCase(dir, o.baseName, o.out.empty() ? dir : o.out, o.csv, o.netcdf, out);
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
