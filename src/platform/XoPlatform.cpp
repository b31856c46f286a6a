#include "platform/XoPlatform.h"

namespace {
TKonsolenSystem* AktiveKonsole = nullptr;
TProzessSystem* AktiverProzess = nullptr;
TDateiSystem* AktivesDateiSystem = nullptr;
}  // namespace

TKonsolenSystem& KonsolenSystem() { return AktiveKonsole ? *AktiveKonsole : PlatformKonsole(); }
TProzessSystem& ProzessSystem() { return AktiverProzess ? *AktiverProzess : PlatformProzess(); }
TDateiSystem& DateiSystem() { return AktivesDateiSystem ? *AktivesDateiSystem : PlatformDatei(); }

TSystemWahl::TSystemWahl(TKonsolenSystem* konsole, TProzessSystem* prozess, TDateiSystem* datei)
    : FKonsole(AktiveKonsole), FProzess(AktiverProzess), FDatei(AktivesDateiSystem) {
  if (konsole) AktiveKonsole = konsole;
  if (prozess) AktiverProzess = prozess;
  if (datei) AktivesDateiSystem = datei;
}

TSystemWahl::~TSystemWahl() {
  AktiveKonsole = FKonsole;
  AktiverProzess = FProzess;
  AktivesDateiSystem = FDatei;
}
