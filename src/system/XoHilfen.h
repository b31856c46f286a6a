// Helpers that every part of the program shares: path parts, trimming,
// case handling, string lists, message formatting and the error types.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/XoUnicode.h"

// An ordered list of text lines.
using TStringList = std::vector<std::u16string>;

// --- Path parts -------------------------------------------------------------
// Everything up to and including the last "\" or ":"; empty if there is none.
std::u16string ExtractFilePath(std::u16string_view pfad);
// The same, as a part of pfad.
std::u16string_view OrdnerTeil(std::u16string_view pfad);
// Everything after the last "\" or ":".
std::u16string ExtractFileName(std::u16string_view pfad);
// From the last "." on, provided no "\" or ":" follows it; else empty.
std::u16string ExtractFileExt(std::u16string_view pfad);
// The path without its extension.
std::u16string RemoveFileExt(std::u16string_view pfad);
// "." or "..": a name for the folder itself or the one above, never an entry.
inline bool IsPunktName(std::u16string_view name) { return name == u"." || name == u".."; }
// The leading "d:" or "\\server\share"; empty otherwise.
std::u16string ExtractFileDrive(std::u16string_view pfad);
// Replaces the extension (or appends one when there is none).
std::u16string ChangeFileExt(std::u16string_view pfad, std::u16string_view ext);
// Appends "\" unless the text already ends with one.
std::u16string IncludeTrailingBackslash(std::u16string_view pfad);

// --- Text -------------------------------------------------------------------
// Removes every character up to U+0020 from both ends.
std::u16string Trim(std::u16string_view text);
bool IsBlank(std::u16string_view text);
// The platform's upper-casing, one code unit for one.
std::u16string UpperCase(std::u16string_view text);

// Splits at CR LF, lone CR and lone LF; the first U+0000 ends the text.
// A text ending in a line break gives no empty last line.
TStringList SplitZeilen(std::u16string_view text);

// The lines of a text by the rule of SplitZeilen, from its last line to its
// first, over a text that need not be held whole: Lies(von, anzahl) gives
// its code units [von, von + anzahl), valid until the next call, and is
// asked for at most one block at a time, going towards the start.
class TZeilenVonHinten {
 public:
  using TLeser = std::function<std::u16string_view(size_t von, size_t anzahl)>;
  // laenge: the text's units up to (without) its first U+0000.
  TZeilenVonHinten(size_t laenge, TLeser lies, size_t block);
  // The next line towards the start; false when there is none left.
  bool Naechste(std::u16string& zeile);

 private:
  char16_t Einheit(size_t i);
  std::u16string_view VorPos();
  bool LiesBisBruch(std::u16string& zeile);

  TLeser FLies;
  size_t FBlock;
  size_t FPos;                  // the units before it are still to be walked
  std::u16string_view FPuffer;  // the units from FPufferAnfang on
  size_t FPufferAnfang;
  bool FErste = true, FFertig = false;
};

// Puts the values in place of the %s placeholders, in order.
std::u16string Format(std::u16string_view muster, std::initializer_list<std::u16string_view> werte);
std::u16string IntToStr(int64_t zahl);
// A "." in front of every complete group of three digits from the right:
// 1234567 gives "1.234.567".
std::u16string GroupTausender(int64_t zahl);

// --- File system ------------------------------------------------------------
class TDateiSystem;
// An existing entry that is not a folder; links followed.
bool FileExists(TDateiSystem& fs, std::u16string_view pfad);
// An existing folder; links followed.
bool DirectoryExists(TDateiSystem& fs, std::u16string_view pfad);
// The system's full-path expansion; "" when it fails.
std::u16string ExpandFileName(TDateiSystem& fs, std::u16string_view pfad);
// One message beep of the default kind.
void MessageBeep();

// --- Errors -----------------------------------------------------------------
// The program's errors: a type name and a message, both shown by the main
// block when an error escapes the run.
class EFehler : public std::exception {
 public:
  EFehler(std::u16string typ, std::u16string meldung);
  const std::u16string& Typ() const { return FTyp; }
  const std::u16string& Meldung() const { return FMeldung; }
  const char* what() const noexcept override { return FWhat.c_str(); }

 private:
  std::u16string FTyp, FMeldung;
  std::string FWhat;
};

// A failed input or output operation, with its system error code.
class EInOutError : public EFehler {
 public:
  explicit EInOutError(uint32_t code);
  uint32_t Code() const { return FCode; }

 private:
  uint32_t FCode;
};
