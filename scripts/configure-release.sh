#!/usr/bin/env bash
# Configures build-release/: the program as run.sh installs it and package.sh packs it. A Release
# build with Debian's hardening flags, keeping Tabletten.ini in the user's data folder, since an
# installed program may not write beside itself. Warnings stay warnings here unless the arguments,
# which come last, say otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DSUPPLY_FILE_IN_DATA_HOME=ON \
  -DBUILD_TESTING=OFF -DBUILD_BENCHMARKS=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=OFF \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" "$@" >/dev/null
