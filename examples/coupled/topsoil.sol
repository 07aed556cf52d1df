* ORVAN example case: loamy sand topsoil, Mualem-Van Genuchten functions
SWPHYS  = 1
cofgen1 = 0.02      ! residual water content (cm3/cm3)
cofgen2 = 0.40      ! saturated water content (cm3/cm3)
cofgen3 = 15.0      ! saturated hydraulic conductivity (cm/d)
cofgen4 = 0.025     ! alpha of the drying curve (1/cm)
cofgen5 = 0.5       ! exponent l of the conductivity model (-)
cofgen6 = 1.7       ! shape exponent n (-)
