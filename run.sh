#!/usr/bin/env bash
# Builds the program when needed and runs it with the given arguments.
# Without arguments it shows what the program does: it renames a small
# example tree under build/demo (scripts/demo.sh).
set -euo pipefail
wurzel="$(cd "$(dirname "$0")" && pwd)"
. "$wurzel/scripts/pakete.sh"
# Everything of the build goes to stderr: stdout is the program's alone.
installiere_pakete build-essential cmake googletest libgtest-dev libicu-dev >&2
if [ ! -f "$wurzel/build/CMakeCache.txt" ]; then
  echo "Configuring build/ ..." >&2
  cmake -S "$wurzel" -B "$wurzel/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
# The compiler's progress shows; the lines of an up-to-date build do not.
cmake --build "$wurzel/build" --target umbenenner -j "$(nproc)" 2>&1 |
  { grep --line-buffered -v -e 'Built target' -e '^Consolidate compiler generated' || true; } >&2
if [ $# -eq 0 ]; then
  exec bash "$wurzel/scripts/demo.sh" "$wurzel/build/umbenenner" "$wurzel/build/demo"
fi
exec "$wurzel/build/umbenenner" "$@"
