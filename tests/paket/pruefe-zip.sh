#!/usr/bin/env bash
# Checks the Windows zip: its files and their dates, the stripped .exe with
# its version resource and time stamp, LIESMICH.txt in CR LF and Windows-1252; then unpacks it and runs
# the .exe under Wine, whose banner must agree with the version resource,
# and which must rename with the example list file.
# Usage: pruefe-zip.sh ZIP VERSION EPOCH   (EPOCH: the changelog's date)
set -euo pipefail
. "$(dirname "$0")/gemeinsam.sh"
zip=$(realpath "$1")
version=$2
epoche=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

[ "$(basename "$zip")" = "umbenenner-${version}-win64.zip" ] || fehler "zip name $(basename "$zip")"
ist=$(unzip -Z1 "$zip" | sort)
[ "$ist" = $'Beispiel.dat\nLIESMICH.txt\numbenenner.exe' ] || fehler "files in the zip:"$'\n'"$ist"
# Every date is the changelog's: the DOS times (stored in UTC), the UTC
# times of the extra fields, and the time stamp of the .exe.
dos=$(TZ=UTC date -d "@$epoche" '+%Y %b %d %H:%M:%S')
andere=$(unzip -Z -v "$zip" | sed -n 's/^ *file last modified on (DOS date\/time): *//p' | grep -vxF "$dos" || true)
[ -z "$andere" ] || fehler "DOS times other than $dos: $andere"
andere=$(TZ=UTC zipinfo -T "$zip" | awk -v d="$(TZ=UTC date -d "@$epoche" '+%Y%m%d.%H%M%S')" '/^[-dl][-r]/ && $7 != d')
[ -z "$andere" ] || fehler "entries not dated $epoche:"$'\n'"$andere"
unzip -q "$zip" -d "$tmp/paket"
cd "$tmp/paket"

x86_64-w64-mingw32-objdump -h umbenenner.exe | grep -q '\.debug' && fehler "the .exe carries debug information"
stempel=$(TZ=UTC x86_64-w64-mingw32-objdump -p umbenenner.exe | sed -n 's/^Time\/Date\t*//p' | tr -s ' ')
[ "$stempel" = "$(TZ=UTC date -d "@$epoche" '+%a %b %e %H:%M:%S %Y' | tr -s ' ')" ] || fehler "time stamp of the .exe: $stempel"
x86_64-w64-mingw32-objdump -t umbenenner.exe | grep -q 'no symbols' || fehler "the .exe has a symbol table"
# Linked statically: it needs no DLL that Windows does not bring along.
dlls=$(x86_64-w64-mingw32-objdump -p umbenenner.exe | sed -n 's/^\tDLL Name: //p' | tr 'a-z' 'A-Z' | sort | tr '\n' ' ')
[ -n "$dlls" ] || fehler "no imports found in the .exe"
for dll in $dlls; do
  case $dll in KERNEL32.DLL | USER32.DLL | MSVCRT.DLL | ADVAPI32.DLL) ;; *) fehler "the .exe needs $dll" ;; esac
done

# The version resource, read back from the .exe.
rc=$(x86_64-w64-mingw32-windres -i umbenenner.exe -O rc) || fehler "the .exe has no version resource"
wert() { sed -n "s/^ *VALUE \"$1\", \"\(.*\)\"\$/\1/p" <<<"$rc"; }
haupt=${version%%.*}
neben=${version#*.}
grep -q "^ FILEVERSION $haupt, $neben, 0, 0\$" <<<"$rc" || fehler "FILEVERSION: $rc"
grep -q "^ PRODUCTVERSION $haupt, $neben, 0, 0\$" <<<"$rc" || fehler "PRODUCTVERSION: $rc"
[ "$(wert FileVersion)" = "$version" ] || fehler "FileVersion: $(wert FileVersion)"
[ "$(wert ProductVersion)" = "$version" ] || fehler "ProductVersion: $(wert ProductVersion)"
[ "$(wert OriginalFilename)" = umbenenner.exe ] || fehler "OriginalFilename: $(wert OriginalFilename)"

# LIESMICH.txt: every line ends in CR LF; it is Windows-1252 (its umlauts
# make it invalid UTF-8).
grep -qv $'\r$' LIESMICH.txt && fehler "LIESMICH.txt has a line without CR LF"
iconv -f UTF-8 -t UTF-8 LIESMICH.txt >/dev/null 2>&1 && fehler "LIESMICH.txt is UTF-8, not Windows-1252"
iconv -f WINDOWS-1252 -t UTF-8 LIESMICH.txt | grep -q "Rückgängig machen" || fehler "LIESMICH.txt: umlauts"
iconv -f WINDOWS-1252 -t UTF-8 LIESMICH.txt | grep -q "umbenenner $version " || fehler "LIESMICH.txt: version"

beispiel=Beispiel.dat
ausgabe=$tmp/ausgabe
pruefe_beispiel wine umbenenner.exe
kopf=$(erste_zeile <"$ausgabe")
[[ "$kopf" =~ ^umbenenner\.exe\ V${version//./\\.}\ \(Build\ [0-9-]+\)$ ]] || fehler "banner: $kopf"
# The banner's second line is the resource's copyright.
zweite=$(tr -d '\r' <"$ausgabe" | grep -A1 -m1 -v '^$' | tail -1)
[ "$zweite" = "$(wert LegalCopyright)" ] || fehler "LegalCopyright \"$(wert LegalCopyright)\", banner \"$zweite\""
echo "$kopf"
