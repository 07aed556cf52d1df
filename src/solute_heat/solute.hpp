#pragma once
// Solute transport in the soil column: the initial amounts of a new soil state, the start of a
// sub-run's balance, one explicit transport step (SOLUTE) after each accepted water step, and
// the step's boundary terms of the cumulative balance (SLTBAL).
//
// One step moves the solute of the ponding layer into the soil with the infiltrating water and
// through the column by convection and dispersion (with diffusion), and takes it out by first-
// order decomposition, root uptake, lateral drainage and the bottom of the profile; the mobile
// region exchanges with the immobile region of the mobile/immobile option. The amount of each
// compartment (dissolved plus adsorbed, mg/cm3 of soil) is advanced; the concentration then
// follows from the Freundlich isotherm
//   amount = THETA c + FMOB BULKDENS kf cref (c/cref)^frexp.
//
// With shrinkage cracks the rain and irrigation solute falling on the crack area and the solute
// of the pond water moved into the cracks enter the crack water, which is mixed with what it
// held; the crack water carries its concentration CRACKCONC into the matrix with the lateral
// infiltration QCRIN and out with the bypass flow; the water entering the cracks exchanges
// solute with the matrix of the compartments above the crack bottom ZCB by diffusion (difdes),
// booked to the cracks in the next step (CRACKEXCH).
#include <span>

#include "model/soil_profile.hpp"
#include "model/soil_water_state.hpp"
#include "model/solute_state.hpp"

