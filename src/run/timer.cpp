#include "run/timer.hpp"

#include <algorithm>
#include <cmath>

#include "datafile/reader_stop.hpp"
#include "datafile/value_lines.hpp"
#include "output/version.hpp"
#include "run/crop_calendar_reader.hpp"
#include "core/dates.hpp"
#include "datafile/run_files.hpp"
#include "model/simulation.hpp"
#include "core/task.hpp"
#include "textfmt/fixed_format.hpp"

namespace orvan {

namespace {

// Constants of the step-size rules, in their single-precision values.
constexpr double kGrowSlow = 1.100000023841858;               // 1.1
constexpr double kMidnightReach = 1.2000000476837158;         // 1.2
constexpr double kDtminMargin = 1.0099999904632568;           // 1.01
constexpr double kRunoffStepFraction = 0.019999999552965164;  // 0.02
constexpr double kGrowFast = 1.25;
constexpr double kRainBreakMargin = 0.0001;

// Day and agricultural year of the start of the run: T is the time since the first day of the
// agricultural year that contains `ssrun`.
void setRunStartClock(RunState& r) {
    const KeySettings& key = r.key;
    r.DAYNR = key.SSDAY;
    r.IYEAR = key.SSYEAR;
    if (key.fmay == 1) {
        r.T = key.SSDAY - 1;
        r.AGDAYNR = 1;
        r.AGYEAR = key.SSYEAR;
        return;
    }
    int month = 0, day = 0;
    NRTODA(r.IYEAR, r.DAYNR, month, day);
    const int first = DATONR(r.IYEAR, key.fmay, 1);
    const int firstBefore = DATONR(r.IYEAR - 1, key.fmay, 1);
    if (key.fmay <= month) {
        r.T = FROMTO(first, r.IYEAR, r.DAYNR, r.IYEAR);
        r.AGDAYNR = first;
        r.AGYEAR = r.IYEAR;
    } else {
        r.T = FROMTO(firstBefore, r.IYEAR - 1, r.DAYNR, r.IYEAR);
        r.AGDAYNR = firstBefore;
        r.AGYEAR = r.IYEAR - 1;
    }
}

bool isToday(const RunState& r, const CalendarDate& date) {
    return date.daynr == r.DAYNR && date.year == r.IYEAR;
}

void showVersion(Simulation& sim) {
    RunState& r = sim.run;
    std::string text, date;
    SHOWVERSION(text, date);
    r.versionText = std::string(textfmt::trimRight(text));
    r.versionDate = std::string(textfmt::trimRight(date));
    std::ostream& out = sim.screen();
    out << '\n' << "  " << r.versionText << "  (" << r.versionDate << ")\n";
    if (r.key.swscre == 2) out << '\n' << "     Year DayNr DayNrCum\n" << '\n';
    out.flush();
}

void startPass(Simulation& sim) {
    RunState& r = sim.run;
    TimerState& s = sim.timer;
    const KeySettings& key = r.key;
    const bool continuing = r.IRUN > 1 && key.FLCONSEC == 1;

    // The calendar years follow from the agricultural year of the run's start.
    if (!continuing) setRunStartClock(r);
    if (r.key.FLREADCAL == 1) {
        RDCAL(sim);
        r.key.FLREADCAL = 0;
    }

    r.FLOUTPUT = 0;
    s.LASTSTEP = 0;
    r.FLDAYEND = 0;
    sim.meteo.forcing.RAINBREAK = 0;
    r.FLRUNEND = 0;
    r.CROPINIT = 0;
    r.NEWYEAR = 1;
    r.DTMINFLAG = 0;
    r.CROPFLAG = 1;
    r.SCHEDSTOP = 1;
    r.DAYCROP = 0;
    s.rainPeriod = 1;
    r.ICROP = 0;
    s.NSTEPDAY = 0;
    std::fill(r.CROPTYPE[0].begin(), r.CROPTYPE[0].end(), 0);
    r.CROPSTATUS = 0;

    if (continuing) {
        if (key.swres == 1) s.PERIODCOUNT = 1;
        r.DAYNR = s.nextRunDay;
        r.IYEAR = s.nextRunYear;
        r.T = 0.0;
        r.AGDAYNR = s.nextRunDay;
        r.AGYEAR = s.nextRunYear;
    } else {
        setRunStartClock(r);
        r.DAYCUM = key.SSDAY;
        r.TCUM = key.SSDAY - 1;
        s.PERIODCOUNT = 1;
    }
    const soil::SoilProfile& profile = sim.soil.profile;
    r.DT = r.IPASS == 1 ? 1.0 : std::sqrt(profile.dtmin * profile.dtmax);

    if (r.IRUN >= 1 && r.IRUN <= r.subRunSlots() && r.calendar.NCROP[r.IRUN] >= 1) {
        const CalendarCrop& first = r.calendar.crop(r.IRUN, 1);
        if (isToday(r, first.start)) {
            r.ICROP = 1;
            r.CROPFLAG = 2;
            r.DAYCROP = 1;
            if (isToday(r, first.scheduleStart)) r.SCHEDSTOP = 2;
        }
    }

    if (!s.versionShown) {
        s.versionShown = true;
        showVersion(sim);
    }
}

bool isOutputDate(const KeySettings& key, int daynr, int year) {
    for (int k = 0; k < key.numOutputDates; ++k) {
        if (key.outputDay[k] == daynr && key.outputYear[k] == year) return true;
    }
    return false;
}

void afterStep(Simulation& sim) {
    RunState& r = sim.run;
    TimerState& s = sim.timer;
    const ClockInputs& in = r.clockIn;
    const soil::SoilProfile& profile = sim.soil.profile;
    const double dtmin = profile.dtmin, dtmax = profile.dtmax;

    ++s.NSTEPDAY;
    if (s.NSTEPDAY > profile.msteps)
        sim.errors.SETFATALERROR(9999, "Nr of tsteps for 1day (MSteps given in .PFD) is exceeded", "TIMER");

    // A failed step is repeated with a shorter one; T does not advance.
    if (r.REDOFLAG == 1) {
        if (r.DT <= 3.0 * dtmin) {
            r.DT = dtmin;
            r.DTMINFLAG = 1;
        } else {
            r.DT = r.DT / 3.0;
        }
        r.REDOFLAG = 0;
        s.LASTSTEP = 0;
        sim.meteo.forcing.RAINBREAK = 0;
        return;
    }
    if (r.RESTARTFLAG == 1) {
        r.DT = dtmin;
        r.RESTARTFLAG = 0;
        s.LASTSTEP = 0;
        sim.meteo.forcing.RAINBREAK = 0;
        return;
    }

    // The step is accepted.
    r.T += r.DT;
    if (r.IPASS == 2) r.TCUM += r.DT;
    if (r.IPASS == 1) {
        r.DT = 1.0;
        r.FLDAYEND = 1;
        return;
    }
    if (s.LASTSTEP == 1) {
        // The step was cut to midnight: land on the whole day exactly, whatever the rounding of
        // T + DT, so that the next day's rainfall times and midnight are taken from this day.
        const double wholeDay = std::round(r.T);
        if (std::abs(r.T - wholeDay) < 1.0e-9) r.T = wholeDay;
        s.LASTSTEP = 0;
        r.FLDAYEND = 1;
    }

    const double dt0 = r.DT;
    if (r.ITERNO < 2)
        r.DT = sim.soil.water.QTOP > 0.0 ? kGrowFast * dt0 : kGrowSlow * dt0;
    else if (r.ITERNO > 4)
        r.DT = dt0 / kGrowFast;
    else
        r.DT = dt0;

    if (sim.meteo.forcing.SUBDAYRAIN == 1 && r.FLDAYEND == 0) {
        int& k = s.rainPeriod;
        if (sim.meteo.forcing.RAINBREAK == 1 && k + 1 <= weather::kRainPeriods) {
            // The step just taken ended where the next rainfall period begins.
            sim.meteo.forcing.NETRAIN = sim.meteo.forcing.RAINFLUX[k + 1];
            ++k;
            sim.meteo.forcing.RAINBREAK = 0;
        }
        if (k + 1 <= weather::kRainPeriods) {
            const double breakTime = std::trunc(r.T) + sim.meteo.forcing.RAINTIME[k + 1];
            if (r.T + r.DT > breakTime - kRainBreakMargin) {
                r.DT = breakTime - r.T;
                sim.meteo.forcing.RAINBREAK = 1;
            }
        }
    }

    r.DT = std::max(r.DT, dtmin);
    r.DT = std::min(r.DT, dtmax);
    if (r.DT > kDtminMargin * dtmin) r.DTMINFLAG = 0;

    if (r.key.swdra == 2 && (in.WLS > profile.pondmx || sim.soil.water.POND > profile.pondmx))
        r.DT = std::min(r.DT, kRunoffStepFraction * in.rsro);

    // A step that would end within 20 percent of its length before midnight is stretched to
    // midnight; one that would pass midnight is shortened to it.
    const double midnight = std::trunc(r.T + 1.0);
    if (r.T + kMidnightReach * r.DT > midnight) {
        r.DT = midnight - r.T;
        s.LASTSTEP = 1;
    }

    if (r.FLDAYEND == 1) {
        r.FLOUTPUT = 0;
        if (s.PERIODCOUNT == r.key.period) {
            s.PERIODCOUNT = 0;
            r.FLOUTPUT = 1;
        } else if (isOutputDate(r.key, r.DAYNR, r.IYEAR)) {
            r.FLOUTPUT = 1;
        }
    }
}

// The next crop of the calendar starts while the present one is still growing: its start
// would be lost (the present crop would carry on under the next entry), so the run stops.
[[noreturn]] void stopOnOverlappingCrops(Simulation& sim) {
    const RunState& r = sim.run;
    const CalendarCrop& present = r.calendar.crop(r.IRUN, r.ICROP);
    const CalendarCrop& next = r.calendar.crop(r.IRUN, r.ICROP + 1);
    const std::string file = runFileName(r.key, r.key.calfil[r.IRUN], ".cal");
    // The calendar is no longer the active data file: the line of the start is looked up in it.
    datafile::InputFault f;
    f.file = std::string(textfmt::trimRight(file));
    f.line = datafile::valueLine(sim.io, file, "D1_CAL", r.ICROP + 1, 0);
    f.keyword = "d1_cal(" + std::to_string(r.ICROP + 1) + ")";
    f.problem = "with m1_cal starts crop " + std::to_string(r.ICROP + 1) + " (" + next.cropFile + ") on " +
                calendarDateText(next.start) + " while crop " + std::to_string(r.ICROP) + " (" +
                present.cropFile + ") is still growing";
    f.remedy = "start a crop on the day after the crop before it has ended, at the earliest";
    datafile::stopReading(
        sim, 0,
        {" Fatal error in crop calendar " + std::string(textfmt::trimRight(file)) + " of sub-run " +
             std::to_string(r.IRUN) + ": crop " + std::to_string(r.ICROP + 1) + " (" + next.cropFile +
             ") starts on " + calendarDateText(next.start) + " while crop " + std::to_string(r.ICROP) + " (" +
             present.cropFile + ") is still growing",
         " A crop can start on the day after the crop before it has ended, at the earliest."},
        f);
}

void endOfDay(Simulation& sim) {
    RunState& r = sim.run;
    TimerState& s = sim.timer;
    const KeySettings& key = r.key;

    if (r.DAYNR == key.ESDAY && r.IYEAR == key.ESYEAR) {
        r.FLRUNEND = 1;
        ++r.DAYNR;
    } else {
        ++r.DAYNR;
        if (r.IPASS == 2) {
            ++r.DAYCUM;
            ++s.PERIODCOUNT;
        }
        r.FLDAYEND = 0;
        if (r.DAYNR > DATONR(r.IYEAR, 12, 31)) {
            r.DAYNR = 1;
            ++r.IYEAR;
            r.NEWYEAR = 1;
        }

        if (r.DAYNR == DATONR(r.IYEAR, key.fmay, 1)) {
            // The new day begins an agricultural year: the next sub-run starts on it.
            r.FLRUNEND = 1;
            if (r.IPASS == 2) {
                s.nextRunDay = r.DAYNR;
                s.nextRunYear = r.IYEAR;
            }
        } else {
            if (r.CROPSTATUS > 0) {
                r.CROPFLAG = 1;
                r.CROPSTATUS = 0;
                r.SCHEDSTOP = 1;
                r.DAYCROP = 0;
                r.CROPINIT = 0;
            }
            const bool validRun = r.IRUN >= 1 && r.IRUN <= r.subRunSlots();
            const int ncrop = validRun ? r.calendar.NCROP[r.IRUN] : 0;
            if (r.ICROP < ncrop && isToday(r, r.calendar.crop(r.IRUN, r.ICROP + 1).start)) {
                if (r.CROPFLAG == 2) stopOnOverlappingCrops(sim);
                r.CROPFLAG = 2;
                ++r.ICROP;
            }
            if (r.ICROP > 0 && r.ICROP <= ncrop && isToday(r, r.calendar.crop(r.IRUN, r.ICROP).scheduleStart))
                r.SCHEDSTOP = 2;
            if (r.CROPFLAG == 2) ++r.DAYCROP;
        }
    }

    s.rainPeriod = 1;
    // A rainfall break left over from the last step of the day does not carry into the next day.
    sim.meteo.forcing.RAINBREAK = 0;
    s.NSTEPDAY = 0;
    r.DT = std::max(std::sqrt(sim.soil.profile.dtmin * sim.soil.profile.dtmax), r.DT);
}

}  // namespace

void TIMER(int task, Simulation& sim) {
    switch (task) {
        case kInitialise:
            startPass(sim);
            break;
        case kRates:
            afterStep(sim);
            break;
        case kIntegrate:
            endOfDay(sim);
            break;
        default:
            break;
    }
}

}  // namespace orvan
