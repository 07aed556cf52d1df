/*
 * Turns the arguments of the batch command into one of four jobs: running a single case, running a
 * list of run directories, running the variants of a table, or merging summaries. batchMain parses
 * the arguments first and then picks the job. The list and table paths both build a vector of
 * cases plus RunnerOptions and hand them to runAndSummarise, which runs them and reports the
 * totals. Case indexes tie the paths together: merging detects duplicates and gaps by them, and
 * resuming matches old rows to variants by them. Bad input is raised as UsageError and becomes an
 * exit status in batchMain. Messages go to standard error, so that a summary on standard output
 * stays clean CSV.
 */
#include "batch/batch_main.hpp"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <set>

#include "batch/case_list.hpp"
#include "batch/case_run.hpp"
#include "batch/progress.hpp"
#include "batch/runner.hpp"
#include "batch/shard.hpp"
#include "batch/summary.hpp"
#include "batch/variant_table.hpp"
#include "datafile/case_edit.hpp"

namespace orvan::batch {

namespace {

// Upper bound for -j and for the processor count taken from sysconf.
constexpr int kMaxJobs = 4096;

// from_chars skips no blanks and takes no plus sign, and it stops at the first character that does
// not fit. Comparing ptr with the end therefore refuses "8x", which would otherwise read as 8. "0"
// and "4097" parse but fail the range test.
int wholeJobs(const std::string& text) {
    int value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() || value < 1 ||
        value > kMaxJobs)
        throw UsageError("-j needs a whole number of workers from 1 to " + std::to_string(kMaxJobs) +
                         ", not '" + text + "'");
    return value;
}

// from_chars also accepts "inf" and "nan". The isfinite test is needed because a NaN compares
// false with 0 and would pass the last condition.
double seconds(const std::string& text) {
    double value = 0.0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() || !std::isfinite(value) ||
        value <= 0.0)
        throw UsageError("--timeout needs a number of seconds above 0, not '" + text + "'");
    return value;
}

// Zero is accepted. Negative numbers are refused, which keeps -1 free as the default of reportFd,
// meaning that no report is wanted.
int descriptor(const std::string& text) {
    int value = -1;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() || value < 0)
        throw UsageError("--report-fd needs a descriptor number, not '" + text + "'");
    return value;
}

// Writes the report of a case to its descriptor, all of it.
void sendReport(int fd, const std::string& text) {
    std::size_t sent = 0;
    while (sent < text.size()) {
        // write may take fewer bytes than offered, on a pipe for example, so the loop goes on from
        // the first byte not yet taken.
        const ssize_t n = ::write(fd, text.data() + sent, text.size() - sent);
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
    }
}

// "60 completed, 4 failed (1 interrupted, 3 stopped)".
std::string tally(const std::vector<Outcome>& outcomes) {
    std::map<Outcome, int> counts;
    for (Outcome o : outcomes) ++counts[o];
    // Looking up completed adds a zero entry when no case completed; the loop below skips it.
    // Whatever is not completed counts as failed, so 64 outcomes with 60 completed give 4 failed.
    const int completed = counts[Outcome::completed];
    const int failed = static_cast<int>(outcomes.size()) - completed;
    std::string text = std::to_string(completed) + " completed, " + std::to_string(failed) + " failed";
    if (failed > 0) {
        std::string parts;
        // The map is ordered by the value of the enumerator, so the parts come out in the same
        // order whatever order the cases finished in.
        for (const auto& [outcome, n] : counts) {
            if (outcome == Outcome::completed || n == 0) continue;
            parts += (parts.empty() ? "" : ", ") + std::to_string(n) + " " + outcomeName(outcome);
        }
        text += " (" + parts + ")";
    }
    return text;
}

