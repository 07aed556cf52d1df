* ORVAN example case: heavy clay subsoil, Mualem-Van Genuchten functions
SWPHYS  = 1
cofgen1 = 0.01      ! residual water content (cm3/cm3)
cofgen2 = 0.60      ! saturated water content (cm3/cm3)
cofgen3 = 2.0       ! saturated hydraulic conductivity (cm/d)
cofgen4 = 0.002     ! alpha of the drying curve (1/cm)
cofgen5 = -4.0      ! exponent l of the conductivity model (-)
cofgen6 = 1.10      ! shape exponent n (-)
