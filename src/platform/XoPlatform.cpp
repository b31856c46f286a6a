#include "platform/XoPlatform.h"

namespace {
TSystem* Aktiv = nullptr;
}

TSystem& System() { return Aktiv ? *Aktiv : PlatformSystem(); }

void SetSystem(TSystem* system) { Aktiv = system; }

uint32_t TSchreibDatei::Lies(std::string&) { return WinFehler::NotSupported; }
uint32_t TSchreibDatei::Ersetze(std::u16string_view) { return WinFehler::NotSupported; }
uint32_t TSchreibDatei::Loesche() { return WinFehler::NotSupported; }

TKonsolenSystem& KonsolenSystem() { return System(); }
TProzessSystem& ProzessSystem() { return System(); }
TDateiSystem& DateiSystem() { return System(); }
