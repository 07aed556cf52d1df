#pragma once
// The solute part's state owned by the simulation: the parameters of the solute data file, the
// concentrations and amounts per compartment (read by root water extraction for salinity stress
// and by the output files), the ponding layer's solute, the water below the profile, and the
// cumulative solute balance.
//
// Units: concentrations in mg/cm3 of water; amounts per soil volume in mg/cm3 of soil; amounts
// per area and cumulative terms in mg/cm2; arrays indexed 1..numnod (per layer 1..numlay),
// element 0 unused. The state is created with a new soil state and carried over by a sub-run
// that continues the soil state of the previous one; the cumulative terms restart every sub-run.
#include <array>
#include <vector>

#include "model/soil_profile.hpp"
#include "model/soil_water_state.hpp"

namespace orvan::solute_heat {

// Parameters of the solute data file (RDSLT). The values of a switched-off option are those
// that make it inactive: no adsorption kf = 0, frexp = 1, cref = 1; no decomposition decpot = 0,
// gampar = 0, rtheta = 0.5, bexp = 0, fdepth = 0; no mobile/immobile exchange kmobil = 0; no
// aquifer reservoir haquif = 100, poros = 1, kfsat = 0, decsat = 0.
struct SoluteParameters {
    double cpre = 0.0;  // concentration of rain water (mg/cm3)
    // Initial concentration of the soil water per compartment (mg/cm3).
    std::vector<double> cmli = std::vector<double>(soil::kInitialNodeArraySize, 0.0);
    double ddif = 0.0;  // diffusion coefficient in free water (cm2/d)
    double ldis = 0.0;  // dispersion length (cm)
    double tscf = 0.0;  // concentration of the root uptake relative to the soil water (-)
    // Freundlich isotherm: adsorbed amount per soil volume = BULKDENS kf cref (c/cref)^frexp.
    double kf = 0.0;     // Freundlich coefficient (cm3/g)
    double frexp = 1.0;  // Freundlich exponent (-)
    double cref = 1.0;   // reference concentration (mg/cm3)
    // Decomposition: rate decpot ft(T) fm(theta) fdepth(layer) (1/d).
    double decpot = 0.0;  // potential rate (1/d)
    double gampar = 0.0;  // temperature parameter (1/degree C)
    double rtheta = 0.5;  // water content above which moisture does not limit (cm3/cm3)
    double bexp = 0.0;    // exponent of the moisture factor (-)
    std::vector<double> fdepth = std::vector<double>(soil::kLayerArraySize, 0.0);  // factor per layer (-)
    double kmobil = 0.0;    // mobile/immobile exchange (1/d)
    int swbr = 0;           // 0: fixed concentration below the profile; 1: aquifer reservoir
    double haquif = 100.0;  // thickness of the aquifer reservoir (cm)
    double poros = 1.0;     // porosity of the aquifer (-)
    double kfsat = 0.0;     // linear adsorption coefficient in the aquifer (cm3/g)
    double decsat = 0.0;    // decomposition rate in the aquifer (1/d)
    // Numerical scheme (swsolscheme, optional): 0 explicit in as many equal sub-steps as its
    // stability needs within each water step; 1 implicit, Crank-Nicolson in time, upstream-
    // weighted where the cell Peclet number exceeds 2.
    int swsolscheme = 0;
};

// Interface values of one step that stay fixed over its sub-steps (the water fluxes and
// contents of the step do not change while the solute moves), sized once.
struct SoluteWork {
    using Values = std::vector<double>;
    Values TI = Values(soil::kInitialNodeArraySize, 0.0);  // water content at the lower interface of i
    Values DISP =
        Values(soil::kInitialNodeArraySize, 0.0);  // ldis V + DD at the lower interface of i (cm2/d)
    Values VEL =
        Values(soil::kInitialNodeArraySize, 0.0);  // pore velocity at the lower interface of i (cm/d)
    // TI DISP / DNODE(i + 1) at the lower interface of i (cm/d), the explicit scheme's dispersion
    // with its correction 0.5 h V^2 for the sub-step h.
    Values COND = Values(soil::kInitialNodeArraySize, 0.0);
    // The implicit scheme's weights of the concentrations below (WBELOW, of i + 1) and above
    // (WABOVE, of i) in the concentration at the lower interface of i: WDOWN(i) and WUP(i + 1),
    // or the upstream compartment's alone where the cell Peclet number exceeds 2.
    Values WBELOW = Values(soil::kInitialNodeArraySize, 0.0);
    Values WABOVE = Values(soil::kInitialNodeArraySize, 0.0);
    // The implicit scheme's concentrations of the step's fluxes (the mean of the start and the
    // end of the step) and the elimination factors of its tridiagonal system.
    Values CFLUX = Values(soil::kInitialNodeArraySize, 0.0);
    Values GAMMA = Values(soil::kInitialNodeArraySize, 0.0);
    // The drainage levels with lateral flow in the step (their numbers, 1..5).
    std::array<int, soil::kMaxDrainageLevels> DRAINAGELEVEL{};
    int drainageLevels = 0;

