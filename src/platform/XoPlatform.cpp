#include "platform/XoPlatform.h"

namespace {
TKonsolenSystem* AktiveKonsole = nullptr;
TProzessSystem* AktiverProzess = nullptr;
TDateiSystem* AktivesDateiSystem = nullptr;
}  // namespace

TKonsolenSystem& KonsolenSystem() { return AktiveKonsole ? *AktiveKonsole : PlatformSystem(); }
TProzessSystem& ProzessSystem() { return AktiverProzess ? *AktiverProzess : PlatformSystem(); }
TDateiSystem& DateiSystem() { return AktivesDateiSystem ? *AktivesDateiSystem : PlatformSystem(); }

void SetKonsolenSystem(TKonsolenSystem* system) { AktiveKonsole = system; }
void SetProzessSystem(TProzessSystem* system) { AktiverProzess = system; }
void SetDateiSystem(TDateiSystem* system) { AktivesDateiSystem = system; }

void SetSystem(TSystem* system) {
  SetKonsolenSystem(system);
  SetProzessSystem(system);
  SetDateiSystem(system);
}

uint32_t TSchreibDatei::Lies(std::string&) { return WinFehler::NotSupported; }
uint32_t TSchreibDatei::Ersetze(std::u16string_view) { return WinFehler::NotSupported; }
uint32_t TSchreibDatei::Loesche() { return WinFehler::NotSupported; }
