// Shared test fixtures: a real temporary folder in the program's path view,
// and a system whose console is recorded and whose keyboard is scripted.
#pragma once

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/XoPlatform.h"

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
// Without scripted events standard input counts as no console. While it
// lives it is the console in force.
class TTestKonsole : public TKonsolenWeiterleitung {
 public:
  TTestKonsole();
  ~TTestKonsole() override;

  uint32_t WriteAusgabe(std::u16string_view text) override;
  int GetEreignisAnzahl() override;
  bool ReadEreignis(TEingabeEreignis& ereignis) override;
  void Beep() override;

  // Console output; every beep shows as "<BEEP>" where it sounded.
  std::u16string Ausgabe;
  int Beeps = 0;
  int EreignisAbfragen = 0;  // GetEreignisAnzahl calls
  bool EingabeIstKonsole = false;
  std::deque<TEingabeEreignis> Ereignisse;

  static TEingabeEreignis TasteUnten(char16_t zeichen, uint16_t vk = 0);
  static TEingabeEreignis TasteOben(char16_t zeichen, uint16_t vk = 0);
};

std::string U8(const std::u16string& text);
