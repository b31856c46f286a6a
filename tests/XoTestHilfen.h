// Shared test fixtures: a real temporary folder in the program's path view,
// a system whose console is recorded and whose keyboard is scripted, and
// the bytes of a log (or any UTF-16 text file) both ways.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/XoPlatform.h"
#include "platform/XoUnicode.h"

// A fresh folder below the system's temporary folder, removed afterwards.
class TTempOrdner {
 public:
  TTempOrdner();
  ~TTempOrdner();
  // The folder as the program sees it (a full Windows path ending in "\").
  const std::u16string& Pfad() const { return FPfad; }
  // The folder (or an entry in it) as the test's own file functions see it.
  std::filesystem::path Nativ(const std::u16string& name = {}) const;
  void Datei(const std::u16string& name, const std::string& inhalt = {}) const;
  void Ordner(const std::u16string& name) const;
  std::string Lies(const std::u16string& name) const;
  bool Existiert(const std::u16string& name) const;
  // Every path below the folder, relative, sorted, folders with a trailing "/".
  std::vector<std::u16string> Baum() const;

 private:
  std::filesystem::path FNativ;
  std::u16string FPfad;
};

// Records console output and beeps, and plays back scripted key events.
// Unless EingabeIstKonsole, standard input counts as no console; the other
// console operations are the platform's. While it lives it is the console
// in force.
class TTestKonsole : public TKonsolenWeiterleitung {
 public:
  TTestKonsole();

  TErgebnis WriteAusgabe(std::u16string_view text) override;
  TOder<uint32_t> GetEreignisAnzahl() override;
  // Fails when the scripted events have run out (the system would wait).
  TOder<TEingabeEreignis> ReadEreignis() override;
  void Beep() override;
  // Stop's answer; false without one.
  bool IsStopVerlangt() override { return Stop && Stop(); }

  // The system's request to stop, as a test plays it.
  std::function<bool()> Stop;
  // Console output; every beep shows as "<BEEP>" where it sounded.
  std::u16string Ausgabe;
  int Beeps = 0;
  int EreignisAbfragen = 0;  // GetEreignisAnzahl calls
  bool EingabeIstKonsole = false;
  std::deque<TEingabeEreignis> Ereignisse;

  static TEingabeEreignis TasteUnten(char16_t zeichen, uint16_t vk = 0);
  static TEingabeEreignis TasteOben(char16_t zeichen, uint16_t vk = 0);

 private:
  TSystemWahl FWahl{this, nullptr, nullptr};
};

std::string U8(const std::u16string& text);

// The two below are inline, so that the end-to-end driver can use them
// without the program's library.

// The lines as the program writes its log: a byte-order mark, then UTF-16 LE
// with every line ended by CR LF. For list files and logs that a test puts
// in place.
inline std::string Utf16Zeilen(const std::vector<std::u16string>& zeilen) {
  std::u16string text;
  for (const auto& z : zeilen) text += z + u"\r\n";
  return "\xFF\xFE" + EncodeUtf16LE(text);
}

// The lines of a log's bytes, strictly: fails the test unless the bytes are
// a byte-order mark and UTF-16 LE lines each ended by CR LF, without
// U+0000, a lone CR or a lone LF (the program writes none of them). A mark
// alone is a log without lines; no bytes at all are no log.
inline std::vector<std::u16string> LiesLogZeilen(std::string_view bytes) {
  std::vector<std::u16string> zeilen;
  if (!bytes.starts_with("\xFF\xFE") || bytes.size() % 2 != 0) {
    ADD_FAILURE() << "kein Log aus UTF-16 LE mit Marke: " << bytes.size() << " Bytes, Anfang "
                  << ::testing::PrintToString(std::string(bytes.substr(0, 8)));
    return zeilen;
  }
  const std::u16string text = DecodeUtf16(bytes.substr(2), false);
  size_t anfang = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    const bool zeilenende = c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n';
    if (c == u'\0' || (c == u'\r' && !zeilenende) || c == u'\n') {
      ADD_FAILURE() << "Log-Zeile " << zeilen.size() + 1 << ": " << (c == u'\0' ? "U+0000" : c == u'\r' ? "CR" : "LF")
                    << " an Stelle " << i - anfang << " in \"" << U16ToUtf8(text.substr(anfang, i - anfang)) << "\"";
      return zeilen;
    }
    if (zeilenende) {
      zeilen.push_back(text.substr(anfang, i - anfang));
      anfang = ++i + 1;
    }
  }
  if (anfang != text.size())
    ADD_FAILURE() << "letzte Log-Zeile ohne CR LF: \"" << U16ToUtf8(text.substr(anfang)) << "\"";
  return zeilen;
}

// The log that a run left when it was killed, or that a running run holds:
// natively its file ends at a chunk's end, with nothing but zero bytes after
// its last line. The bytes up to the first U+0000; fails the test when any
// other byte follows it.
inline std::string OhneNullSchluss(std::string_view bytes) {
  for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
    if (bytes[i] != '\0' || bytes[i + 1] != '\0') continue;
    if (bytes.find_first_not_of('\0', i) != std::string_view::npos)
      ADD_FAILURE() << "nach der ersten U+0000 an Byte " << i << " folgt mehr als Nullen";
    return std::string(bytes.substr(0, i));
  }
  return std::string(bytes);
}
