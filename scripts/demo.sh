#!/usr/bin/env bash
# The demonstration of ./run.sh without arguments: creates a small music
# folder in FOLDER (removed and made anew each time), writes a list file
# beside it, renames with PROGRAM and shows the names before and after, and
# how to undo the run.
# Usage: demo.sh PROGRAM FOLDER
set -euo pipefail
programm=$1
ordner=$2
run_sh="$(cd "$(dirname "$0")/.." && pwd)/run.sh"
[ "$(dirname "$run_sh")" = "$PWD" ] && run_sh=./run.sh

rm -rf "$ordner"
mkdir -p "$ordner/Musik/Live"
ordner=$(cd "$ordner" && pwd)
touch "$ordner/Musik/Track 01_Sommerlied.mp3" \
      "$ordner/Musik/Track 02_Bär im Wald (1).mp3" \
      "$ordner/Musik/Cover.jpg" \
      "$ordner/Musik/Live/Track 01_Zugabe.mp3"
# The pairs are applied in this order. UTF-8 needs its byte-order mark (else
# the file is read as Windows-1252); "E  - " is "E", the separating blank and
# the replacement " - ".
{ printf '\xef\xbb\xbf'; printf '%s\n' 'S "Track ' 'E' 'S _' 'E  - ' 'S  (1)"' 'E' 'S ä' 'E ae'; } >"$ordner/liste.dat"

# The tree of Musik, one entry a line, indented by its depth.
zeige() {
  (cd "$ordner" && find Musik | LC_ALL=C sort |
    sed -e 's|[^/]*/|  |g')
}

# The program sees / as drive Z: and writes paths with "\".
windows() { printf 'Z:%s' "${1//\//\\}"; }

echo
echo "== Demo in $ordner"
echo "List file liste.dat (search string S, replacement E; a \" anchors at the start or end of the name):"
sed -e '1s/^\xef\xbb\xbf//' -e 's/^/    /' "$ordner/liste.dat"
echo "Before:"
zeige
echo
echo "== umbenenner 'Musik\\*.mp3' /V /L:liste.dat /E:umbenenner.log"
(cd "$ordner" && "$programm" 'Musik\*.mp3' /V /L:liste.dat /E:umbenenner.log)
echo
echo "After:"
zeige
echo
log="/E:$(windows "$ordner/umbenenner.log")"
if [[ $log == *"'"* ]]; then log=$(printf '%q' "$log"); else log="'$log'"; fi
echo "Undo (the log names every rename):  $run_sh /R $log"
echo "Run the demo again (made anew):     $run_sh"
echo "The program's help:                 $run_sh /H"
