// Whole-case mutator of scripts/fuzz-cases.sh.
//
//   case_mutator seeds EXAMPLES_DIR OUT_DIR
//       writes the seed cases into OUT_DIR/<name>/: every bundled example of EXAMPLES_DIR (each
//       directory with an orvan.kfl) over a period of two to four months that keeps its process
//       busy (crop days, irrigation dates, winter drainage); the bare-soil example also in
//       variants that switch on the other options of the bare-soil model (weather from
//       Penman-Monteith, rainfall within the day, every bottom option, a table layer,
//       hysteresis, scaling, repeated sub-runs, given initial heads, preferential flow, its weather
//       in one CSV file with Penman-Monteith); the ditch example also with automatic weirs and q-h
//       tables.
//   case_mutator mutate SEED_DIR OUT_DIR NUMBER
//       writes a mutated copy of the seed case SEED_DIR into OUT_DIR (replaced) and prints one
//       line "expect|what was done": expect is "stop" when the input is one that a reader must
//       refuse (the run must not end normally), else "any".
//
// The mutations follow from NUMBER alone, so a finding is reproduced by running `mutate` with
// the same seed case and number.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------- deterministic random numbers

class Random {
  public:
    // Unsigned arithmetic wraps modulo 2^64, so a seed of any size is allowed. The added constant
    // keeps the starting state away from zero for seed 0.
    explicit Random(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x1234567ull) {}
    std::uint64_t next() {
        // The state moves on by a fixed odd step, so it runs through all 2^64 values before it
        // repeats. The shifts and multiplications below scramble a copy and leave the state itself
        // alone.
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 .. n-1
    std::size_t below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(next() % n); }
    // below(100) gives 0 to 99, so chance(35) is true for 0 to 34, chance(0) is never true and
    // chance(100) always is. Every call uses up one draw, so adding, dropping or reordering calls
    // changes what a given NUMBER produces.
    bool chance(int percent) { return below(100) < static_cast<std::size_t>(percent); }
    // Returns a reference into v, so v must outlive the use of the result. It must also have an
    // element: below(0) gives 0, and v[0] would then not exist.
    template <typename T>
    const T& pick(const std::vector<T>& v) {
        return v[below(v.size())];
    }

  private:
    // The whole state of the generator. One object is handed by reference through a complete
    // mutation, so the draws of all steps form a single sequence.
    std::uint64_t state_;
};

// ---------------------------------------------------------------- files of a case

std::string readText(const fs::path& p) {
    // Binary mode keeps carriage returns and odd bytes as they are on disk. A file that cannot be
    // opened gives an empty text, the same as an empty file.
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeText(const fs::path& p, const std::string& text) {
    // Binary again, so that line ends are written just as they stand in the text. An existing file
    // is overwritten.
    std::ofstream out(p, std::ios::binary);
    out << text;
}

// Splits at the newline; a carriage return stays at the end of its line. A final newline adds no
// empty line: "a\nb" and "a\nb\n" both give two lines. Index i is line i + 1 in the messages.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// Ends every line with a newline, the last one too, so a text that lacked the final newline gains
// it when it passes through splitLines and joinLines.
std::string joinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return text;
}

std::string lower(std::string s);
std::string trim(const std::string& s);
std::string keywordOf(const std::string& line);
std::string valueOf(const std::string& line);

// The files of a case, by name (lower case, as the model opens them).
class CaseFiles {
  public:
    explicit CaseFiles(const fs::path& dir) {
        // The input files only: what a run writes there (output, log, marker, screen) is no input.
        static const std::vector<std::string> outputs = {".md",  ".wba", ".inc", ".bal", ".vap", ".tep",
                                                         ".sba", ".log", ".oke", ".txt", ".lck"};
        for (const auto& e : fs::directory_iterator(dir)) {
            const std::string ext = lower(e.path().extension().string());
            const std::string name = e.path().filename().string();
            if (!e.is_regular_file() || name == "hfinal.dat" || name.rfind("rd$", 0) == 0 ||
                std::find(outputs.begin(), outputs.end(), ext) != outputs.end())
                continue;
            files_[name] = readText(e.path());
        }
    }
    bool has(const std::string& name) const { return files_.count(name) != 0; }
    void erase(const std::string& name) { files_.erase(name); }
    std::string& operator[](const std::string& name) { return files_[name]; }
    std::vector<std::string> names() const {
        std::vector<std::string> n;
        for (const auto& [k, v] : files_) n.push_back(k);
        return n;
    }
    // Names of the keyword files (not the weather files).
    std::vector<std::string> keywordFiles() const {
        std::vector<std::string> n;
        for (const auto& [k, v] : files_) {
            const std::string ext = fs::path(k).extension().string();
            static const std::vector<std::string> keyed = {".kfl", ".pfd", ".sol", ".bbc", ".cal", ".crp",
                                                           ".irg", ".cap", ".dre", ".drb", ".slt", ".hea"};
            if (std::find(keyed.begin(), keyed.end(), ext) != keyed.end()) n.push_back(k);
        }
        return n;
    }
    // The profile file of the case (the first *.pfd).
    std::string profile() const {
        for (const auto& [k, v] : files_)
            if (fs::path(k).extension() == ".pfd") return k;
        return "bare.pfd";
    }
    // The weather files of the case (extension of three digits, or the one CSV file of the
    // period that the key file names).
    std::vector<std::string> weatherFiles() const {
        std::vector<std::string> n;
        if (const std::string csv = csvWeatherFile(); !csv.empty()) n.push_back(csv);
        for (const auto& [k, v] : files_) {
            const std::string ext = fs::path(k).extension().string();
            const std::string stem = fs::path(k).stem().string();
            const bool subDay =
                !stem.empty() && stem.back() == 'r' && has(stem.substr(0, stem.size() - 1) + ext);
            if (ext.size() == 4 && std::isdigit(static_cast<unsigned char>(ext[1])) &&
                std::isdigit(static_cast<unsigned char>(ext[3])) && !subDay)
                n.push_back(k);
        }
        return n;
    }
    // The CSV weather file of the case, empty when the weather comes in yearly files.
    std::string csvWeatherFile() const {
        const auto key = files_.find("orvan.kfl");
        if (key == files_.end()) return "";
        for (const std::string& line : splitLines(key->second)) {
            if (keywordOf(line) != "metfil") continue;
            std::string v = valueOf(line);
            v.erase(std::remove(v.begin(), v.end(), '\''), v.end());
            v = lower(trim(v));
            return v.size() > 4 && v.ends_with(".csv") && has(v) ? v : "";
        }
        return "";
    }
    void write(const fs::path& dir) const {
        fs::remove_all(dir);
        fs::create_directories(dir);
        for (const auto& [k, v] : files_) writeText(dir / k, v);
    }

  private:
    // File name to full text. The sorted map makes the choice by index repeatable, and a reference
    // to one text stays valid while other files are added.
    std::map<std::string, std::string> files_;
};

// ---------------------------------------------------------------- keyword records

