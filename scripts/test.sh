#!/usr/bin/env bash
# Builds ORVAN with its Python package and runs the whole test suite (GoogleTest, then the
# Python tests with pytest), then the C++ suite once more under AddressSanitizer and
# UndefinedBehaviorSanitizer. Installs what is missing first.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=${ORVAN_JOBS:-$(nproc)}
# The Python package is built for the system Python, to which Debian's packages belong.
python=/usr/bin/python3
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DORVAN_PYTHON=ON -DPython3_EXECUTABLE="$python" >/dev/null
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs")
# pytest keeps no cache and Python writes no byte code into the source tree.
PYTHONPATH="$PWD/build/python" PYTHONDONTWRITEBYTECODE=1 ORVAN_BINARY="$PWD/build/orvan" \
  "$python" -m pytest -p no:cacheprovider python
if [ "${ORVAN_SKIP_SANITIZE:-0}" != 1 ]; then
  cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DORVAN_SANITIZE=ON -DORVAN_PYTHON=OFF >/dev/null
  cmake --build build-sanitize -j"$jobs"
  (cd build-sanitize && ctest --output-on-failure -j"$jobs")
fi
