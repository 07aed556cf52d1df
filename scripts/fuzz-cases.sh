#!/usr/bin/env bash
# Fuzzes whole cases: builds orvan with AddressSanitizer and UndefinedBehaviorSanitizer in its
# own build folder, makes seed cases from every bundled example (each over a period of two to
# four months in which its process works; the bare-soil example also with every bottom option,
# rainfall within the day, Penman-Monteith, a table layer, hysteresis, scaling, repeated
# sub-runs, given heads, preferential flow, and its weather in one CSV file with Penman-Monteith;
# the ditch example also with automatic weirs and q-h tables), and for SECONDS seconds runs
# mutated copies of them, each in its own scratch directory under build-fuzz-cases/, with a
# timeout per run. On every third mutant `orvan check` runs first, and its verdict is compared
# with the run's.
#
# Usage: scripts/fuzz-cases.sh SECONDS [JOBS]
#   JOBS                 parallel runs (default 2)
#   FUZZ_START=N         number of the first mutation (default 0): the mutations follow from
#                        their number, so another start gives other cases
#   FUZZ_TIMEOUT=S       seconds a single run may take (default 60)
#   FUZZ_CHECK_EVERY=K   `orvan check` on every K-th mutant (default 3; 0 never)
#   ORVAN_FUZZ_CASES_OUT output folder (default build-fuzz-cases in the source tree root)
#
# A finding is: a sanitizer report, a crash, "nan" or "inf" in an output file, a normal end
# (exit status 0) of an input that a reader must refuse, a normal end with a water balance
# error |WBAL| above 0.01 cm or with asterisks (a number too wide for its field) in an output
# file, a run that stops (exit status 2) on a case that the check found fine, and a run that
# starts (exit status 0 or 1) on a case that the check refused. Each finding is kept in
# findings/<number>-<seed>/ with the command that makes it again. Runs that hit the timeout are
# counted and listed (hangs).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:?usage: scripts/fuzz-cases.sh SECONDS [JOBS]}"
jobs="${2:-2}"
start="${FUZZ_START:-0}"
limit="${FUZZ_TIMEOUT:-60}"
checkEvery="${FUZZ_CHECK_EVERY:-3}"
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

rm -rf "$out/seeds" "$out/runs" "$out/results" "$out/findings"
mkdir -p "$out/runs" "$out/results" "$out/findings"
"$mutator" seeds "$root/examples" "$out/seeds"
mapfile -t seeds < <(ls "$out/seeds")
echo "${#seeds[@]} seed cases: ${seeds[*]}"

export ASAN_OPTIONS="exitcode=86:detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:exitcode=87"

# Runs the case in directory $1; prints the exit status.
run_case() {
  local dir="$1" status=0
  touch "$dir/.before-run"
  (cd "$dir" && timeout -s KILL "$limit" "$orvan" </dev/null >screen.txt 2>stderr.txt) || status=$?
  echo "$status"
}

# Checks the case in directory $1 with `orvan check`; prints the exit status.
check_case() {
  local dir="$1" status=0
  (cd "$dir" && timeout -s KILL "$limit" "$orvan" check </dev/null >check.txt 2>check-stderr.txt) || status=$?
  echo "$status"
}

# The files the run wrote (outputs), without the screen, the logs and the success marker.
run_outputs() {
  find "$1" -maxdepth 1 -type f -newer "$1/.before-run" ! -name screen.txt ! -name stderr.txt \
    ! -name check.txt ! -name check-stderr.txt ! -name '*.log' ! -name '*.oke' ! -name '.before-run'
}

# Classifies a run: prints "<class> <finding or ->". $4 is the exit status of the check, - when
# the case was not checked.
classify() {
  local dir="$1" status="$2" expect="$3" checked="$4" class finding="-"
  case "$status" in
    0) class=normal ;;
    1) class=interrupted ;;
    2) class=stopped ;;
    137) class=timeout ;;
    86 | 87) class=sanitizer ;;
    *) class=crash ;;
  esac
  local outputs=()
  mapfile -t outputs < <(run_outputs "$dir")
  if grep -qE "runtime error:|AddressSanitizer|LeakSanitizer" "$dir/stderr.txt" "$dir/check-stderr.txt" \
    2>/dev/null; then
    finding=sanitizer
  elif [ "$class" = crash ] || [ "$class" = sanitizer ] || [ "$checked" = 86 ] || [ "$checked" = 87 ]; then
    finding=crash
  elif [ "${#outputs[@]}" != 0 ] && grep -qiE '(^|[^a-z])[-+]?(nan|inf)([^a-z]|$)' "${outputs[@]}"; then
    finding=nan
  elif [ "$expect" = stop ] && [ "$status" = 0 ]; then
    finding=refused-input-ran
  elif [ "$status" = 0 ] && [ "${#outputs[@]}" != 0 ] && grep -qE '^[^*].*\*\*' "${outputs[@]}"; then
    finding=asterisks
  elif [ "$status" = 0 ] && awk '$1 !~ /^\*/ && NF > 3 { w = $(NF - 1); if (w ~ /\*/ || w + 0 > 0.01 || w + 0 < -0.01) bad = 1 }
      END { exit bad ? 0 : 1 }' "$dir"/*.wba 2>/dev/null; then
    finding=balance
  elif [ "$checked" = 0 ] || [ "$checked" = 1 ]; then
    [ "$status" = 2 ] && finding=check-passed-run-stopped
  elif [ "$checked" = 2 ] && { [ "$status" = 0 ] || [ "$status" = 1 ]; }; then
    finding=check-refused-run-started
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
  checked=$(check_case "$dir")
  status=$(run_case "$dir")
  read -r class finding < <(classify "$dir" "$status" any "$checked")
  if [ "$status" != 0 ] || [ "$finding" != - ]; then
    echo "seed $seed does not run cleanly: exit $status (check $checked) $finding"
    keep_finding "$dir" seed "$seed" "seed: exit $status $finding" unchanged
  fi
done

end=$(($(date +%s) + seconds))
worker() {
  local w="$1" n="$((start + w))" dir="$out/runs/w$w" results="$out/results/w$w.txt"
  : >"$results"
  while [ "$(date +%s)" -lt "$end" ]; do
    local seed="${seeds[$((n % ${#seeds[@]}))]}" line expect what status class finding checked
    line=$("$mutator" mutate "$out/seeds/$seed" "$dir" "$n")
    expect="${line%%|*}"
    what="${line#*|}"
    checked=-
    if [ "$checkEvery" != 0 ] && [ $((n % checkEvery)) = 0 ]; then checked=$(check_case "$dir"); fi
    status=$(run_case "$dir")
    read -r class finding < <(classify "$dir" "$status" "$expect" "$checked")
    echo "$n $seed $status $class $finding check=$checked $expect|$what" >>"$results"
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
echo "  checked:     $(grep -vc ' check=- ' "$all" || true)  (orvan check before the run)"
echo "findings:    $findings"
echo "  sanitizer $(count '*' sanitizer), crash $(count '*' crash), nan $(count '*' nan)," \
  "refused input that ran $(count '*' refused-input-ran)"
echo "  balance error above 0.01 cm $(count '*' balance), asterisks $(count '*' asterisks)"
echo "  check fine but run stopped $(count '*' check-passed-run-stopped)," \
  "check refused but run started $(count '*' check-refused-run-started)"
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