std::string lower(std::string s) {
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which a plain char can hold for bytes above 127.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Carriage return counts as blank, so lines of files with CRLF ends give the same keywords and
// values. A text of blanks only gives an empty string; without that test substr would be called
// with npos and throw.
std::string trim(const std::string& s) {
    const auto a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    const auto b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// The keyword of a "keyword = value" record line, lower case; empty for other lines.
std::string keywordOf(const std::string& line) {
    const std::string t = trim(line);
    // A star or an exclamation mark as the first non-blank character makes the line a comment,
    // even if it contains an equals sign.
    if (t.empty() || t[0] == '*' || t[0] == '!') return "";
    const auto eq = t.find('=');
    if (eq == std::string::npos) return "";
    // Only the part before the first equals sign counts: "SWPHYS = 0" gives "swphys".
    return lower(trim(t.substr(0, eq)));
}

// The value text of a record (without a trailing comment).
std::string valueOf(const std::string& line) {
    // The line must contain an equals sign, as lines found by findKeyword do.
    const auto eq = line.find('=');
    std::string v = line.substr(eq + 1);
    // Cuts at the first exclamation mark, without regard to quotes: "swphys = 1 ! note" gives "1".
    // Quotes around a value are kept.
    const auto bang = v.find('!');
    if (bang != std::string::npos) v = v.substr(0, bang);
    return trim(v);
}

// Line index of a keyword in a text, -1 when absent.
int findKeyword(const std::vector<std::string>& lines, const std::string& keyword) {
    // The first matching record wins. The keyword must be passed in lower case, because keywordOf
    // returns lower case and the comparison is exact.
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (keywordOf(lines[i]) == keyword) return static_cast<int>(i);
    return -1;
}

// An absent keyword and a record with an empty value both give an empty string, so callers cannot
// tell the two apart.
std::string getValue(const std::string& text, const std::string& keyword) {
    const auto lines = splitLines(text);
    const int i = findKeyword(lines, keyword);
    return i < 0 ? "" : valueOf(lines[static_cast<std::size_t>(i)]);
}

// Sets (or adds) "keyword = value" in a text.
std::string setValue(const std::string& text, const std::string& keyword, const std::string& value) {
    // The whole line is rebuilt, so a trailing comment and the original spelling of the keyword
    // are lost. When a keyword occurs more than once, just its first record changes.
    auto lines = splitLines(text);
    const int i = findKeyword(lines, keyword);
    if (i < 0)
        lines.push_back(keyword + " = " + value);
    else
        lines[static_cast<std::size_t>(i)] = keyword + " = " + value;
    return joinLines(lines);
}

// Inserts records after the record of `after` (at the end when it is absent).
std::string insertAfter(const std::string& text, const std::string& after, const std::string& records) {
    auto lines = splitLines(text);
    const int i = findKeyword(lines, after);
    // The +1 places the insertion point behind the record found. The new records sit in a vector
    // of their own, so this iterator is still valid when insert is called.
    const auto at = i < 0 ? lines.end() : lines.begin() + i + 1;
    const auto add = splitLines(records);
    lines.insert(at, add.begin(), add.end());
    return joinLines(lines);
}

// Removes the first record of the keyword. When there is none, the text stays the same apart from
// a final newline that joinLines may add.
std::string removeKeyword(const std::string& text, const std::string& keyword) {
    auto lines = splitLines(text);
    const int i = findKeyword(lines, keyword);
    if (i >= 0) lines.erase(lines.begin() + i);
    return joinLines(lines);
}

// ---------------------------------------------------------------- the weather files

struct WeatherRow {
    // Holds for the text the row was parsed from. It can still be used after edits within lines,
    // but not after a line has been added or removed.
    int line = 0;  // index in the file's lines
    int dd = 0, mm = 0, yyyy = 0;
    // Kept as text so that subDayFile can repeat the amount digit for digit instead of a rounded
    // conversion of it.
    std::string rain;  // as written (mm)
};

// Reads ten blank-separated fields per line. Counted from 0 as in replaceField, they are station
// 0, day 1, month 2, year 3, rad 4, tmin 5, tmax 6, hum 7, wind 8 and rain 9.
std::vector<WeatherRow> weatherRows(const std::string& text) {
    std::vector<WeatherRow> rows;
    const auto lines = splitLines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::istringstream s(lines[i]);
        std::string station, rad, tmin, tmax, hum, wind, rain;
        WeatherRow r;
        // Headings and comments drop out here, because day, month and year must parse as integers
        // and all ten fields must be present.
        if (!(s >> station >> r.dd >> r.mm >> r.yyyy >> rad >> tmin >> tmax >> hum >> wind >> rain)) continue;
        // Data rows start with a station name in single quotes; other lines that happen to have
        // enough fields are passed over.
        if (station.empty() || station[0] != '\'') continue;
        r.line = static_cast<int>(i);
        r.rain = rain;
        rows.push_back(r);
    }
    return rows;
}

// Replaces the k-th blank-separated field (0-based) of a line.
std::string replaceField(const std::string& line, int k, const std::string& value) {
    std::size_t pos = 0;
    // Starts at -1 so that the first field found becomes number 0.
    int field = -1;
    while (pos < line.size()) {
        while (pos < line.size() && line[pos] == ' ') ++pos;
        if (pos >= line.size()) break;
        const std::size_t start = pos;
        while (pos < line.size() && line[pos] != ' ') ++pos;
        // Keeps all text before and after the field, so the column spacing survives: field 1 of
        // "'A'  5 3 2016" set to 6 gives "'A'  6 3 2016". Only the space character separates
        // fields here.
        if (++field == k) return line.substr(0, start) + value + line.substr(pos);
    }
    // A line with too few fields comes back unchanged.
    return line;
}

// --- the one-file weather form: a header of column names, then one comma-separated row per day

bool isCsv(const std::string& name) {
    return lower(fs::path(name).extension().string()) == ".csv";
}

std::vector<std::string> csvFields(const std::string& line) {
    std::vector<std::string> f;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = line.find(',', start);
        f.push_back(line.substr(start, comma == std::string::npos ? comma : comma - start));
        if (comma == std::string::npos) return f;
        start = comma + 1;
    }
}

std::string joinCsv(const std::vector<std::string>& f) {
    std::string line;
    for (std::size_t k = 0; k < f.size(); ++k) line += (k ? "," : "") + f[k];
    return line;
}

bool csvSkipped(const std::string& line) {
    const std::string t = trim(line);
    return t.empty() || t[0] == '#';
}

// Line index of the header, -1 when the file has none.
int csvHeader(const std::vector<std::string>& lines) {
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (!csvSkipped(lines[i])) return static_cast<int>(i);
    return -1;
}

// Position of a column in the header (0-based), -1 when absent.
int csvColumn(const std::vector<std::string>& lines, const std::string& name) {
    const int h = csvHeader(lines);
    if (h < 0) return -1;
    const auto f = csvFields(lines[static_cast<std::size_t>(h)]);
    for (std::size_t k = 0; k < f.size(); ++k)
        if (lower(trim(f[k])) == name) return static_cast<int>(k);
    return -1;
}

std::vector<WeatherRow> csvWeatherRows(const std::string& text) {
    std::vector<WeatherRow> rows;
    const auto lines = splitLines(text);
    const int date = csvColumn(lines, "date"), rain = csvColumn(lines, "rain");
    if (date < 0 || rain < 0) return rows;
    for (std::size_t i = static_cast<std::size_t>(csvHeader(lines)) + 1; i < lines.size(); ++i) {
        if (csvSkipped(lines[i])) continue;
        const auto f = csvFields(lines[i]);
        if (f.size() <= static_cast<std::size_t>(std::max(date, rain))) continue;
        WeatherRow r;
        const std::string d = trim(f[static_cast<std::size_t>(date)]);
        if (std::sscanf(d.c_str(), "%d-%d-%d", &r.yyyy, &r.mm, &r.dd) != 3) continue;
        r.line = static_cast<int>(i);
        r.rain = trim(f[static_cast<std::size_t>(rain)]);
        rows.push_back(r);
    }
    return rows;
}

std::vector<WeatherRow> rowsOf(const std::string& file, const std::string& text) {
    return isCsv(file) ? csvWeatherRows(text) : weatherRows(text);
}

std::string isoDate(int y, int m, int d) {
    char s[16];
    std::snprintf(s, sizeof s, "%04d-%02d-%02d", y, m, d);
    return s;
}

// Sets the value of a column in a row of a weather file of either form.
void setWeatherValue(std::string& text, const std::string& file, const WeatherRow& row,
                     const std::string& column, const std::string& value) {
    auto lines = splitLines(text);
    std::string& line = lines[static_cast<std::size_t>(row.line)];
    if (isCsv(file)) {
        const int k = csvColumn(lines, column);
        if (k < 0) return;
        auto f = csvFields(line);
        if (static_cast<std::size_t>(k) < f.size()) f[static_cast<std::size_t>(k)] = value;
        line = joinCsv(f);
    } else {
        static const std::vector<std::string> columns = {"station", "dd",  "mm",   "yyyy", "rad",  "tmin",
                                                         "tmax",    "hum", "wind", "rain", "etref"};
        const auto at = std::find(columns.begin(), columns.end(), column);
        if (at == columns.end()) return;
        line = replaceField(line, static_cast<int>(at - columns.begin()), value);
    }
    text = joinLines(lines);
}

// The sub-day file of a weather file: for every day with rain, 40 percent by 06:00, the rest by
// 12:00 and the day's amount exactly as the weather file writes it.
std::string subDayFile(const std::string& weather) {
    std::string out = "* rainfall within the day, made from the daily weather file\n";
    out += "* station day month year hour minute cumulative-rain(mm)\n";
    for (const WeatherRow& r : weatherRows(weather)) {
        const double rain = std::atof(r.rain.c_str());
        // Dry days get no records at all. An amount that does not parse counts as 0 and is skipped
        // in the same way.
        if (rain <= 0.0) continue;
        char part[32];
        // Amounts are cumulative over the day. For a rain of "5.3" the 06:00 record says 2.12 and
        // the 12:00 record repeats "5.3".
        std::snprintf(part, sizeof part, "%.2f", 0.4 * rain);
        const std::string date =
            std::to_string(r.dd) + " " + std::to_string(r.mm) + " " + std::to_string(r.yyyy);
        out += "DeBilt " + date + " 6 0 " + part + "\n";
        out += "DeBilt " + date + " 12 0 " + r.rain + "\n";
    }
    return out;
}

// The weather of yearly files in one CSV file of the whole period.
std::string csvFile(const std::vector<std::string>& yearly) {
    std::string out =
        "# the weather of the yearly files in one file\ndate,rad,tmin,tmax,hum,wind,rain,etref\n";
    for (const std::string& text : yearly)
        for (const std::string& line : splitLines(text)) {
            std::istringstream s(line);
            std::string station, v[7];
            int dd = 0, mm = 0, yyyy = 0;
            if (!(s >> station >> dd >> mm >> yyyy >> v[0] >> v[1] >> v[2] >> v[3] >> v[4] >> v[5] >> v[6]) ||
                station[0] != '\'')
                continue;
            out += isoDate(yyyy, mm, dd);
            for (const std::string& x : v) out += "," + x;
            out += "\n";
        }
    return out;
}

// ---------------------------------------------------------------- dates of the key file

int monthNumber(const std::string& mon) {
    static const char* names[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                  "jul", "aug", "sep", "oct", "nov", "dec"};
    for (int m = 0; m < 12; ++m)
        if (lower(mon) == names[m]) return m + 1;
    // An unknown month gives 0, which parseDate passes on without any error.
    return 0;
}

struct Date {
    int d = 0, m = 0, y = 0;
    // Puts dates in calendar order as plain numbers: 28 February 2017 becomes 20170228, which is
    // larger than 20161101 for 1 November 2016.
    long key() const { return y * 10000L + m * 100L + d; }
};

// A date written d-mon-yyyy.
Date parseDate(const std::string& text) {
    Date date;
    const auto a = text.find('-'), b = text.rfind('-');
    // With fewer than two hyphens the date stays 0, 0, 0. For "1-nov-2016" the hyphens are at 1
    // and 5, which gives day 1, month 11, year 2016.
    if (a == std::string::npos || b == a) return date;
    date.d = std::atoi(text.substr(0, a).c_str());
    date.m = monthNumber(text.substr(a + 1, b - a - 1));
    date.y = std::atoi(text.substr(b + 1).c_str());
    return date;
}

