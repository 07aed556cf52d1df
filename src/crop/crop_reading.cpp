/*
 * Reads the crop parameters by keyword and checks what a plain range test cannot: the order of the
 * stress heads, the demand limits and partitioning that adds up over the whole development range.
 * The CropFileReader methods build on each other, from single reals and raw tables up to the
 * complete root water uptake block, and the free functions check values already read. Faults go to
 * faultInFile with a message and the keyword's place in the file. That call may return when a
 * check collects faults, so the code after it must cope with a bad value.
 */
#include "crop/crop_reading.hpp"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "crop/crop_growth.hpp"
#include "datafile/rddata.hpp"
#include "datafile/reader_stop.hpp"
#include "datafile/input_fault.hpp"
#include "model/simulation.hpp"

namespace orvan::crop {

namespace {
constexpr double kMidpointWeight = 0.10000000149011612;  // 0.1, width of a relative-depth interval
}  // namespace

namespace {

using datafile::faultInFile;

// A fault of keyword `name` (element > 0: that value of its table) with the value read.
datafile::InputFault valueFault(const Simulation& sim, const char* name, int element, double value,
                                std::string_view problem, std::string_view remedy) {
    datafile::InputFault f = datafile::keywordFault(sim, name, problem, remedy, element);
    // Replaces the value text of the fault by the number actually read.
    f.value = datafile::faultNumber(value, true);
    return f;
}

// "(value of pair 3; specific leaf area, ha/kg)": which value of a table, and what it is.
std::string pairDescription(const Simulation& sim, const std::string& fileName, const char* name, bool x,
                            int pair) {
    // The description may be empty; the text then ends after the pair number.
    const std::string what = sim.keywordDescription(fileName, name);
    return std::string(x ? "x" : "value") + " of pair " + std::to_string(pair) +
           (what.empty() ? "" : "; " + what);
}

}  // namespace

double CropFileReader::real(const char* name, double min, double max) const {
    double v = 0.0;
    datafile::RDSDOR(sim, name, min, max, v);
    return v;
}

double CropFileReader::positive(const char* name, double max) const {
    const double v = real(name, 0.0, max);
    // The range read above includes 0, so 0 itself has to be refused here.
    if (!(v > 0.0)) {
        const std::string what = sim.keywordDescription(fileName, name);
        faultInFile(sim, unit, fileName, std::string(name) + " must be above 0",
                    valueFault(sim, name, 0, v, "is not above 0" + (what.empty() ? "" : " (" + what + ")"),
                               "write a value above 0, at most " + datafile::faultNumber(max)));
    }
    return v;
}

CropTable CropFileReader::table(const char* name, double min, double max) const {
    return readCropTable(sim, unit, fileName, name, min, max, kMaxAssimilationTableValues);
}

CropTable CropFileReader::columns(const char* name, TableRange x, TableRange y) const {
    // x and y alternate in one list under one keyword, so the read can only apply the range that
    // spans both. With x in 0..2 and y in 0..1, a y of 1.5 passes here and is refused by the check
    // below.
    CropTable t = table(name, std::min(x.min, y.min), std::max(x.max, y.max));
    const auto check = [&](bool isX, TableRange r, int p, double v) {
        // Both limits are allowed; NaN fails the comparison and is reported.
        if (v >= r.min && v <= r.max) return;
        // Turns the pair into the position in the list, counted from 1: pair 3 has its x at
        // element 5 and its value at element 6.
        const datafile::InputFault at = datafile::keywordFault(sim, name, {}, {}, 2 * p - (isX ? 1 : 0));
        const datafile::InputFault f = datafile::rangeFault(
            at.file, at.line, at.keyword, datafile::faultNumber(v, true), datafile::faultNumber(r.min),
            datafile::faultNumber(r.max), pairDescription(sim, fileName, name, isX, p));
        faultInFile(sim, unit, fileName,
                    "the " + std::string(isX ? "x values of " : "values of ") + std::string(name) +
                        " must lie within " + numberText(r.min) + ".." + numberText(r.max) + " (pair " +
                        std::to_string(p) + ": " + numberText(v) + ")",
                    f);
    };
    for (int p = 1; p <= t.pairs(); ++p) {
        check(true, x, p, t.x(p));
        check(false, y, p, t.y(p));
    }
    return t;
}

CropTable CropFileReader::positiveTable(const char* name, TableRange x, TableRange y) const {
    CropTable t = columns(name, x, y);
    // Runs after columns, so a range that starts at 0 still excludes 0 for the values; the x
    // values may be 0.
    for (int p = 1; p <= t.pairs(); ++p)
        if (!(t.y(p) > 0.0))
            faultInFile(sim, unit, fileName,
                        "the values of " + std::string(name) + " must lie above 0 (pair " +
                            std::to_string(p) + ": " + numberText(t.y(p)) + ")",
                        valueFault(sim, name, 2 * p, t.y(p),
                                   "is not above 0 (" + pairDescription(sim, fileName, name, false, p) + ")",
                                   "write a value above 0"));
    return t;
}

CropTable CropFileReader::fractions(const char* name, double min, double max) const {
    // The limits given apply to x; the values are fractions and lie within 0..1.
    return columns(name, {min, max}, {0.0, 1.0});
}

void checkPartitioning(Simulation& sim, int unit, const std::string& fileName, const CropTable& fr,
                       const CropTable& fl, const CropTable& fs, const CropTable* fo, double xFrom,
                       double xTo, const char* xName) {
    // Collects the ends of the range and the breakpoints of the tables strictly between them.
    // Between two neighbours each table is a straight line, which the interval test below depends
    // on.
    std::vector<double> xs{xFrom, xTo};
    for (const CropTable* t : {&fr, &fl, &fs, fo}) {
        // fo is null for a crop without storage organs, which then counts as 0 in the sum.
        if (!t) continue;
        for (int p = 1; p <= t->pairs(); ++p)
            if (t->x(p) > xFrom && t->x(p) < xTo) xs.push_back(t->x(p));
    }
    std::sort(xs.begin(), xs.end());
    const auto above = [&](double x) { return fl.at(x) + fs.at(x) + (fo ? fo->at(x) : 0.0); };
    const auto sumAt = [&](double x) { return fr.at(x) + above(x) * (1.0 - fr.at(x)); };
    // The first x at which the sum fails is the fault; a check that collects it reads on.
    const auto test = [&](double x) {
        // Same sum as PARTSUM in dryMatterGrowth, so input that would stop the run on a later day
        // is found on reading.
        const double sum = sumAt(x);
        if (std::abs(sum - 1.0) <= kPartitionTolerance) return true;
        const std::string tables =
            fo ? "frtb + (fltb + fstb + fotb)(1 - frtb)" : "frtb + (fltb + fstb)(1 - frtb)";
        const std::string at =
            std::string(xName) + " " + numberText(x) + ": " + tables + " = " + numberText(sum);
        faultInFile(sim, unit, fileName, "the partitioning does not add up to 1 at " + at,
                    datafile::keywordFault(
                        sim, "frtb", "the partitioning does not add up to 1 at " + at,
                        "write fractions whose partitioning adds up to 1 at every " + std::string(xName)));
        return false;
    };
    for (std::size_t k = 0; k < xs.size(); ++k) {
        // Points are tested in ascending order, and the first failure ends the check, so one fault
        // is reported per set of tables.
        if (!test(xs[k])) return;
        // The first point has no interval before it. Tables often share breakpoints, and an
        // interval of length 0 would divide by 0 below.
        if (k == 0 || !(xs[k] > xs[k - 1])) continue;
        // PARTSUM - 1 = (1 - fr)(above - 1) on the interval: a product of two linear functions.
        const double a = xs[k - 1], b = xs[k], L = b - a;
        // g = 1 - fr falls where fr rises, hence the slope taken as fr(a) - fr(b).
        const double g0 = 1.0 - fr.at(a), dg = (fr.at(a) - fr.at(b)) / L;
        const double e0 = above(a) - 1.0, de = (above(b) - above(a)) / L;
        // With one slope 0 the product is a straight line (or constant), so its extremes are the
        // ends already tested; the formula below would divide by 0.
        if (dg == 0.0 || de == 0.0) continue;
        // Where the derivative of (g0 + dg t)(e0 + de t) is 0. If fr falls from 1 to 0 and the
        // shoot sum rises from 0.5 to 1 over a length of 1, both ends add up to 1, but t = 0.5
        // gives 0.5 + 0.75 * 0.5 = 0.875.
        const double t = -(e0 * dg + de * g0) / (2.0 * de * dg);
        if (t > 0.0 && t < L && !test(a + t)) return;
    }
}

void CropFileReader::rootWaterUptake(CropParameters& c) const {
    c.hlim1 = real("hlim1", -100.0, 100.0);
    c.hlim2u = real("hlim2u", -1000.0, 100.0);
    c.hlim2l = real("hlim2l", -1000.0, 100.0);
    c.hlim3h = real("hlim3h", -10000.0, 100.0);
    c.hlim3l = real("hlim3l", -10000.0, 100.0);
    c.hlim4 = real("hlim4", -16000.0, 100.0);
    // Needs all six heads, so it follows the last of them.
    checkStressHeads(sim, unit, fileName, c);
    c.rsc = real("rsc", 0.0, 1000.0);
    c.adcrh = real("adcrh", 0.0, 5.0);
    c.adcrl = real("adcrl", 0.0, 5.0);
    checkDemands(sim, unit, fileName, c);
    c.ecmax = real("ecmax", 0.0, 20.0);
    c.ecslop = real("ecslop", 0.0, 40.0);
    c.cofab = real("cofab", 0.0, 1.0);
    // The level of the densities does not matter, only their shape over the relative depth,
    // because they are normalised right after reading.
    c.rdctb = readCropTable(sim, unit, fileName, "rdctb", 0.0, 100.0, kMaxRootDensityValues);
    normaliseRootDensity(sim, unit, fileName, c.rdctb);
}

void CropFileReader::rootWaterUptakeAndDepths(CropParameters& c, double& rdi, double& rri,
                                              double& rdc) const {
    // The heads, demands and density come first, so their faults are reported before those of the
    // depths.
    rootWaterUptake(c);
    rdi = real("rdi", 0.0, 1000.0);
    rri = real("rri", 0.0, 100.0);
    rdc = real("rdc", 0.0, 1000.0);
}

std::string numberText(double v) {
    std::ostringstream text;
    // Default stream format, six significant digits: 0.1234567 becomes 0.123457. Good for
    // messages, not for passing values on.
    text << v;
    return text.str();
}

// The stress heads must describe a function that rises from hlim4 to 1 and falls to 0 at hlim1.
void checkStressHeads(Simulation& sim, int unit, const std::string& fileName, const CropParameters& c) {
    // Taking the larger and smaller of each pair leaves the order within hlim2u, hlim2l and within
    // hlim3h, hlim3l free; just the groups must not overlap.
    const double hlim2Max = std::max(c.hlim2u, c.hlim2l), hlim2Min = std::min(c.hlim2u, c.hlim2l);
    const double hlim3Max = std::max(c.hlim3h, c.hlim3l), hlim3Min = std::min(c.hlim3h, c.hlim3l);
    const std::string order =
        "write heads that fall from hlim1 over hlim2u, hlim2l and hlim3h, hlim3l to hlim4";
    if (c.hlim1 < hlim2Max)
        faultInFile(sim, unit, fileName,
                    "hlim1 (" + numberText(c.hlim1) + ") must not lie below hlim2u or hlim2l",
                    valueFault(sim, "hlim1", 0, c.hlim1,
                               "lies below hlim2u or hlim2l (" + numberText(c.hlim2u) + ", " +
                                   numberText(c.hlim2l) + " cm)",
                               order));
    // Equal heads are accepted, which leaves no plateau between the two groups. The fault names
    // hlim2u if that one is too low, otherwise hlim2l.
    if (hlim2Min < hlim3Max)
        faultInFile(sim, unit, fileName,
                    "hlim2u and hlim2l (" + numberText(c.hlim2u) + ", " + numberText(c.hlim2l) +
                        ") must not lie below hlim3h or hlim3l",
                    datafile::keywordFault(sim, c.hlim2u < hlim3Max ? "hlim2u" : "hlim2l",
                                           "lies below hlim3h or hlim3l (" + numberText(c.hlim3h) + ", " +
                                               numberText(c.hlim3l) + " cm)",
                                           order));
    // Strict, unlike the checks above: with hlim3 equal to hlim4 the rising limb would have no
    // width.
    if (!(hlim3Min > c.hlim4))
        faultInFile(sim, unit, fileName,
                    "hlim3h and hlim3l (" + numberText(c.hlim3h) + ", " + numberText(c.hlim3l) +
                        ") must lie above hlim4 (" + numberText(c.hlim4) + ")",
                    valueFault(sim, "hlim4", 0, c.hlim4,
                               "does not lie below hlim3h and hlim3l (" + numberText(c.hlim3h) + ", " +
                                   numberText(c.hlim3l) + " cm)",
                               order));
}

void checkDemands(Simulation& sim, int unit, const std::string& fileName, const CropParameters& c) {
    // Equal demands are accepted.
    if (c.adcrl > c.adcrh)
        faultInFile(
            sim, unit, fileName,
            "adcrl (" + numberText(c.adcrl) + ") must not lie above adcrh (" + numberText(c.adcrh) + ")",
            valueFault(sim, "adcrl", 0, c.adcrl,
                       "lies above adcrh (" + numberText(c.adcrh) + " cm/d, the high transpiration demand)",
                       "write a low demand adcrl of at most adcrh"));
}

double rootDensityIntegral(const CropTable& rdctb) {
    double S = 0.0;
    // Midpoint rule over ten intervals of relative depth, sampled at 0.05, 0.15 up to 0.95. A
    // constant density of 2 gives 2.
    for (int i = 1; i <= 10; ++i) S += kMidpointWeight * rdctb.at((10.0 * i - 5.0) / 100.0);
    return S;
}

void normaliseRootDensity(Simulation& sim, int unit, const std::string& fileName, CropTable& rdctb) {
    const double S = rootDensityIntegral(rdctb);
    // Also catches NaN, and keeps the scaling below from dividing by 0.
    if (!(S > 0.0)) {
        faultInFile(sim, unit, fileName, "the root density of rdctb integrates to 0 over the root zone",
                    datafile::keywordFault(sim, "rdctb", "integrates to 0 over the root zone",
                                           "write a root density above 0 somewhere between relative depth 0 "
                                           "and 1"));
        return;  // read on by a check: nothing to normalise
    }
    // Odd indices hold the densities and even ones the depths, which stay as read. A constant
    // density of 2 is scaled by 0.5, so that rootDensityIntegral then gives 1.
    for (std::size_t k = 1; k < rdctb.values.size(); k += 2) rdctb.values[k] *= 1.0 / S;
}

}  // namespace orvan::crop
