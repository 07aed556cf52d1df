#pragma once
// The description of the soil column: the settings of the profile data file, the
// discretisation into compartments and layers, and the hydraulic description of every layer.
//
// Indexing: every per-compartment array is indexed 1..numnod and every per-layer array
// 1..numlay, as the model's equations number them; element 0 is unused. DNODE has the extra
// entry numnod+1 (the bottom of the profile). The rows of the hydraulic tables of a layer are
// indexed by k = 1..99, row k standing for the water content k/100.
//
// Units: lengths and depths in cm (negative downward from the soil surface), time in d,
// water contents in cm3/cm3, pressure heads in cm, conductivities in cm/d.
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "model/vg_table.hpp"

namespace orvan::soil {

// Compartments: at most kMaxNodes. The per-compartment arrays of the model's state are made with
// room for 500 compartments (kInitialNodeArraySize entries, as many as most columns need), and
// grown once to the column's numnod when its profile is read (growNodeArray), so that a time
// step allocates nothing and a column of 100 compartments does not touch the memory of 5000.
inline constexpr int kMaxNodes = 5000;
inline constexpr int kMaxLayers = 40;                 // soil layers
inline constexpr int kMaxScaleFactors = 70;           // scaling factors (one run each)
inline constexpr int kNodeArraySize = kMaxNodes + 2;  // 0 unused, 1..5000, and interface 5001
inline constexpr int kInitialNodeArraySize = 502;     // room for 500 compartments
inline constexpr int kLayerArraySize = kMaxLayers + 1;
inline constexpr int kTableRows = 99;  // table rows k = 1..99, water content k/100
inline constexpr int kTableArraySize = kTableRows + 1;

// Grows a per-compartment array to `size` entries, the new ones `fill`; never shrinks it.
template <class T>
void growNodeArray(std::vector<T>& values, std::size_t size, T fill = T{}) {
    if (values.size() < size) values.resize(size, fill);
}

// Mualem-Van Genuchten exponents of a function layer, derived once when its soil file is
// read so that the node functions need no divisions for them.
struct VanGenuchtenExponents {
    double n = 0.0;     // shape exponent n (-), cofgen(6)
    double m = 0.0;     // m = 1 - 1/n (-), cofgen(7)
    double l = 0.0;     // pore-connectivity exponent, cofgen(5)/m - 2 (-)
    double invN = 0.0;  // 1/n
    double invM = 0.0;  // 1/m
    double nm = 0.0;    // n m
};

// One soil layer: composition and options from the profile file, hydraulic description from
// its soil hydraulic file, and the solid composition derived at initialisation.
struct SoilLayer {
    // --- profile data file ---
    std::string solfil;  // soil hydraulic file of the layer, without extension (16 characters)
    double psand = 0.0, psilt = 0.0, pclay = 0.0;  // mass fractions of the mineral solids (g/g)
    double orgmat = 0.0;                           // organic matter fraction of the solids (g/g)
    // Mobile/immobile preferential flow: the line through (pf1, fm1) and (pf2, fm2) in
    // (pF, mobile fraction), and the water content of the immobile region (cm3/cm3).
    double pf1 = 0.0, fm1 = 0.0, pf2 = 0.0, fm2 = 0.0, thetim = 0.0;
    double FMSLOPE = 0.0;  // (fm2 - fm1)/(pf2 - pf1), set at initialisation when swmobi = 1
    double thetcr = 0.0;   // water content at or below which compartments are in the cracked zone
    double cofani = 0.0;   // anisotropy factor for dividing drainage fluxes over compartments

    // --- soil hydraulic file ---
    int swphys = 0;  // 1 Mualem-Van Genuchten functions, 0 tables
    // cofgen[1..8] (element 0 unused): residual and saturated water content, saturated
    // conductivity (cm/d, scaled), drying alpha (1/cm, scaled), (l + 2) m, n, m, wetting alpha.
    std::array<double, 9> cofgen{};
    VanGenuchtenExponents vg;   // exponents of a function layer
    VanGenuchtenTable vgTable;  // x^n and (1 + x^n)^(-m) of a function layer, set with vg
    double THSAT = 0.0;         // saturated water content (cm3/cm3)
    double KSAT = 0.0;          // saturated conductivity (cm/d)
    double K99 = 0.0;           // conductivity of a function layer at relative saturation 0.99 (cm/d)
    // Table layer: rows ITLO..ITHI filled from the file, rows ITHI+1 and ITHI+2 mirror the
    // heads below saturation.
    int ITLO = 0, ITHI = 0;
    std::array<double, kTableArraySize> HTAB{};  // head at water content k/100 (cm)
    std::array<double, kTableArraySize> KTAB{};  // conductivity at water content k/100 (cm/d)
    std::array<double, kTableArraySize> HMID{};  // head midway between rows k and k+1 (cm)
    std::array<double, kTableArraySize> CTAB{};  // capacity between rows k and k+1 (1/cm)

    // --- derived at initialisation, for soil heat ---
    double dryBulkDensity = 0.0;  // g/cm3