// Joins the rows of several summaries into one, ordered by case index. An index may occur once
// over all the files, so naming the same file twice is refused too, unless it holds no rows.
int merge(const BatchArguments& a) {
    if (a.operands.empty()) throw UsageError("--merge needs the summary files to join");
    std::vector<SummaryRow> rows;
    std::map<int, std::string> seen;
    for (const std::string& file : a.operands) {
        for (SummaryRow& row : readSummaryFile(file)) {
            // emplace leaves an existing entry alone, so on a duplicate it->second still names the
            // file that held the index first.
            auto [it, added] = seen.emplace(row.index, file);
            if (!added)
                throw UsageError("case " + std::to_string(row.index) + " is in both " + it->second + " and " +
                                 file);
            rows.push_back(std::move(row));
        }
    }
    // The order matters beyond the output: rows.back() is taken below as the highest index.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& x, const auto& y) { return x.index < y.index; });
    std::vector<std::vector<std::string>> fields;
    std::vector<Outcome> outcomes;
    for (const auto& row : rows) {
        fields.push_back(row.fields);
        outcomes.push_back(row.outcome);
    }
    // Without --summary the merged rows go to standard output, unlike a run, which defaults to a
    // file.
    const std::string out = a.summary.value_or("-");
    if (out == "-")
        writeSummary(std::cout, fields);
    else
        writeSummaryFile(out, fields);
    // Cases are numbered 1..M in the list: a number never seen below the highest one seen is a
    // case that no summary holds (a shard that did not run or did not finish).
    int missing = 0;
    const int highest = rows.empty() ? 0 : rows.back().index;
    // As the indexes are distinct, the gap is a plain difference: rows 1, 2 and 5 give highest 5
    // and 3 rows, so 2 cases are missing.
    missing = highest - static_cast<int>(rows.size());
    std::cerr << "orvan batch: merged " << rows.size() << " cases from " << a.operands.size()
              << " summaries: " << tally(outcomes) << "\n";
    if (missing > 0)
        std::cerr << "orvan batch: " << missing << " of cases 1.." << highest
                  << " are in none of the summaries (a shard did not run or did not finish?)\n";
    // A gap gives the failure status even if the rows present all completed, so a script cannot
    // take a partial merge for a finished batch.
    const bool allCompleted = missing == 0 && std::all_of(outcomes.begin(), outcomes.end(),
                                                          [](Outcome o) { return o == Outcome::completed; });
    return allCompleted ? kBatchAllCompleted : kBatchCaseFailed;
}

// Declared ahead because runList and runTable call it and its definition follows them.
int runAndSummarise(const std::vector<BatchCase>& cases, RunnerOptions& options, bool summaryToStdout,
                    const std::string& scope);

// Reads the list, cuts it down to the shard if one is asked for, and settles where the summary
// goes. base serves twice: relative directories are resolved against it, and the default summary
// is placed in it.
int runList(const BatchArguments& a) {
    if (a.operands.size() != 1)
        throw UsageError(a.operands.empty()
                             ? "no list of run directories given"
                             : "one list of run directories, not " + std::to_string(a.operands.size()));
    const std::string& listName = a.operands[0];
    std::optional<Shard> shard;
    if (a.shard) shard = parseShard(*a.shard, processEnv);

    std::vector<BatchCase> cases;
    std::filesystem::path base;
    if (listName == "-") {
        base = std::filesystem::current_path();
        cases = readCaseList(std::cin, base, "standard input");
    } else {
        // Linux can open a directory for reading, so the stream test below would not catch this
        // case.
        if (std::filesystem::is_directory(listName))
            throw UsageError(listName + " is a directory, not a list of run directories");
        std::ifstream in(listName);
        if (!in) throw UsageError("cannot read the list " + listName + ": " + std::strerror(errno));
        // absolute comes first because the parent path of a bare name such as "list.txt" is empty.
        base = std::filesystem::absolute(listName).parent_path();
        cases = readCaseList(in, base, listName);
    }
    // Taken before the slice is cut, since the scope text reports the length of the full list.
    const std::size_t listed = cases.size();
    if (shard) {
        const SliceRange range = shardRange(cases.size(), *shard);
        // The range is half-open: last is one past the final case. The cases keep the indexes they
        // got from the full list, which lets merge() join shards without collisions.
        cases = std::vector<BatchCase>(cases.begin() + static_cast<std::ptrdiff_t>(range.first),
                                       cases.begin() + static_cast<std::ptrdiff_t>(range.last));
    }

    RunnerOptions options;
    options.jobs = a.jobs.value_or(availableProcessors());
    options.timeoutSeconds = a.timeoutSeconds;
    // Standard error is tested, not standard output, because the progress is written to std::cerr.
    options.terminal = ::isatty(STDERR_FILENO) == 1;
    // An absent optional compares unequal to "-", so this is false when --summary was not given.
    const bool summaryToStdout = a.summary == "-";
    if (a.summary) {
        if (!summaryToStdout) options.summaryFile = *a.summary;
    } else {
        // The shard is part of the name so that shards of one list, running side by side, do not
        // overwrite each other's file: shard 2 of 4 writes batch-summary-2-of-4.csv.
        const std::string name =
            shard ? "batch-summary-" + std::to_string(shard->k) + "-of-" + std::to_string(shard->n) + ".csv"
                  : "batch-summary.csv";
        options.summaryFile = base / name;
    }
    std::string scope;
    if (shard)
        scope = " (shard " + std::to_string(shard->k) + " of " + std::to_string(shard->n) + " of " +
                std::to_string(listed) + " listed)";
    return runAndSummarise(cases, options, summaryToStdout, scope);
}

