/*
 * Keeps one replaceable pointer per system concern; the accessors fall back to the platform's
 * backend while it is null, and TSystemWahl swaps and restores the pointers.
 */
#include "platform/XoPlatform.h"

namespace {
TKonsolenSystem* AktiveKonsole = nullptr;
TProzessSystem* AktiverProzess = nullptr;
TDateiSystem* AktivesDateiSystem = nullptr;
}  // namespace

TOder<bool> TKonsolenSystem::NimmEsc() {
  for (;;) {
    TOder<uint32_t> anzahl = GetEreignisAnzahl();
    if (!anzahl) return Fehlschlag(anzahl.Fehler());
    // ReadEreignis would wait for input, so an empty queue has to end the search first.
    if (*anzahl == 0) return false;
    TOder<TEingabeEreignis> e = ReadEreignis();
    if (!e) return Fehlschlag(e.Fehler());
    if (e->IsTaste && e->TasteUnten && e->VirtualKey == VK_ESCAPE_) return true;
  }
}

TKonsolenSystem& KonsolenSystem() { return AktiveKonsole ? *AktiveKonsole : PlatformKonsole(); }
TProzessSystem& ProzessSystem() { return AktiverProzess ? *AktiverProzess : PlatformProzess(); }
TDateiSystem& DateiSystem() { return AktivesDateiSystem ? *AktivesDateiSystem : PlatformDatei(); }

// The initializers save the old pointers before the body overwrites them.
TSystemWahl::TSystemWahl(TKonsolenSystem* konsole, TProzessSystem* prozess, TDateiSystem* datei)
    : FKonsole(AktiveKonsole), FProzess(AktiverProzess), FDatei(AktivesDateiSystem) {
  if (konsole) AktiveKonsole = konsole;
  if (prozess) AktiverProzess = prozess;
  if (datei) AktivesDateiSystem = datei;
}

// Nested selections must end in reverse order, or an outdated pointer comes back.
TSystemWahl::~TSystemWahl() {
  AktiveKonsole = FKonsole;
  AktiverProzess = FProzess;
  AktivesDateiSystem = FDatei;
}
