// What the fuzz targets share: turning fuzz bytes into UTF-16 text, and a
// system that serves one file from memory and swallows console output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/XoPlatform.h"

// Pairs of bytes as UTF-16 code units (lone surrogates and U+0000 included).
inline std::u16string FuzzText(const uint8_t* daten, size_t groesse) {
  std::u16string text(groesse / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i) text[i] = char16_t(daten[2 * i] | (daten[2 * i + 1] << 8));
  return text;
}

// Every file opened for reading holds Datei; to GetAttribute no path exists.
class TFuzzSystem : public TKonsolenWeiterleitung, public TProzessWeiterleitung, public TDateiWeiterleitung {
 public:
  TFuzzSystem()
      : TKonsolenWeiterleitung(PlatformKonsole()),
        TProzessWeiterleitung(PlatformProzess()),
        TDateiWeiterleitung(PlatformDatei()) {}
  TErgebnis WriteAusgabe(std::u16string_view) override { return {}; }
  void Beep() override {}
  TOder<uint32_t> GetEreignisAnzahl() override { return Fehlschlag(WinFehler::InvalidHandle); }
  TOder<TEingabeEreignis> ReadEreignis() override { return Fehlschlag(WinFehler::InvalidHandle); }
  TOder<uint32_t> GetAttribute(std::u16string_view, bool) override { return Fehlschlag(WinFehler::FileNotFound); }
  TOder<std::unique_ptr<TLeseDatei>> OpenLeseDatei(std::u16string_view) override {
    return std::unique_ptr<TLeseDatei>(std::make_unique<TSpeicherDatei>(Datei));
  }
  TArgumente GetArgumente() override { return Argumente; }
  std::string Datei;
  TArgumente Argumente;

 private:
  class TSpeicherDatei : public TLeseDatei {
   public:
    explicit TSpeicherDatei(std::string inhalt) : FInhalt(std::move(inhalt)) {}
    uint64_t Groesse() override { return FInhalt.size(); }
    TErgebnis Lies(uint64_t offset, size_t anzahl, std::string& bytes) override {
      bytes = offset < FInhalt.size() ? FInhalt.substr(size_t(offset), anzahl) : std::string();
      return {};
    }

   private:
    std::string FInhalt;
  };

  TSystemWahl FWahl{this, this, this};
};
