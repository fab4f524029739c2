#!/usr/bin/env bash
# Builds the Debian package tabletten_VERSION_ARCH.deb from a Release build and checks it with
# lintian; prints the package's path last. Install it with: sudo apt install ./tabletten_….deb
# The package's time stamps are SOURCE_DATE_EPOCH, by default the last commit's time, so the
# same commit gives the same package.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh run test
# A package is built from code the release compiler has no warning about.
scripts/configure-release.sh -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
cmake --build build-release -j "$(nproc)"
if [[ -z ${SOURCE_DATE_EPOCH:-} ]]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || dpkg-parsechangelog -l data/changelog -STimestamp)
fi
export SOURCE_DATE_EPOCH
rm -f build-release/tabletten_*.deb
(cd build-release && cpack -G DEB >/dev/null)
package=$(realpath build-release/tabletten_*.deb)
lintian --fail-on error "$package"
echo "$package"
