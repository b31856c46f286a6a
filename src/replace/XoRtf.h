// A small reader for rich-text documents: the plain text of the body, one
// line per paragraph, formatting dropped.
#pragma once

#include <string>
#include <string_view>

// Turns a rich-text document into its plain text: paragraphs and line
// breaks become CR LF, \tab a TAB; font, colour and style tables, document
// information, pictures, headers, footers, footnotes and every "\*"
// destination are left out. Bytes are decoded in the document's code page
// (or the code page of the font's character set). False when the bytes are
// no valid rich-text document: not starting with "{\rtf", or braces that do
// not close the document exactly (only blanks may follow it).
bool ConvertRtfText(std::string_view rtf, std::u16string& text);