// ---------------------------------------------------------------- seed cases

// A real value as the data files write it (always with a point or an exponent).
std::string number(double v, bool integer);

// A soil hydraulic table of a Mualem-Van Genuchten soil (thetb in steps of 0.01).
std::string tableSoil(double res, double sat, double ksat, double alpha, double l, double n) {
    // Couples m to n, as the closed form of the Mualem conductivity below requires; n = 1.5 gives
    // m = 1/3. n must be above 1, or m would not be positive.
    const double m = 1.0 - 1.0 / n;
    std::ostringstream thetb, hbuf, kbuf;
    // The table starts one step above the residual content, because se would be 0 there and its
    // negative power infinite. For res 0.03 and sat 0.38, k runs from 4 to 38, which makes 35
    // points.
    const int lo = static_cast<int>(std::round(res * 100)) + 1, hi = static_cast<int>(std::round(sat * 100));
    for (int k = lo; k <= hi; ++k) {
        const double theta = k / 100.0;
        const double se = std::min(1.0, (theta - res) / (sat - res));
        // Van Genuchten's retention curve solved for the head. The last point is set to exactly 0,
        // so rounding in the saturation cannot leave a small head there.
        double h = k == hi ? 0.0 : -std::pow(std::pow(se, -1.0 / m) - 1.0, 1.0 / n) / alpha;
        // Stretches the dry end of the table. With the seed's parameters the formula gives about
        // -68000 at theta 0.04, and this puts -1.0e6 in its place.
        if (k == lo) h = std::min(h, -1.0e6);
        // At full saturation the inner power is 0, so term is 1 and kv equals ksat.
        const double term = 1.0 - std::pow(1.0 - std::pow(se, 1.0 / m), m);
        const double kv = ksat * std::pow(se, l) * term * term;
        thetb << (k == lo ? "" : " ") << number(theta, false);
        hbuf << (k == lo ? "" : " ") << number(h, false);
        // The lower bound keeps every conductivity in the table above zero. The three lists grow
        // in the same pass and so have equal lengths.
        kbuf << (k == lo ? "" : " ") << number(std::max(kv, 1.0e-12), false);
    }
    return "* table layer made from the Mualem-Van Genuchten parameters\nSWPHYS = 0\nthetb = " + thetb.str() +
           "\nhbuf = " + hbuf.str() + "\nkbuf = " + kbuf.str() + "\n";
}

using Variant = std::function<void(CaseFiles&)>;

void setPeriod(CaseFiles& c, const std::string& ssrun, const std::string& esrun, const std::string& outdat) {
    // A reference into the case, so the assignments change the stored text. A later call replaces
    // the three records again, which lets a variant override the period that writeSeeds has set.
    std::string& k = c["orvan.kfl"];
    k = setValue(k, "ssrun", ssrun);
    k = setValue(k, "esrun", esrun);
    k = setValue(k, "outdat", outdat);
}

// The sub-run lists with n entries each (outfil names given).
void setLists(CaseFiles& c, int n, const std::string& bbc, const std::vector<std::string>& outfil) {
    std::string& k = c["orvan.kfl"];
    std::string blanks, bbcs, outs;
    for (int i = 0; i < n; ++i) {
        blanks += (i ? " " : "") + std::string("' '");
        bbcs += (i ? " " : "") + ("'" + bbc + "'");
        // The names are reused in turn when n exceeds their number, so outfil must not be empty.
        outs += (i ? " " : "") + ("'" + outfil[static_cast<std::size_t>(i) % outfil.size()] + "'");
    }
    // One entry is written with a repeat count: a single value would be a scalar, not a list.
    const std::string one = n == 1 ? "1*" : "";
    k = setValue(k, "irgfil", one + blanks);
    k = setValue(k, "calfil", one + blanks);
    k = setValue(k, "drfil", one + blanks);
    k = setValue(k, "bbcfil", one + bbcs);
    k = setValue(k, "outfil", one + outs);
}

// Replaces the whole of free.bbc, so no record of the example's bottom boundary remains. The
// initial groundwater level changes only when gwli is given.
void bottom(CaseFiles& c, const std::string& text, const std::string& gwli = "") {
    c["free.bbc"] = "* bottom boundary of a fuzz seed\n" + text;
    if (!gwli.empty()) c["bare.pfd"] = setValue(c["bare.pfd"], "gwli", gwli);
}

const std::map<std::string, Variant>& variants() {
    static const std::map<std::string, Variant> v = {
        {"base", [](CaseFiles&) {}},
        {"penman", [](CaseFiles& c) { c["orvan.kfl"] = setValue(c["orvan.kfl"], "swetr", "0"); }},
        {"subday",
         [](CaseFiles& c) {
             c["orvan.kfl"] = setValue(c["orvan.kfl"], "swrai", "1");
             c["realr.016"] = subDayFile(c["real.016"]);
             c["realr.017"] = subDayFile(c["real.017"]);
         }},
        {"level1",
         [](CaseFiles& c) {
             bottom(c,
                    "swbotb = 1\ndate_bbc1 = 1-nov-2016 1-jan-2017 28-feb-2017\ngwlevel = -140.0 -100.0 "
                    "-120.0\n",
                    "-120.0");
         }},
        {"flux2",
         [](CaseFiles& c) { bottom(c, "swbotb = 2\nswc2 = 1\nc2ave = -0.1\nc2amp = 0.05\nc2max = 30.0\n"); }},
        {"fluxtable2",
         [](CaseFiles& c) {
             bottom(c, "swbotb = 2\nswc2 = 2\ndate_bbc2 = 1-nov-2016 28-feb-2017\nqbot = -0.2 0.05\n");
         }},
        {"aquifer3",
         [](CaseFiles& c) {
             bottom(c,
                    "swbotb = 3\nshape = 0.8\nhdrain = -120.0\nrimlay = 500.0\naqave = -140.0\naqamp = 20.0\n"
                    "aqtamx = 60\naqper = 365.0\n",
                    "-150.0");
         }},
        {"qh4", [](CaseFiles& c) { bottom(c, "swbotb = 4\ncofqha = -0.02\ncofqhb = 0.01\n", "-100.0"); }},
        {"head5",
         [](CaseFiles& c) {
             bottom(c, "swbotb = 5\ndate_bbc5 = 1-nov-2016 28-feb-2017\npresshead = 100.0 80.0\n", "-200.0");
         }},
        {"zero6", [](CaseFiles& c) { bottom(c, "swbotb = 6\n"); }},
        {"seepage8", [](CaseFiles& c) { bottom(c, "swbotb = 8\n", "-50.0"); }},
        {"aquifer9",
         [](CaseFiles& c) {
             bottom(c,
                    "swbotb = 9\nshape_9 = 0.8\nhdrain_9 = -120.0\ndate_bb9a = 1-nov-2016 28-feb-2017\n"
                    "HeadAqAve = -140.0 -130.0\nrecires = 0.01\ndate_bb9b = 1-nov-2016 28-feb-2017\n"
                    "Qbot = 0.0 -0.05\n",
                    "-150.0");
         }},
        {"csvpenman",
         [](CaseFiles& c) {
             c["real.csv"] = csvFile({c["real.016"], c["real.017"]});
             c.erase("real.016");
             c.erase("real.017");
             c["orvan.kfl"] = setValue(setValue(c["orvan.kfl"], "metfil", "'real.csv'"), "swetr", "0");
         }},
        {"table", [](CaseFiles& c) { c["subsoil.sol"] = tableSoil(0.03, 0.38, 8.0, 0.018, 0.5, 1.5); }},
        {"hysteresis",
         [](CaseFiles& c) {
             c["bare.pfd"] = insertAfter(setValue(c["bare.pfd"], "swhyst", "1"), "swhyst", "tau = 0.2");
             c["topsoil.sol"] += "cofgen8 = 0.05\n";
             c["subsoil.sol"] += "cofgen8 = 0.036\n";
         }},
        {"scaling",
         [](CaseFiles& c) {
             setPeriod(c, "1-mar-2016", "30-jun-2016", "31-mar-2016 30-jun-2016");
             setLists(c, 1, "free", {"scaled"});
             c["orvan.kfl"] = setValue(c["orvan.kfl"], "sw1fil", "0");
             c["bare.pfd"] = insertAfter(setValue(c["bare.pfd"], "swscal", "1"), "swscal",
                                         "nscale = 2\nisclay = 2\nfscale = 0.9 1.1");
         }},
        {"repeated",
         [](CaseFiles& c) {
             setPeriod(c, "1-apr-2016", "31-jul-2016", "30-apr-2016 31-jul-2016");
             setLists(c, 2, "free", {"runa", "runb"});
             c["orvan.kfl"] = setValue(c["orvan.kfl"], "sw1fil", "0");
         }},
        {"options",
         [](CaseFiles& c) {
             std::string& p = c["bare.pfd"];
             p = setValue(p, "pondmx", "2.0");
             p = insertAfter(setValue(p, "swcfbs", "1"), "swcfbs", "cfbs = 0.9");
             p = setValue(p, "swredu", "2");
             p = setValue(p, "swbalance", "1");
             p = insertAfter(
                 setValue(p, "swmobi", "1"), "swmobi",
                 "pf1 = 1.0 1.0\nfm1 = 0.9 0.8\npf2 = 3.0 4.0\nfm2 = 0.4 0.5\nthetim = 0.05 0.04");
             p = removeKeyword(p, "gwli");
             p = insertAfter(setValue(p, "swinco", "1"), "swinco", "hi = 20*-80.0 40*-120.0 40*-60.0");
             c["orvan.kfl"] = setValue(c["orvan.kfl"], "swscre", "1");
         }},
    };
    return v;
}

