/*
 * Writes the state a run carries over to a text file and reads it back to start another run. One
 * list of named fields per group (soil, heat, solutes) drives both directions, so writer and
 * reader cannot differ in names or lengths. Reading comes in two stages: the whole file is first
 * parsed and compared with the current profile, then the restore functions copy the records into
 * the simulation group by group. A file without the header text is taken as a plain list of heads,
 * and for it the restore functions change nothing.
 */
#include "soil/state_file.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <sstream>
#include <string_view>

#include "core/crop_calendar.hpp"
#include "core/dates.hpp"
#include "datafile/messages.hpp"
#include "datafile/units.hpp"
#include "model/simulation.hpp"
#include "textfmt/fixed_format.hpp"

namespace orvan {

namespace {

// The reader tells a full state file from a plain list of heads by this text alone. If it is
// changed, files written earlier are read as plain lists and stop at their first record name.
constexpr std::string_view kMagic = "* ORVAN soil state";

// Declared as not returning, and callers rely on it: several use an iterator or a value straight
// after the check that calls this.
[[noreturn]] void fail(Simulation& sim, const std::string& fileName, const std::string& why) {
    datafile::FATALERR(sim.io, "Restart", "initial state file " + fileName + ": " + why);
}

// The shortest text that reads back as the same double.
std::string exact(double v) {
    // The shortest form of a double takes at most 24 characters, as in -2.2250738585072014e-308,
    // so the conversion cannot run out of room.
    std::array<char, 32> buffer{};
    const auto r = std::to_chars(buffer.data(), buffer.data() + buffer.size(), v);
    return std::string(buffer.data(), r.ptr);
}

// The whole token must be consumed, so "1.5x" is refused. A leading plus is removed first because
// from_chars does not accept one. The texts "inf" and "nan" do pass, which is why the caller tests
// for finite values as well.
bool parseNumber(std::string_view s, double& v) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// The pieces are views into the line, valid only until the next line is read into the same string;
// whatever must last longer has to be copied.
std::vector<std::string_view> tokens(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (true) {
        i = line.find_first_not_of(" \t\r", i);
        if (i == std::string_view::npos) return out;
        const std::size_t end = std::min(line.find_first_of(" \t\r", i), line.size());
        out.push_back(line.substr(i, end - i));
        i = end;
    }
}

// One list of the carried state serves both directions: the writer copies each field into a
// record, the reader copies the record back into the field.
class Fields {
  public:
    // Keeps references only, so the simulation and the saved state must outlive this object.
    Fields(Simulation& sim, SavedState& saved, bool reading) : sim_(sim), saved_(saved), reading_(reading) {}

    // Compartments count from 1 and element 0 is left out, so the vector needs at least count + 1
    // elements; the first value of the record belongs to compartment 1.
    void nodes(const char* name, std::vector<double>& v, int count) { exchange(name, v.data() + 1, count); }
    void scalar(const char* name, double& v) { exchange(name, &v, 1); }
    // Goes through a double, which holds every 32-bit int exactly. When writing, the field simply
    // gets its own value back.
    void integer(const char* name, int& v) {
        double d = v;
        exchange(name, &d, 1);
        v = static_cast<int>(std::lround(d));
    }
    void flag(const char* name, bool& v) {
        int i = v ? 1 : 0;
        integer(name, i);
        v = i != 0;
    }
    // The temporary list starts at 0 while the field starts at 1, hence the shift by one on the
    // way out and on the way back.
    void integers(const char* name, std::vector<int>& v, int count) {
        std::vector<double> d(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) d[static_cast<std::size_t>(i)] = v[static_cast<std::size_t>(i + 1)];
        exchange(name, d.data(), count);
        for (int i = 0; i < count; ++i)
            v[static_cast<std::size_t>(i + 1)] =
                static_cast<int>(std::lround(d[static_cast<std::size_t>(i)]));
    }

