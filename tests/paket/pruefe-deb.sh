#!/usr/bin/env bash
# Checks the Debian package: name, control fields, files, their dates and the
# machine-readable copyright file; then unpacks it
# into a temporary root and runs the installed program, which must show the
# package's version in its banner and rename with the example list file.
# Usage: pruefe-deb.sh PACKAGE VERSION EPOCH   (EPOCH: the changelog's date)
set -euo pipefail
. "$(dirname "$0")/gemeinsam.sh"
deb=$(realpath "$1")
version=$2
epoche=$3
architektur=$(dpkg --print-architecture)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

[ "$(basename "$deb")" = "umbenenner_${version}_${architektur}.deb" ] || fehler "package name $(basename "$deb")"
feld() { dpkg-deb -f "$deb" "$1"; }
[ "$(feld Package)" = umbenenner ] || fehler "Package: $(feld Package)"
[ "$(feld Version)" = "$version" ] || fehler "Version: $(feld Version)"
[ "$(feld Architecture)" = "$architektur" ] || fehler "Architecture: $(feld Architecture)"
# Computed by dpkg-shlibdeps: ICU, the C and C++ libraries.
for bibliothek in libc6 libstdc++6 libicu; do
  feld Depends | grep -q "$bibliothek" || fehler "Depends lacks $bibliothek: $(feld Depends)"
done
feld Maintainer | grep -Eq '^[^<]+ <[^@>]+@[^>]+>$' || fehler "Maintainer: $(feld Maintainer)"
[ "$(feld Description | wc -l)" -gt 3 ] || fehler "no long description"

# Exactly these files, nothing that the build installs by the way.
dpkg -x "$deb" "$tmp/wurzel"
erwartet="./usr/bin/umbenenner
./usr/share/doc/umbenenner/changelog.gz
./usr/share/doc/umbenenner/copyright
./usr/share/doc/umbenenner/examples/Beispiel.dat
./usr/share/man/de/man1/umbenenner.1.gz
./usr/share/man/man1/umbenenner.1.gz"
ist=$(cd "$tmp/wurzel" && find . -type f | sort)
[ "$ist" = "$erwartet" ] || fehler "files in the package:"$'\n'"$ist"

# Every date in the package is the changelog's: the members of the ar
# archive, and every entry of its two tar archives.
datum=$(TZ=UTC date -d "@$epoche" '+%Y-%m-%d %H:%M:%S')
ar_datum=$(TZ=UTC date -d "@$epoche" '+%b %e %H:%M %Y' | tr -s ' ')
andere=$(TZ=UTC ar tv "$deb" | awk -v d="$ar_datum" '$4" "$5" "$6" "$7 != d')
[ -z "$andere" ] || fehler "members of the .deb not dated $ar_datum:"$'\n'"$andere"
for teil in --ctrl-tarfile --fsys-tarfile; do
  andere=$(dpkg-deb $teil "$deb" | TZ=UTC tar -tv --full-time | grep -vF " $datum ./" || true)
  [ -z "$andere" ] || fehler "entries not dated $datum:"$'\n'"$andere"
done

# The copyright file in the machine-readable format: fields, continuation
# lines and paragraphs only; a header naming the format and the program; a
# paragraph for every file with the copyright and a licence whose text is
# there, in that paragraph or one of its own.
kopie=$tmp/wurzel/usr/share/doc/umbenenner/copyright
[ "$(head -1 "$kopie")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
  fehler "copyright: no Format line: $(head -1 "$kopie")"
falsch=$(grep -nvE '^([A-Z][A-Za-z-]*: .*| .*[^ ].*| \.|)$' "$kopie" || true)
[ -z "$falsch" ] || fehler "copyright: lines that are no field: $falsch"
absatz() { awk -v RS= -v muster="$1" '$0 ~ muster' "$kopie"; }
[ -z "$(absatz '^ ')" ] || fehler "copyright: a paragraph begins with a continuation line (an empty line in a text?)"
absatz '^Format: ' | grep -qx 'Upstream-Name: umbenenner' || fehler "copyright: Upstream-Name"
alle=$(absatz '(^|\n)Files: \*(\n|$)')
grep -qE '^Copyright: [0-9]{4}(-[0-9]{4})? [^ ]' <<<"$alle" || fehler "copyright: no Copyright in Files: *"
lizenz=$(sed -n 's/^License: //p' <<<"$alle")
[ -n "$lizenz" ] || fehler "copyright: no License in Files: *"
if ! sed -n '/^License: /,$p' <<<"$alle" | grep -q '^ '; then
  absatz "^License: $lizenz\n " | grep -q . || fehler "copyright: no text of the licence $lizenz"
fi

programm=$tmp/wurzel/usr/bin/umbenenner
readelf -S "$programm" | grep -Eq '\.symtab|\.debug' && fehler "the program is not stripped"
zcat "$tmp/wurzel/usr/share/doc/umbenenner/changelog.gz" | head -1 | grep -q "^umbenenner ($version)" ||
  fehler "the changelog's last entry is not $version"

# man finds the page, and groff has nothing to complain about.
seite=$(MANPATH="$tmp/wurzel/usr/share/man" man -w umbenenner)
[ "$seite" = "$tmp/wurzel/usr/share/man/man1/umbenenner.1.gz" ] || fehler "man -w umbenenner: $seite"
warnungen=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$seite" 2>&1 >/dev/null)
[ -z "$warnungen" ] || fehler "the manual page has warnings: $warnungen"

cd "$tmp"
beispiel='wurzel\usr\share\doc\umbenenner\examples\Beispiel.dat'
ausgabe=$tmp/ausgabe
pruefe_beispiel "$programm"
kopf=$(erste_zeile <"$ausgabe")
[[ "$kopf" =~ ^umbenenner\ V${version//./\\.}\ \(Build\ [0-9-]+\)$ ]] || fehler "banner: $kopf"
echo "$kopf"
