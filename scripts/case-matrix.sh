#!/usr/bin/env bash
# The case matrix: 120 two-year cases (De Bilt 2016-2017) made from examples/bare_soil by changing
# only the soil, the bottom boundary and the crop, run with `orvan batch`:
#   soils   the 12 USDA texture classes (Mualem-van Genuchten parameters of Carsel and Parrish,
#           1988; l = 0.5), one layer of 200 cm in 80 compartments (20 x 1, 40 x 2, 20 x 5 cm);
#   bottoms free drainage; a given groundwater level of -60 cm in winter and -140 cm from
#           mid-May to mid-September; a given level held at -30 cm; a deep aquifer behind a
#           resistive layer; drains at -100 cm, 10 m apart, over a free bottom;
#   crops   bare soil, and the grass of examples/grass over both years.
# A case passes when it completes (exit status 0), every line of its .wba has a water balance
# error WBAL within 0.01 cm and no field filled with asterisks, and its log reports no time step
# accepted without convergence. Prints one line per
# failing case and a summary; exits 0 only when every case passes.
#
#   scripts/case-matrix.sh [--keep] [-j N] [ORVAN]
#
# ORVAN is the program (default $ORVAN_BINARY, else build/orvan). The cases are built in a
# scratch directory under $TMPDIR, removed at the end unless --keep is given.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
keep=0
jobs=${ORVAN_JOBS:-4}
orvan=""
while [ $# -gt 0 ]; do
  case "$1" in
    --keep) keep=1 ;;
    -j) jobs="$2"; shift ;;
    -h|--help) sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) orvan="$1" ;;
  esac
  shift
done
orvan="${orvan:-${ORVAN_BINARY:-$root/build/orvan}}"
[ -x "$orvan" ] || { echo "case-matrix: no program $orvan (build it first)" >&2; exit 2; }
orvan="$(cd "$(dirname "$orvan")" && pwd)/$(basename "$orvan")"

work="$(mktemp -d "${TMPDIR:-/tmp}/orvan-case-matrix.XXXXXX")"
if [ "$keep" = 0 ]; then trap 'rm -rf "$work"' EXIT; fi
bare="$root/examples/bare_soil"
grass="$root/examples/grass"

# name theta_r theta_s alpha(1/cm) n Ks(cm/d)
soils="sand 0.045 0.43 0.145 2.68 712.8
loamy_sand 0.057 0.41 0.124 2.28 350.2
sandy_loam 0.065 0.41 0.075 1.89 106.1
loam 0.078 0.43 0.036 1.56 24.96
silt 0.034 0.46 0.016 1.37 6.0
silt_loam 0.067 0.45 0.020 1.41 10.8
sandy_clay_loam 0.100 0.39 0.059 1.48 31.44
clay_loam 0.095 0.41 0.019 1.31 6.24
silty_clay_loam 0.089 0.43 0.010 1.23 1.68
sandy_clay 0.100 0.38 0.027 1.23 2.88
silty_clay 0.070 0.36 0.005 1.09 0.48
clay 0.068 0.38 0.008 1.09 4.8"
bottoms="free seasonal held aquifer drains"
crops="bare grass"

# The bottom boundary file and the initial groundwater level of a bottom.
write_bottom() {  # bottom dir ks
  case "$1" in
    free) printf 'swbotb = 7\n' >"$2/bottom.bbc"; echo -250.0 ;;
    seasonal)
      {
        printf 'swbotb = 1\ndate_bbc1 ='
        for y in 2016 2017; do
          printf ' %s-01-01 %s-05-14 %s-05-15 %s-09-15 %s-09-16' $y $y $y $y $y
        done
        printf ' 2017-12-31\ngwlevel ='
        for y in 2016 2017; do printf ' -60.0 -60.0 -140.0 -140.0 -60.0'; done
        printf ' -60.0\n'
      } >"$2/bottom.bbc"
      echo -60.0 ;;
    held) printf 'swbotb = 1\ndate_bbc1 = 2016-01-01 2017-12-31\ngwlevel = -30.0 -30.0\n' >"$2/bottom.bbc"
      echo -30.0 ;;
    aquifer)
      printf 'swbotb = 3\nshape = 1.0\nhdrain = -100.0\nrimlay = 200.0\naqave = -140.0\naqamp = 20.0\naqtamx = 45\naqper = 365.0\n' \
        >"$2/bottom.bbc"
      echo -120.0 ;;
    drains)
      printf 'swbotb = 7\n' >"$2/bottom.bbc"
      printf 'dramet = 2\nipos = 2\nbasegw = -200.0\nkhtop = %s\nlm2 = 10.0\nwetper = 30.0\nzbotdr = -100.0\nentres = 0.0\n' \
        "$3" >"$2/drain.drb"
      echo -100.0 ;;
  esac
}

