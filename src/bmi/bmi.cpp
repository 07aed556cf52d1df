/*
 * Puts the simulation behind the Basic Model Interface, so that a coupling program can drive it
 * day by day. Initialize builds the Run, which holds the model and its loop, and prepares the
 * first day; the caller then sets inputs and calls Update, which simulates one day and derives the
 * daily fluxes from cumulative sums. Names are resolved through bmi::variable, and calls that need
 * the model go through run(), which refuses them before Initialize and after Finalize. Errors are
 * thrown as exceptions.
 */
#include "bmi/bmi.hpp"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <limits>
#include <sstream>
#include <stdexcept>

#include "bmi/bmi_variables.hpp"
#include "core/dates.hpp"
#include "model/simulation.hpp"
#include "run/model_routines.hpp"
#include "run/run_loop.hpp"

namespace orvan {

using bmi::Variable;
using bmi::VarId;

namespace {

// Returned by GetValue for a weather input that has not been given for the coming day.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The balance sums a day's means are taken from (cm since the start of the sub-run).
struct BalanceSnapshot {
    // The order matters: `of` and Update fill these fields by position.
    double bottomFlux = 0.0, runoff = 0.0, evaporation = 0.0, transpiration = 0.0, drainage = 0.0;

    // Drainage here is the sum of the regular total and the rapid drainage.
    static BalanceSnapshot of(const soil::CumulativeWaterSums& c) {
        return {c.bottomFlux, c.runoff, c.evaporationActual, c.transpirationActual,
                c.drainageTotal + c.rapidDrainage};
    }
};

// The key file of a configuration path: its directory (the run directory) and its name without
// ".kfl".
void splitKeyFile(const std::string& config, std::filesystem::path& dir, std::string& name) {
    const std::filesystem::path p(config);
    // A bare file name means the current directory. The path is made absolute so that it no longer
    // depends on the working directory.
    dir = std::filesystem::absolute(p.has_parent_path() ? p.parent_path() : std::filesystem::current_path());
    name = p.filename().string();
    // The extension is optional: run1.kfl and run1 both give run1. A path ending in a slash has no
    // file name and is refused below.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".kfl") == 0) name.resize(name.size() - 4);
    if (name.empty()) throw std::invalid_argument("no key file in configuration " + config);
}

// Both limits are allowed; NaN and infinities are refused.
void requireRange(const Variable& v, double value, double low, double high) {
    if (std::isfinite(value) && value >= low && value <= high) return;
    std::ostringstream text;
    text << "value " << value << " of " << v.name << " outside " << low << ".." << high << " " << v.units;
    throw std::invalid_argument(text.str());
}

}  // namespace

// Everything that lives as long as one simulation. Members are constructed in the order of
// declaration, so the console stream must stand before the Simulation that takes it, and `sim` and
// `routines` before the loop built on them.
struct Bmi::Run {
    std::istringstream noConsole;  // a component never waits for an answer on the console
    Simulation sim;
    OrvanRoutines routines;
    RunLoop loop;
    // In days from the start of the run, counted over all sub-runs.
    double endTime = 0.0;
    // Doubles as the component's current time.
    int days = 0;             // days of the actual passes done
    BalanceSnapshot dayMean;  // means of the last day (cm/d)

    Run(const std::filesystem::path& dir, std::ostream& screen)
        : sim(dir, noConsole, screen), loop(sim, routines) {}

    int columnSize() const { return sim.soil.profile.numnod; }
    int sizeOf(const Variable& v) const { return v.grid == bmi::kColumnGrid ? columnSize() : 1; }

