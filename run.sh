#!/usr/bin/env bash
# Builds the program when needed and runs it with the given arguments.
set -euo pipefail
wurzel="$(cd "$(dirname "$0")" && pwd)"
. "$wurzel/scripts/pakete.sh"
installiere_pakete build-essential cmake googletest libgtest-dev libicu-dev >&2
if [ ! -f "$wurzel/build/CMakeCache.txt" ]; then
  cmake -S "$wurzel" -B "$wurzel/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$wurzel/build" --target umbenenner -j "$(nproc)" >/dev/null
exec "$wurzel/build/umbenenner" "$@"
