#!/usr/bin/env bash
# Installs the build tools and libraries ORVAN needs when they are missing (Debian/Ubuntu).
set -euo pipefail
# pkg-config finds the NetCDF C library (libnetcdf-dev) of the export; netcdf-bin gives ncdump.
packages=(cmake g++ make pkg-config libgtest-dev libgmock-dev libnetcdf-dev netcdf-bin)
# The Python package (ORVAN_PYTHON=ON) and its tests, for the system Python 3.
packages+=(python3 python3-dev pybind11-dev python3-pybind11 python3-pytest python3-numpy python3-pandas
  python3-matplotlib python3-xarray python3-scipy)
[ "${ORVAN_BENCH:-0}" = 1 ] && packages+=(libbenchmark-dev)
missing=()
for p in "${packages[@]}"; do
  # A package removed with its configuration kept is not installed, although `dpkg -s` knows it.
  [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" = "install ok installed" ] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