    // `dest` must have room for sizeOf(v) doubles.
    void values(const Variable& v, double* dest) const {
        const soil::SoilWaterState& w = sim.soil.water;
        const int n = columnSize();
        switch (v.id) {
            case VarId::WaterContent:
                // The model's arrays count compartments from 1, so element 0 is skipped and
                // compartment 1 lands in dest[0].
                std::memcpy(dest, w.THETA.data() + 1, sizeof(double) * n);
                return;
            case VarId::PressureHead:
                std::memcpy(dest, w.H.data() + 1, sizeof(double) * n);
                return;
            case VarId::Rain:
                *dest = sim.meteo.given.rain.value_or(kNaN);
                return;
            case VarId::ReferenceEvapotranspiration:
                *dest = sim.meteo.given.etref.value_or(kNaN);
                return;
            // The remaining variables are read from the model's own state: for the groundwater
            // level and the bottom flux this is not the value last passed to give.
            default:
                *dest = *scalar(v);
                return;
        }
    }

    // The model's own value of a scalar output.
    const double* scalar(const Variable& v) const {
        // The addresses lie inside this Run, so a pointer handed out by GetValuePtr shows the new
        // value after each Update.
        switch (v.id) {
            case VarId::GroundwaterLevel:
                return &sim.soil.water.GWL;
            case VarId::BottomFlux:
                return &dayMean.bottomFlux;
            case VarId::Runoff:
                return &dayMean.runoff;
            case VarId::SoilEvaporation:
                return &dayMean.evaporation;
            case VarId::Transpiration:
                return &dayMean.transpiration;
            case VarId::Drainage:
                return &dayMean.drainage;
            case VarId::Ponding:
                return &sim.soil.water.POND;
            case VarId::LeafAreaIndex:
                return &sim.run.LAI;
            default:
                throw std::logic_error("no scalar value of " + std::string(v.name));
        }
    }

