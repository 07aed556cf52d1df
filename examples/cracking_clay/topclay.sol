* ORVAN example case: clay topsoil, Mualem-Van Genuchten functions
SWPHYS  = 1
cofgen1 = 0.01      ! residual water content (cm3/cm3)
cofgen2 = 0.60      ! saturated water content (cm3/cm3)
cofgen3 = 8.0       ! saturated hydraulic conductivity (cm/d)
cofgen4 = 0.003     ! alpha of the drying curve (1/cm)
cofgen5 = -3.0      ! exponent l of the conductivity model (-)
cofgen6 = 1.12      ! shape exponent n (-)
