/*
 * Turns the text output files of a run into rows of trimmed field texts, cut by the field widths
 * of a layout. readTable picks the reader by the layout's form: the balance report goes through
 * readReport, state blocks are handed on to readStateBlocks, and the rest runs through readRows,
 * whose sink collects the rows. In readRows a row can wait in two places, one for initial profiles
 * and one for merging lines of the same day, so it reaches the sink later than its line is read.
 * Tables keep pointers into the layout, which must outlive them.
 */
#include "export/output_tables.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>

#include "core/dates.hpp"
#include "export/state_blocks.hpp"

namespace orvan::exporting {

namespace {

std::string trim(const std::string& s) {
    const std::size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return std::string();
    const std::size_t b = s.find_last_not_of(' ');
    return s.substr(a, b - a + 1);
}

// The whole trimmed text must be a number: stoi stops at the first foreign character, so for "12a"
// used is 2 against a size of 3 and the result is false. out has then already been set to 12; it
// is left untouched when the text is empty or stoi throws.
bool toInt(const std::string& text, int& out) {
    const std::string t = trim(text);
    if (t.empty()) return false;
    std::size_t used = 0;
    try {
        out = std::stoi(t, &used);
    } catch (const std::exception&) {
        return false;
    }
    return used == t.size();
}

// "dd/mm/yyyy" with blank-padded or zero-padded parts.
bool parseDate(const std::string& text, Date& d) {
    const std::string t = trim(text);
    const std::size_t a = t.find('/');
    const std::size_t b = a == std::string::npos ? a : t.find('/', a + 1);
    if (b == std::string::npos) return false;
    // Parts are written to d as they are read, so a date that fails halfway leaves d partly
    // filled. " 1/ 2/2003" gives day 1, month 2 and year 2003, because toInt trims each part.
    return toInt(t.substr(0, a), d.day) && toInt(t.substr(a + 1, b - a - 1), d.month) &&
           toInt(t.substr(b + 1), d.year) && d.month >= 1 && d.month <= 12 && d.day >= 1 && d.day <= 31;
}

Date fromDayNumber(int year, int daynr) {
    Date d{year, 0, 0};
    NRTODA(year, daynr, d.month, d.day);
    return d;
}

bool isDataLine(const std::string& line) {
    return !line.empty() && line[0] != '*' && line.find_first_not_of(' ') != std::string::npos;
}

std::vector<std::string> fileLines(const std::filesystem::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file, std::ios::binary);
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        lines.push_back(l);
    }
    return lines;
}

// Keeps the sub-run of the rows in step with their dates.
class SubRunTracker {
  public:
    SubRunTracker(int fixed, const SubRunCalendar& calendar) : fixed_(fixed), calendar_(calendar) {}
    // Rows must come in file order, since each date is compared with the one before. A step back
    // in date opens the next sub-run; then every later start that the date has reached is passed.
    // With laterStarts 2003-01-01 and 2004-01-01, the date 2002-12-31 gives 1, 2003-01-01 gives 2
    // and 2004-05-01 gives 3. A fixed number above 0 bypasses all this.
    int subRunOf(const Date& d) {
        if (fixed_ > 0) return fixed_;
        if (started_ && d < previous_) ++current_;
        // laterStarts begins with sub-run 2, so current_ - 1 is the index of the start of the
        // sub-run after the current one.
        while (static_cast<std::size_t>(current_ - 1) < calendar_.laterStarts.size() &&
               !(d < calendar_.laterStarts[static_cast<std::size_t>(current_ - 1)]))
            ++current_;
        previous_ = d;
        started_ = true;
        return current_;
    }

  private:
    int fixed_;
    const SubRunCalendar& calendar_;
    int current_ = 1;
    Date previous_;
    bool started_ = false;
};

