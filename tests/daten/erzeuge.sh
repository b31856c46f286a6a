#!/bin/sh
# Makes the rich-text test documents from the sources in quellen/ with the
# word processors of Debian (only for making test data; the program never
# uses them):  apt-get install -y pandoc libreoffice-writer-nogui
set -e
cd "$(dirname "$0")"
arbeit=$(mktemp -d)
trap 'rm -rf "$arbeit"' EXIT
cp quellen/* "$arbeit"
cd "$arbeit"
# LibreOffice reads the UTF-8 texts and saves them as rich text.
soffice --headless --infilter="Text (encoded):UTF8,LF,,," --convert-to rtf beispiel.txt umlaute.txt
# A document with header, footer, footnote, bookmark, link, tab and line break.
soffice --headless --convert-to rtf kopf.fodt
# pandoc embeds the picture in an OpenDocument text, LibreOffice saves that as rich text.
pandoc -f markdown-smart bild.md -o bild.odt
soffice --headless --convert-to rtf bild.odt
# pandoc's own rich-text writer, once with the picture embedded.
pandoc -f markdown-smart -s umlaute.md -o pandoc.rtf
pandoc -f markdown-smart -s bild.md -o pandoc-bild.rtf
cd - >/dev/null
cp "$arbeit/beispiel.rtf" libreoffice-beispiel.rtf
cp "$arbeit/umlaute.rtf" libreoffice-umlaute.rtf
cp "$arbeit/kopf.rtf" libreoffice-kopf.rtf
cp "$arbeit/bild.rtf" libreoffice-bild.rtf
cp "$arbeit/pandoc.rtf" pandoc-umlaute.rtf
cp "$arbeit/pandoc-bild.rtf" pandoc-bild.rtf