    // Checks come before the assignment, so a refused value leaves the earlier one in force.
    void give(const Variable& v, double value) {
        soil::BottomBoundary& bottom = sim.soil.task.bottom;
        // The level and the flux are each tied to one bottom boundary option; for a run with
        // another option the call is refused instead of being ignored.
        const auto requireOption = [&](int option) {
            if (bottom.swbotb == option) return;
            throw std::invalid_argument(
                std::string(v.name) + " is an input with bottom boundary option swbotb = " +
                std::to_string(option) + " only; this run has swbotb = " + std::to_string(bottom.swbotb));
        };
        switch (v.id) {
            case VarId::GroundwaterLevel:
                requireOption(1);
                requireRange(v, value, -1000.0, 10.0);
                bottom.coupled.level = value;
                return;
            case VarId::BottomFlux:
                requireOption(2);
                requireRange(v, value, -1000.0, 10.0);
                bottom.coupled.flux = value;
                return;
            case VarId::Rain:
                requireRange(v, value, 0.0, 10000.0);
                // Weather holds for one day only: Update clears it after the day has run, so it
                // has to be given again before each Update.
                sim.meteo.given.rain = value;
                return;
            case VarId::ReferenceEvapotranspiration:
                requireRange(v, value, 0.0, 1000.0);
                sim.meteo.given.etref = value;
                return;
            default:
                throw std::invalid_argument(std::string(v.name) + " is an output of ORVAN, not an input");
        }
    }
};

Bmi::Bmi() : Bmi(std::cout) {}
Bmi::Bmi(std::ostream& screen) : screen_(screen) {}
// Defined here, after Run, because destroying the owned Run needs the complete type.
Bmi::~Bmi() = default;

Bmi::Run& Bmi::run() {
    // Tested first because run_ stays set after Finalize.
    if (finalized_) throw std::logic_error("ORVAN: the component has been finalised");
    if (!run_) throw std::logic_error("ORVAN: the component has not been initialised");
    return *run_;
}

void Bmi::Initialize(std::string config_file) {
    if (run_ || finalized_) throw std::logic_error("ORVAN: the component has been initialised already");
    std::filesystem::path dir;
    std::string name;
    splitKeyFile(config_file, dir, name);
    // Held locally until the start has succeeded: if the constructor or the loop throws, run_
    // stays empty and Initialize may be called again.
    auto r = std::make_unique<Run>(dir, screen_);
    r->loop.start(name);
    const KeySettings& key = r->sim.run.key;
    // The + 1 makes the end day count too: a difference of 364 gives 365 days. Three sub-runs that
    // each repeat this period then give an end time of 1095.
    const int periodDays = FROMTO(key.SSDAY, key.SSYEAR, key.ESDAY, key.ESYEAR) + 1;
    // Consecutive sub-runs divide the period; others each simulate it again.
    r->endTime = key.FLCONSEC == 1 ? periodDays : static_cast<double>(periodDays) * r->sim.run.NRUNS;
    // The potential pass of the first sub-run, and the start of its actual pass.
    r->loop.nextDay();
    // Handed over before the test for an interruption, so that Finalize can still end the loop.
    run_ = std::move(r);
    if (run_->loop.interrupted())
        throw std::runtime_error("ORVAN: simulation interrupted at its start, see ORVAN.LOG after Finalize");
}

void Bmi::Update() {
    Run& r = run();
    // No further day means either an interruption or the regular end; the two are reported with
    // different exceptions.
    if (!r.loop.nextDay()) {
        if (r.loop.interrupted()) throw std::runtime_error("ORVAN: the simulation has been interrupted");
        throw std::logic_error("ORVAN: the run has reached its end time");
    }
    // Taken after nextDay, since the sums count from the start of a sub-run and nextDay may begin
    // a new one; the difference then covers this day alone.
    const BalanceSnapshot before = BalanceSnapshot::of(r.sim.soil.task.balance.cumulative);
    r.loop.runDay();
    // Cleared before the test for an interruption, so that the given weather never carries over to
    // another day.
    r.sim.meteo.given = weather::GivenWeather{};
    if (r.loop.interrupted())
        throw std::runtime_error("ORVAN: simulation interrupted on day " + std::to_string(r.days + 1) +
                                 ", see ORVAN.LOG after Finalize");
    const BalanceSnapshot after = BalanceSnapshot::of(r.sim.soil.task.balance.cumulative);
    // Day means over the one day (cm/d).
    r.dayMean = {after.bottomFlux - before.bottomFlux, after.runoff - before.runoff,
                 after.evaporation - before.evaporation, after.transpiration - before.transpiration,
                 after.drainage - before.drainage};
    // Reached only when the day was completed: an interrupted day changes neither the current time
    // nor the day means.
    ++r.days;
}

void Bmi::UpdateUntil(double time) {
    Run& r = run();
    // A tolerance of 1e-9 absorbs rounding in the caller's arithmetic: 5.0000000001 counts as day
    // 5, while 5.5 is refused. The current time itself is allowed and runs nothing.
    if (!std::isfinite(time) || time < r.days || std::abs(time - std::round(time)) > 1e-9 || time > r.endTime)
        throw std::invalid_argument("ORVAN: UpdateUntil needs a whole day from the current time " +
                                    std::to_string(r.days) + " to the end time " + std::to_string(r.endTime));
    // Rounded rather than cut off, as 4.9999999999 would otherwise become 4.
    const int until = static_cast<int>(std::round(time));
    while (r.days < until) Update();
}

// A second call does nothing. Calling it without Initialize also closes the component, since
// Initialize refuses a finalised one.
void Bmi::Finalize() {
    if (finalized_) return;
    // The model's memory stays until the component is destroyed: arrays handed out by
    // GetValuePtr do not dangle.
    if (run_ && !run_->loop.ended()) run_->loop.end();
    finalized_ = true;
}

std::string Bmi::GetComponentName() {
    return "ORVAN";
}

// Counted from the list of names, so the two cannot disagree.
int Bmi::GetInputItemCount() {
    return static_cast<int>(GetInputVarNames().size());
}

int Bmi::GetOutputItemCount() {
    return static_cast<int>(GetOutputVarNames().size());
}

// A variable flagged as both input and output appears in both lists.
std::vector<std::string> Bmi::GetInputVarNames() {
    std::vector<std::string> names;
    for (const Variable& v : bmi::variables())
        if (v.input) names.emplace_back(v.name);
    return names;
}

std::vector<std::string> Bmi::GetOutputVarNames() {
    std::vector<std::string> names;
    for (const Variable& v : bmi::variables())
        if (v.output) names.emplace_back(v.name);
    return names;
}

int Bmi::GetVarGrid(std::string name) {
    return bmi::variable(name).grid;
}

std::string Bmi::GetVarType(std::string name) {
    // The type is the same for every variable; the lookup is made only for the name's sake and its
    // result is dropped.
    bmi::variable(name);
    return "double";
}

std::string Bmi::GetVarUnits(std::string name) {
    return std::string(bmi::variable(name).units);
}

int Bmi::GetVarItemsize(std::string name) {
    bmi::variable(name);
    return sizeof(double);
}

// Needs an initialised run, since the number of compartments comes from the model: 40 compartments
// of 8 bytes give 320.
int Bmi::GetVarNbytes(std::string name) {
    return static_cast<int>(sizeof(double)) * run().sizeOf(bmi::variable(name));
}

std::string Bmi::GetVarLocation(std::string name) {
    bmi::variable(name);
    return "node";
}

double Bmi::GetCurrentTime() {
    return run().days;
}

double Bmi::GetStartTime() {
    return 0.0;
}

double Bmi::GetEndTime() {
    return run().endTime;
}

std::string Bmi::GetTimeUnits() {
    return "d";
}

double Bmi::GetTimeStep() {
    return 1.0;
}

// The buffer must hold GetVarNbytes(name) bytes.
void Bmi::GetValue(std::string name, void* dest) {
    run().values(bmi::variable(name), static_cast<double*>(dest));
}

void* Bmi::GetValuePtr(std::string name) {
    Run& r = run();
    const Variable& v = bmi::variable(name);
    // Weather inputs are optional values that are emptied every day, so there is no lasting number
    // to point to.
    if (v.input)
        throw std::invalid_argument("ORVAN: " + name +
                                    " is an input: give it with SetValue, read it with GetValue");
    // Points into the live array, past the unused element 0, so that index 0 is the top
    // compartment.
    if (v.id == VarId::WaterContent) return r.sim.soil.water.THETA.data() + 1;
    if (v.id == VarId::PressureHead) return r.sim.soil.water.H.data() + 1;
    return const_cast<double*>(r.scalar(v));
}

void Bmi::GetValueAtIndices(std::string name, void* dest, int* inds, int count) {
    Run& r = run();
    const Variable& v = bmi::variable(name);
    const int size = r.sizeOf(v);
    std::vector<double> all(size);
    r.values(v, all.data());
    double* out = static_cast<double*>(dest);
    for (int k = 0; k < count; ++k) {
        // Indices are checked one at a time, so the elements before a bad index have already been
        // written when the exception leaves.
        if (inds[k] < 0 || inds[k] >= size)
            throw std::invalid_argument("ORVAN: index " + std::to_string(inds[k]) + " outside 0.." +
                                        std::to_string(size - 1) + " of " + name);
        out[k] = all[inds[k]];
    }
}

// Reads exactly one double from `src`.
void Bmi::SetValue(std::string name, void* src) {
    run().give(bmi::variable(name), *static_cast<const double*>(src));
}

void Bmi::SetValueAtIndices(std::string name, int* inds, int count, void* src) {
    Run& r = run();
    const Variable& v = bmi::variable(name);
    // Every input is a scalar: index 0 is its only element.
    for (int k = 0; k < count; ++k) {
        if (inds[k] != 0 || !v.input)
            throw std::invalid_argument("ORVAN: index " + std::to_string(inds[k]) + " of " + name +
                                        " cannot be set (inputs are scalars, index 0)");
        // The source is read at k, not at the index: with index 0 given twice, the last value
        // wins.
        r.give(v, static_cast<const double*>(src)[k]);
    }
}

namespace {

void requireGrid(int grid) {
    if (grid != bmi::kColumnGrid && grid != bmi::kScalarGrid)
        throw std::invalid_argument("ORVAN: no grid " + std::to_string(grid) + " (0 column, 1 scalar)");
}

}  // namespace

int Bmi::GetGridRank(const int grid) {
    requireGrid(grid);
    return grid == bmi::kColumnGrid ? 1 : 0;
}

// The scalar grid has size 1 even before Initialize; the column needs the model.
int Bmi::GetGridSize(const int grid) {
    requireGrid(grid);
    return grid == bmi::kColumnGrid ? run().columnSize() : 1;
}

std::string Bmi::GetGridType(const int grid) {
    requireGrid(grid);
    return grid == bmi::kColumnGrid ? "rectilinear" : "scalar";
}

void Bmi::GetGridShape(const int grid, int* shape) {
    // A scalar grid has rank 0 and therefore no shape, so `shape` is left untouched.
    if (GetGridRank(grid) == 1) shape[0] = GetGridSize(grid);
}

void Bmi::GetGridSpacing(const int grid, double*) {
    requireGrid(grid);
    throw std::invalid_argument("ORVAN: grid " + std::to_string(grid) +
                                " has no uniform spacing (the compartments may differ in thickness)");
}

void Bmi::GetGridOrigin(const int grid, double*) {
    requireGrid(grid);
    throw std::invalid_argument("ORVAN: grid " + std::to_string(grid) + " is not a uniform rectilinear grid");
}

// The column has a single axis, the vertical one, so x returns the same coordinates as z.
void Bmi::GetGridX(const int grid, double* x) {
    GetGridZ(grid, x);
}

void Bmi::GetGridY(const int grid, double*) {
    requireGrid(grid);
    throw std::invalid_argument("ORVAN: grid " + std::to_string(grid) + " has no y coordinate");
}

void Bmi::GetGridZ(const int grid, double* z) {
    requireGrid(grid);
    if (grid != bmi::kColumnGrid) throw std::invalid_argument("ORVAN: the scalar grid has no coordinates");
    // The centres of the compartments (cm, negative below the surface), from the top down.
    const Run& r = run();
    std::memcpy(z, r.sim.soil.profile.Z.data() + 1, sizeof(double) * r.columnSize());
}

int Bmi::GetGridNodeCount(const int grid) {
    return GetGridSize(grid);
}

int Bmi::GetGridEdgeCount(const int grid) {
    requireGrid(grid);
    // One edge between each pair of neighbours: 40 compartments have 39.
    return grid == bmi::kColumnGrid ? GetGridSize(grid) - 1 : 0;
}

int Bmi::GetGridFaceCount(const int grid) {
    requireGrid(grid);
    return 0;
}

void Bmi::GetGridEdgeNodes(const int grid, int* edge_nodes) {
    // Each edge joins a compartment centre with the one below it.
    const int edges = GetGridEdgeCount(grid);
    // Writes two node numbers per edge, so the buffer needs twice the edge count: three
    // compartments give 0, 1, 1, 2. The scalar grid has no edges and nothing is written.
    for (int e = 0; e < edges; ++e) {
        edge_nodes[2 * e] = e;
        edge_nodes[2 * e + 1] = e + 1;
    }
}

// Neither grid has faces, so this call and the two after it only check the grid number and leave
// the buffer as it was.
void Bmi::GetGridFaceEdges(const int grid, int*) {
    requireGrid(grid);
}

void Bmi::GetGridFaceNodes(const int grid, int*) {
    requireGrid(grid);
}

void Bmi::GetGridNodesPerFace(const int grid, int*) {
    requireGrid(grid);
}

}  // namespace orvan