// Variants of a template case, each written into a directory of its own under --out and run
// there as a case of a list.
int runTable(const BatchArguments& a, const OverrideCheck& checkOverrides) {
    // Both optionals can be dereferenced here because parseBatchArguments refuses --table without
    // --template and the reverse.
    const std::filesystem::path templateDir = *a.templateDir;
    const std::string baseName = templateBaseName(templateDir);
    const std::vector<Variant> variants = readVariantTable(*a.table);
    const std::filesystem::path out = std::filesystem::absolute(a.out.value_or("variants"));

    RunnerOptions options;
    options.jobs = a.jobs.value_or(availableProcessors());
    options.timeoutSeconds = a.timeoutSeconds;
    options.terminal = ::isatty(STDERR_FILENO) == 1;
    const bool summaryToStdout = a.summary == "-";
    if (!summaryToStdout)
        options.summaryFile = a.summary ? std::filesystem::path(*a.summary) : out / "batch-summary.csv";

    // A resumed batch keeps the rows of the variants that completed and runs the others again.
    std::set<int> done;
    // With the summary on standard output there is no earlier file to read, so --resume then keeps
    // nothing. A file that does not exist yet simply means that all variants run.
    if (a.resume && !summaryToStdout && std::filesystem::exists(options.summaryFile)) {
        for (const SummaryRow& row : readSummaryFile(options.summaryFile)) {
            // The range test must come before the lookup, as the index comes from a file. The name
            // must match as well: a completed row 3 named "wet" is kept if the third variant is
            // still called "wet"; after rows are inserted or reordered it runs again.
            const bool sameVariant = row.index >= 1 && row.index <= static_cast<int>(variants.size()) &&
                                     row.fields[1] == variants[static_cast<std::size_t>(row.index - 1)].name;
            if (row.outcome == Outcome::completed && sameVariant) {
                // done and keptRows must grow together. A variant that is in done but has no kept
                // row would neither run nor appear in the summary.
                done.insert(row.index);
                options.keptRows.push_back(row.fields);
            }
        }
    }
    // Every variant is checked against the template before anything is written.
    for (const Variant& v : variants) {
        // An empty std::function tests false, so without a checker the variants go on to the next
        // loop unchecked.
        if (done.count(v.row) || !checkOverrides) continue;
        const std::vector<std::string> problems = checkOverrides(templateDir, baseName, v.overrides);
        if (!problems.empty())
            throw UsageError(*a.table + ":" + std::to_string(v.line) + ": " + problems.front());
    }
    std::vector<BatchCase> cases;
    for (const Variant& v : variants) {
        if (done.count(v.row)) continue;
        const std::filesystem::path dir = out / v.name;
        // A failure while writing is reported with the table's name and line, like
        // "variants.csv:4: ...", and stops the batch before any case runs. Directories already
        // written for earlier rows stay.
        try {
            datafile::saveCase(templateDir, dir, v.overrides);
        } catch (const std::exception& e) {
            throw UsageError(*a.table + ":" + std::to_string(v.line) + ": " + e.what());
        }
        BatchCase c;
        // The table row, not the position among the remaining cases, is the index; a later
        // --resume looks variants up by it.
        c.index = v.row;
        c.line = v.line;
        c.directoryText = v.name;
        c.directory = dir;
        c.baseName = baseName;
        cases.push_back(std::move(c));
    }
    const std::string scope = done.empty()
                                  ? std::string()
                                  : " (" + std::to_string(done.size()) + " of " +
                                        std::to_string(variants.size()) + " variants completed before)";
    return runAndSummarise(cases, options, summaryToStdout, scope);
}

