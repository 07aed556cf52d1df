#!/usr/bin/env bash
# Builds ORVAN and runs the bundled example case in build/example/, where its output files
# are written. Installs what is missing first.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" --target orvan
rm -rf build/example
cp -r examples/bare_soil build/example
cd build/example
status=0
../orvan || status=$?
echo "Output files are in $(pwd):"
ls
exit $status
