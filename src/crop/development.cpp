#include "crop/development.hpp"

namespace orvan::crop {

double developedStage(double dvs, double TSUM, double dayLengthFactor, double tsumea, double tsumam) {
    if (!beforeAnthesis(dvs)) return dvs + TSUM / tsumam;
    // Degree-days of the first phase the day brings and those that anthesis still needs.
    const double weighted = dayLengthFactor * TSUM;
    const double needed = (kAnthesisStage - dvs) * tsumea;
    if (weighted <= needed) return tsumea > 0.0 ? dvs + weighted / tsumea : dvs;
    // The day's degree-days beyond anthesis, with the day-length factor taken out again: it
    // weighs the first phase only.
    const double beyond = (weighted - needed) / dayLengthFactor;
    return kAnthesisStage + beyond / tsumam;
}

}  // namespace orvan::crop