namespace orvan::solute_heat {

// The shrinkage cracks of the step just taken (swcrack = 1), from the soil part's crack terms;
// QCRIN per compartment is read from the water state.
struct CrackStep {
    double area = 0.0;             // CRACKAREA, crack fraction of the surface (-)
    double pondToCracks = 0.0;     // PONDTOCRACK, water moved from the pond into the cracks (cm)
    double inflowTotal = 0.0;      // QCRINTOT, lateral infiltration into the matrix (cm/d)
    double bypass = 0.0;           // QBYPASS, rapid drainage out of the cracks (cm/d)
    double storage = 0.0;          // CRACKSTOR after the step (cm)
    double storagePrevious = 0.0;  // CRACKSTORPREV, before the step (cm)
    double bottom = 0.0;           // ZCB, bottom of the cracks (cm; 0: no matrix-crack exchange)
};

// What a step reads besides the profile and the water state of the step just taken.
struct SoluteStepInputs {
    double dt = 0.0;  // length of the accepted water step (d)
    // Water content at the start of the step per compartment (THPREV); the sub-steps take it
    // linearly to THETA at its end. Empty: THETA all through the step.
    std::span<const double> thetaStart;
    double dtmax = 1.0;    // largest time step of the profile data (d)
    double NETRAIN = 0.0;  // net rain rate of the step (cm/d)
    double IRRFLUX = 0.0;  // net irrigation rate of the day (cm/d)
    // Lateral drainage may move water (swdra > 0): the levels with flow are looked up; without
    // it QDRA is 0 throughout.
    bool drainage = true;
    bool heat = false;              // soil temperatures are simulated
    std::span<const double> TSOIL;  // soil temperature per compartment (degrees C), with heat
    bool cracks = false;            // shrinkage cracks are simulated (swcrack = 1)
    CrackStep crack;                // their terms of the step
};

// Initial state of a new soil state from the initial concentrations cmli: for each compartment
// ADS = BULKDENS kf cref (c/cref)^frexp; with FMOB > 0.995 all of it is mobile,
// SOLAMT = THETA c + ADS; otherwise SOLAMT = THETA c + ADS FMOB and
// SOLAMTIM = (thetim c + ADS)(1 - FMOB), the immobile water taking the same concentration. The
// ponding layer and the cracks start without solute; kmobil is 0 without the mobile/immobile
// option of the profile.
void initialSolutes(const soil::SoilProfile& profile, const soil::SoilWaterState& water, SoluteState& state);

// The start of a sub-run: the cumulative terms restart at 0 and SOLSTART is the amount in the
// profile (with the ponding layer) and the cracks. A sub-run that continues the soil state keeps
// every amount, the pond's solute included.
void startSoluteBalance(const soil::SoilProfile& profile, SoluteState& state);

// Largest step (d) for which the explicit scheme stays stable with the fluxes and water contents
// of the step, the smaller of two bounds per compartment j:
//   dispersion   0.5 dz^2 THETA / max(ldis |QFLUX(j)| / THETA + DD, 1e-8);
//   convection   (-D + sqrt(D^2 + V^2 dz^2)) / V^2, with V = max(|QFLUX(j)|, |QFLUX(j+1)|) / THETA
//                and D = ldis V + DD, so that (D + 0.5 dt V^2) dt / dz^2 <= 0.5: the scheme's
//                dispersion, which carries the correction 0.5 dt V^2, keeps every weight of the
//                update non-negative and no concentration overshoots;
// DD = ddif TI^2.33 / THSAT^2 the diffusion at the lower interface of j (0 for the bottom
// compartment). Without flow and dispersion the bound is unlimited.
// With thetaStart the drier of the step's start and end water contents enters the bounds. Fills
// the interface terms of the step (interfaceTerms) on the way.
double stableSoluteStep(const soil::SoilProfile& profile, const soil::SoilWaterState& water,
                        SoluteState& state, std::span<const double> thetaStart = {});

// The step's terms at the lower interface of every compartment but the last, from its fluxes
// and end water contents: water content TI, pore velocity VEL = |q| / TI and dispersion plus
// diffusion DISP = ldis VEL + DD (cm2/d), in state.work.
void interfaceTerms(const soil::SoilProfile& profile, const soil::SoilWaterState& water, SoluteState& state);

// Crack water of a step (in.cracks), before the compartment loop, with IN the solute that entered
// the cracks in the step (from the pond and the rain and irrigation on the crack area):
//   M = CRACKCONC CRACKSTORPREV + CRACKEXCH + IN; W = (QBYPASS + QCRINTOT) dt + CRACKSTOR;
//   CRACKCONC = M / W (the concentration of the water that drained in the step and of what is
//   left), CRACKEXCH = 0; with no water through the cracks (W <= 1e-7 cm) CRACKCONC = 0 and M
//   stays in CRACKEXCH for the next water, so no solute is discarded;
//   CRACKINWATER = (NETRAIN + IRRFLUX) CRACKAREA dt + PONDTOCRACK, CRACKINCONC = IN / CRACKINWATER.
// In the compartment loop, compartment i above ZCB gives the cracks
//   MATRIXTOCRACK(i) = (SOLCONC(i) - CRACKINCONC) CRACKINWATER difdes dz(i),
// at most its own amount, and takes back at most what the cracks hold (CRACKSTOR CRACKCONC plus
// the exchange so far), so that neither turns negative; and it receives
// QCRIN(i) CRACKCONC dt. SAMCRA = CRACKSTOR CRACKCONC + CRACKEXCH.

// SOLUTE: advances the solute state over the accepted water step in.dt, which the solute never
// limits. The explicit scheme (swsolscheme 0) moves in as many equal sub-steps as its stable step
// needs, with the step's fluxes and the water contents going linearly from in.thetaStart to
// THETA; the implicit one (swsolscheme 1) in one Crank-Nicolson step (solute_implicit.hpp). Sets
// DTSOLU = max(0.001, min(dtmax, stable step)) (dtmax with the implicit scheme), the number of
// sub-steps, the storages SAMPRO, SAMCRA and SAMAQ, and the step's boundary terms for SLTBAL.
// Amounts closer to 0 than 1e-280 mg/cm3 become 0; a negative one stays, with concentration 0.
void SOLUTE(const soil::SoilProfile& profile, const soil::SoilWaterState& water, const SoluteStepInputs& in,
            SoluteState& state);

// SLTBAL: adds the step's boundary terms to the cumulative balance: rain NETRAIN cpre dt,
// irrigation IRRFLUX IRRCONC dt, the bottom flux as SOLUTE applied it to the bottom compartment,
// the rapid drainage out of the cracks QBYPASS CRACKCONC dt and the flux to surface water
// QDRAINTOT CGROUND.
void SLTBAL(const SoluteStepInputs& in, SoluteState& state);

// SOLBAL = SAMPRO + SAMCRA - (SQRAIN + SQIRR) - SQBOT + SQDRA + SQRAP + DECTOT + ROTTOT - SOLSTART
// (mg/cm2). The aquifer and the flux to surface water lie outside it.
double soluteBalance(const SoluteState& state);

// The concentration c >= 0 with amount = water c + sorption cref (c/cref)^frexp (mg/cm3):
// linear (|frexp - 1| < 0.001) amount / (water + sorption); otherwise successive substitution
// c <- amount / (water + sorption (c/cref)^(frexp - 1)) from `start` (at least 1e-6) until two
// values differ by less than 0.001 of the last. Strong adsorption with a large exponent makes
// the substitution oscillate; after 100 substitutions the strictly increasing mass equation is
// solved by bisection to the same tolerance.
double isothermConcentration(double amount, double water, double sorption, double cref, double frexp,
                             double start);

// Temperature factor of decomposition: exp(gampar (T - 20)) below 35 degrees C, exp(15 gampar)
// from 35 on.
double temperatureFactor(double gampar, double T);
// Moisture factor of decomposition: min(1, (THETA/rtheta)^bexp); 1 at rtheta = 0.
double moistureFactor(double theta, double rtheta, double bexp);

}  // namespace orvan::solute_heat
