#!/usr/bin/env bash
# Builds the release packages into dist/: the Debian package of the native
# program and the zip of the Windows program, both from Release builds of
# their own; then checks the Debian package with lintian.
# Usage: release.sh [FOLDER]   (build trees and dist/ in FOLDER, by default
# the checkout; scripts/pruefe-reproduzierbar.sh builds in two others)
set -euo pipefail
ziel=${1:-$(dirname "$0")/..}
mkdir -p "$ziel"
ziel=$(realpath "$ziel")
cd "$(dirname "$0")/.."

. scripts/pakete.sh
installiere_pakete build-essential cmake googletest libicu-dev g++-mingw-w64-x86-64-posix dpkg-dev file lintian

jobs=$(nproc)
# The packages' archives take their members' modes from the umask; fixed as
# dpkg-buildpackage fixes it, so that a group-writable umask changes nothing.
umask 022
# Every date the build writes (the .exe's time stamp, the files in both
# packages) is the date of the changelog's last entry.
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(dpkg-parsechangelog -l paket/changelog -S Timestamp)}
export SOURCE_DATE_EPOCH
# Debian's hardening flags for the native program.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
# cpack would build every target, the tests too; the two needed are built here.
cmake -S . -B "$ziel/build-release" -DCMAKE_BUILD_TYPE=Release -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$ziel/build-release" --target umbenenner xo_paketdateien -j "$jobs"
cmake -S . -B "$ziel/build-release-win" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build "$ziel/build-release-win" --target umbenenner xo_paketdateien -j "$jobs"

mkdir -p "$ziel/dist"
for build in "$ziel/build-release" "$ziel/build-release-win"; do
  rm -rf "$build/pakete"
  (cd "$build" && cpack >/dev/null)
  cp "$build"/pakete/umbenenner[_-]* "$ziel/dist/"
done

# German words read as English are all that --pedantic may show.
lintian --pedantic --fail-on error,warning "$ziel"/dist/umbenenner_*.deb
ls -l "$ziel/dist/"