std::string termName(const std::string& label) {
    std::string t;
    for (char c : trim(label)) {
        if (c == ' ') {
            if (!t.empty() && t.back() != '_') t += '_';
        } else {
            t += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return t;
}

// The whitespace-separated words of a text.
std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while ((i = text.find_first_not_of(' ', i)) != std::string::npos) {
        const std::size_t j = text.find(' ', i);
        out.push_back(text.substr(i, j == std::string::npos ? std::string::npos : j - i));
        i = j;
    }
    return out;
}

// Carries state from line to line: a Period line opens a report and fills base, section titles
// switch quantity, and the rows that follow are copies of base with their own term and value.
void readReport(Table& t, const std::vector<std::string>& lines, int fixedSubRun) {
    int reports = 0;
    ReportRow base;
    std::string quantity;
    for (const std::string& line : lines) {
        const std::size_t colon = line.find(':');
        const std::string head = trim(line.substr(0, std::min(colon, line.size())));
        if (head == "Period" && colon != std::string::npos) {
            const std::string rest = line.substr(colon + 1);
            const std::size_t until = rest.find("until");
            ++reports;
            base = ReportRow{};
            base.subRun = fixedSubRun > 0 ? fixedSubRun : reports;
            if (until != std::string::npos) {
                parseDate(rest.substr(0, until), base.start);
                parseDate(rest.substr(until + 5), base.end);
            }
            quantity = "water";
            continue;
        }
        if (reports == 0) continue;
        if (line.find("Water balance components") != std::string::npos) quantity = "water";
        if (line.find("Solute balance components") != std::string::npos) quantity = "solute";
        if (colon == std::string::npos) continue;
        auto add = [&](const std::string& q, const std::string& side, const std::string& label,
                       const std::string& value, const std::string& unit) {
            ReportRow r = base;
            r.quantity = q;
            r.side = side;
            r.term = termName(label);
            r.value = value.find('*') != std::string::npos ? std::string() : value;
            r.unit = unit;
            t.report.push_back(r);
        };
        if (head == "Depth soil profile") {
            const std::vector<std::string> w = words(line.substr(colon + 1));
            if (!w.empty()) add("profile", "", "depth", w[0], "cm");
            continue;
        }
        if (head == "Final" || head == "Initial" || head == "Change") {
            const std::vector<std::string> w = words(line.substr(colon + 1));
            if (!w.empty()) add("water", "storage", head, w[0], "cm");
            if (w.size() >= 3) add("solute", "storage", head, w[2], "mg/cm2");
            continue;
        }
        // Balance rows: one or two "label : value" pairs; the Out column starts at column 30.
        std::size_t from = 0;
        // Each round takes one pair and leaves from just behind its value, where the label of a
        // second pair begins. For "Rain : 50.10   Runoff : 2.00" the first round adds rain with
        // 50.10 and the second adds runoff with 2.00.
        for (std::size_t c = colon; c != std::string::npos; c = line.find(':', c + 1)) {
            const std::string label = line.substr(from, c - from);
            const std::size_t labelAt = line.find_first_not_of(' ', from);
            const std::size_t valueAt = line.find_first_not_of(' ', c + 1);
            if (valueAt == std::string::npos) break;
            std::size_t valueEnd = line.find(' ', valueAt);
            if (valueEnd == std::string::npos) valueEnd = line.size();
            // labelAt counts from 0, so adding 1 gives the column; a label whose first letter is
            // at index 29 or further is on the out side.
            const std::string side = labelAt != std::string::npos && labelAt + 1 >= 30 ? "out" : "in";
            add(quantity, side, label, line.substr(valueAt, valueEnd - valueAt),
                quantity == "solute" ? "mg/cm2" : "cm");
            from = valueEnd;
        }
    }
}

// Keeps the columns of the line forms the file holds (a file of a simple crop has no dry
// matter columns).
void keepColumnsOf(Table& t, const std::vector<const void*>& formsSeen) {
    std::vector<const Field*> kept;
    for (const LineVariant& v : t.layout->variants) {
        if (std::find(formsSeen.begin(), formsSeen.end(), static_cast<const void*>(&v)) == formsSeen.end())
            continue;
        for (const Field& f : v.fields) {
            if (f.role != FieldRole::Value && f.role != FieldRole::Text) continue;
            if (std::none_of(kept.begin(), kept.end(), [&](const Field* k) { return k->name == f.name; }))
                kept.push_back(&f);
        }
    }
    // Holds the old index of each kept column: of columns a, b and c with a and c kept, it is 0
    // and 2. It has to be worked out before valueFields is replaced below, since the row values
    // still follow the old order.
    std::vector<std::size_t> from;
    for (const Field* k : kept)
        for (std::size_t i = 0; i < t.valueFields.size(); ++i)
            if (t.valueFields[i]->name == k->name) from.push_back(i);
    for (Row& r : t.rows) {
        std::vector<std::string> values;
        for (std::size_t i : from) values.push_back(r.values[i]);
        r.values = std::move(values);
    }
    t.valueFields = std::move(kept);
}

}  // namespace

std::string isoDate(const Date& d) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
    return buf;
}

long long dayIndex(const Date& d) {
    // Days from civil date (proleptic Gregorian), shifted so that 1 January of year 1 is 0.
    const long long y = d.month <= 2 ? d.year - 1 : d.year;
    // The year is counted from March, so January and February belong to the year before and a leap
    // day comes last. An era is a block of 400 years, or 146097 days; subtracting 399 from a
    // negative y makes the division round down instead of towards zero.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long mp = (d.month + 9) % 12;
    // The first term is the number of days before the month in a year from March: March has mp 0
    // and gives 0, April has mp 1 and gives 155 / 5 = 31.
    const long long doy = (153 * mp + 2) / 5 + d.day - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 1 January of year 1 has y 0, mp 10 and doy 306, hence the 306 taken off to make it day 0.
    return era * 146097 + doe - 306;
}

