#!/usr/bin/env bash
# Fuzzes whole cases of the bare-soil model: builds orvan with AddressSanitizer and
# UndefinedBehaviorSanitizer in its own build folder, makes seed cases from the bundled example
# (every bottom option, rainfall within the day, Penman-Monteith, a table layer, hysteresis,
# scaling, repeated sub-runs, given heads, preferential flow), and for SECONDS seconds runs
# mutated copies of them, each in its own scratch directory under build-fuzz-cases/, with a
# timeout per run.
#
# Usage: scripts/fuzz-cases.sh SECONDS [JOBS]
#   JOBS                 parallel runs (default 2)
#   FUZZ_START=N         number of the first mutation (default 0): the mutations follow from
#                        their number, so another start gives other cases
#   FUZZ_TIMEOUT=S       seconds a single run may take (default 60)
#   ORVAN_FUZZ_CASES_OUT output folder (default build-fuzz-cases in the source tree root)
#
# A finding is: a sanitizer report, a crash, "nan" or "inf" in an output file, or a normal end
# (exit status 0) of an input that a reader must refuse. Each finding is kept in
# findings/<number>-<seed>/ with the command that makes it again. Runs that hit the timeout are
# counted (slow runs at the allowed extremes) and listed, but are no finding by themselves.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:?usage: scripts/fuzz-cases.sh SECONDS [JOBS]}"
jobs="${2:-2}"
start="${FUZZ_START:-0}"
limit="${FUZZ_TIMEOUT:-60}"
out="${ORVAN_FUZZ_CASES_OUT:-$root/build-fuzz-cases}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"

echo "building the sanitizer binary in $out/build ..."
cmake -S "$root" -B "$out/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVAN_SANITIZE=ON -DORVAN_TESTS=OFF \
  >"$out/cmake.txt"
cmake --build "$out/build" --target orvan -j"$jobs" >>"$out/cmake.txt"
orvan="$out/build/orvan"
"${CXX:-c++}" -std=c++20 -O2 -Wall -Wextra "$root/fuzz/case_mutator.cpp" -o "$out/case_mutator"
mutator="$out/case_mutator"

rm -rf "$out/seeds" "$out/runs" "$out/results"
mkdir -p "$out/runs" "$out/results" "$out/findings"
"$mutator" seeds "$root/examples/bare_soil" "$out/seeds"
mapfile -t seeds < <(ls "$out/seeds")
echo "${#seeds[@]} seed cases: ${seeds[*]}"

export ASAN_OPTIONS="exitcode=86:detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:exitcode=87"

# Runs the case in directory $1; prints the exit status.
run_case() {
  local dir="$1" status=0
  (cd "$dir" && timeout -s KILL "$limit" "$orvan" </dev/null >screen.txt 2>stderr.txt) || status=$?
  echo "$status"
}

# Classifies a run: prints "<class> <finding or ->".
classify() {
  local dir="$1" status="$2" expect="$3" class finding="-"
  case "$status" in
    0) class=normal ;;
    1) class=interrupted ;;
    2) class=stopped ;;
    137) class=timeout ;;
    86 | 87) class=sanitizer ;;
    *) class=crash ;;
  esac
  local outputs=()
  mapfile -t outputs < <(find "$dir" -maxdepth 1 -type f \( -name '*.wba' -o -name '*.inc' -o -name '*.bal' \
    -o -name '*.vap' -o -name '*.tep' -o -name '*.sba' -o -name 'hfinal.dat' \))
  if grep -qE "runtime error:|AddressSanitizer|LeakSanitizer" "$dir/stderr.txt" 2>/dev/null; then
    finding=sanitizer
  elif [ "$class" = crash ] || [ "$class" = sanitizer ]; then
    finding=$class
  elif [ "${#outputs[@]}" != 0 ] && grep -qiE '(^|[^a-z])[-+]?(nan|inf)([^a-z]|$)' "${outputs[@]}"; then
    finding=nan
  elif [ "$expect" = stop ] && [ "$status" = 0 ]; then
    finding=refused-input-ran
  fi
  echo "$class $finding"
}

keep_finding() {
  local dir="$1" number="$2" seed="$3" finding="$4" what="$5"
  local kept="$out/findings/$number-$seed"
  rm -rf "$kept"
  cp -r "$dir" "$kept"
  {
    echo "finding: $finding"
    echo "mutation: $what"
    echo "again: $mutator mutate $out/seeds/$seed <dir> $number && cd <dir> && $orvan"
  } >"$kept/finding.txt"
}

# The seeds themselves must end normally and cleanly.
for seed in "${seeds[@]}"; do
  dir="$out/runs/seed-$seed"
  rm -rf "$dir" && cp -r "$out/seeds/$seed" "$dir"
  status=$(run_case "$dir")
  read -r class finding < <(classify "$dir" "$status" any)
  if [ "$status" != 0 ] || [ "$finding" != - ]; then
    echo "seed $seed does not run cleanly: exit $status $finding"
    keep_finding "$dir" seed "$seed" "seed: exit $status $finding" unchanged
  fi
done

end=$(($(date +%s) + seconds))
worker() {
  local w="$1" n="$((start + w))" dir="$out/runs/w$w" results="$out/results/w$w.txt"
  : >"$results"
  while [ "$(date +%s)" -lt "$end" ]; do
    local seed="${seeds[$((n % ${#seeds[@]}))]}" line expect what status class finding
    line=$("$mutator" mutate "$out/seeds/$seed" "$dir" "$n")
    expect="${line%%|*}"
    what="${line#*|}"
    status=$(run_case "$dir")
    read -r class finding < <(classify "$dir" "$status" "$expect")
    echo "$n $seed $status $class $finding $expect|$what" >>"$results"
    if [ "$finding" != - ]; then keep_finding "$dir" "$n" "$seed" "$finding" "$what"; fi
    n=$((n + jobs))
  done
}
for ((w = 0; w < jobs; ++w)); do worker "$w" & done
wait

cat "$out"/results/w*.txt >"$out/results/all.txt"
all="$out/results/all.txt"
count() { awk -v c="$1" -v f="$2" '($4 == c || c == "*") && (f == "*" || $5 == f) {n++} END {print n + 0}' "$all"; }
echo
echo "runs:        $(count '*' '*')"
echo "  normal end:  $(count normal '*')"
echo "  interrupted: $(count interrupted '*')  (error registry, exit status 1)"
echo "  stopped:     $(count stopped '*')  (input error or fatal error, exit status 2)"
echo "  timeouts:    $(count timeout '*')  (longer than ${limit} s)"
echo "  refused inputs among them: $(grep -c ' stop|' "$all" || true)"
findings=$(awk '$5 != "-"' "$all" | wc -l)
echo "findings:    $findings  (sanitizer $(count '*' sanitizer), crash $(count '*' crash), nan $(count '*' nan), refused input that ran $(count '*' refused-input-ran))"
seedFindings=$(find "$out/findings" -maxdepth 1 -name 'seed-*' | wc -l)
[ "$seedFindings" = 0 ] || echo "seed cases that do not run cleanly: $seedFindings"
if [ "$(count timeout '*')" != 0 ]; then
  echo "timeouts:"
  awk '$4 == "timeout"' "$all" | head -20
fi
[ "$findings" = 0 ] || {
  echo "findings kept in $out/findings:"
  awk '$5 != "-"' "$all" | head -50
}
