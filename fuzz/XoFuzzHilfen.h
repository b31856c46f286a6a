// What the fuzz targets share: turning fuzz bytes into UTF-16 text, and a
// system that serves one file from memory and swallows console output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/XoPlatform.h"

// Pairs of bytes as UTF-16 code units (lone surrogates and U+0000 included).
inline std::u16string FuzzText(const uint8_t* daten, size_t groesse) {
  std::u16string text(groesse / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i) text[i] = char16_t(daten[2 * i] | (daten[2 * i + 1] << 8));
  return text;
}

class TFuzzSystem : public TKonsolenWeiterleitung, public TProzessWeiterleitung, public TDateiWeiterleitung {
 public:
  TFuzzSystem()
      : TKonsolenWeiterleitung(PlatformSystem()),
        TProzessWeiterleitung(PlatformSystem()),
        TDateiWeiterleitung(PlatformSystem()) {
    SetKonsolenSystem(this);
    SetProzessSystem(this);
    SetDateiSystem(this);
  }
  ~TFuzzSystem() override {
    SetKonsolenSystem(nullptr);
    SetProzessSystem(nullptr);
    SetDateiSystem(nullptr);
  }
  uint32_t WriteAusgabe(std::u16string_view) override { return 0; }
  void Beep() override {}
  int GetEreignisAnzahl() override { return -1; }
  bool ReadEreignis(TEingabeEreignis&) override { return false; }
  int64_t GetAttribute(std::u16string_view, bool, uint32_t* f) override {
    if (f) *f = WinFehler::FileNotFound;
    return -1;
  }
  uint32_t ReadDatei(std::u16string_view, std::string& inhalt) override {
    inhalt = Datei;
    return 0;
  }
  TArgumente GetArgumente() override { return Argumente; }
  std::string Datei;
  TArgumente Argumente;
};
