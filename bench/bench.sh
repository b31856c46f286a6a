#!/usr/bin/env bash
# Installs what the benchmark needs, builds the program, and runs the
# benchmark; arguments go to bench.py (--help lists them).
set -euo pipefail
wurzel="$(cd "$(dirname "$0")/.." && pwd)"
. "$wurzel/scripts/pakete.sh"
installiere_pakete build-essential cmake googletest libgtest-dev libicu-dev rename time python3 >&2
if [ ! -f "$wurzel/build/CMakeCache.txt" ]; then
  cmake -S "$wurzel" -B "$wurzel/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$wurzel/build" --target umbenenner -j "$(nproc)" >/dev/null
exec python3 "$wurzel/bench/bench.py" "$@"
