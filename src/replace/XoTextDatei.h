// Reading and writing whole text files in their encodings.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

using TDateiTyp = uint8_t;
inline constexpr TDateiTyp dtFehler = 0;
inline constexpr TDateiTyp dtAnsi = 1;
inline constexpr TDateiTyp dtUnicode = 2;
inline constexpr TDateiTyp dtRtf = 3;
inline constexpr TDateiTyp dtUtf8 = 4;

// The kind of a file that begins with these bytes (its first four count).
TDateiTyp GetDateiTypVon(std::string_view anfang);
class TDateiSystem;

// The whole file as one text, lines joined with CR LF. Raises EFehler.
std::u16string LoadTextDatei(TDateiSystem& fs, std::u16string_view pfad, TDateiTyp& art);
std::u16string LoadTextDatei(TDateiSystem& fs, std::u16string_view pfad);
// Hands the lines of SplitZeilen(LoadTextDatei(pfad)) to zeile, from the
// last to the first, and gives their number. A file in UTF-16 LE with its
// mark, as the program writes its log, is never held whole: it is read in
// blocks of that many bytes, once forwards for its first U+0000 and then
// from that point backwards. Other kinds are loaded whole. Raises EFehler,
// also when a read fails on the way, after the lines handed on till then.
size_t LiesZeilenVonHinten(TDateiSystem& fs, std::u16string_view pfad, const std::function<void(std::u16string_view)>& zeile,
                           size_t block = 1 << 16);
// The same from a file open for reading. Here a U+0000 with text after it
// is no end of the text: the read fails (InvalidData) before any line is
// handed on.
class TLeseDatei;
size_t LiesZeilenVonHinten(TLeseDatei& datei, const std::function<void(std::u16string_view)>& zeile,
                           size_t block = 1 << 16);
// The text of a file's bytes, decoded by their kind (as LoadTextDatei does).
std::u16string DecodeTextDatei(std::string_view inhalt, TDateiTyp art);