  private:
    // Writing appends a copy of the values under the name. Reading looks the record up by name, so
    // the order of records in the file does not matter, and of two records with the same name the
    // first counts.
    void exchange(const char* name, double* values, int count) {
        if (!reading_) {
            saved_.records.emplace_back(name, std::vector<double>(values, values + count));
            return;
        }
        const auto it = std::find_if(saved_.records.begin(), saved_.records.end(),
                                     [&](const auto& r) { return r.first == name; });
        if (it == saved_.records.end()) fail(sim_, saved_.fileName, std::string("holds no record ") + name);
        // Must come before the copy below, which writes as many values as the record holds into a
        // field sized for the current profile.
        if (static_cast<int>(it->second.size()) != count)
            fail(sim_, saved_.fileName,
                 std::string("record ") + name + " holds " + std::to_string(it->second.size()) + " values, " +
                     std::to_string(count) + " expected");
        std::copy(it->second.begin(), it->second.end(), values);
    }

    Simulation& sim_;
    SavedState& saved_;
    bool reading_;
};

// The names given here are the keys in the file: renaming one, or adding a field, makes state
// files written before fail on reading. Lengths come from the profile of the current run, so the
// profile must be set up first.
void soilFields(Fields& f, Simulation& sim) {
    const int n = sim.soil.profile.numnod;
    soil::SoilWaterState& s = sim.soil.water;
    for (auto [name, values] : {std::pair{"H", &s.H},
                                {"THETA", &s.THETA},
                                {"HPREV", &s.HPREV},
                                {"THPREV", &s.THPREV},
                                {"CAP", &s.CAP},
                                {"KC", &s.KC},
                                {"RESWC", &s.RESWC},
                                {"SATWC", &s.SATWC},
                                {"ALPHAC", &s.ALPHAC},
                                {"FMOB", &s.FMOB},
                                {"DTHIMM", &s.DTHIMM},
                                {"QCRIN", &s.QCRIN}})
        f.nodes(name, *values, n);
    f.integers("BRANCH", s.BRANCH, n);
    // Values at the interfaces between compartments, top and bottom included, so there is one more
    // than there are compartments.
    f.nodes("KMEAN", s.KMEAN, n + 1);
    f.nodes("QFLUX", s.QFLUX, n + 1);
    f.scalar("QBOT", s.QBOT);
    f.scalar("POND", s.POND);
    f.scalar("GWL", s.GWL);
    // Each element becomes a record of its own, GWLHISTORY1 onward. The temporary name lives until
    // the call ends, and the writer stores a copy of it.
    for (std::size_t k = 0; k < s.gwlHistory.size(); ++k)
        f.scalar(("GWLHISTORY" + std::to_string(k + 1)).c_str(), s.gwlHistory[k]);
    f.scalar("EVAMAX", s.EVAMAX);
    f.scalar("storage", s.storage);
    f.scalar("storagePrevious", s.storagePrevious);
    f.scalar("crackStorage", s.crackStorage);
    f.scalar("crackStoragePrevious", s.crackStoragePrevious);

    soil::SoilTaskState& task = sim.soil.task;
    soil::TopBoundaryState& top = task.top;
    f.integer("top.topType", top.topType);
    f.scalar("top.HSURF", top.HSURF);
    f.integer("top.pondedEvaporation", top.pondedEvaporation);
    f.integer("top.allSaturated", top.allSaturated);
    f.scalar("top.qtopPrevious", top.qtopPrevious);
    // The prefix in the file differs from the place of the member: these three belong to the top
    // boundary state.
    f.integer("evaporation.daysSinceWetting", top.daysSinceWetting);
    f.scalar("evaporation.cumulativePotential", top.cumulativePotential);
    f.scalar("evaporation.cumulativeActual", top.cumulativeActual);
    soil::GroundwaterState& g = task.groundwater;
    f.integer("groundwater.saturatedIndex", g.saturatedIndex);
    f.integer("groundwater.PERCHED", g.PERCHED);
    f.integer("groundwater.perchedTop", g.perchedTop);
    f.scalar("groundwater.perchedLevel", g.perchedLevel);
    soil::CrackTerms& c = task.cracks;
    f.scalar("cracks.areaFraction", c.areaFraction);
    f.scalar("cracks.surfaceToCracks", c.surfaceToCracks);
    f.scalar("cracks.totalInflow", c.totalInflow);
    f.scalar("cracks.bypassFlow", c.bypassFlow);
    f.scalar("cracks.crackLevel", c.crackLevel);
    f.scalar("cracks.crackBottom", c.crackBottom);
    soil::SolverWork& w = task.solver;
    // Stored as 0 or 1 together with the solver arrays that follow, so that flag and arrays come
    // back from the same moment.
    f.flag("solver.slopesKnown", w.slopesKnown);
    f.nodes("solver.dkdh", w.dkdhStart, n);
    f.nodes("solver.mualemTerm", w.mualemTerm, n);
    f.nodes("solver.shapeTerm", w.shapeTerm, n);
    f.scalar("solver.qbotLinear", w.qbotLinear);
}

void heatFields(Fields& f, Simulation& sim) {
    f.nodes("TSOIL", sim.heat.TSOIL, sim.soil.profile.numnod);
}

void soluteFields(Fields& f, Simulation& sim) {
    const int n = sim.soil.profile.numnod;
    solute_heat::SoluteState& s = sim.solute;
    for (auto [name, values] :
         {std::pair{"CML", &s.CML}, {"CIM", &s.CIM}, {"SOLAMT", &s.SOLAMT}, {"SOLAMTIM", &s.SOLAMTIM}})
        f.nodes(name, *values, n);
    for (auto [name, value] : {std::pair{"PONDSOL", &s.PONDSOL},
                               {"PONDCONC", &s.PONDCONC},
                               {"CRACKCONC", &s.CRACKCONC},
                               {"CRACKEXCH", &s.CRACKEXCH},
                               {"CRACKINWATER", &s.CRACKINWATER},
                               {"CRACKINCONC", &s.CRACKINCONC},
                               {"CGROUND", &s.CGROUND},
                               {"DTSOLU", &s.DTSOLU},
                               {"SAMAQ", &s.SAMAQ},
                               {"SAMCRA", &s.SAMCRA}})
        f.scalar(name, *value);
}

// Lets a restore function test for one typical record of its group and report that the whole
// process is absent, instead of naming a single missing record.
bool holds(const SavedState& saved, std::string_view name) {
    return std::any_of(saved.records.begin(), saved.records.end(),
                       [&](const auto& r) { return r.first == name; });
}

// The field lists take a Fields object that can also append records and therefore needs a
// modifiable state; the copy keeps the caller's state const.
void restore(Simulation& sim, const SavedState& saved, void (*fields)(Fields&, Simulation&)) {
    SavedState copy = saved;  // the reader only takes from it
    Fields f(sim, copy, true);
    fields(f, sim);
}

// Information for the reader of the file only: both forms start with an asterisk, so the line is
// skipped when the state is read back.
std::string cropLine(const Simulation& sim) {
    const RunState& r = sim.run;
    // The tests on crop and sub-run number come before the calendar lookup below, which uses both
    // as indices.
    if (r.CROPFLAG != 2 || r.ICROP < 1 || r.IRUN < 1 || r.IRUN > r.subRunSlots())
        return "* crop at the end: none";
    return "* crop at the end: " + r.calendar.crop(r.IRUN, r.ICROP).cropFile +
           ", growing; not carried: a run starting from this state follows its own crop calendar";
}

}  // namespace

// The sub-run number is held between 1 and the number of slots, so a name can be formed even when
// the counter stands outside that range; IRUN = 0 gives the name of sub-run 1.
std::string stateFileName(const Simulation& sim) {
    const RunState& r = sim.run;
    const int irun = std::clamp(r.IRUN, 1, r.subRunSlots());
    return std::string(textfmt::trimRight(r.key.path)) +
           std::string(textfmt::trimRight(r.key.outfil[static_cast<std::size_t>(irun)])) + ".state";
}

// Parses and checks only: the soil, heat and solute state of the simulation stay as they are until
// the restore functions are called. The profile must already be known, because the file is
// compared with it.
SavedState readSavedState(Simulation& sim, const std::string& fileName) {
    SavedState saved;
    saved.fileName = fileName;
    const int n = sim.soil.profile.numnod;
    const int unit = datafile::GETUN2(sim.io, 10, 19, 2);
    datafile::FOPNTX(sim.io, unit, fileName, "old", "");
    std::string line;
    int lineNumber = 0;
    bool first = true;
    std::vector<double> heads;
    while (datafile::readLine(sim.io, unit, line)) {
        ++lineNumber;
        const std::vector<std::string_view> t = tokens(line);
        if (t.empty()) continue;
        // Decided once, at the first line that is not blank, before comment lines are skipped,
        // because the header itself starts with an asterisk.
        if (first) saved.full = std::string_view(line).starts_with(kMagic);
        first = false;
        if (line.starts_with("*")) continue;
        std::size_t from = 0;
        std::vector<double>* into = &heads;
        if (saved.full) {
            double count = 0.0;
            // The count must equal the tokens left after name and count, which exposes a line that
            // was cut short: "H 3 -10 -20" has four tokens, and 4 - 2 is not 3.
            if (t.size() < 2 || !parseNumber(t[1], count) || count != static_cast<double>(t.size() - 2)) {
                datafile::closeUnit(sim.io, unit);
                fail(sim, fileName,
                     "line " + std::to_string(lineNumber) + " is not a record (name, count, values)");
            }
            saved.records.emplace_back(std::string(t[0]), std::vector<double>());
            // Taken anew for each record, since appending to the list may move the earlier ones in
            // memory.
            into = &saved.records.back().second;
            from = 2;
        }
        for (std::size_t k = from; k < t.size(); ++k) {
            double v = 0.0;
            if (!parseNumber(t[k], v) || !std::isfinite(v)) {
                datafile::closeUnit(sim.io, unit);
                fail(sim, fileName,
                     "line " + std::to_string(lineNumber) + ": '" + std::string(t[k]) + "' is not a number");
            }
            into->push_back(v);
        }
    }
    datafile::closeUnit(sim.io, unit);

    if (saved.full) {
        // Returns a reference into the list, which stays valid because no record is added after
        // this point.
        const auto record = [&](const char* name) -> const std::vector<double>& {
            const auto it = std::find_if(saved.records.begin(), saved.records.end(),
                                         [&](const auto& r) { return r.first == name; });
            if (it == saved.records.end()) fail(sim, fileName, std::string("holds no record ") + name);
            return it->second;
        };
        const std::vector<double>& count = record("numnod");
        if (count.size() != 1 || count[0] != n)
            fail(sim, fileName,
                 "its profile has " + (count.empty() ? std::string("no") : exact(count[0])) +
                     " compartments, the profile of this run " + std::to_string(n));
        const std::vector<double>& dz = record("dz");
        double depth = 0.0, savedDepth = 0.0;
        // Compares thickness by thickness with a tolerance of 1e-9 cm, relative above 1 cm: 5 cm
        // may differ by 5e-9 cm. The sums serve the message only, which gives the lower edge as a
        // negative height, -3 for thicknesses 1 and 2.
        for (int i = 1; i <= n && static_cast<std::size_t>(i) <= dz.size(); ++i) {
            depth += sim.soil.profile.dz[static_cast<std::size_t>(i)];
            savedDepth += dz[static_cast<std::size_t>(i - 1)];
            if (std::abs(dz[static_cast<std::size_t>(i - 1)] -
                         sim.soil.profile.dz[static_cast<std::size_t>(i)]) >
                1e-9 * std::max(1.0, std::abs(dz[static_cast<std::size_t>(i - 1)])))
                fail(sim, fileName,
                     "compartment " + std::to_string(i) + " reaches " + exact(-savedDepth) + " cm there, " +
                         exact(-depth) + " cm in the profile of this run (dz " +
                         exact(dz[static_cast<std::size_t>(i - 1)]) + " and " +
                         exact(sim.soil.profile.dz[static_cast<std::size_t>(i)]) + " cm)");
        }
        heads = record("H");
    } else if (static_cast<int>(heads.size()) != n) {
        fail(sim, fileName,
             "it holds " + std::to_string(heads.size()) + " heads, the profile of this run has " +
                 std::to_string(n) + " compartments");
    }
    // A zero is put in front so that heads[i] belongs to compartment i, as in the other node
    // arrays.
    saved.heads.assign(1, 0.0);
    saved.heads.insert(saved.heads.end(), heads.begin(), heads.end());
    return saved;
}

// A plain list of heads has no records to restore; its values are available in saved.heads only.
void restoreSoilState(Simulation& sim, const SavedState& saved) {
    if (saved.full) restore(sim, saved, soilFields);
}

// Separate from the soil state, so that a run without soil heat can start from any full file,
// while a run that calls this needs the temperatures in it.
void restoreTemperatures(Simulation& sim, const SavedState& saved) {
    if (!saved.full) return;
    if (!holds(saved, "TSOIL"))
        fail(sim, saved.fileName, "it holds no soil temperatures (written by a run without soil heat)");
    restore(sim, saved, heatFields);
}

// Follows the same rule as the temperatures, with CML standing for the whole solute group.
void restoreSolutes(Simulation& sim, const SavedState& saved) {
    if (!saved.full) return;
    if (!holds(saved, "CML"))
        fail(sim, saved.fileName, "it holds no solute state (written by a run without solute transport)");
    restore(sim, saved, soluteFields);
}

void writeSavedState(Simulation& sim, const std::string& fileName) {
    SavedState saved;
    // In writing mode the field lists only collect records in memory; the file is opened after all
    // of them are gathered.
    Fields f(sim, saved, false);
    const soil::SoilProfile& p = sim.soil.profile;
    // Local copies of the number of compartments and the thicknesses, because the field functions
    // take modifiable references and the profile is const here. The reader requires both records
    // to compare the profiles.
    int n = p.numnod;
    f.integer("numnod", n);
    std::vector<double> dz = p.dz;
    f.nodes("dz", dz, n);
    soilFields(f, sim);
    // A switched-off process leaves no records, and that absence is what the restore functions
    // test for.
    if (sim.run.key.swhea == 1) heatFields(f, sim);
    if (sim.run.key.swsolu == 1) soluteFields(f, sim);

    const RunState& r = sim.run;
    // The clock stands on the day after the sub-run's last day; at the end of the last sub-run
    // its day number may lie past the end of the year.
    CalendarDate next{r.DAYNR, r.IYEAR};
    // In a year of 365 days, day 366 becomes day 1 of the next year.
    if (next.daynr > daysInYear(next.year)) next = {next.daynr - daysInYear(next.year), next.year + 1};
    const int unit = datafile::GETUN(sim.io, datafile::kOutputUnitFirst, datafile::kOutputUnitEnd);
    datafile::FOPNTX(sim.io, unit, fileName, "new", "del");
    // This line has to come first and begin with the header text, or the file would be read as a
    // plain list of heads. The other explanatory lines start with an asterisk so that the reader
    // passes over them.
    datafile::writeLine(sim.io, unit,
                        std::string(kMagic) + " at the start of " + calendarDateText(next) +
                            ", written at the end of sub-run " + std::to_string(r.IRUN) + " by " +
                            r.versionText);
    datafile::writeLine(sim.io, unit, cropLine(sim));
    datafile::writeLine(sim.io, unit,
                        std::string("* soil heat: ") + (r.key.swhea == 1 ? "yes" : "no") +
                            ", solute transport: " + (r.key.swsolu == 1 ? "yes" : "no"));
    datafile::writeLine(
        sim.io, unit,
        "* records: name, number of values, values (compartments from the top, full precision)");
    // One line per record in the form the reader checks: name, number of values, values. A name
    // must not contain blanks, since the line is split at them.
    for (const auto& [name, values] : saved.records) {
        std::string line = name + " " + std::to_string(values.size());
        for (double v : values) line += " " + exact(v);
        datafile::writeLine(sim.io, unit, line);
    }
    datafile::closeUnit(sim.io, unit);
}

}  // namespace orvan
