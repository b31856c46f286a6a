#!/usr/bin/env bash
# Installs what the benchmark needs, builds the program natively and for
# Windows (the Wine row), and runs the benchmark; arguments go to bench.py
# (--help lists them).
set -euo pipefail
wurzel="$(cd "$(dirname "$0")/.." && pwd)"
. "$wurzel/scripts/pakete.sh"
installiere_pakete build-essential cmake googletest libgtest-dev libicu-dev rename time python3 strace \
  g++-mingw-w64-x86-64-posix wine wine64 >&2
export WINEDEBUG=-all
if [ ! -f "$wurzel/build/CMakeCache.txt" ]; then
  cmake -S "$wurzel" -B "$wurzel/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$wurzel/build" --target umbenenner -j "$(nproc)" >/dev/null
# The Windows build for the Wine row: configured when missing, brought up to
# date like the native one (a stale program would be measured otherwise).
if [ ! -f "$wurzel/build-win/CMakeCache.txt" ]; then
  cmake -S "$wurzel" -B "$wurzel/build-win" -DCMAKE_TOOLCHAIN_FILE="$wurzel/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
  # The first start of Wine creates its prefix; not inside a timed run.
  wineboot -i >/dev/null 2>&1 || true
fi
cmake --build "$wurzel/build-win" --target umbenenner -j "$(nproc)" >/dev/null
exec python3 "$wurzel/bench/bench.py" "$@"