int runAndSummarise(const std::vector<BatchCase>& cases, RunnerOptions& options, bool summaryToStdout,
                    const std::string& scope) {
    // Tested before the summary file is touched, so a failure here leaves an earlier summary as it
    // was.
    if (::access("/proc/self/exe", X_OK) != 0) throw UsageError("cannot find the program's own binary");
    // A summary that cannot be written stops the batch before any case runs.
    if (!summaryToStdout) writeSummaryFile(options.summaryFile, options.keptRows);

    std::cerr << "orvan batch: " << cases.size() << " cases" << scope;
    std::cerr << ", " << options.jobs << (options.jobs == 1 ? " worker" : " workers") << "\n";
    const auto start = Progress::Clock::now();
    const std::vector<CaseResult> results = runCases(cases, options, std::cerr);
    const double elapsed = std::chrono::duration<double>(Progress::Clock::now() - start).count();

    std::vector<Outcome> outcomes;
    std::vector<std::vector<std::string>> rows;
    for (const CaseResult& r : results) {
        outcomes.push_back(r.outcome);
        rows.push_back(summaryFields(r));
    }
    // There is no matching write for a file here: runCases receives the path and the kept rows
    // through options.
    if (summaryToStdout) writeSummary(std::cout, withKeptRows(options.keptRows, rows));
    std::cerr << "orvan batch: " << results.size() << " cases in " << clockText(elapsed) << ": "
              << tally(outcomes) << "; summary "
              << (summaryToStdout ? "on standard output" : "in " + options.summaryFile.string()) << "\n";
    // all_of is true for an empty range, so a resumed batch with nothing left to run reports
    // success.
    const bool allCompleted =
        std::all_of(outcomes.begin(), outcomes.end(), [](Outcome o) { return o == Outcome::completed; });
    return allCompleted ? kBatchAllCompleted : kBatchCaseFailed;
}

}  // namespace

// Reads the arguments in one pass, then checks which options may be combined, so their order on
// the command line does not matter. A value option given twice keeps the last value.
BatchArguments parseBatchArguments(const std::vector<std::string>& args) {
    BatchArguments a;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" is an operand, standing for standard input as a list. After "--" even a name
        // that begins with a dash is one.
        if (optionsEnded || arg == "-" || !arg.starts_with("-")) {
            a.operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // The value of an option: "--opt=value", "-jN", or the next argument.
        std::string name = arg, value;
        bool inlineValue = false;
        // The split is at the first '=', so "--summary=a=b" names the file "a=b". It applies to
        // long options alone: "-j=4" reaches wholeJobs as "=4" and is refused.
        if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            inlineValue = true;
        } else if (arg.size() > 2 && arg.starts_with("-j")) {
            name = "-j";
            value = arg.substr(2);
            inlineValue = true;
        }
        // Without an inline value this advances i past the next argument, so it must be called
        // once at most for an option. The next argument is taken even if it begins with a dash,
        // which makes "--summary -" work.
        auto takeValue = [&]() {
            if (inlineValue) return value;
            if (i + 1 >= args.size()) throw UsageError(name + " needs a value");
            return args[++i];
        };
        if (name == "-h" || name == "--help") {
            a.help = true;
        } else if (name == "--merge") {
            a.merge = true;
        } else if (name == "-j" || name == "--jobs") {
            a.jobs = wholeJobs(takeValue());
        } else if (name == "--summary") {
            a.summary = takeValue();
            if (a.summary->empty()) throw UsageError("--summary needs a file name");
        } else if (name == "--shard") {
            a.shard = takeValue();
        } else if (name == "--timeout") {
            a.timeoutSeconds = seconds(takeValue());
        } else if (name == "--table") {
            a.table = takeValue();
        } else if (name == "--template") {
            a.templateDir = takeValue();
        } else if (name == "--out") {
            a.out = takeValue();
        } else if (name == "--resume") {
            a.resume = true;
        } else if (name == "--run-case") {
            a.runCase = takeValue();
        } else if (name == "--report-fd") {
            a.reportFd = descriptor(takeValue());
        } else {
            throw UsageError("unknown option " + arg);
        }
    }
    // --template, --out and --resume are not listed here because they need --table: with --merge
    // they fail either this test or one of the next two.
    if (a.merge && (a.jobs || a.shard || a.timeoutSeconds || a.table))
        throw UsageError("--merge joins summaries; it takes only --summary and the summary files");
    if (a.table.has_value() != a.templateDir.has_value())
        throw UsageError("--table and --template go together: the table of variants and the case they vary");
    if ((a.out || a.resume) && !a.table) throw UsageError("--out and --resume belong to --table");
    if (a.table && !a.operands.empty()) throw UsageError("--table takes no list of run directories");
    if (a.table && a.shard) throw UsageError("--shard slices a list; a table runs whole");
    return a;
}

