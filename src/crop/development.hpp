#pragma once
// Development by temperature sums in two phases: DVS 0 to 1 takes tsumea degree-days (weighted
// by a day-length factor where the crop has one), DVS 1 to 2 takes tsumam. The day that crosses
// DVS 1 spends the part of its temperature sum that reaches anthesis at the first rate and the
// rest at the second, so that anthesis to maturity takes tsumam degree-days whatever day
// anthesis falls on:
//   before:   DVS + fac TSUM / tsumea                       while that stays at or below 1
//   crossing: 1 + (DVS' - 1) tsumea / (fac tsumam),        DVS' = DVS + fac TSUM / tsumea
//   after:    DVS + TSUM / tsumam
// A stage within 1e-9 below 1 counts as anthesis: stages summed from daily rates end a hair off
// the exact sum (seven days of 1/7 sum to 0.9999999999999998).

namespace orvan::crop {

inline constexpr double kAnthesisStage = 1.0;
inline constexpr double kStageMargin = 1.0e-9;

// Whether `dvs` is still before anthesis (more than kStageMargin below DVS 1).
inline bool beforeAnthesis(double dvs) {
    return dvs < kAnthesisStage - kStageMargin;
}

// The development stage at the end of a day that starts at `dvs` and brings TSUM degree-days
// (not below 0); `dayLengthFactor` (0..1) weighs them before anthesis only.
double developedStage(double dvs, double TSUM, double dayLengthFactor, double tsumea, double tsumam);

}  // namespace orvan::crop
