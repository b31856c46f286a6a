#!/usr/bin/env bash
# Installs what the build needs, builds the program for Linux and for Windows,
# and runs every test: natively, and the Windows build under Wine.
set -euo pipefail
cd "$(dirname "$0")"

. scripts/pakete.sh
installiere_pakete build-essential cmake googletest libgtest-dev libicu-dev \
  g++-mingw-w64-x86-64-posix wine wine64 clang dpkg-dev file man-db manpages unzip

export WINEDEBUG=-all
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"

cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-win -j "$jobs"

# Unit tests and fuzz corpora once more with AddressSanitizer and
# UndefinedBehaviorSanitizer (clang, for libFuzzer).
CC=clang CXX=clang++ cmake -S . -B build-san -DCMAKE_BUILD_TYPE=Debug -DXO_SANITIZE=ON -DXO_FUZZ=ON >/dev/null
cmake --build build-san -j "$jobs"

# The first start of Wine creates its prefix; do it once, outside the tests.
wineboot -i >/dev/null 2>&1 || true

status=0
echo "== Windows build under Wine"
(cd build-win && ctest --output-on-failure -j "$jobs") || status=1
echo "== Native build (unit tests, and end-to-end tests of both programs)"
(cd build && XO_WIN_EXE="$PWD/../build-win/umbenenner.exe" ctest --output-on-failure -j "$jobs") || status=1
echo "== Sanitizer build (unit tests and fuzz corpora)"
(cd build-san && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j "$jobs") || status=1
wineserver -w || true
exit $status