// The defaults named in this text are set in runList, runTable and merge, and must be changed in
// both places.
void batchUsage(std::ostream& out) {
    out << "Usage: orvan batch [options] LIST\n"
           "       orvan batch [options] --table VARIANTS.csv --template DIR [--out DIR] [--resume]\n"
           "       orvan batch --merge [--summary FILE] SUMMARY...\n"
           "  Runs every case of LIST, each exactly as `orvan NAME` run in its directory would,\n"
           "  several at a time, and writes a summary of their outcomes (CSV).\n"
           "  LIST: a text file with a run directory on each line, optionally followed by the\n"
           "  base name of its key file (default orvan); '#' starts a comment; relative\n"
           "  directories are relative to the folder of the list; '-' reads standard input.\n"
           "Options:\n"
           "  -j N, --jobs N        cases run at the same time (default: the processors available)\n"
           "  --summary FILE        the summary (default: batch-summary.csv beside the list;\n"
           "                        batch-summary-K-of-N.csv for a shard)\n"
           "  --shard K/N           run only the K-th of N equal slices of the list\n"
           "  --shard slurm         K and N from the Slurm job array (SLURM_ARRAY_TASK_ID,\n"
           "                        SLURM_ARRAY_TASK_COUNT)\n"
           "  --timeout SECONDS     kill a case still running after this time\n"
           "  --merge               join shard summaries into one (standard output without --summary)\n"
           "  --table FILE          variants of the case in --template DIR, one a row: a header of\n"
           "                        FILE:KEYWORD columns and an optional name column; each variant\n"
           "                        is the template with those values, run in a directory of its own\n"
           "  --out DIR             the variants' directories (default ./variants); the summary\n"
           "                        goes there (batch-summary.csv) unless --summary says otherwise\n"
           "  --resume              skip the variants whose summary row says completed\n"
           "  -h, --help            this text\n"
           "Exit status: 0 every case completed, 1 a case did not, 2 bad arguments or list.\n";
}

int availableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // The affinity mask counts the processors this process may use: pinned to 4 of 64, it gets 4.
    // The call can fail where the kernel's mask is larger than cpu_set_t, hence the fallback.
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return n;
    }
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    // The limit is applied while the value is still a long, before it is narrowed to int. sysconf
    // returns -1 on failure, which ends as one worker.
    return online > 0 ? static_cast<int>(std::min<long>(online, kMaxJobs)) : 1;
}

// UsageError alone is caught here; other exceptions pass to the caller.
int batchMain(const std::vector<std::string>& args, const OverrideCheck& checkOverrides) {
    try {
        const BatchArguments a = parseBatchArguments(args);
        if (a.help) {
            batchUsage(std::cout);
            return kBatchAllCompleted;
        }
        // Comes before the table, merge and list branches, so --run-case wins over them. The
        // status returned is the one from runCase, not a BatchStatus.
        if (a.runCase) {
            CaseReport report;
            const int status = runCase(*a.runCase, report);
            // Flushed first, so that the buffered output of the case is out before its report is
            // sent.
            std::cout.flush();
            if (a.reportFd >= 0) sendReport(a.reportFd, encodeReport(report));
            return status;
        }
        if (a.table) return runTable(a, checkOverrides);
        return a.merge ? merge(a) : runList(a);
    } catch (const UsageError& e) {
        std::cerr << "orvan batch: " << e.what() << "\n(orvan batch --help shows the usage)\n";
        return kBatchUsage;
    }
}

}  // namespace orvan::batch
