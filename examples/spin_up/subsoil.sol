* ORVAN example case: sandy loam subsoil, Mualem-Van Genuchten functions
SWPHYS  = 1
cofgen1 = 0.03      ! residual water content (cm3/cm3)
cofgen2 = 0.38      ! saturated water content (cm3/cm3)
cofgen3 = 8.0       ! saturated hydraulic conductivity (cm/d)
cofgen4 = 0.018     ! alpha of the drying curve (1/cm)
cofgen5 = 0.5       ! exponent l of the conductivity model (-)
cofgen6 = 1.5       ! shape exponent n (-)
