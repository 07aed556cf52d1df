# Plots the ditch of ditch.swb into ditch-levels.png: the groundwater level, the weir crest (or
# target level) and the ditch level, and below them the daily outflow over the weir and supply.
# Run it in the folder of the output files:   gnuplot plot_swb.gp
# Columns of ditch.swb: 1 date (dd/mm/yyyy), 2 nr, 3 GWL, 4 WLST, 5 WLS, 6 WST, 7-9 the
# increments of D+RO+R, QSUPP and QOUT since the previous line, 10-12 their cumulative values.
# Lines starting with '*' (the header and the initial state) are comments.
set terminal pngcairo size 1000,700
set output 'ditch-levels.png'
set datafile commentschars '*'
set xdata time
set timefmt '%d/%m/%Y'
set format x "%b\n%Y"
set xtics 3*30.44*86400
set xrange ['01/01/2016':'31/12/2017']
set grid
set multiplot layout 2,1
set ylabel 'level (cm, below the soil surface)'
set key outside right
plot 'ditch.swb' using 1:3 with lines title 'groundwater', \
     ''          using 1:4 with steps title 'weir crest', \
     ''          using 1:5 with lines title 'ditch'
set ylabel 'cm per day'
plot 'ditch.swb' using 1:9 with impulses title 'outflow over the weir', \
     ''          using 1:8 with impulses title 'supply'
unset multiplot
