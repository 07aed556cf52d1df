// The keyword reference against the readers: every name a reader's reading calls ask is in the
// table, every request made while checking the bundled examples (and variants that switch the
// other branches on) has the table's type and range, and docs/keywords.md is the command's text.
#include "datafile/keyword_reference.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "check/case_check.hpp"
#include "crop/rdgrass.hpp"
#include "datafile/overrides.hpp"
#include "datafile/text_helpers.hpp"
#include "model/simulation.hpp"
#include "support/temp_dir.hpp"

namespace fs = std::filesystem;

namespace orvan {
namespace {

// Compares the table behind keywordReference with three sources: the text of the reader sources,
// the requests recorded while cases are checked, and the document in docs. The source scan
// collects quoted names by regular expression and looks them up through registered, so it also
// covers calls that no example reaches. Recorded requests go through expectRequestsAgree, which
// compares type and range as well as name; typeOf and numericRange translate a routine name and
// the table's wording for it. Cases are copied into a temporary directory before they are checked,
// so the examples in the source tree serve as input only.
const fs::path kSource = ORVAN_SOURCE_DIR;

// Binary mode keeps line endings as stored, which matters to the exact comparison with
// docs/keywords.md. A file that cannot be opened gives an empty string rather than an error.
std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A stem such as drares has no entry of its own, while a numbered name such as drares3 has one, so
// the name is also tried with 1 appended. Without the second lookup the source scan would reject
// stems that readers complete at run time.
bool registered(const std::string& name) {
    for (const FileKindKeywords& kind : keywordReference())
        if (findKeyword(kind, name) || findKeyword(kind, name + "1")) return true;
    return false;
}

TEST(KeywordReference, DocumentIsTheCommandsText) {
    std::ostringstream text;
    ASSERT_TRUE(writeKeywordReference(text));
    // EXPECT_TRUE on the comparison prints the hint below without dumping both documents, as
    // EXPECT_EQ would.
    EXPECT_TRUE(readText(kSource / "docs" / "keywords.md") == text.str())
        << "docs/keywords.md differs from `orvan keywords`: write it again with build/orvan keywords > "
           "docs/keywords.md";
}

TEST(KeywordReference, EveryNameInAReadersCallIsInTheTable) {
    // The names written in the readers' reading calls and in the helpers that make them (a name
    // followed by + is the stem of a name per level or per criterion).
    const std::regex call(
        R"(\b(RD[SAF][A-Z]{3}|RDATIM|keywordPresent|read[A-Za-z]*|real|positive[A-Za-z]*|table|fractions)\(([^;{]*))");
    // A text containing a blank or a dot, such as a file name, does not match and is passed over.
    const std::regex literal(R"rx("([A-Za-z][A-Za-z0-9_]*)"(\s*\+)?)rx");
    // The call pattern stops at an opening brace, so table rows that begin with two quoted names
    // need a pattern of their own.
    const std::regex stageTable(R"rx(\{"([a-z_0-9]+)", "([A-Za-z_0-9]+)", )rx");
    std::set<std::string> names;
    int readers = 0;
    for (const auto& e : fs::recursive_directory_iterator(kSource / "src")) {
        // The immediate parent folder alone is compared, so a .cpp in a subfolder of datafile
        // would still be scanned.
        if (e.path().extension() != ".cpp" || e.path().parent_path().filename() == "datafile") continue;
        const std::string text = readText(e.path());
        // A source counts as a reader when it contains one of these three markers. A reader
        // written in another style is skipped silently, so a new style needs its marker added
        // here.
        if (text.find("RDINIT(") == std::string::npos && text.find("CropFileReader::") == std::string::npos &&
            text.find("SurfaceFileReader& r") == std::string::npos)
            continue;
        if (e.path().parent_path().filename() == "check") continue;
        ++readers;
        for (std::sregex_iterator m(text.begin(), text.end(), call), end; m != end; ++m) {
            // The argument text runs to the next semicolon or opening brace, so it can take in
            // nested calls and whatever follows the closing parenthesis.
            const std::string args = (*m)[2];
            std::vector<std::string> found;
            for (std::sregex_iterator l(args.begin(), args.end(), literal); l != end; ++l) found.push_back((*l)[1]);
            // The last of several texts of a numeric call is its description ("month"), not a name.
            const bool described = found.size() > 1 && std::regex_search(args, std::regex(R"rx("\s*\)\s*$)rx")) &&
                                   std::regex_match((*m)[1].str(), std::regex("RD[SAF](INR|DOR)"));
            // For example RDSINR(sim, "x", 1, 12, v, "month") yields x and month, and month is
            // dropped. A call with a single text keeps it, since that text is then taken as the
            // name.
            if (described) found.pop_back();
            names.insert(found.begin(), found.end());
        }
        for (std::sregex_iterator m(text.begin(), text.end(), stageTable), end; m != end; ++m) {
            names.insert((*m)[1]);
            names.insert((*m)[2]);
        }
    }
    // These minimums keep the test from passing with little or nothing scanned, as could happen
    // after a change of folder layout or call style.
    EXPECT_GE(readers, 15);
    EXPECT_GT(names.size(), 250u);
    for (const std::string& n : names)
        EXPECT_TRUE(registered(n)) << n << " is asked by a reader but not in the table";
}

// What a reading call asks, as the table writes its type.
std::string typeOf(const std::string& routine) {
    // RDSINR gives S and INR, hence integer; RDADOR gives A and DOR, hence reals. A and F both
    // take the plural, and an ending other than INR, DOR or CHA counts as a date, so RDATIM gives
    // dates.
    const char form = routine[2];  // S single, A any count, F fixed count
    const std::string what = routine.substr(3);
    const std::string single = what == "INR"   ? "integer"
                               : what == "DOR" ? "real"
                               : what == "CHA" ? "text"
                                               : "date";
    return form == 'S' ? single : single + "s";
}

// "min..max" when both are numbers.
bool numericRange(const std::string& range, double& min, double& max) {
    // In "0.0..10.0" the separator is found at index 3, which leaves 0.0 and 10.0. A range without
    // a separator, or with nothing before it, is not numeric.
    const std::size_t dots = range.find("..");
    if (dots == std::string::npos || dots == 0) return false;
    char* end = nullptr;
    const std::string a = range.substr(0, dots), b = range.substr(dots + 2);
    min = std::strtod(a.c_str(), &end);
    // The lower bound must be consumed whole. By now min is already overwritten, so a caller may
    // use min and max only after a true result.
    if (*end != '\0') return false;
    max = std::strtod(b.c_str(), &end);
    // Further words may follow the upper bound after a comma: "1..12, odd" gives 12, because
    // strtod stops at the comma.
    return *end == '\0' || std::string(end).starts_with(",");
}

// The requests made of the files agree with the table.
void expectRequestsAgree(const fs::path& dir, const std::vector<datafile::KeywordUse>& uses) {
    for (const datafile::KeywordUse& use : uses) {
        const FileKindKeywords* kind = fileKindOf(use.fileName);
        // A failed ASSERT returns from this helper alone and the calling test goes on. The first
        // unknown file or name therefore leaves the remaining requests of this call uncompared.
        ASSERT_NE(kind, nullptr) << use.fileName;
        for (const datafile::KeywordRequest& q : use.requests) {
            SCOPED_TRACE(dir.filename().string() + " " + use.fileName + " " + q.name);
            const KeywordEntry* entry = findKeyword(*kind, q.name);
            ASSERT_NE(entry, nullptr) << "not in the table of " << kind->id;
            EXPECT_EQ(std::string(entry->type), typeOf(q.routine));
            double min = 0, max = 0;
            // Bounds are compared for numeric routines only. A range given in words, or a request
            // for text or dates, gets just the type check.
            if (numericRange(entry->range, min, max) &&
                (q.routine.ends_with("INR") || q.routine.ends_with("DOR"))) {
                EXPECT_DOUBLE_EQ(q.min, min);
                EXPECT_DOUBLE_EQ(q.max, max);
            }
        }
    }
}

// The requests of a check of the case agree with the table.
void expectRequestsAgree(const fs::path& dir, const std::vector<datafile::KeywordOverride>& set = {}) {
    // The overloads differ in their second argument: overrides here, recorded requests above. A
    // call with a directory alone can only mean this one, because of its default.
    check::CheckOptions options;
    options.overrides = set;
    const check::CheckReport report = check::checkCase(dir, "orvan", options);
    // A failing case may have stopped before its later requests, so its first error and first
    // override message are shown instead of a comparison.
    ASSERT_NE(report.status, check::kCaseFails)
        << dir << ": " << (report.errors.empty() ? "" : report.errors[0])
        << (report.overrides.empty() ? "" : report.overrides[0]);
    expectRequestsAgree(dir, report.keywordUse);
}

TEST(KeywordReference, RequestsOfTheBundledExamplesHaveTheTablesTypesAndRanges) {
    testing::TempDir dir;
    int cases = 0;
    for (const auto& e : fs::directory_iterator(kSource / "examples")) {
        if (!fs::exists(e.path() / "orvan.kfl")) continue;
        // The copies outlive the loop: the grass reader below opens the one named grass, so that
        // example must be among them.
        fs::copy(e.path(), dir / e.path().filename().string(), fs::copy_options::recursive);
        expectRequestsAgree(dir / e.path().filename().string());
        ++cases;
    }
    EXPECT_GE(cases, 11);
    // The check does not read a grass file: its reader on its own.
    Simulation sim(dir / "grass");
    crop::GrassData grass;
    crop::CropParameters parameters;
    crop::RDGRASS(sim, "grass.crp", grass, parameters);
    // One file was read, so one record is expected. The request count then shows that the
    // comparison below has something to work on.
    ASSERT_EQ(sim.reader.keywordUse.size(), 1u);
    EXPECT_GT(sim.reader.keywordUse[0].requests.size(), 30u);
    expectRequestsAgree(dir / "grass", sim.reader.keywordUse);
}

TEST(KeywordReference, RequestsOfOtherBranchesHaveTheTablesTypesAndRanges) {
    using datafile::parseOverride;
    // Branches the examples leave off, switched on by values set for the check.
    struct Branch {
        const char* example;
        // Each text has the form file:name=value, which parseOverride turns into a
        // KeywordOverride.
        std::vector<std::string> set;
    };
    // Each row is a case of its own. swbotb holds one value at a time, so options 1 to 5 and 9
    // take separate rows, each with the names set for that option. The last row sets tcs4 and DCS2
    // to 0 while it sets tcs1 and DCS1 to 1.
    const Branch branches[] = {
        {"bare_soil", {"free.bbc:swbotb=4", "free.bbc:cofqha=-0.5", "free.bbc:cofqhb=0.05"}},
        {"bare_soil",
         {"free.bbc:swbotb=3", "free.bbc:shape=0.8", "free.bbc:hdrain=-120.0", "free.bbc:rimlay=500.0",
          "free.bbc:aqave=-150.0", "free.bbc:aqamp=0.0", "free.bbc:aqtamx=100", "free.bbc:aqper=365.0"}},
        {"bare_soil",
         {"free.bbc:swbotb=2", "free.bbc:swc2=1", "free.bbc:c2ave=-0.1", "free.bbc:c2amp=0.05",
          "free.bbc:c2max=100.0"}},
        {"bare_soil",
         {"free.bbc:swbotb=1", "free.bbc:date_bbc1=1-jan-2016 31-dec-2017",
          "free.bbc:gwlevel=-150.0 -150.0"}},
        {"bare_soil",
         {"free.bbc:swbotb=5", "free.bbc:date_bbc5=1-jan-2016 31-dec-2017",
          "free.bbc:presshead=-50.0 -50.0"}},
        {"bare_soil",
         {"free.bbc:swbotb=9", "free.bbc:shape_9=0.8", "free.bbc:hdrain_9=-120.0",
          "free.bbc:date_bb9a=1-jan-2016 31-dec-2017", "free.bbc:HeadAqAve=-150.0 -150.0",
          "free.bbc:recires=500.0", "free.bbc:date_bb9b=1-jan-2016 31-dec-2017", "free.bbc:Qbot=0.0 0.0"}},
        {"bare_soil",
         {"bare.pfd:swcfbs=1", "bare.pfd:cfbs=1.1", "bare.pfd:swredu=1", "bare.pfd:cofred=0.35",
          "bare.pfd:rsigni=0.5", "bare.pfd:swsolver=1", "bare.pfd:swhyst=1", "bare.pfd:tau=0.2",
          "topsoil.sol:cofgen8=0.05", "subsoil.sol:cofgen8=0.05", "bare.pfd:swinco=1",
          "bare.pfd:hi=100*-100.0"}},
        {"bare_soil",
         {"bare.pfd:swmobi=1", "bare.pfd:pf1=1.0 1.0", "bare.pfd:fm1=0.9 0.9", "bare.pfd:pf2=3.0 3.0",
          "bare.pfd:fm2=0.5 0.5", "bare.pfd:thetim=0.02 0.02"}},
        {"bare_soil",
         {"orvan.kfl:swafo=1", "orvan.kfl:afonam='ext'", "orvan.kfl:swate=1", "orvan.kfl:atenam='ext'",
          "orvan.kfl:swair=1", "orvan.kfl:airnam='ext'", "orvan.kfl:swaun=2", "orvan.kfl:aunnam='ext'"}},
        {"solute_tracer",
         {"tracer.slt:swsp=1", "tracer.slt:kf=0.1", "tracer.slt:frexp=0.9", "tracer.slt:cref=1.0",
          "tracer.slt:swdc=1", "tracer.slt:decpot=0.01", "tracer.slt:gampar=0.08", "tracer.slt:rtheta=0.3",
          "tracer.slt:bexp=0.5", "tracer.slt:fdepth=1.0 0.5", "tracer.slt:swbr=1", "tracer.slt:haquif=100.0",
          "tracer.slt:poros=0.3", "tracer.slt:kfsat=0.0", "tracer.slt:decsat=0.0", "tracer.slt:cdraini=0.0"}},
        {"soil_heat",
         {"heat.hea:swshf=1", "heat.hea:tampli=10.0", "heat.hea:tmean=10.0", "heat.hea:ddamp=50.0",
          "heat.hea:timref=200.0"}},
        {"drained_field",
         {"drain.drb:ipos=5", "drain.drb:khbot=5.0", "drain.drb:zintf=-150.0", "drain.drb:kvtop=1.0",
          "drain.drb:kvbot=1.0", "drain.drb:geofac=1.0"}},
        {"drained_field",
         {"drain.drb:dramet=1", "drain.drb:lm1=10.0", "drain.drb:gwl=-10.0 -100.0", "drain.drb:q=1.5 0.0"}},
        {"drained_field",
         {"drain.drb:dramet=3", "drain.drb:nrlevs=1", "drain.drb:drares1=100.0", "drain.drb:infres1=100.0",
          "drain.drb:swallo1=3", "drain.drb:l1=10.0", "drain.drb:zbotdr1=-100.0", "drain.drb:swdtyp1=2",
          "drain.drb:dd_drb1=1 1", "drain.drb:mm_drb1=1 7", "drain.drb:level1=-80.0 -120.0"}},
        {"scheduled_irrigation",
         {"potato.cap:tcs4=0", "potato.cap:tcs1=1", "potato.cap:dvs_tc1=0.0", "potato.cap:Trel=0.9",
          "potato.cap:DCS2=0", "potato.cap:DCS1=1", "potato.cap:dvs_dc1=0.0", "potato.cap:dI=0.0"}},
    };
    testing::TempDir dir;
    int n = 0;
    for (const Branch& branch : branches) {
        // Several rows start from the same example, so the copies are numbered 1, 2, 3 and so on.
        // Copying into one shared folder would fail on files that already exist there.
        const fs::path copy = dir / std::to_string(++n);
        fs::copy(kSource / "examples" / branch.example, copy, fs::copy_options::recursive);
        std::vector<datafile::KeywordOverride> set;
        for (const std::string& s : branch.set) set.push_back(parseOverride(s));
        expectRequestsAgree(copy, set);
    }
}

TEST(KeywordReference, KindsByFileNameAndLevelNames) {
    // Names are matched without regard to letter case: one entry per name and kind.
    for (const FileKindKeywords& kind : keywordReference()) {
        // The set is new for each kind, so a name may occur in two kinds but not twice in one.
        std::set<std::string> seen;
        for (const KeywordEntry& k : kind.keywords)
            EXPECT_TRUE(seen.insert(datafile::toLower(k.name)).second) << kind.id << " " << k.name;
    }
    // Neither the folder nor the letter case of the ending affects the kind, and a numeric ending
    // such as 016 counts as weather.
    ASSERT_NE(fileKindOf("data/Topsoil.SOL"), nullptr);
    EXPECT_STREQ(fileKindOf("data/Topsoil.SOL")->id, "sol");
    EXPECT_STREQ(fileKindOf("real.016")->id, "weather");
    EXPECT_EQ(fileKindOf("notes.txt"), nullptr);
    const FileKindKeywords& drb = *fileKindOf("drain.drb");
    // Level numbers are bounded: 3 is accepted and 6 is not. The bare stem is refused too, which
    // is why registered tries a suffix.
    EXPECT_NE(findKeyword(drb, "DRARES3"), nullptr);
    EXPECT_EQ(findKeyword(drb, "drares6"), nullptr);
    EXPECT_EQ(findKeyword(drb, "drares"), nullptr);
    std::ostringstream one;
    // With a kind's id the text is limited to that kind, so tampli appears and pondmx does not. An
    // id that matches no kind returns false.
    EXPECT_TRUE(writeKeywordReference(one, "heat"));
    EXPECT_NE(one.str().find("`tampli`"), std::string::npos);
    EXPECT_EQ(one.str().find("`pondmx`"), std::string::npos);
    EXPECT_FALSE(writeKeywordReference(one, "nosuch"));
}

}  // namespace
}  // namespace orvan