// The period of the seed of an example: two to four months in which its process works.
struct SeedPeriod {
    const char* example;
    const char* ssrun;
    const char* esrun;
};

const std::vector<SeedPeriod>& seedPeriods() {
    static const std::vector<SeedPeriod> p = {
        // Every crop of the calendar starts within the period, so that every crop file is read.
        {"detailed_crop", "15-apr-2016", "15-jul-2016"},        {"simple_crop", "15-apr-2016", "31-oct-2016"},
        {"scheduled_irrigation", "15-apr-2016", "31-jul-2016"}, {"grass", "1-jan-2016", "31-mar-2016"},
        {"fixed_irrigation", "1-jun-2016", "31-jul-2016"},      {"coupled", "15-apr-2016", "31-oct-2016"},
    };
    return p;
}

// Sections 4b to 4e of the ditch example with automatic weirs in the periods around the winter,
// a fixed weir with supply in summer, and q-h tables.
std::string automaticWeirs() {
    return "imper_4b dd_MP mm_MP swman wscap wldip intwl\n"
           "    1     15    4     2    0.0   0.0    7\n"
           "    2     15   10     1    0.3  10.0    1\n"
           "    3     31   12     2    0.0   0.0    7\n"
           "swqhr = 2\n"
           "imper_4d imptab htab qtab\n"
           "1 1 100.0 30.0\n1 2 -90.0 0.5\n1 3 -110.0 0.0\n"
           "2 1 100.0 30.0\n2 2 -70.0 0.5\n2 3 -80.0 0.0\n"
           "3 1 100.0 30.0\n3 2 -90.0 0.5\n3 3 -110.0 0.0\n"
           "imper_4e1 dropr hdepth\n1 2.0 -15.0\n2 0.0 0.0\n3 2.0 -15.0\n"
           "imper_4e2 impphase wlsman gwlcrit hcrit vcrit\n"
           "1 1 -100.0 0.0 0.0 0.0\n1 2 -90.0 -70.0 -40.0 2.0\n1 3 -70.0 -90.0 -70.0 5.0\n"
           "3 1 -100.0 0.0 0.0 0.0\n3 2 -90.0 -70.0 -40.0 2.0\n3 3 -70.0 -90.0 -70.0 5.0\n";
}

// Sets the period; the output dates (when the case has them) become its last day.
void seedPeriod(CaseFiles& c, const std::string& ssrun, const std::string& esrun) {
    std::string& k = c["orvan.kfl"];
    k = setValue(setValue(k, "ssrun", ssrun), "esrun", esrun);
    if (!getValue(k, "outdat").empty()) k = setValue(k, "outdat", "1*" + esrun);
}

void writeSeeds(const fs::path& examples, const fs::path& out) {
    std::vector<fs::path> dirs;
    for (const auto& e : fs::directory_iterator(examples))
        if (e.is_directory() && fs::exists(e.path() / "orvan.kfl")) dirs.push_back(e.path());
    std::sort(dirs.begin(), dirs.end());
    for (const fs::path& example : dirs) {
        const std::string name = example.filename().string();
        if (name == "bare_soil") {
            for (const auto& [variant, make] : variants()) {
                CaseFiles c(example);
                // A short period of two agricultural years keeps the runs quick.
                setPeriod(c, "1-nov-2016", "28-feb-2017", "31-dec-2016 28-feb-2017");
                c["orvan.kfl"] = setValue(c["orvan.kfl"], "period", "5");
                make(c);
                c.write(out / (name + "-" + variant));
            }
            continue;
        }
        CaseFiles c(example);
        // Key and profile files of another case in the same directory (a second stage that
        // starts from the first one's state) are not read by this case: left out.
        const std::string project = getValue(c["orvan.kfl"], "project");
        for (const std::string& f : c.names()) {
            const std::string ext = fs::path(f).extension().string();
            if ((ext == ".kfl" && f != "orvan.kfl") ||
                (ext == ".pfd" && project.find(fs::path(f).stem().string()) == std::string::npos))
                c.erase(f);
        }
        // Two agricultural years over the winter when the example runs over two years, else
        // spring of its year, unless the example works in another season.
        const Date first = parseDate(getValue(c["orvan.kfl"], "ssrun"));
        const Date last = parseDate(getValue(c["orvan.kfl"], "esrun"));
        const std::string year = std::to_string(first.y);
        std::string ssrun = "1-nov-" + year, esrun = "28-feb-" + std::to_string(first.y + 1);
        if (last.y == first.y) ssrun = "1-mar-" + year, esrun = "31-may-" + year;
        for (const SeedPeriod& p : seedPeriods())
            if (name == p.example) ssrun = p.ssrun, esrun = p.esrun;
        seedPeriod(c, ssrun, esrun);
        c.write(out / name);
        if (name == "ditch_weir") {
            // The management periods of the winter with automatic weirs and q-h tables.
            std::string& dre = c["ditch.dre"];
            const auto from = dre.find("imper_4b"), to = dre.find("* --- section 4d");
            if (from == std::string::npos || to == std::string::npos) continue;
            dre.replace(from, to - from, automaticWeirs());
            c.write(out / (name + "-automatic"));
        }
    }
}

// ---------------------------------------------------------------- mutations

// Ranges of keywords as the readers check them: values outside must be refused.
struct Range {
    // In lower case, since findKeyword compares it with lowered text.
    const char* keyword;
    // Both limits count as allowed: inRange uses the limits themselves, while outOfRange goes at
    // least one step beyond them.
    double min, max;
    // Chooses the step outside the range and makes number() write the value without a point.
    bool integer;
};

// The limits must agree with those of the readers. A range narrower than the reader's would
// announce "stop" for an input that is accepted. The vector is static, so the Range pointers held
// by the mutators stay valid.
const std::vector<Range>& ranges() {
    static const std::vector<Range> r = {
        // key file
        {"swscre", 0, 2, true},
        {"fmay", 1, 12, true},
        {"period", 0, 366, true},
        {"swres", 0, 1, true},
        {"swodat", 0, 1, true},
        {"lat", -60, 60, false},
        {"alt", -400, 3000, false},
        {"swetr", 0, 1, true},
        {"swrai", 0, 1, true},
        {"sw1fil", 0, 1, true},
        {"swdra", 0, 2, true},
        {"swsolu", 0, 1, true},
        {"swhea", 0, 1, true},
        {"swvap", 0, 1, true},
        {"swafo", 0, 2, true},
        {"swaun", 0, 2, true},
        {"swate", 0, 1, true},
        {"swair", 0, 1, true},
        // profile
        {"pondmx", 0, 1000, false},
        {"swcfbs", 0, 1, true},
        {"cfbs", 0.5, 1.5, false},
        {"swredu", 0, 2, true},
        {"cofred", 0, 1, false},
        {"rsigni", 0, 1, false},
        {"dtmin", 1.0e-8, 0.1, false},
        {"dtmax", 0.01, 0.5, false},
        {"thetol", 1.0e-5, 0.01, false},
        {"gwlconv", 1.0e-5, 1000, false},
        {"msteps", 2, 100000000, true},
        {"swbalance", 0, 1, true},
        {"numlay", 1, 40, true},
        {"numnod", 1, 500, true},
        {"rds", 1, 1000, false},
        {"swhyst", 0, 2, true},
        {"tau", 0, 1, false},
        {"swscal", 0, 1, true},
        {"nscale", 1, 70, true},
        {"swmobi", 0, 1, true},
        {"swcrack", 0, 1, true},
        {"swdivd", 0, 1, true},
        {"swinco", 1, 2, true},
        {"gwli", -5000, 100, false},
        // soil
        {"swphys", 0, 1, true},
        {"cofgen1", 0, 0.4, false},
        {"cofgen2", 0, 0.95, false},
        {"cofgen3", 0.01, 10000, false},
        {"cofgen4", 1.0e-5, 1, false},
        {"cofgen5", -25, 25, false},
        {"cofgen6", 1, 5, false},
        // bottom boundary
        {"swbotb", 1, 9, true},
        {"swc2", 1, 2, true},
        {"c2ave", -10, 10, false},
        {"c2amp", -10, 10, false},
        {"c2max", 1, 366, false},
        {"shape", 0, 1, false},
        {"hdrain", -10000, 0, false},
        {"rimlay", 0, 100000, false},
        {"aqave", -1000, 1000, false},
        {"aqamp", 0, 1000, false},
        {"aqtamx", 1, 366, true},
        {"aqper", 0, 366, false},
        {"cofqha", -100, 100, false},
        {"cofqhb", -1, 1, false},
        {"shape_9", 0, 1, false},
        {"hdrain_9", -10000, 0, false},
        {"recires", 0, 100000, false},
    };
    return r;
}

// Keywords that their reader always asks for.
const std::vector<std::string>& obligatory() {
    // Keywords that depend on a switch, such as cfbs, tau or gwli, do not belong here:
    // missingKeyword expects a stop after removing an entry of this list.
    static const std::vector<std::string> k = {
        "project", "path",   "swscre",  "ssrun",  "esrun",     "fmay",   "period", "swres",
        "swodat",  "metfil", "lat",     "alt",    "swetr",     "swrai",  "sw1fil", "irgfil",
        "calfil",  "drfil",  "bbcfil",  "outfil", "swdra",     "swsolu", "swhea",  "swvap",
        "swafo",   "swaun",  "swate",   "swair",  "pondmx",    "swcfbs", "swredu", "dtmin",
        "dtmax",   "thetol", "gwlconv", "msteps", "swbalance", "numlay", "numnod", "botcom",
        "dz",      "solfil", "psand",   "psilt",  "pclay",     "orgmat", "rds",    "swhyst",
        "swscal",  "swmobi", "swcrack", "swdivd", "swinco",    "swphys", "swbotb"};
    return k;
}

