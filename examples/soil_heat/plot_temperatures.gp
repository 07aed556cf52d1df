# Plots the soil temperatures of heat.tep at four depths into heat-temperatures.png.
# Run it in the folder of the output files:   gnuplot plot_temperatures.gp
# Columns of heat.tep: 1 date (dd/mm/yyyy), 2 day number, 3.. the temperatures of
# compartments 1, 6, 11, ... (every fifth compartment; see README.md for their depths).
set terminal pngcairo size 1000,500
set output 'heat-temperatures.png'
set datafile commentschars '*'
set xdata time
set timefmt '%d/%m/%Y'
set format x "%b\n%Y"
set xtics 3*30.44*86400
set ylabel 'soil temperature (degrees C)'
set grid
set key outside right
plot 'heat.tep' using 1:3  with lines title '0.5 cm', \
     ''         using 1:10 with lines title '51 cm', \
     ''         using 1:17 with lines title '152.5 cm', \
     ''         using 1:22 with lines title '277.5 cm'
