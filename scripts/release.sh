#!/usr/bin/env bash
# Builds the release packages into dist/: the Debian package of the native
# program and the zip of the Windows program, both from Release builds of
# their own; then checks the Debian package with lintian.
set -euo pipefail
cd "$(dirname "$0")/.."

. scripts/pakete.sh
installiere_pakete build-essential cmake googletest libicu-dev g++-mingw-w64-x86-64-posix dpkg-dev file lintian

jobs=$(nproc)
# Debian's hardening flags for the native program.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
# cpack would build every target, the tests too; the two needed are built here.
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build build-release --target umbenenner xo_paketdateien -j "$jobs"
cmake -S . -B build-release-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build build-release-win --target umbenenner xo_paketdateien -j "$jobs"

mkdir -p dist
for build in build-release build-release-win; do
  rm -rf "$build/pakete"
  (cd "$build" && cpack >/dev/null)
  cp "$build"/pakete/umbenenner[_-]* dist/
done

lintian --fail-on error dist/umbenenner_*.deb
ls -l dist/