# Replaces the value of KEYWORD lines of a keyword file (first column), keeping the rest.
set_keys() {  # file key=value...
  local file="$1"; shift
  local tmp="$file.tmp"
  cp "$file" "$tmp"
  for kv in "$@"; do
    local key="${kv%%=*}" value="${kv#*=}"
    awk -v key="$key" -v value="$value" '
      { split($0, f, /[ \t=]+/) }
      f[1] == key { print key " = " value; next }
      { print }
    ' "$tmp" >"$tmp.2" && mv "$tmp.2" "$tmp"
  done
  mv "$tmp" "$file"
}

list="$work/cases.txt"
: >"$list"
while read -r soil tr ts alpha n ks; do
  for bottom in $bottoms; do
    for crop in $crops; do
      case_dir="$work/$soil-$bottom-$crop"
      mkdir -p "$case_dir"
      cp "$bare/real.016" "$bare/real.017" "$bare/orvan.kfl" "$bare/bare.pfd" "$case_dir/"
      printf 'SWPHYS  = 1\ncofgen1 = %s\ncofgen2 = %s\ncofgen3 = %s\ncofgen4 = %s\ncofgen5 = 0.5\ncofgen6 = %s\n' \
        "$tr" "$ts" "$ks" "$alpha" "$n" >"$case_dir/soil.sol"
      gwli=$(write_bottom "$bottom" "$case_dir" "$ks")
      set_keys "$case_dir/bare.pfd" numlay=1 numnod=80 botcom=1*80 "dz=20*1.0 40*2.0 20*5.0" "solfil=1*'soil'" \
        psand=1*0.80 psilt=1*0.15 pclay=1*0.05 orgmat=1*0.04 "gwli=$gwli"
      keys=("bbcfil='bottom' 'bottom'")
      if [ "$bottom" = drains ]; then keys+=("drfil='drain' 'drain'" swdra=1); fi
      if [ "$crop" = grass ]; then
        cp "$grass/grass.crp" "$grass/field.cal" "$case_dir/"
        keys+=("calfil='field' 'field'")
      fi
      set_keys "$case_dir/orvan.kfl" "${keys[@]}"
      echo "$soil-$bottom-$crop" >>"$list"
    done
  done
done <<<"$soils"

start=$(date +%s.%N)
batch_status=0
"$orvan" batch -j "$jobs" --summary "$work/summary.csv" "$list" 2>"$work/batch.err" || batch_status=$?
end=$(date +%s.%N)
if [ "$batch_status" -ge 2 ]; then
  cat "$work/batch.err" >&2
  echo "case-matrix: orvan batch failed (exit $batch_status)" >&2
  exit 2
fi

# One line per failing case: what went wrong, the worst WBAL of its .wba.
total=0 failed=0 worst=0
report="$work/report.txt"
: >"$report"
while read -r name; do
  total=$((total + 1))
  dir="$work/$name"
  row=$(awk -F, -v d="$name" '$2 == d { print $4 "," $5; exit }' "$work/summary.csv")
  outcome="${row%%,*}"
  problems=()
  [ "$outcome" = completed ] || problems+=("outcome ${outcome:-none} (exit ${row#*,})")
  wba="$dir/bare.wba"
  if [ -f "$wba" ]; then
    check=$(awk '
      /^\*/ { next }
      NF == 0 { next }
      /\*/ { stars++ }
      { w = $(NF - 1) + 0; a = w < 0 ? -w : w; if (a > worst) { worst = a; at = $1 } }
      END { printf "%d %.2f %s\n", stars, worst, at }
    ' "$wba")
    read -r stars wbal at <<<"$check"
    [ "$stars" = 0 ] || problems+=("$stars .wba lines with asterisks")
    if awk -v w="$wbal" 'BEGIN { exit !(w > 0.01) }'; then problems+=("WBAL $wbal cm on $at"); fi
    if awk -v w="$wbal" -v m="$worst" 'BEGIN { exit !(w > m) }'; then worst=$wbal; fi
  else
    problems+=("no .wba")
  fi
  unconverged=$(sed -n 's/^ Soil: \([0-9]*\) time steps accepted without convergence.*/\1/p' "$dir/orvan.log" 2>/dev/null)
  [ "${unconverged:-0}" = 0 ] || problems+=("$unconverged steps accepted without convergence")
  if [ ${#problems[@]} -gt 0 ]; then
    failed=$((failed + 1))
    first=$(grep -m1 -E 'error|Error|convergence' "$dir/orvan.log" 2>/dev/null | sed 's/^ *//' | cut -c1-100 || true)
    line="$name: $(IFS=';'; echo "${problems[*]}")"
    [ -n "$first" ] && line="$line [log: $first]"
    echo "$line" | tee -a "$report"
  fi
done <"$list"

seconds=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", b - a }')
case_seconds=$(awk -F, 'NR > 1 { s += $6 } END { printf "%.1f", s }' "$work/summary.csv")
echo "case matrix: $((total - failed)) of $total cases pass, $failed fail; largest |WBAL| $(printf %.2f "$worst") cm; $seconds s with $jobs jobs ($case_seconds s of the cases added up)"
[ "$keep" = 1 ] && echo "cases kept in $work"
[ "$failed" = 0 ]
