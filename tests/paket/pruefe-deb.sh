#!/usr/bin/env bash
# Checks the Debian package: name, control fields and files; then unpacks it
# into a temporary root and runs the installed program, which must show the
# package's version in its banner and rename with the example list file.
# Usage: pruefe-deb.sh PACKAGE VERSION
set -euo pipefail
. "$(dirname "$0")/gemeinsam.sh"
deb=$(realpath "$1")
version=$2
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