std::string number(double v, bool integer) {
    if (integer) return std::to_string(static_cast<long long>(std::llround(v)));
    std::ostringstream s;
    // Ten significant digits keep small steps visible, such as 0.501 just above a limit of 0.5.
    s.precision(10);
    s << v;
    std::string t = s.str();
    // A whole number would print without a point: 500 becomes "500.0", while "1e-12" already has
    // its exponent and stays.
    if (t.find_first_of(".eE") == std::string::npos) t += ".0";
    return t;
}

struct Mutation {
    // Stays "any" unless a mutation is certain to be refused.
    std::string expect = "any";
    // Collects the descriptions, separated by semicolons. While it is empty nothing has been
    // recorded, and mutate() relies on that to decide whether to go on.
    std::string what;
};

// --- inputs a reader must refuse

bool outOfRange(CaseFiles& c, Random& rnd, Mutation& m) {
    struct Hit {
        std::string file;
        const Range* range;
    };
    std::vector<Hit> hits;
    for (const std::string& f : c.keywordFiles()) {
        const auto lines = splitLines(c[f]);
        // Only keywords present in the file are candidates, so a value is changed and no record is
        // added that the case would not read.
        for (const Range& r : ranges())
            if (findKeyword(lines, r.keyword) >= 0) hits.push_back({f, &r});
    }
    if (hits.empty()) return false;
    const Hit& h = rnd.pick(hits);
    const Range& r = *h.range;
    // A span below 1 is taken as 1, so that narrow ranges still get a clear step: dtmax, with
    // limits 0.01 and 0.5, has a step of 0.001.
    const double span = std::max(1.0, r.max - r.min);
    const double step = r.integer ? 1.0 : std::max(1.0e-3 * span, 1.0e-9);
    // The factor is 1, 2 or 3 and not 0, so the value cannot land on the limit. For cofgen6, with
    // limits 1 and 5, the step is 0.004 and the values are 5.004 to 5.012 or 0.996 down to 0.988.
    const double value = rnd.chance(50) ? r.max + step * (1 + static_cast<double>(rnd.below(3)))
                                        : r.min - step * (1 + static_cast<double>(rnd.below(3)));
    c[h.file] = setValue(c[h.file], r.keyword, number(value, r.integer));
    m.expect = "stop";
    m.what = h.file + ": " + r.keyword + " = " + number(value, r.integer) + " (out of range)";
    return true;
}

// Gathers every pair of file and obligatory keyword that the case has and removes the record of
// one of them, so each pair is equally likely.
bool missingKeyword(CaseFiles& c, Random& rnd, Mutation& m) {
    std::vector<std::pair<std::string, std::string>> hits;
    for (const std::string& f : c.keywordFiles()) {
        const auto lines = splitLines(c[f]);
        for (const std::string& k : obligatory())
            if (findKeyword(lines, k) >= 0) hits.emplace_back(f, k);
    }
    if (hits.empty()) return false;
    const auto& [file, keyword] = rnd.pick(hits);
    c[file] = removeKeyword(c[file], keyword);
    m.expect = "stop";
    m.what = file + ": " + keyword + " removed";
    return true;
}

bool residualEqualsSaturated(CaseFiles& c, Random& rnd, Mutation& m) {
    std::vector<std::string> hits;
    // Soils given as a table (swphys = 0) are left out, as they have no such parameters to
    // compare.
    for (const std::string& f : c.names())
        if (fs::path(f).extension() == ".sol" && getValue(c[f], "swphys") == "1") hits.push_back(f);
    if (hits.empty()) return false;
    const std::string& f = rnd.pick(hits);
    // The text of the value is copied, so both records hold exactly the same number. Residual
    // contents up to 0.4 also lie within the range of cofgen2, so it is the comparison of the two
    // that must refuse the input.
    const std::string res = getValue(c[f], "cofgen1");
    c[f] = setValue(c[f], "cofgen2", res);
    m.expect = "stop";
    m.what = f + ": cofgen2 = cofgen1 = " + res;
    return true;
}

bool contradictingSettings(CaseFiles& c, Random& rnd, Mutation& m) {
    const std::string profile = c.profile();
    std::string& p = c[profile];
    m.expect = "stop";
    if (rnd.chance(50)) {
        p = setValue(setValue(p, "dtmin", "0.1"), "dtmax", "0.05");
        m.what = profile + ": dtmin 0.1 above dtmax 0.05";
    } else {
        const double extra = rnd.chance(50) ? 0.3 : -0.3;
        std::istringstream s(getValue(p, "psand"));
        double first = 0.0;
        s >> first;
        std::string rest;
        std::getline(s, rest);
        p = setValue(p, "psand", number(first + extra, false) + rest);
        m.what = profile + ": psand of layer 1 changed by " + number(extra, false) + " (texture sum off 1)";
    }
    return true;
}

// The first and last simulated day of the case.
std::pair<Date, Date> period(CaseFiles& c) {
    // A keyword that is missing or not a date gives an all-zero date here, not an error.
    return {parseDate(getValue(c["orvan.kfl"], "ssrun")), parseDate(getValue(c["orvan.kfl"], "esrun"))};
}

// Rows of the weather files that lie in the simulated period: (file, row).
std::vector<std::pair<std::string, WeatherRow>> simulatedRows(CaseFiles& c) {
    const auto [first, last] = period(c);
    std::vector<std::pair<std::string, WeatherRow>> hits;
    for (const std::string& f : c.weatherFiles()) {
        for (const WeatherRow& r : rowsOf(f, c[f])) {
            const Date d{r.dd, r.mm, r.yyyy};
            if (d.key() >= first.key() && d.key() <= last.key()) hits.emplace_back(f, r);
        }
    }
    return hits;
}

bool badWeather(CaseFiles& c, Random& rnd, Mutation& m) {
    auto rows = simulatedRows(c);
    if (rows.empty()) return false;
    auto [file, row] = rnd.pick(rows);
    std::string& text = c[file];
    const bool penman = getValue(c["orvan.kfl"], "swetr") == "0";
    const int kind = static_cast<int>(rnd.below(penman ? 3 : 2));
    if (kind == 0) {
        const int day = row.dd % 28 + 1 == row.dd ? row.dd + 1 : row.dd % 28 + 1;
        if (isCsv(file))
            setWeatherValue(text, file, row, "date", isoDate(row.yyyy, row.mm, day));
        else
            setWeatherValue(text, file, row, "dd", std::to_string(day));
        m.what =
            file + ": the day of row " + std::to_string(row.dd) + "/" + std::to_string(row.mm) + " changed";
    } else if (kind == 1) {
        setWeatherValue(text, file, row, "rain", "-0.5");
        m.what = file + ": negative rain on " + std::to_string(row.dd) + "/" + std::to_string(row.mm);
    } else {
        setWeatherValue(text, file, row, "tmin", "25.0");
        setWeatherValue(text, file, row, "tmax", "10.0");
        m.what = file + ": tmin above tmax on " + std::to_string(row.dd) + "/" + std::to_string(row.mm);
    }
    m.expect = "stop";
    return true;
}

// Applies to cases with rainfall within the day. The fields of a record are station 0, day 1,
// month 2, year 3, hour 4, minute 5 and amount 6.
bool badSubDayRain(CaseFiles& c, Random& rnd, Mutation& m) {
    if (!c.has("realr.016") || getValue(c["orvan.kfl"], "swrai") != "1") return false;
    // Records of simulated days.
    const auto [first, last] = period(c);
    std::vector<std::pair<std::string, int>> records;
    for (const std::string& f : {std::string("realr.016"), std::string("realr.017")}) {
        if (!c.has(f)) continue;
        const auto lines = splitLines(c[f]);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            std::istringstream s(lines[i]);
            std::string station;
            int d = 0, mo = 0, y = 0;
            // The first character is looked at only after the extraction has succeeded, so station
            // is not empty there. Comment lines usually fail earlier, as no number follows their
            // first word.
            if (!(s >> station >> d >> mo >> y) || station[0] == '*') continue;
            const Date date{d, mo, y};
            if (date.key() >= first.key() && date.key() <= last.key())
                records.emplace_back(f, static_cast<int>(i));
        }
    }
    if (records.empty()) return false;
    const auto& [file, index] = rnd.pick(records);
    auto lines = splitLines(c[file]);
    std::string& line = lines[static_cast<std::size_t>(index)];
    switch (rnd.below(4)) {
        case 0:
            line = replaceField(line, 6, "-1.0");
            m.what = file + ": negative amount at line " + std::to_string(index + 1);
            break;
        case 1:
            // The largest 32-bit signed integer: it can still be read as a day, but adding to it
            // would overflow.
            line = replaceField(line, 1, "2147483647");
            m.what = file + ": day 2147483647 at line " + std::to_string(index + 1);
            break;
        case 2:
            line = replaceField(line, 2, "13");
            m.what = file + ": month 13 at line " + std::to_string(index + 1);
            break;
        default: {
            // The day's last record (12:00) gets a total that differs from the weather file.
            if (line.find(" 12 0 ") == std::string::npos) {
                // The 06:00 record does not hold the day's total, so raising it would not be a
                // sure contradiction. It gets a negative amount instead.
                line = replaceField(line, 6, "-1.0");
                m.what = file + ": negative amount at line " + std::to_string(index + 1);
                break;
            }
            std::istringstream s(line);
            std::string station, d, mo, y, h, mi, amount;
            s >> station >> d >> mo >> y >> h >> mi >> amount;
            // The weather file keeps its own amount, so the two disagree: a total of "5.3" becomes
            // 7.3.
            line = replaceField(line, 6, number(std::atof(amount.c_str()) + 2.0, false));
            m.what = file + ": day total 2 mm above the weather file at line " + std::to_string(index + 1);
            break;
        }
    }
    c[file] = joinLines(lines);
    m.expect = "stop";
    return true;
}

