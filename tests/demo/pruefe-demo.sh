#!/usr/bin/env bash
# Runs the demonstration of ./run.sh (scripts/demo.sh) with the built program
# in a temporary folder: the names it shows before and after, the names on
# disk, and the undo command it prints, which must bring every name back.
# Usage: pruefe-demo.sh PROGRAM
set -euo pipefail
programm=$(realpath "$1")
demo_sh="$(cd "$(dirname "$0")/../.." && pwd)/scripts/demo.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fehler() {
  echo "FAILED: $*" >&2
  exit 1
}
cd "$tmp"

vorher='Musik
  Cover.jpg
  Live
    Track 01_Zugabe.mp3
  Track 01_Sommerlied.mp3
  Track 02_Bär im Wald (1).mp3'
nachher='Musik
  01 - Sommerlied.mp3
  02 - Baer im Wald.mp3
  Cover.jpg
  Live
    01 - Zugabe.mp3'
# The tree on disk, in the demo's own form.
baum() { (cd demo && find Musik | LC_ALL=C sort | sed -e 's|[^/]*/|  |g'); }
# The lines of the output between the line $1 and the next empty line.
block() { tr -d '\r' <ausgabe | sed -n "/^$1\$/,/^\$/p" | sed -e '1d' -e '/^$/d'; }

# Twice: the second run starts again from the example tree, although the
# first left it renamed.
for lauf in 1 2; do
  bash "$demo_sh" "$programm" demo >ausgabe 2>&1 </dev/null || fehler "run $lauf: $(cat ausgabe)"
  [ "$(block 'Before:')" = "$vorher" ] || fehler "run $lauf, before: $(cat ausgabe)"
  [ "$(block 'After:')" = "$nachher" ] || fehler "run $lauf, after: $(cat ausgabe)"
  [ "$(baum)" = "$nachher" ] || fehler "run $lauf, on disk: $(baum)"
  tr -d '\r' <ausgabe | grep -qx 'Umbenannte Dateien: 3  |  Umbenannte Ordner: 0' || fehler "summary: $(cat ausgabe)"
done

# "Undo ...:  /path/run.sh /R '/E:Z:\...\umbenenner.log'": the same
# arguments given to the program.
undo=$(sed -n 's/^Undo[^:]*: *//p' ausgabe)
[[ "$undo" == */run.sh\ /R\ * ]] || fehler "no undo command: $(cat ausgabe)"
eval "argumente=(${undo#*/run.sh })"
[ "${argumente[1]}" = "/E:Z:${tmp//\//\\}\\demo\\umbenenner.log" ] || fehler "undo names ${argumente[1]}"
"$programm" "${argumente[@]}" </dev/null >undo.txt 2>&1 || fehler "undo: $(cat undo.txt)"
[ "$(baum)" = "$vorher" ] || fehler "after the undo: $(baum)"
