#!/usr/bin/env bash
# Builds the parser fuzz target with libFuzzer and the address and undefined-behaviour
# sanitizers, and runs it for the given number of seconds (default 60) on fuzz/corpus.
# Usage: scripts/fuzz.sh [seconds] [extra libFuzzer options...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
shift || true
out="${ORVAN_FUZZ_OUT:-$root/build-fuzz}"
mkdir -p "$out" "$out/corpus"
# The data-file library and what it builds on.
sources=("$root"/src/datafile/*.cpp "$root"/src/textfmt/*.cpp "$root"/src/core/dates.cpp)
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root/src" "$root/fuzz/parser_fuzz.cpp" "${sources[@]}" -o "$out/parser_fuzz"
# New inputs go to build-fuzz/corpus; the seeds in fuzz/corpus stay as they are.
"$out/parser_fuzz" -max_total_time="$seconds" -rss_limit_mb=2048 -max_len=8192 -timeout=10 \
  -artifact_prefix="$out/" "$@" "$out/corpus" "$root/fuzz/corpus"
