#include "run/timer.hpp"

#include <algorithm>
#include <cmath>

#include "output/version.hpp"
#include "run/crop_calendar_reader.hpp"
#include "run/dates.hpp"
#include "run/task.hpp"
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
    r.RAINBREAK = 0;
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
    r.CROPTYPE[0].fill(0);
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
    r.DT = r.IPASS == 1 ? 1.0 : std::sqrt(r.clockIn.dtmin * r.clockIn.dtmax);

    if (r.IRUN >= 1 && r.IRUN <= kMaxSubRuns && r.calendar.NCROP[r.IRUN] >= 1) {
        const CalendarCrop& first = r.calendar.crop(r.IRUN, 1);
        if (isToday(r, first.start)) {
            r.ICROP = 1;
            r.CROPFLAG = 2;
            r.DAYCROP = 1;
            if (isToday(r, first.scheduleEnd)) r.SCHEDSTOP = 2;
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

    ++s.NSTEPDAY;
    if (s.NSTEPDAY > in.msteps)
        sim.errors.SETFATALERROR(9999, "Nr of tsteps for 1day (MSteps given in .PFD) is exceeded", "TIMER");

    // A failed step is repeated with a shorter one; T does not advance.
    if (r.REDOFLAG == 1) {
        if (r.DT <= 3.0 * in.dtmin) {
            r.DT = in.dtmin;
            r.DTMINFLAG = 1;
        } else {
            r.DT = r.DT / 3.0;
        }
        r.REDOFLAG = 0;
        s.LASTSTEP = 0;
        r.RAINBREAK = 0;
        return;
    }
    if (r.RESTARTFLAG == 1) {
        r.DT = in.dtmin;
        r.RESTARTFLAG = 0;
        s.LASTSTEP = 0;
        r.RAINBREAK = 0;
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
        r.DT = in.QTOP > 0.0 ? kGrowFast * dt0 : kGrowSlow * dt0;
    else if (r.ITERNO > 4)
        r.DT = dt0 / kGrowFast;
    else
        r.DT = dt0;

    if (r.key.swsolu == 1) r.DT = std::min(r.DT, in.DTSOLU);

    if (in.SUBDAYRAIN == 1 && r.FLDAYEND == 0) {
        int& k = s.rainPeriod;
        if (r.RAINBREAK == 1 && k + 1 <= kMaxRainPeriods) {
            // The step just taken ended where the next rainfall period begins.
            r.NETRAIN = in.RAINFLUX[k + 1];
            ++k;
            r.RAINBREAK = 0;
        }
        if (k + 1 <= kMaxRainPeriods) {
            const double breakTime = std::trunc(r.T) + in.RAINTIME[k + 1];
            if (r.T + r.DT > breakTime - kRainBreakMargin) {
                r.DT = breakTime - r.T;
                r.RAINBREAK = 1;
            }
        }
    }

    r.DT = std::max(r.DT, in.dtmin);
    r.DT = std::min(r.DT, in.dtmax);
    if (r.DT > kDtminMargin * in.dtmin) r.DTMINFLAG = 0;

    if (r.key.swdra == 2 && (in.WLS > in.pondmx || in.pond > in.pondmx))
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
            const bool validRun = r.IRUN >= 1 && r.IRUN <= kMaxSubRuns;
            const int ncrop = validRun ? r.calendar.NCROP[r.IRUN] : 0;
            if (r.ICROP < ncrop && isToday(r, r.calendar.crop(r.IRUN, r.ICROP + 1).start)) {
                r.CROPFLAG = 2;
                ++r.ICROP;
            }
            if (r.ICROP > 0 && r.ICROP <= ncrop && isToday(r, r.calendar.crop(r.IRUN, r.ICROP).scheduleEnd))
                r.SCHEDSTOP = 2;
            if (r.CROPFLAG == 2) ++r.DAYCROP;
        }
    }

    s.rainPeriod = 1;
    // A rainfall break left over from the last step of the day does not carry into the next day.
    r.RAINBREAK = 0;
    s.NSTEPDAY = 0;
    r.DT = std::max(std::sqrt(r.clockIn.dtmin * r.clockIn.dtmax), r.DT);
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