// Sub-run lists that do not match the two agricultural years of a consecutive period.
bool wrongSubRunCount(CaseFiles& c, Random& rnd, Mutation& m) {
    const auto [first, last] = period(c);
    if (first.y == last.y) return false;  // not two agricultural years (fmay = 1)
    if (getValue(c[c.profile()], "swscal") == "1") return false;
    const int n = rnd.chance(50) ? 1 : 3;
    const std::string prefix = std::to_string(n) + "*";
    std::string& k = c["orvan.kfl"];
    for (const char* list : {"irgfil", "calfil", "drfil", "bbcfil", "outfil"}) {
        std::istringstream s(getValue(k, list));
        std::string firstEntry;
        s >> firstEntry;
        k = setValue(k, list, prefix + firstEntry);
    }
    m.expect = "stop";
    m.what = "orvan.kfl: " + std::to_string(n) + " sub-run(s) for two agricultural years";
    return true;
}

// Keyword records of the keyword files whose value is one number: (file, keyword, value).
struct NumberRecord {
    std::string file, keyword, value;
};

std::vector<NumberRecord> numberRecords(CaseFiles& c) {
    std::vector<NumberRecord> hits;
    for (const std::string& f : c.keywordFiles())
        for (const std::string& line : splitLines(c[f])) {
            const std::string k = keywordOf(line), v = valueOf(line);
            if (k.empty() || v.empty() || v.find_first_of(" \t,*'") != std::string::npos) continue;
            char* end = nullptr;
            std::strtod(v.c_str(), &end);
            if (end && *end == '\0') hits.push_back({f, k, v});
        }
    return hits;
}

// A number the model needs written as the missing marker: every keyword value of the bundled
// examples is read, so each must be refused.
bool missingValue(CaseFiles& c, Random& rnd, Mutation& m) {
    const auto hits = numberRecords(c);
    if (hits.empty()) return false;
    const NumberRecord& h = rnd.pick(hits);
    c[h.file] = setValue(c[h.file], h.keyword, "-");
    m.expect = "stop";
    m.what = h.file + ": " + h.keyword + " = - (missing value)";
    return true;
}

// The missing-value substitutes written as numbers, where their range excludes them.
bool substituteNumber(CaseFiles& c, Random& rnd, Mutation& m) {
    std::vector<std::pair<std::string, const Range*>> hits;
    for (const std::string& f : c.keywordFiles()) {
        const auto lines = splitLines(c[f]);
        for (const Range& r : ranges()) {
            const double v = r.integer ? -99.0 : -99.99;
            if ((v < r.min || v > r.max) && findKeyword(lines, r.keyword) >= 0) hits.emplace_back(f, &r);
        }
    }
    if (hits.empty()) return false;
    const auto& [file, r] = rnd.pick(hits);
    const std::string value = r->integer ? "-99" : "-99.99";
    c[file] = setValue(c[file], r->keyword, value);
    m.expect = "stop";
    m.what = file + ": " + r->keyword + " = " + value + " (the substitute, out of range)";
    return true;
}

// A missing rain (always used) or, with reference evapotranspiration from the file, etref on a
// simulated day.
bool missingWeather(CaseFiles& c, Random& rnd, Mutation& m) {
    auto rows = simulatedRows(c);
    if (rows.empty()) return false;
    auto [file, row] = rnd.pick(rows);
    const bool etref = getValue(c["orvan.kfl"], "swetr") == "1" && rnd.chance(50);
    // A CSV row may also leave the field empty.
    const std::string missing = isCsv(file) && rnd.chance(50) ? "" : "-";
    setWeatherValue(c[file], file, row, etref ? "etref" : "rain", missing);
    m.expect = "stop";
    m.what = file + ": " + (etref ? "etref" : "rain") + " of " + std::to_string(row.dd) + "/" +
             std::to_string(row.mm) + " missing (" + (missing.empty() ? "empty field" : "-") + ")";
    return true;
}

// The data rows of the CSV weather file (line indexes), those of the years the run reads among
// them when `runYears` is set.
std::vector<WeatherRow> csvRows(CaseFiles& c, bool runYears) {
    const std::string file = c.csvWeatherFile();
    if (file.empty()) return {};
    const auto [first, last] = period(c);
    std::vector<WeatherRow> rows;
    for (const WeatherRow& r : csvWeatherRows(c[file]))
        if (!runYears || (r.yyyy >= first.y && r.yyyy <= last.y)) rows.push_back(r);
    return rows;
}

// A row of the CSV weather file that its reader must refuse: a field that is no number, a field
// too few or too many, dates out of order, repeated or missing, a date of another form, other
// separators, a value out of its range, or a header that names a column twice, one that does
// not exist or lacks one.
bool badCsvRow(CaseFiles& c, Random& rnd, Mutation& m) {
    const auto rows = csvRows(c, false);
    if (rows.size() < 3) return false;
    const std::string file = c.csvWeatherFile();
    auto lines = splitLines(c[file]);
    static const std::vector<std::string> values = {"rad", "tmin", "tmax", "hum", "wind", "rain", "etref"};
    // A row inside the file: the ones before and after it are rows as well.
    const WeatherRow& row = rows[1 + rnd.below(rows.size() - 2)];
    std::string& line = lines[static_cast<std::size_t>(row.line)];
    const std::string day = isoDate(row.yyyy, row.mm, row.dd);
    auto f = csvFields(line);
    switch (rnd.below(10)) {
        case 0: {
            static const std::vector<std::string> bad = {"x",     "1.2.3", "nan", "inf",
                                                         "1e999", "0x10",  "1;5", "'3'"};
            const std::string column = rnd.pick(values), value = rnd.pick(bad);
            setWeatherValue(c[file], file, row, column, value);
            m.what = file + ": " + column + " of " + day + " set to " + value;
            m.expect = "stop";
            return true;
        }
        case 1: {
            const std::size_t k = rnd.below(f.size());
            f.erase(f.begin() + static_cast<long>(k));
            line = joinCsv(f);
            m.what = file + ": field " + std::to_string(k + 1) + " of " + day + " removed";
            break;
        }
        case 2:
            line += rnd.chance(50) ? ",0.0" : ",";
            m.what = file + ": a field added to " + day;
            break;
        case 3:
            std::swap(line, lines[static_cast<std::size_t>(rows[&row - rows.data() + 1].line)]);
            m.what = file + ": the rows of " + day + " and the day after swapped";
            break;
        case 4:
            lines.insert(lines.begin() + row.line, line);
            m.what = file + ": the row of " + day + " repeated";
            break;
        case 5:
            lines.erase(lines.begin() + row.line);
            m.what = file + ": the row of " + day + " removed";
            break;
        case 6: {
            char other[32];
            switch (rnd.below(5)) {
                case 0:
                    std::snprintf(other, sizeof other, "%04d/%02d/%02d", row.yyyy, row.mm, row.dd);
                    break;
                case 1:
                    std::snprintf(other, sizeof other, "%02d-%02d-%04d", row.dd, row.mm, row.yyyy);
                    break;
                case 2:
                    std::snprintf(other, sizeof other, "%04d-%02d-%02dT00:00", row.yyyy, row.mm, row.dd);
                    break;
                case 3:
                    std::snprintf(other, sizeof other, "%04d%02d%02d", row.yyyy, row.mm, row.dd);
                    break;
                default:  // a day that does not exist
                    std::snprintf(other, sizeof other, "%04d-%02d-%02d", row.yyyy, row.mm == 2 ? 2 : 13, 30);
            }
            setWeatherValue(c[file], file, row, "date", other);
            m.what = file + ": the date of " + day + " written " + other;
            m.expect = "stop";
            return true;
        }
        case 7: {
            const std::string sep = rnd.pick(std::vector<std::string>{";", "\t", " ", "|"});
            std::string out;
            for (char ch : line) out += ch == ',' ? sep : std::string(1, ch);
            line = out;
            m.what = file + ": the fields of " + day + " separated by another character";
            break;
        }
        case 8: {
            // A value outside the range of its column in a year the run reads.
            const auto inRun = csvRows(c, true);
            if (inRun.empty()) return false;
            const WeatherRow& r = rnd.pick(inRun);
            const bool penman = getValue(c["orvan.kfl"], "swetr") == "0";
            std::vector<std::pair<std::string, std::string>> out = {{"rain", "-0.5"}, {"rain", "1000.5"}};
            if (penman)
                out.insert(out.end(), {{"hum", "-0.1"}, {"wind", "50.5"}, {"rad", "-1.0"}});
            else
                out.insert(out.end(), {{"etref", "-0.1"}, {"etref", "100.5"}});
            const auto& [column, value] = rnd.pick(out);
            setWeatherValue(c[file], file, r, column, value);
            m.what = file + ": " + column + " of " + isoDate(r.yyyy, r.mm, r.dd) + " set to " + value +
                     " (out of range)";
            m.expect = "stop";
            return true;
        }
        default: {
            auto& header = lines[static_cast<std::size_t>(csvHeader(lines))];
            auto h = csvFields(header);
            const std::size_t k = rnd.below(h.size());
            switch (rnd.below(3)) {
                case 0:
                    h[k] = h[(k + 1) % h.size()];
                    m.what = file + ": column " + std::to_string(k + 1) + " of the header renamed " + h[k];
                    break;
                case 1:
                    h[k] = "tmean";
                    m.what = file + ": column " + std::to_string(k + 1) + " of the header renamed tmean";
                    break;
                default: {
                    // A column taken out of the header and every row.
                    for (std::size_t i = static_cast<std::size_t>(csvHeader(lines)) + 1; i < lines.size();
                         ++i) {
                        if (csvSkipped(lines[i])) continue;
                        auto g = csvFields(lines[i]);
                        if (k < g.size()) g.erase(g.begin() + static_cast<long>(k));
                        lines[i] = joinCsv(g);
                    }
                    m.what = file + ": column " + trim(h[k]) + " removed";
                    const std::string name = lower(trim(h[k]));
                    h.erase(h.begin() + static_cast<long>(k));
                    if (name == "station" || name == "wet") {
                        lines[static_cast<std::size_t>(csvHeader(lines))] = joinCsv(h);
                        c[file] = joinLines(lines);
                        return true;  // an optional column
                    }
                    break;
                }
            }
            header = joinCsv(h);
            break;
        }
    }
    c[file] = joinLines(lines);
    m.expect = "stop";
    return true;
}