    bool isFunctionLayer() const { return swphys == 1; }
};

// The soil column: every keyword of the profile data file, the derived geometry and the layers.
// The settings that other subsystems use (dtmin, dtmax, thetol, msteps, pondmx for time
// control; cfbs and swcfbs for the weather; rds for the crops; swscal and nscale for the run
// loop) are read from here.
struct SoilProfile {
    // --- numerical and surface settings ---
    double pondmx = 0.0;   // maximum ponding depth before runoff (cm)
    int swcfbs = 0;        // 1: coefficient for potential soil evaporation given
    double cfbs = 0.0;     // coefficient for potential soil evaporation (-), 1.0 when swcfbs = 0
    int swredu = 0;        // soil evaporation reduction method, 0 none
    double cofred = 0.0;   // coefficient of the reduction method
    double rsigni = 0.0;   // minimum rainfall that resets the reduction (cm/d)
    double dtmin = 0.0;    // minimum time step (d)
    double dtmax = 0.0;    // maximum time step (d)
    double thetol = 0.0;   // convergence tolerance on the water content change (cm3/cm3)
    double gwlconv = 0.0;  // convergence tolerance on the groundwater level (cm)
    int msteps = 0;        // maximum number of time steps in one day
    int swbalance = 0;     // water balance bookkeeping of the soil task
    // Soil water solver (optional keyword, 0 when absent): 0 the iteration with the conductivities
    // of the start of the step, and the Newton iteration for steps above its stability limit;
    // 1 always the Newton iteration; 2 always the iteration with the start conductivities.
    int swsolver = 0;

    // --- discretisation ---
    int numlay = 0;                                                  // number of soil layers, 1..40
    int numnod = 0;                                                  // number of compartments, 1..5000
    std::vector<int> botcom = std::vector<int>(kLayerArraySize, 0);  // bottom compartment of each layer
    std::vector<double> dz = std::vector<double>(kInitialNodeArraySize, 0.0);  // compartment thickness (cm)
    double rds = 0.0;  // maximum rooting depth allowed by the soil (cm)

    // --- options ---
    int swhyst = 0;    // hysteresis: 0 off, 1 on starting wetting, 2 on starting drying
    double tau = 0.0;  // minimum head change that switches the branch (cm)
    int swscal = 0;    // 1: similar-media scaling of layer isclay, one run per factor
    int nscale = 0;    // number of scaling factors (runs)
    int isclay = 0;    // scaled layer
    std::vector<double> fscale = std::vector<double>(kMaxScaleFactors + 1, 0.0);  // fscale[1..nscale]
    int swmobi = 0;   // 1: mobile/immobile preferential flow
    int swcrack = 0;  // 1: shrinkage cracks with bypass flow
    // Crack parameters: shrinkage characteristic, depth (cm, negative) of the compartment that
    // sets the crack opening, geometry factor, polygon diameter (cm), bypass coefficient,
    // crack-matrix solute diffusion coefficient.
    double shrina = 0.0, moisr1 = 0.0, moisrd = 0.0, zncrack = 0.0, geomf = 0.0, diampol = 0.0, rapcoef = 0.0,
           difdes = 0.0;
    // Derived at initialisation (swcrack = 1): exponent and linear coefficient of the shrinkage
    // characteristic, and the crack reference compartment (first centre at or below zncrack).
    double SHRB = 0.0, SHRA = 0.0;
    int KCRACK = 0;
    int swdivd = 0;  // 1: lateral drainage divided over the compartments
    // Initial state: 1 heads given, 2 hydrostatic with groundwater level gwli, 3 the state saved
    // by an earlier run in the file path + inifil (its "hfinal.dat" or its ".state" file).
    int swinco = 0;
    std::string inifil;
    std::vector<double> hi = std::vector<double>(kInitialNodeArraySize, 0.0);  // initial heads (cm)
    double gwli = 0.0;  // initial groundwater level (cm)

    // --- layers ---
    std::vector<SoilLayer> layers = std::vector<SoilLayer>(kLayerArraySize);  // layers[1..numlay]

    // --- geometry, derived at initialisation ---
    std::vector<double> Z = std::vector<double>(kInitialNodeArraySize, 0.0);  // centre depth (cm)
    std::vector<double> DNODE =
        std::vector<double>(kInitialNodeArraySize, 0.0);  // centre distances (cm), 1..numnod+1
    std::vector<double> WUP =
        std::vector<double>(kInitialNodeArraySize, 0.0);  // weight towards the upper interface
    std::vector<double> WDOWN =
        std::vector<double>(kInitialNodeArraySize, 0.0);  // weight towards the lower interface
    std::vector<int> LAYER = std::vector<int>(kInitialNodeArraySize, 0);  // layer of each compartment
    double poreVolume = 0.0;                                              // sum of dz(i) THSAT(LAYER(i)) (cm)
    // Volume fractions of the solids per compartment, for soil heat (-).
    std::vector<double> fractionSandSilt = std::vector<double>(kInitialNodeArraySize, 0.0);
    std::vector<double> fractionClay = std::vector<double>(kInitialNodeArraySize, 0.0);
    std::vector<double> fractionOrganic = std::vector<double>(kInitialNodeArraySize, 0.0);

    const SoilLayer& layerOf(int node) const { return layers[LAYER[node]]; }

    // Grows every per-compartment array to `size` entries (numnod + 2).
    void growNodeArrays(std::size_t size) {
        for (std::vector<double>* a :
             {&dz, &hi, &Z, &DNODE, &WUP, &WDOWN, &fractionSandSilt, &fractionClay, &fractionOrganic})
            growNodeArray(*a, size);
        growNodeArray(LAYER, size);
    }
};

}  // namespace orvan::soil
