#!/usr/bin/env bash
# Throughput of `orvan batch`: COPIES copies of the bundled example (two years of the bare soil
# each) run with 1, 2, 4 and 8 workers (or the counts given), best of REPEATS runs per count.
# Prints cases per second, the speed-up over one worker and the speed-up per worker.
# Usage: bench/batch-throughput.sh [workers...]   (env: ORVAN=build/orvan COPIES=64 REPEATS=3)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
orvan="$(realpath "${ORVAN:-$root/build/orvan}")"
copies="${COPIES:-64}"
repeats="${REPEATS:-3}"
workers=("$@")
[ ${#workers[@]} -eq 0 ] && workers=(1 2 4 8)
[ -x "$orvan" ] || { echo "no program at $orvan (build it first, or set ORVAN)" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for i in $(seq 1 "$copies"); do
  cp -r "$root/examples/bare_soil" "$work/case$i"
  echo "case$i" >>"$work/list.txt"
done

echo "$copies copies of examples/bare_soil; $(nproc) processors online;" \
  "$(lscpu | awk -F: '/^Core\(s\) per socket/ {c=$2} /^Socket\(s\)/ {s=$2} END {print c*s}') physical cores"
printf '%8s %10s %10s %9s %12s\n' workers seconds cases/s speed-up per-worker
base=""
for n in "${workers[@]}"; do
  best=""
  for _ in $(seq 1 "$repeats"); do
    start=$(date +%s.%N)
    "$orvan" batch -j "$n" --summary "$work/summary.csv" "$work/list.txt" 2>/dev/null ||
      { echo "the batch failed with $n workers" >&2; exit 1; }
    end=$(date +%s.%N)
    best=$(awk -v a="$start" -v b="$end" -v best="$best" 'BEGIN {t = b - a; print (best == "" || t < best) ? t : best}')
  done
  [ -z "$base" ] && base=$(awk -v c="$copies" -v t="$best" 'BEGIN {print c / t}')
  awk -v n="$n" -v c="$copies" -v t="$best" -v base="$base" \
    'BEGIN {r = c / t; printf "%8d %10.3f %10.2f %9.2f %12.2f\n", n, t, r, r / base, r / base / n}'
done
