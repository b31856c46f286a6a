#include "XoStoerung.h"

#include <algorithm>

#include "system/XoHilfen.h"

class TStoerung::TDatei : public TSchreibDatei {
 public:
  TDatei(std::unique_ptr<TSchreibDatei> echt, TStoerung& s) : FEcht(std::move(echt)), FS(s) {}
  uint32_t Write(std::string_view bytes) override {
    if (uint32_t f = FS.Zaehle(TStoerArt::Write)) {
      if (FS.WriteTeil) FEcht->Write(bytes.substr(0, std::min(FS.WriteTeil, bytes.size())));
      return f;
    }
    return FEcht->Write(bytes);
  }
  uint32_t Truncate(uint64_t laenge) override {
    if (uint32_t f = FS.Zaehle(TStoerArt::Truncate)) return f;
    return FEcht->Truncate(laenge);
  }
  uint32_t Lies(std::string& inhalt) override { return FEcht->Lies(inhalt); }
  uint32_t Ersetze(std::u16string_view ziel) override {
    if (uint32_t f = FS.Zaehle(TStoerArt::Ersetze, ziel)) return f;
    return FEcht->Ersetze(ziel);
  }
  uint32_t Loesche() override { return FEcht->Loesche(); }

 private:
  std::unique_ptr<TSchreibDatei> FEcht;
  TStoerung& FS;
};

class TStoerung::TLeser : public TLeseDatei {
 public:
  TLeser(std::unique_ptr<TLeseDatei> echt, TStoerung& s) : FEcht(std::move(echt)), FS(s) {}
  uint64_t Groesse() override { return FEcht->Groesse(); }
  uint32_t Lies(uint64_t offset, size_t anzahl, std::string& bytes) override {
    if (uint32_t f = FS.Zaehle(TStoerArt::Teil)) return bytes.clear(), f;
    return FEcht->Lies(offset, anzahl, bytes);
  }

 private:
  std::unique_ptr<TLeseDatei> FEcht;
  TStoerung& FS;
};

TStoerung::TStoerung(TDateiSystem& datei, TKonsolenSystem& konsole)
    : TDateiWeiterleitung(datei),
      TKonsolenWeiterleitung(konsole),
      FDateiVorher(&DateiSystem()),
      FKonsoleVorher(&KonsolenSystem()) {
  SetDateiSystem(this);
  SetKonsolenSystem(this);
}

TStoerung::~TStoerung() {
  SetDateiSystem(FDateiVorher);
  SetKonsolenSystem(FKonsoleVorher);
}

void TStoerung::Einmal(TStoerArt art, int n) { FArten[Index(art)].Einmal.insert(n); }

void TStoerung::Ab(TStoerArt art, int n) { FArten[Index(art)].Ab = n; }

void TStoerung::AufPfad(TStoerArt art, std::u16string pfad) { FArten[Index(art)].Pfade.insert(std::move(pfad)); }

uint32_t TStoerung::Zaehle(TStoerArt art, std::u16string_view pfad) {
  TArt& a = FArten[Index(art)];
  int n = ++a.Aufrufe;
  if (!a.Einmal.count(n) && !(a.Ab && n >= a.Ab) && !a.Pfade.count(std::u16string(pfad))) return 0;
  ++Injiziert;
  switch (art) {
    case TStoerArt::Move: return WinFehler::SharingViolation;
    case TStoerArt::Write: return WinFehler::DiskFull;
    case TStoerArt::Ausgabe: return WinFehler::BrokenPipe;
    default: return WinFehler::AccessDenied;
  }
}

uint32_t TStoerung::WriteAusgabe(std::u16string_view text) {
  if (uint32_t f = Zaehle(TStoerArt::Ausgabe)) return f;
  return KonsolenZiel.WriteAusgabe(text);
}

int64_t TStoerung::GetAttribute(std::u16string_view pfad, bool linkFolgen, uint32_t* fehler) {
  if (uint32_t f = Zaehle(TStoerArt::AttributLesen, pfad)) {
    if (fehler) *fehler = f;
    return -1;
  }
  return DateiZiel.GetAttribute(pfad, linkFolgen, fehler);
}

bool TStoerung::SetAttribute(std::u16string_view pfad, uint32_t attribute) {
  return !Zaehle(TStoerArt::AttributSetzen, pfad) && DateiZiel.SetAttribute(pfad, attribute);
}

bool TStoerung::ListEintraegeEinzeln(std::u16string_view suchpfad,
                                     const std::function<void(const TVerzeichnisEintrag&)>& nimm, uint32_t& fehler) {
  if ((fehler = Zaehle(TStoerArt::Liste, ExtractFilePath(suchpfad)))) return false;
  return DateiZiel.ListEintraegeEinzeln(suchpfad, nimm, fehler);
}

bool TStoerung::MoveEintrag(std::u16string_view alt, std::u16string_view neu, uint32_t* fehler) {
  if (uint32_t f = Zaehle(TStoerArt::Move, alt)) {
    if (fehler) *fehler = f;
    return false;
  }
  return DateiZiel.MoveEintrag(alt, neu, fehler);
}

uint32_t TStoerung::ReadDatei(std::u16string_view pfad, std::string& inhalt) {
  if (uint32_t f = Zaehle(TStoerArt::Lesen, pfad)) return f;
  return DateiZiel.ReadDatei(pfad, inhalt);
}

std::unique_ptr<TLeseDatei> TStoerung::OpenLeseDatei(std::u16string_view pfad, uint32_t& fehler) {
  if ((fehler = Zaehle(TStoerArt::Lesen, pfad))) return nullptr;
  auto echt = DateiZiel.OpenLeseDatei(pfad, fehler);
  return echt ? std::make_unique<TLeser>(std::move(echt), *this) : nullptr;
}

std::unique_ptr<TSchreibDatei> TStoerung::CreateDatei(std::u16string_view pfad, uint32_t& fehler) {
  if ((fehler = Zaehle(TStoerArt::Anlegen, pfad))) return nullptr;
  auto echt = DateiZiel.CreateDatei(pfad, fehler);
  return echt ? std::make_unique<TDatei>(std::move(echt), *this) : nullptr;
}

std::unique_ptr<TSchreibDatei> TStoerung::OpenDateiExklusiv(std::u16string_view pfad, uint32_t& fehler) {
  if ((fehler = Zaehle(TStoerArt::Exklusiv, pfad))) return nullptr;
  auto echt = DateiZiel.OpenDateiExklusiv(pfad, fehler);
  return echt ? std::make_unique<TDatei>(std::move(echt), *this) : nullptr;
}