std::string fieldText(const std::string& line, std::size_t first, const Field& field) {
    if (first >= line.size()) return std::string();
    const std::string t = trim(line.substr(first, static_cast<std::size_t>(field.width)));
    if (t.find('*') != std::string::npos) return std::string();
    if (!field.missing.empty() && t == field.missing) return std::string();
    return t;
}

// Each data line goes through the same steps: choose its form, cut its fields, drop it if it has
// no date, merge it into the pending row or give it a sub-run, then emit it. emit leads to pass
// and pass to the sink, which sees the columns but an empty formsSeen, filled only after the last
// row.
Table readRows(const FileLayout& layout, const std::filesystem::path& file, int fixedSubRun,
               const SubRunCalendar& calendar, const std::vector<std::string>& depths,
               const std::function<void(const Table&, Row&&)>& sink) {
    Table t;
    t.layout = &layout;
    t.file = file;
    // The columns: the value and text fields of every line form, each name once, in order.
    const Field* repeated = nullptr;
    const auto addColumns = [&](const std::vector<Field>& fields) {
        for (const Field& f : fields) {
            if (f.role == FieldRole::Repeated) repeated = &f;
            if (f.role != FieldRole::Value && f.role != FieldRole::Text && f.role != FieldRole::Repeated)
                continue;
            // Forms that share a field name share one column, which is what lets a line of one
            // form fill in the row of another.
            const bool known = std::any_of(t.valueFields.begin(), t.valueFields.end(),
                                           [&](const Field* c) { return c->name == f.name; });
            if (!known) t.valueFields.push_back(&f);
        }
    };
    addColumns(layout.fields);
    for (const LineVariant& v : layout.variants) addColumns(v.fields);
    const auto columnOf = [&](const Field& f) {
        for (std::size_t i = 0; i < t.valueFields.size(); ++i)
            if (t.valueFields[i]->name == f.name) return i;
        return t.valueFields.size();
    };

    SubRunTracker subRuns(fixedSubRun, calendar);
    const LineVariant* byHeader = nullptr;  // the form set by the last header line
    const void* previousForm = nullptr;
    std::vector<const void*> formsSeen;
    int dataLine = 0;
    int inBlock = 0;  // profile lines so far of the current block (a blank line ends a block)
    const auto depthOf = [&](int compartment, std::string printed) {
        return compartment >= 1 && static_cast<std::size_t>(compartment) < depths.size()
                   ? depths[static_cast<std::size_t>(compartment)]
                   : printed;
    };
    // The last row read, passed on when the next one is not its completion (the other line of
    // the same day, mergeSameDate).
    std::optional<Row> pending;
    const auto pass = [&](Row&& r) {
        if (pending) sink(t, std::move(*pending));
        pending = std::move(r);
    };
    // initialProfiles: the rows of the last line, held until the next line tells whether they
    // are an initial profile (dated as the next line; the first value is then the first initial
    // temperature, not an air temperature).
    std::vector<Row> held;
    std::size_t air = t.valueFields.size();
    for (std::size_t i = 0; i < t.valueFields.size(); ++i)
        if (t.valueFields[i]->name == "air_temperature") air = i;
    const auto release = [&](const Row* next) {
        // At the end of the file next is null, so the last line is never taken for an initial
        // profile.
        const bool initial = next && !held.empty() && held.front().date == next->date;
        for (Row& h : held) {
            if (initial) {
                h.initial = true;
                if (air < h.values.size()) h.values[air].clear();
            }
            pass(std::move(h));
        }
        held.clear();
    };
    const auto emit = [&](Row&& r) {
        if (!layout.initialProfiles) return pass(std::move(r));
        if (!held.empty() && held.front().line != r.line) release(&r);
        held.push_back(std::move(r));
    };
    std::ifstream in(file, std::ios::binary);
    for (std::string raw; std::getline(in, raw);) {
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        if (raw.find_first_not_of(' ') == std::string::npos) inBlock = 0;
        if (!raw.empty() && raw[0] == '*') {
            for (const LineVariant& v : layout.variants)
                if (!v.header.empty() && raw.rfind(v.header, 0) == 0) byHeader = &v;
            continue;
        }
        if (!isDataLine(raw)) continue;
        // The fields of this line.
        const std::vector<Field>* fields = &layout.fields;
        std::size_t skip = layout.linePrefix.size();
        const void* form = &layout;
        if (!layout.variants.empty()) {
            fields = nullptr;
            // A prefix on the line itself outranks the last header, and if several prefixes fit,
            // the last variant in the layout wins.
            for (const LineVariant& v : layout.variants)
                if (!v.prefix.empty() && raw.rfind(v.prefix, 0) == 0) {
                    fields = &v.fields;
                    skip = v.prefix.size();
                    form = &v;
                }
            if (!fields && byHeader) {
                fields = &byHeader->fields;
                form = byHeader;
            }
            if (!fields) continue;
        } else if (!layout.linePrefix.empty() && raw.rfind(layout.linePrefix, 0) != 0) {
            continue;
        }
        const std::string line = raw.substr(skip);
        Row row;
        // Counted before the date is checked, so lines dropped below for want of a date still use
        // up a number.
        row.line = ++dataLine;
        row.values.assign(t.valueFields.size(), std::string());
        int year = 0, daynr = 0;
        bool dated = false;
        std::size_t at = 0;
        for (const Field& f : *fields) {
            // The offset stays at the start of the repeated part, where the loop further down goes
            // on; fields listed after it are not read.
            if (f.role == FieldRole::Repeated) break;
            const std::string text =
                at < line.size() ? line.substr(at, static_cast<std::size_t>(f.width)) : "";
            switch (f.role) {
                case FieldRole::Date:
                    dated = parseDate(text, row.date);
                    break;
                case FieldRole::Year:
                    toInt(text, year);
                    break;
                case FieldRole::DayNumber:
                    // The Year field must come before the day number in the layout, as year is
                    // still 0 otherwise and the line counts as undated.
                    dated = toInt(text, daynr) && year > 0 && daynr >= 1 && daynr <= 366;
                    break;
                case FieldRole::Depth:
                    row.depth = fieldText(line, at, f);
                    break;
                case FieldRole::Value:
                case FieldRole::Text:
                    row.values[columnOf(f)] = fieldText(line, at, f);
                    break;
                default:
                    break;
            }
            at += static_cast<std::size_t>(f.width);
        }
        if (year > 0 && daynr > 0) row.date = fromDayNumber(year, daynr);
        if (!dated) continue;  // not a line of the layout
        if (std::find(formsSeen.begin(), formsSeen.end(), form) == formsSeen.end()) formsSeen.push_back(form);
        // Two lines of one form on the same day stay separate rows; only a change of form merges.
        // The merged line takes no sub-run of its own, as the pending row already has one for that
        // date.
        if (layout.mergeSameDate && pending && pending->date == row.date && form != previousForm) {
            // The other line of the same day completes its row.
            Row& last = *pending;
            for (std::size_t i = 0; i < row.values.size(); ++i)
                if (!row.values[i].empty()) last.values[i] = row.values[i];
            previousForm = form;
            continue;
        }
        previousForm = form;
        row.subRun = subRuns.subRunOf(row.date);
        if (layout.form == FileForm::Profile) {
            row.compartment = ++inBlock;
            row.depth = depthOf(row.compartment, row.depth);
        }
        if (!repeated || fields != &layout.fields) {
            emit(std::move(row));
            continue;
        }
        // One row per value of the rest of the line.
        const std::size_t column = columnOf(*repeated);
        // The offset goes on from the end of the leading fields. With repeatFirst 1 and repeatStep
        // 1 the values belong to compartments 1, 2, 3 and so on; a last piece shorter than the
        // width still makes a row.
        for (int k = 0; at < line.size(); ++k, at += static_cast<std::size_t>(repeated->width)) {
            Row r = row;
            r.compartment = layout.repeatFirst + k * layout.repeatStep;
            r.depth = depthOf(r.compartment, r.depth);
            r.values[column] = fieldText(line, at, *repeated);
            emit(std::move(r));
        }
    }
    // The order matters: release moves the held rows through pass, and the last of them ends up in
    // pending, which is handed over after it.
    release(nullptr);
    if (pending) sink(t, std::move(*pending));
    t.formsSeen = std::move(formsSeen);
    return t;
}

Table readTable(const FileLayout& layout, const std::filesystem::path& file, int fixedSubRun,
                const SubRunCalendar& calendar, const std::vector<std::string>& depths) {
    if (layout.form == FileForm::Report) {
        Table t;
        t.layout = &layout;
        t.file = file;
        readReport(t, fileLines(file), fixedSubRun);
        return t;
    }
    if (layout.form == FileForm::StateBlocks) return readStateBlocks(layout, file, calendar, depths);
    std::vector<Row> rows;
    Table t = readRows(layout, file, fixedSubRun, calendar, depths,
                       [&](const Table&, Row&& r) { rows.push_back(std::move(r)); });
    t.rows = std::move(rows);
    // The forms in use are known only once the whole file is read, so the columns can be pruned
    // here, with all rows at hand, but not while readRows is passing rows on.
    if (!layout.variants.empty()) keepColumnsOf(t, t.formsSeen);
    return t;
}

}  // namespace orvan::exporting