// Two rows of a table whose first column is the period or level index exchanged: the index no
// longer counts up.
bool swappedIndexRows(CaseFiles& c, Random& rnd, Mutation& m) {
    static const std::vector<std::string> indexColumns = {"imper_4b", "imper_4c", "imper_4d", "imper_4e1",
                                                          "lev"};
    std::vector<std::pair<std::string, std::size_t>> hits;  // file, line of the header
    for (const std::string& f : c.keywordFiles()) {
        const auto lines = splitLines(c[f]);
        for (std::size_t i = 0; i + 2 < lines.size(); ++i) {
            std::istringstream s(lines[i]);
            std::string first;
            s >> first;
            if (std::find(indexColumns.begin(), indexColumns.end(), lower(first)) != indexColumns.end() &&
                lines[i].find('=') == std::string::npos)
                hits.emplace_back(f, i);
        }
    }
    if (hits.empty()) return false;
    const auto& [file, header] = rnd.pick(hits);
    auto lines = splitLines(c[file]);
    const auto isRow = [&](std::size_t i) {
        std::istringstream s(lines[i]);
        int index = 0;
        return static_cast<bool>(s >> index);
    };
    if (!isRow(header + 1) || !isRow(header + 2)) return false;
    std::swap(lines[header + 1], lines[header + 2]);
    c[file] = joinLines(lines);
    m.expect = "stop";
    m.what = file + ": rows 1 and 2 of the table at line " + std::to_string(header + 1) + " swapped";
    return true;
}

// --- allowed but extreme inputs: the run may end in any way, but cleanly

bool inRange(CaseFiles& c, Random& rnd, Mutation& m) {
    struct Hit {
        std::string file;
        const Range* range;
    };
    std::vector<Hit> hits;
    for (const std::string& f : c.keywordFiles()) {
        const auto lines = splitLines(c[f]);
        for (const Range& r : ranges())
            if (findKeyword(lines, r.keyword) >= 0) hits.push_back({f, &r});
    }
    if (hits.empty()) return false;
    const Hit& h = rnd.pick(hits);
    const Range& r = *h.range;
    double value = r.min;
    // Each limit has a chance of one in four; the other half of the draws gives a value between
    // them.
    switch (rnd.below(4)) {
        case 0:
            value = r.min;
            break;
        case 1:
            value = r.max;
            break;
        default: {
            // Spread over the decades of a wide positive range, evenly otherwise.
            const double u = static_cast<double>(rnd.below(1000001)) / 1.0e6;
            // For cofgen3, from 0.01 to 10000, u = 0.5 gives 10 rather than about 5000, so small
            // values are tried as often as large ones. The first test also keeps a minimum of 0
            // out of the division.
            if (r.min > 0.0 && r.max / r.min > 100.0)
                value = r.min * std::pow(r.max / r.min, u);
            else
                value = r.min + u * (r.max - r.min);
        }
    }
    c[h.file] = setValue(c[h.file], r.keyword, number(value, r.integer));
    // Adds to the description instead of replacing it, as mutate() may call this several times for
    // one case.
    m.what += (m.what.empty() ? "" : "; ") + h.file + ": " + r.keyword + " = " + number(value, r.integer) +
              " (within its range)";
    return true;
}

bool extremeWeather(CaseFiles& c, Random& rnd, Mutation& m) {
    auto rows = simulatedRows(c);
    if (rows.empty() || c.has("realr.016")) return false;  // the sub-day file would no longer match
    const int days = 1 + static_cast<int>(rnd.below(5));
    for (int k = 0; k < days; ++k) {
        auto [file, row] = rnd.pick(rows);
        static const std::vector<std::pair<std::string, std::vector<std::string>>> fields = {
            {"rain", {"1000.0", "500.0", "0.0", "250.0"}},  // mm
            {"etref", {"0.0", "100.0", "20.0"}},            // mm
            {"rad", {"0.0", "5000000.0", "40000.0"}},       // kJ/m2
            {"hum", {"0.0", "10.0", "5.0"}},                // kPa
            {"wind", {"0.0", "50.0"}},                      // m/s
        };
        const auto& [column, values] = rnd.pick(fields);
        const std::string value = rnd.pick(values);
        setWeatherValue(c[file], file, row, column, value);
        m.what += (m.what.empty() ? "" : "; ") + file + ": " + column + " of " + std::to_string(row.dd) +
                  "/" + std::to_string(row.mm) + " set to " + value;
    }
    return true;
}

// Forms of the CSV weather file that its reader accepts: the columns in another order, blanks
// around the fields, signs and exponents, optional columns, missing values, fewer rows outside
// the period. The run may end in any way, but as the check said.
bool csvForms(CaseFiles& c, Random& rnd, Mutation& m) {
    const auto rows = csvRows(c, false);
    if (rows.size() < 3) return false;
    const std::string file = c.csvWeatherFile();
    auto lines = splitLines(c[file]);
    const std::size_t header = static_cast<std::size_t>(csvHeader(lines));
    const auto eachLine = [&](auto change) {
        for (std::size_t i = header; i < lines.size(); ++i)
            if (!csvSkipped(lines[i])) {
                auto f = csvFields(lines[i]);
                change(f, i == header);
                lines[i] = joinCsv(f);
            }
    };
    std::string note;
    switch (rnd.below(6)) {
        case 0: {
            // The same permutation of the fields of every line.
            const std::size_t n = csvFields(lines[header]).size();
            std::vector<std::size_t> order(n);
            for (std::size_t k = 0; k < n; ++k) order[k] = k;
            for (std::size_t k = n - 1; k > 0; --k) std::swap(order[k], order[rnd.below(k + 1)]);
            eachLine([&](std::vector<std::string>& f, bool) {
                if (f.size() != n) return;
                std::vector<std::string> g(n);
                for (std::size_t k = 0; k < n; ++k) g[k] = f[order[k]];
                f = g;
            });
            note = "columns in another order";
            break;
        }
        case 1: {
            const std::size_t k = rnd.below(csvFields(lines[header]).size());
            eachLine([&](std::vector<std::string>& f, bool) {
                if (k < f.size()) f[k] = "  " + f[k] + "\t ";
            });
            note = "blanks around column " + std::to_string(k + 1);
            break;
        }
        case 2: {
            const std::string column = rnd.pick(std::vector<std::string>{"station", "wet"});
            eachLine([&](std::vector<std::string>& f, bool isHeader) {
                f.push_back(isHeader ? column : column == "wet" ? "0.5" : "DeBilt");
            });
            note = "a column " + column + " added";
            break;
        }
        case 3: {
            // A value written with a sign or an exponent in some rows.
            const std::string column = rnd.pick(std::vector<std::string>{"rad", "rain", "etref", "wind"});
            const int k = csvColumn(lines, column);
            if (k < 0) return false;
            for (int n = 0; n < 10; ++n) {
                const WeatherRow& r = rnd.pick(rows);
                auto f = csvFields(lines[static_cast<std::size_t>(r.line)]);
                std::string& v = f[static_cast<std::size_t>(k)];
                if (v.empty() || v == "-") continue;
                char e[64];
                std::snprintf(e, sizeof e, "%.6e", std::atof(v.c_str()));
                v = rnd.chance(50) ? "+" + v : std::string(e);
                lines[static_cast<std::size_t>(r.line)] = joinCsv(f);
            }
            note = column + " with signs and exponents";
            break;
        }
        case 4: {
            // Missing values of a column on a few days (stopping the run or not, by its use).
            const std::string column =
                rnd.pick(std::vector<std::string>{"rad", "tmin", "tmax", "hum", "wind"});
            const int k = csvColumn(lines, column);
            if (k < 0) return false;
            const auto simulated = simulatedRows(c);
            for (int n = 0; n < 3 && !simulated.empty(); ++n) {
                const WeatherRow& r = rnd.pick(simulated).second;
                auto f = csvFields(lines[static_cast<std::size_t>(r.line)]);
                f[static_cast<std::size_t>(k)] = rnd.chance(50) ? "" : "-";
                lines[static_cast<std::size_t>(r.line)] = joinCsv(f);
            }
            note = "missing values of " + column;
            break;
        }
        default: {
            // The rows before the period's first day or after its last day cut away.
            const auto [first, last] = period(c);
            const bool before = rnd.chance(50);
            std::vector<std::string> kept;
            std::size_t cut = 0;
            for (std::size_t i = 0; i < lines.size(); ++i) {
                const auto at = std::find_if(rows.begin(), rows.end(), [&](const WeatherRow& r) {
                    return r.line == static_cast<int>(i);
                });
                if (at != rows.end()) {
                    const long key = Date{at->dd, at->mm, at->yyyy}.key();
                    if (before ? key < first.key() : key > last.key()) {
                        ++cut;
                        continue;
                    }
                }
                kept.push_back(lines[i]);
            }
            lines = kept;
            note = std::to_string(cut) + " rows " + (before ? "before" : "after") + " the period removed";
            break;
        }
    }
    c[file] = joinLines(lines);
    m.what += (m.what.empty() ? "" : "; ") + file + ": " + note;
    return true;
}

