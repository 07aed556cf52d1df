#include "solute_heat/soiltmp.hpp"

#include <algorithm>
#include <cmath>

#include "core/tridag.hpp"

namespace orvan::solute_heat {

namespace {

// Frequency of the yearly wave (1/d), in its single-precision form.
constexpr double kYearFrequency = 0.01720000058412552;

// Volumetric heat capacities of the components: density (kg/m3) times specific heat (J/kg/degree C).
constexpr double kCapSandSilt = 2660.0 * 800.0;
constexpr double kCapClay = 2650.0 * 900.0;
constexpr double kCapWater = 1000.0 * 4180.0;
constexpr double kCapAir = 1.2 * 1010.0;
constexpr double kCapOrganic = 1300.0 * 1920.0;

// Thermal conductivities of the components (W/m/degree C).
constexpr double kLambdaSandSilt = 8.8;
constexpr double kLambdaClay = 2.92;
constexpr double kLambdaOrganic = 0.25;
constexpr double kLambdaWater = 0.57;
constexpr double kLambdaAir = 0.025;

// Weights of the components in an air-continuous (dry) and a water-continuous (wet) medium.
struct Weights {
    double sandSilt, clay, organic, water, air;
};
constexpr Weights kDry{0.014463790103937243, 0.6628253686917971, 0.4500000047683716, 0.18264774684418247,
                       1.0};
constexpr Weights kWet{0.2473996008780628, 0.7244178344452218, 1.2475610120703535, 1.0, 1.590126167238597};

constexpr double kDryLimit = 0.02;  // at or below: the dry mean
constexpr double kWetLimit = 0.05;  // at or above: the wet mean
constexpr double kDryFactor = 1.25;
// The water terms of the dry mean at w = 0.02 and of the wet mean at w = 0.05 (divisor, dividend).
constexpr double kDryWaterWeight = 0.0036529549368836496;
constexpr double kDryWaterTerm = 0.0020821843140236803;
constexpr double kWetWaterWeight = 0.05;
constexpr double kWetWaterTerm = 0.0285;

constexpr double kWattPerMetreToJoulePerCmDay = 864.0;  // 86400 s/d over 100 cm/m

// The weighted mean of the conductivities with the water terms given.
double weightedMean(const Weights& k, double fq, double fc, double fo, double a, double waterWeight,
                    double waterTerm) {
    const double sum = k.sandSilt * fq * kLambdaSandSilt + k.clay * fc * kLambdaClay +
                       k.organic * fo * kLambdaOrganic + waterTerm + k.air * a * kLambdaAir;
    const double weight = k.sandSilt * fq + k.clay * fc + k.organic * fo + waterWeight + k.air * a;
    return sum / weight;
}

// Thermal conductivity (W/m/degree C) of a composition.
double conductivity(double w, double a, double fq, double fc, double fo) {
    if (w <= kDryLimit) {
        return kDryFactor * weightedMean(kDry, fq, fc, fo, a, kDry.water * w, kDry.water * w * kLambdaWater);
    }
    if (w >= kWetLimit)
        return weightedMean(kWet, fq, fc, fo, a, kWet.water * w, kWet.water * w * kLambdaWater);
    const double dry = kDryFactor * weightedMean(kDry, fq, fc, fo, a, kDryWaterWeight, kDryWaterTerm);
    const double wet = weightedMean(kWet, fq, fc, fo, a, kWetWaterWeight, kWetWaterTerm);
    return dry + (wet - dry) * (w - kDryLimit) / (kWetLimit - kDryLimit);
}

}  // namespace

void DEVRIES(int numnod, std::span<const double> water, std::span<const double> pores,
             std::span<double> HEATCAP, std::span<double> HEATCON, std::span<const double> fq,
             std::span<const double> fc, std::span<const double> fo) {
    for (int i = 1; i <= numnod; ++i) {
        const double w = water[i];
        const double a = std::max(0.0, pores[i] - w);
        HEATCAP[i] =
            (kCapSandSilt * fq[i] + kCapClay * fc[i] + kCapWater * w + kCapAir * a + kCapOrganic * fo[i]) *
            1e-6;
        HEATCON[i] = conductivity(w, a, fq[i], fc[i], fo[i]) * kWattPerMetreToJoulePerCmDay;
    }
}

void analyticalTemperatures(int numnod, std::span<const double> Z, const HeatSettings& h, int DAYNR,
                            std::span<double> TSOIL) {
    const double W = kYearFrequency * (DAYNR - h.timref + 91.0);
    for (int i = 1; i <= numnod; ++i) {
        const double depth = Z[i] / h.ddamp;
        TSOIL[i] = h.tmean + h.tampli * std::sin(W + depth) / std::exp(-depth);
    }
}

int numericalTemperatures(const soil::SoilProfile& p, const soil::SoilWaterState& s, double TMEAN, double dt,
                          HeatState& heat) {
    const int n = p.numnod;
    HeatWork& w = heat.work;
    std::vector<double>& T = heat.TSOIL;
    const bool immobile = p.swmobi == 1;

    for (int i = 1; i <= n; ++i) {
        w.TOLD[i] = T[i];
        const double thavg = 0.5 * (s.THETA[i] + s.THPREV[i]);
        if (immobile) {
            // The immobile region holds water too; the pores of the layer hold both and the air.
            const soil::SoilLayer& L = p.layerOf(i);
            w.water[i] = thavg + (1.0 - s.FMOB[i]) * L.thetim;
            w.pores[i] = L.THSAT;
        } else {
            w.water[i] = thavg;
            w.pores[i] = s.SATWC[i];
        }
    }
    DEVRIES(n, w.water, w.pores, w.HEATCAP, w.HEATCON, p.fractionSandSilt, p.fractionClay, p.fractionOrganic);

    w.HEATCONI[1] = w.HEATCON[1];
    for (int i = 2; i <= n; ++i) w.HEATCONI[i] = 0.5 * (w.HEATCON[i - 1] + w.HEATCON[i]);

    // Fully implicit rows; the last row has no upper diagonal (insulated bottom), which also makes
    // a single compartment keep both the surface term and the insulated bottom.
    for (int i = 1; i <= n; ++i) {
        w.LO[i] = -dt * w.HEATCONI[i] / (p.dz[i] * p.DNODE[i]);
        w.UP[i] = i < n ? -dt * w.HEATCONI[i + 1] / (p.dz[i] * p.DNODE[i + 1]) : 0.0;
        w.DI[i] = w.HEATCAP[i] - w.LO[i] - w.UP[i];
        w.RHS[i] = w.HEATCAP[i] * w.TOLD[i];
    }
    w.RHS[1] -= w.LO[1] * TMEAN;

    int err = 0;
    soil::TRIDAG(n, w.LO, w.DI, w.UP, w.RHS, T, w.solver, err);
    return err;
}

int SOILTMP(const soil::SoilProfile& p, const soil::SoilWaterState& s, double TMEAN, int DAYNR, double dt,
            HeatState& heat) {
    if (heat.settings.swshf == 1) {
        analyticalTemperatures(p.numnod, p.Z, heat.settings, DAYNR, heat.TSOIL);
        return 0;
    }
    return numericalTemperatures(p, s, TMEAN, dt, heat);
}

void initialTemperatures(const soil::SoilProfile& p, int DAYNR, HeatState& heat) {
    if (heat.settings.swshf == 1) {
        analyticalTemperatures(p.numnod, p.Z, heat.settings, DAYNR, heat.TSOIL);
    } else {
        std::copy(heat.settings.tempi.begin() + 1, heat.settings.tempi.begin() + p.numnod + 1,
                  heat.TSOIL.begin() + 1);
    }
}

}  // namespace orvan::solute_heat
