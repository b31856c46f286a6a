/*
 * Times and words the status line, and leaves the drawing to KonsoleStatus. The constructor puts
 * one TStand in force through Aktiv, the free functions work on it, and the destructor withdraws
 * it and erases the line. Renamed and failed entries are read from the caller's TZaehler at each
 * display; only the entries looked at are counted here.
 */
#include "konsole/XoFortschritt.h"

#include "konsole/XoKonsole.h"
#include "system/XoHilfen.h"
#include "system/XoLaufdaten.h"

std::chrono::milliseconds FortschrittVerzug{1000};
std::chrono::milliseconds FortschrittAbstand{250};

namespace {
using TUhr = std::chrono::steady_clock;
}  // namespace

struct TFortschritt::TStand {
  // A reference, so the counts must outlive the TFortschritt.
  const TZaehler& Zaehler;
  bool Ruecksetzen;
  int64_t Angesehen = 0;
  TUhr::time_point Faellig;
};

namespace {
TFortschritt::TStand* Aktiv = nullptr;
}  // namespace

TFortschritt::TFortschritt(const TZaehler& zaehler, bool ruecksetzen) {
  // With redirected output or another status line in force FStand stays null, and the destructor
  // then leaves the outer one alone.
  if (!IsAusgabeKonsole() || Aktiv) return;
  FStand = new TStand{zaehler, ruecksetzen, 0, TUhr::now() + FortschrittVerzug};
  Aktiv = FStand;
}

TFortschritt::~TFortschritt() {
  if (!FStand) return;
  Aktiv = nullptr;
  delete FStand;
  try {
    KonsoleStatus({});
  } catch (...) {
    // The output is gone; what follows reports that, if anything can.
  }
}

bool IsFortschrittAktiv() { return Aktiv != nullptr; }

void FortschrittAngesehen(int64_t anzahl) {
  if (!Aktiv) return;
  Aktiv->Angesehen += anzahl;
  ZeigeFortschritt();
}

void ZeigeFortschritt() {
  if (!Aktiv) return;
  const auto jetzt = TUhr::now();
  if (jetzt < Aktiv->Faellig) return;
  // Counted from now, so a long pause brings one display, not several to catch up.
  Aktiv->Faellig = jetzt + FortschrittAbstand;
  KonsoleStatus(FortschrittText(Aktiv->Angesehen, Aktiv->Zaehler, Aktiv->Ruecksetzen));
}

std::u16string FortschrittText(int64_t angesehen, const TZaehler& z, bool ruecksetzen) {
  return Format(ruecksetzen ? u" %s angesehen, %s rückumbenannt, %s misslungen"
                            : u" %s angesehen, %s umbenannt, %s misslungen",
                {GroupTausender(angesehen), GroupTausender(int64_t(z.AnzahlDateien) + z.AnzahlOrdner),
                 GroupTausender(z.Fehlgeschlagen)});
}