    // Grows every per-compartment array to `size` entries (numnod + 2).
    void growNodeArrays(std::size_t size) {
        for (Values* a : {&TI, &DISP, &VEL, &COND, &WBELOW, &WABOVE, &CFLUX, &GAMMA})
            soil::growNodeArray(*a, size);
    }
};

struct SoluteState {
    bool active = false;  // true while solute transport is simulated (swsolu = 1)
    SoluteParameters par;

    // --- per compartment ---
    // Concentration of the (mobile) soil water, SOLCONC (mg/cm3); 0 without solute transport.
    // Root water extraction reads it for salinity stress.
    std::vector<double> CML = std::vector<double>(soil::kInitialNodeArraySize, 0.0);
    // Concentration of the immobile soil water, SOLCONCIM (mg/cm3).
    std::vector<double> CIM = std::vector<double>(soil::kInitialNodeArraySize, 0.0);
    // Dissolved plus adsorbed amount per soil volume of the mobile and the immobile region (mg/cm3).
    std::vector<double> SOLAMT = std::vector<double>(soil::kInitialNodeArraySize, 0.0);
    std::vector<double> SOLAMTIM = std::vector<double>(soil::kInitialNodeArraySize, 0.0);

    // --- surface, cracks, below the profile ---
    double PONDSOL = 0.0;   // solute in the ponding layer (mg/cm2), kept while the soil state continues
    double PONDCONC = 0.0;  // concentration of the water that infiltrated in the last step (mg/cm3)
    // Concentration of the water stored in shrinkage cracks (mg/cm3) and the solute moved from the
    // matrix into them in the last step (mg/cm2, negative from the cracks into the matrix), added
    // to the crack water in the next step.
    double CRACKCONC = 0.0;
    double CRACKEXCH = 0.0;
    // Water that entered the cracks in the last step from the pond, rain and irrigation (cm) and
    // its concentration (mg/cm3).
    double CRACKINWATER = 0.0;
    double CRACKINCONC = 0.0;
    // Concentration of the water below the profile and in the drains (mg/cm3): cdrain, or the
    // aquifer reservoir's concentration starting at cdraini.
    double CGROUND = 0.0;
    // Concentration of the irrigation water (mg/cm3): 0 until irrigation supplies it.
    double IRRCONC = 0.0;

    // --- time step ---
    double DTSOLU = 1.0;  // largest step for which the explicit scheme stays stable (d)
    int substeps = 1;     // number of equal sub-steps of the last step

    // --- cumulative terms of the sub-run (mg/cm2) ---
    double SQRAIN = 0.0;  // in with rain
    double SQIRR = 0.0;   // in with irrigation
    double DECTOT = 0.0;  // decomposed
    double ROTTOT = 0.0;  // taken up by roots
    double SQBOT = 0.0;   // through the bottom of the profile, positive into the profile
    double SQDRA = 0.0;   // lateral drainage out of the profile
    double SQRAP = 0.0;   // rapid drainage out of the cracks
    double SQSUR = 0.0;   // to surface water

    // --- the last step's boundary terms, booked by SLTBAL (mg/cm2) ---
    double stepBottom = 0.0;        // through the bottom as applied to the bottom compartment
    double stepSurfaceWater = 0.0;  // to surface water with the drainage water

    // --- storages (mg/cm2) ---
    double SAMPRO = 0.0;    // profile including the ponding layer
    double SAMCRA = 0.0;    // cracks: their water times CRACKCONC plus CRACKEXCH
    double SAMAQ = 0.0;     // aquifer
    double SOLSTART = 0.0;  // profile and cracks at the start of the sub-run

    SoluteWork work;

    // Grows every per-compartment array to `size` entries (numnod + 2).
    void growNodeArrays(std::size_t size) {
        for (std::vector<double>* a : {&par.cmli, &CML, &CIM, &SOLAMT, &SOLAMTIM})
            soil::growNodeArray(*a, size);
        work.growNodeArrays(size);
    }
};

}  // namespace orvan::solute_heat