// --- inputs of any kind

const std::vector<std::string>& extremes() {
    // Mixes the limits of 32-bit integers, numbers near the ends of the double range, a Fortran
    // exponent with d, and texts that are no number at all. Some are valid for some keywords, so
    // no stop can be promised.
    static const std::vector<std::string> e = {
        "0",    "-0",      "1e308",      "-1e308",    "1e-308", "2147483647", "-2147483648", "99999999999",
        "-1",   "1e10",    "-1e10",      "0.0000001", "nan",    "inf",        "-",           "1.0d300",
        "3*",   "''",      "1.5e-45",    "4.9e-324",  "1e-9",   "100000000",  "0.5",         "500",
        "1000", "-5000.0", "-1000000.0", "1e6",       ".",      "+",          "1-jan-2016",  "'abc'"};
    return e;
}

const std::vector<std::string>& brokenDates() {
    // Besides impossible dates (2017 is no leap year) and wrong forms, the list has real dates
    // such as 1-mar-2016, which can upset the order of a list or its fit to the period.
    static const std::vector<std::string> d = {"31-feb-2016", "0-jan-2016", "32-dec-2016",      "29-feb-2017",
                                               "1-xyz-2016",  "2016-13-01", "1-jan-99999",      "1-jan-0",
                                               "31-dec-2015", "1-jan-2018", "1-jan-2016 25:00", "1-mar-2016"};
    return d;
}

bool isNumberStart(char ch) {
    return (ch >= '0' && ch <= '9') || ch == '-' || ch == '.';
}

// Positions and lengths of the number tokens of a text.
std::vector<std::pair<std::size_t, std::size_t>> numberTokens(const std::string& text) {
    std::vector<std::pair<std::size_t, std::size_t>> tokens;
    bool comment = false;
    for (std::size_t i = 0; i < text.size();) {
        const char ch = text[i];
        if (ch == '\n') comment = false;
        // A star opens a comment only in the first column, because elsewhere it is a repeat count
        // as in "40*-120.0". An exclamation mark does so anywhere, and the newline test above ends
        // the comment.
        if (ch == '!' || (ch == '*' && (i == 0 || text[i - 1] == '\n'))) comment = true;
        // The character before must be a separator, so digits inside names such as cofgen1 or
        // real.016 are not taken for numbers.
        const bool start = !comment && isNumberStart(ch) &&
                           (i == 0 || std::string(" =\t,").find(text[i - 1]) != std::string::npos);
        if (!start) {
            ++i;
            continue;
        }
        // The token runs on to the next separator, so "1-nov-2016" and "20*-80.0" are single
        // tokens. The search for dates in randomMutation relies on this.
        std::size_t j = i;
        while (j < text.size() && std::string(" \t\n\r,").find(text[j]) == std::string::npos) ++j;
        tokens.emplace_back(i, j - i);
        // Continues behind the token. The first character is no separator, so j is larger than i
        // and the loop moves forward.
        i = j;
    }
    return tokens;
}

void randomMutation(CaseFiles& c, Random& rnd, Mutation& m) {
    const std::vector<std::string> names = c.names();
    const std::string file = rnd.pick(names);
    std::string& text = c[file];
    std::string note;
    switch (rnd.below(10)) {
        case 9: {  // the line ends of the file changed
            const int kind = static_cast<int>(rnd.below(3));
            std::string out;
            for (char ch : text) {
                if (ch == '\n')
                    out += kind == 0 ? "\r\n" : kind == 1 ? "\r" : "\n\r";
                else
                    out += ch;
            }
            text = out;
            note = kind == 0 ? "CR LF line ends" : kind == 1 ? "CR line ends" : "LF CR line ends";
            break;
        }
        case 0: {  // a byte changed
            if (text.empty()) break;
            const std::size_t at = rnd.below(text.size());
            static const std::string bytes = " \t\r\n-.*!'=,0123456789eEdD+/:;\"abz";
            const char b =
                rnd.chance(80) ? bytes[rnd.below(bytes.size())] : static_cast<char>(rnd.below(256));
            text[at] = b;
            note = "byte " + std::to_string(at) + " set to " + std::to_string(static_cast<unsigned char>(b));
            break;
        }
        case 1: {  // a line deleted
            auto lines = splitLines(text);
            if (lines.empty()) break;
            const std::size_t at = rnd.below(lines.size());
            lines.erase(lines.begin() + static_cast<long>(at));
            text = joinLines(lines);
            note = "line " + std::to_string(at + 1) + " deleted";
            break;
        }
        case 2: {  // a line repeated
            auto lines = splitLines(text);
            if (lines.empty()) break;
            const std::size_t at = rnd.below(lines.size());
            lines.insert(lines.begin() + static_cast<long>(at), lines[at]);
            text = joinLines(lines);
            note = "line " + std::to_string(at + 1) + " repeated";
            break;
        }
        case 3: {  // two lines swapped
            auto lines = splitLines(text);
            if (lines.size() < 2) break;
            const std::size_t at = rnd.below(lines.size() - 1);
            std::swap(lines[at], lines[at + 1]);
            text = joinLines(lines);
            note = "lines " + std::to_string(at + 1) + " and " + std::to_string(at + 2) + " swapped";
            break;
        }
        case 4: {  // the file cut short
            const std::size_t at = rnd.below(text.size() + 1);
            text.resize(at);
            note = "cut at byte " + std::to_string(at);
            break;
        }
        case 5:
        case 6: {  // a number replaced by an extreme or wrong value
            const auto tokens = numberTokens(text);
            if (tokens.empty()) break;
            const auto [at, len] = rnd.pick(tokens);
            const std::string value = rnd.pick(extremes());
            note = "number '" + text.substr(at, len) + "' at byte " + std::to_string(at) + " set to " + value;
            text.replace(at, len, value);
            break;
        }
        case 7: {  // a date broken
            std::vector<std::pair<std::size_t, std::size_t>> dates;
            for (const auto& [at, len] : numberTokens(text)) {
                const std::string t = text.substr(at, len);
                if (std::count(t.begin(), t.end(), '-') == 2 &&
                    std::isalpha(static_cast<unsigned char>(t.back())) == 0)
                    dates.emplace_back(at, len);
            }
            if (dates.empty()) break;
            const auto [at, len] = rnd.pick(dates);
            const std::string value = rnd.pick(brokenDates());
            note = "date '" + text.substr(at, len) + "' set to " + value;
            text.replace(at, len, value);
            break;
        }
        default: {  // a whole keyword value replaced by a list or by nothing
            const auto lines = splitLines(text);
            std::vector<std::string> keys;
            for (const auto& l : lines)
                if (!keywordOf(l).empty()) keys.push_back(keywordOf(l));
            if (keys.empty()) break;
            const std::string key = rnd.pick(keys);
            static const std::vector<std::string> values = {"",        "1 2 3", "500*1.0", "70*'x'",
                                                            "'a' 'b'", "-",     "1,,2"};
            const std::string value = rnd.pick(values);
            text = setValue(text, key, value);
            note = key + " = " + value;
            break;
        }
    }
    if (!note.empty()) m.what += (m.what.empty() ? "" : "; ") + file + ": " + note;
}

Mutation mutate(CaseFiles& c, std::uint64_t seed) {
    Random rnd(seed);
    Mutation m;
    if (rnd.chance(35)) {
        using Refused = bool (*)(CaseFiles&, Random&, Mutation&);
        const std::vector<Refused> refused = {
            outOfRange,       missingKeyword, residualEqualsSaturated, contradictingSettings,
            badWeather,       badSubDayRain,  wrongSubRunCount,        missingValue,
            substituteNumber, missingWeather, swappedIndexRows,        badCsvRow};
        // Try the kinds from a random one on until one applies to this case.
        const std::size_t first = rnd.below(refused.size());
        for (std::size_t k = 0; k < refused.size(); ++k)
            if (refused[(first + k) % refused.size()](c, rnd, m)) return m;
    }
    if (rnd.chance(45)) {
        // One to three allowed values at the edges of the model.
        const int count = 1 + static_cast<int>(rnd.below(3));
        for (int k = 0; k < count; ++k)
            if (!(rnd.chance(70)                          ? inRange(c, rnd, m)
                  : rnd.chance(50) && csvForms(c, rnd, m) ? true
                                                          : extremeWeather(c, rnd, m)))
                inRange(c, rnd, m);
        if (!m.what.empty()) return m;
    }
    const int count = 1 + static_cast<int>(rnd.below(3));
    for (int k = 0; k < count; ++k) randomMutation(c, rnd, m);
    if (m.what.empty()) m.what = "unchanged";
    return m;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string usage =
        "usage: case_mutator seeds EXAMPLE_DIR OUT_DIR | case_mutator mutate SEED_DIR OUT_DIR NUMBER\n";
    if (argc == 4 && std::string(argv[1]) == "seeds") {
        writeSeeds(argv[2], argv[3]);
        return 0;
    }
    if (argc == 5 && std::string(argv[1]) == "mutate") {
        CaseFiles c(argv[2]);
        const Mutation m = mutate(c, std::stoull(argv[4]));
        c.write(argv[3]);
        // One printable line: the description may quote bytes that a mutation wrote.
        std::string what = m.what;
        for (char& ch : what)
            if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) ch = '?';
        std::cout << m.expect << "|" << what << "\n";
        return 0;
    }
    std::cerr << usage;
    return 2;
}
