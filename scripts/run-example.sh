#!/usr/bin/env bash
# Builds ORVAN and runs a bundled example case (default bare_soil; or any folder of examples/) in
# build/example/, where its output files are written. Installs what is missing first.
set -euo pipefail
cd "$(dirname "$0")/.."
example="${1:-bare_soil}"
[ -d "examples/$example" ] || { echo "no example case examples/$example" >&2; exit 2; }
scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" --target orvan
rm -rf build/example
cp -r "examples/$example" build/example
cd build/example
status=0
../orvan || status=$?
echo "Output files are in $(pwd):"
ls
exit $status
