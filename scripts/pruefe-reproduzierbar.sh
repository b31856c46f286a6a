#!/usr/bin/env bash
# Builds the release packages twice from scratch (scripts/release.sh), in two
# folders of their own, the second later and with another time zone, umask
# and locale, and compares the packages byte for byte: the same sources give
# the same .deb and zip. Without a compiler cache, so that the second build
# compiles for itself. Takes two release builds' time.
# Usage: pruefe-reproduzierbar.sh [FOLDER]   (the two builds go there; by
# default into a temporary folder that is removed afterwards)
set -euo pipefail
quellen="$(cd "$(dirname "$0")/.." && pwd)"
if [ $# -gt 0 ]; then
  tmp=$(mkdir -p "$1" && realpath "$1")
else
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
fi
unset CMAKE_CXX_COMPILER_LAUNCHER CMAKE_C_COMPILER_LAUNCHER

(umask 022 && TZ=UTC LC_ALL=C.UTF-8 "$quellen/scripts/release.sh" "$tmp/eins")
sleep 2
(umask 002 && TZ=Pacific/Auckland LC_ALL=C "$quellen/scripts/release.sh" "$tmp/zwei")

status=0
for paket in "$tmp"/eins/dist/umbenenner*; do
  name=$(basename "$paket")
  if cmp -s "$paket" "$tmp/zwei/dist/$name"; then
    echo "identical: $name ($(sha256sum <"$paket" | cut -c1-16))"
  else
    echo "DIFFERENT: $name" >&2
    status=1
  fi
done
[ "$(ls "$tmp/eins/dist" | wc -l)" -eq 2 ] || { echo "expected two packages: $(ls "$tmp/eins/dist")" >&2; status=1; }
exit $status
