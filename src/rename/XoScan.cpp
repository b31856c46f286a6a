#include "rename/XoScan.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "konsole/XoFortschritt.h"
#include "konsole/XoKonsole.h"
#include "platform/XoPlatform.h"
#include "rename/XoListung.h"
#include "rename/XoLogdatei.h"
#include "rename/XoMuster.h"
#include "rename/XoRename.h"
#include "replace/XoNeuerName.h"
#include "system/XoHilfen.h"

namespace {
const std::u16string_view LangPraefix = u"\\\\?\\";

enum class TArt : uint8_t { Weg, Ordner, Datei };

[[noreturn]] void ListungFehler(std::u16string_view ordner) {
  throw EFehler(u"EDirectoryNotFoundException", Format(u"Der Ordner \"%s\" kann nicht gelesen werden", {ordner}));
}

bool IsSteuerzeichen(char16_t c) { return c < 0x20; }

bool IsVerbotenImMuster(char16_t c) {
  return IsSteuerzeichen(c) || c == u'"' || c == u'/' || c == u':' || c == u'<' || c == u'>' || c == u'\\' ||
         c == u'|';
}

bool IsVerbotenImPfad(char16_t c) { return IsSteuerzeichen(c) || c == u'"' || c == u'<' || c == u'>' || c == u'|'; }

bool IsLangerPfad(std::u16string_view pfad) { return pfad.substr(0, LangPraefix.size()) == LangPraefix; }

// A ":" may only follow a leading drive letter (behind the "\\?\" prefix, if any).
bool HatDoppelpunktFehler(std::u16string_view pfad) {
  size_t start = IsLangerPfad(pfad) ? LangPraefix.size() : 0;
  if (pfad.size() >= start + 2 && pfad[start + 1] == u':') start += 2;
  return pfad.find(u':', start) != std::u16string_view::npos;
}

bool IsMusterGueltig(std::u16string_view muster) {
  if (IsBlank(muster)) return false;
  for (char16_t c : muster)
    if (IsVerbotenImMuster(c)) return false;
  return true;
}

bool IsPfadGueltig(std::u16string_view ordner) {
  if (IsBlank(ordner)) return false;
  for (char16_t c : ordner)
    if (IsVerbotenImPfad(c)) return false;
  return !HatDoppelpunktFehler(ordner);
}

// Raises unless the folder may be listed with this pattern.
void PruefeListung(TDateiSystem& fs, std::u16string_view ordner, std::u16string_view muster) {
  uint32_t fehler = fs.GetFullPath(ordner).Fehler();
  bool ok = IsMusterGueltig(muster) && (fehler == 0 || fehler == WinFehler::FileNotFound) &&
            IsPfadGueltig(ordner) && DirectoryExists(fs, ordner);
  if (!ok) ListungFehler(ordner);
}

// The kind of an entry by its listing: links count by their own folder
// flag. The names "." and ".." are no folders to rename or enter.
TArt ArtVon(uint32_t attribute, std::u16string_view name) {
  if ((attribute & faDirectory) == 0) return TArt::Datei;
  return IsPunktName(name) ? TArt::Weg : TArt::Ordner;
}

// Reads the whole folder once; both kinds come from the same listing. A
// listing that cannot be opened is empty. Raises like GetOrdnerListe.
void ListeOrdner(TDateiSystem& fs, std::u16string_view ordner, std::u16string_view muster, TListung& l) {
  PruefeListung(fs, ordner, muster);
  l.Leeren();
  std::u16string suchpfad(ordner);
  suchpfad += u'*';
  if (!fs.ListEintraege(suchpfad, [&](const TVerzeichnisEintrag& e) { l.Neu(e); })) l.Leeren();
}

// An invalid pattern raises at the first name it is tested with, before
// anything is renamed.
void PruefeMuster(const TMuster& muster, const TListung& l) {
  if (muster.IsGueltig() || l.Anzahl() == 0) return;
  std::u16string name;
  l.Name(0, name);
  muster.Passt(name);
}

// Calls tu(name, attribute) for every entry of the kind whose name matches
// (every one without a pattern), in the listing's order, as long as tu
// gives true.
template <typename F>
bool FuerAlle(const TListung& l, TArt art, const TMuster* muster, F&& tu) {
  std::u16string name;
  for (size_t i = 0; i < l.Anzahl(); ++i) {
    const uint32_t a = l.Attribute(i);
    if ((art == TArt::Ordner) != ((a & faDirectory) != 0)) continue;
    l.Name(i, name);
    if (ArtVon(a, name) != art || (muster && !muster->Passt(name))) continue;
    if (!tu(name, a)) return false;
  }
  return true;
}

// The program's own file, the list file and the log file are never renamed.
// Only a to z count as A to Z; no path is normalised.
bool IsEigeneDatei(std::u16string_view pfad, std::u16string_view programm, const TEinstellungen& e) {
  return SameTextAscii(pfad, programm) || SameTextAscii(pfad, e.Listendatei) || SameTextAscii(pfad, e.Logdatei);
}

// Esc stops the walk for good; once stopped, nothing polls any more.
bool IsAbgebrochen(TZaehler& zaehler) {
  if (!zaehler.Abbruch && IsEscFaelligUndGedrueckt()) zaehler.Abbruch = true;
  return zaehler.Abbruch;
}

struct TOrdnerTest {
  bool IstOrdner;
  std::optional<int64_t> Attribute;  // as the read with link following gives them
};

// The folder test, by the listing's flags: the run itself never puts another
// entry at a path that it has yet to rename (no move replaces, and each
// entry is moved once, in listing order). A link is a folder when its target
// is one and can be opened; its own flags are not its target's.
TOrdnerTest PruefeOrdner(TDateiSystem& fs, std::u16string_view pfad, uint32_t attribute) {
  if (attribute & faReparsePoint) return {(attribute & faDirectory) && fs.CanOpen(pfad), std::nullopt};
  return {(attribute & faDirectory) != 0, attribute};
}

// The entries of a listing, "." and ".." not counted.
int64_t AnzahlEintraege(const TListung& l) {
  int64_t n = 0;
  std::u16string name;
  for (size_t i = 0; i < l.Anzahl(); ++i) {
    if (l.Attribute(i) & faDirectory) {
      l.Name(i, name);
      if (IsPunktName(name)) continue;
    }
    ++n;
  }
  return n;
}

// What stays the same for the whole walk.
struct TWalk {
  TRenameLauf& Lauf;
  const std::u16string Programm = ProzessSystem().GetProgrammPfad();
  const std::u16string Muster = ExtractFileName(Lauf.Einstellungen.Indatei);

  // Ends the walk: Esc, or a log that failed.
  bool IsZuEnde() const {
    ZeigeFortschritt();
    return Lauf.Log.IsGescheitert() || IsAbgebrochen(Lauf.Zaehler);
  }
};

// What the rename step of one folder needs beside the entry.
struct TOrdnerLauf {
  std::u16string_view Ordner;
  const TWalk& Walk;
  TBelegteNamen* Belegt;  // where the move answers whether a name is free
};

// Hands every matching entry of one kind to the rename step; false when the
// walk ends. umbenannt: where the entries that got a new name are noted.
bool RenameAlle(const TOrdnerLauf& lauf, const TListung& l, TArt art, const TMuster* muster,
                std::vector<TNamenPaar>* umbenannt = nullptr) {
  std::u16string pfad(lauf.Ordner);
  TRenameLauf& r = lauf.Walk.Lauf;
  return FuerAlle(l, art, muster, [&](const std::u16string& name, uint32_t attribute) {
    if (lauf.Walk.IsZuEnde()) return false;
    pfad.resize(lauf.Ordner.size());
    pfad += name;
    if (IsEigeneDatei(pfad, lauf.Walk.Programm, r.Einstellungen) || r.Log.IsEigeneDatei(pfad, name)) return true;
    TOrdnerTest test = PruefeOrdner(r.Fs, pfad, attribute);
    std::u16string neu = RenameEintrag(r, lauf.Ordner, name, test.IstOrdner, test.Attribute, lauf.Belegt);
    if (umbenannt && !neu.empty()) umbenannt->push_back({name, std::move(neu)});
    return true;
  });
}

// ScanOrdner with its listing given back, and the folders that got a new
// name, in listing order. True when the listing was made.
bool ScanListung(std::u16string_view ordner, TListung& l, const TWalk& walk, std::vector<TNamenPaar>& umbenannt) {
  TDateiSystem& fs = walk.Lauf.Fs;
  TMuster m(walk.Muster);
  try {
    ListeOrdner(fs, ordner, walk.Muster, l);
    PruefeMuster(m, l);
  } catch (const EFehler&) {
    return false;
  }
  if (IsFortschrittAktiv()) FortschrittAngesehen(AnzahlEintraege(l));
  TBelegteNamen belegt(fs.IsNamenGenau());
  TOrdnerLauf lauf{ordner, walk, fs.IsMoveAntwortWahr() ? &belegt : nullptr};
  if (!RenameAlle(lauf, l, TArt::Ordner, &m, &umbenannt)) return true;
  RenameAlle(lauf, l, TArt::Datei, &m);
  return true;
}

// The subfolders of a folder after its renames, as GetOrdnerListe(ordner,
// "*.*") gives them: from the folder's listing, with the new names of the
// folders renamed (in the listing's order: a preview, which cannot know the
// order in which the system lists renamed entries, enters them in the same
// order), or listed anew when that failed. A folder that cannot be listed
// has none. A link is never entered: through a link back into the tree the
// walk would never end, or rename entries twice, and through one out of it
// rename what was not named.
TStringList Unterordnerliste(TDateiSystem& fs, std::u16string_view ordner, TListung& l, bool listungGilt,
                             const std::vector<TNamenPaar>& umbenannt) {
  if (!listungGilt) {
    try {
      ListeOrdner(fs, ordner, u"*.*", l);
    } catch (const EFehler&) {
      return {};
    }
  }
  TStringList pfade;
  auto naechster = umbenannt.begin();  // the renamed folders come in the same order
  FuerAlle(l, TArt::Ordner, nullptr, [&](const std::u16string& name, uint32_t attribute) {
    const bool neu = listungGilt && naechster != umbenannt.end() && naechster->AlterName == name;
    if (!(attribute & faReparsePoint)) pfade.push_back(std::u16string(ordner) + (neu ? naechster->NeuerName : name));
    if (neu) ++naechster;
    return true;
  });
  return pfade;
}
}  // namespace

// The listing is complete before the first rename, so the walk never meets a
// name it gave itself. A folder that cannot be listed contributes nothing.
void ScanOrdner(TRenameLauf& lauf, std::u16string_view ordner) {
  TListung l;
  std::vector<TNamenPaar> umbenannt;
  ScanListung(ordner, l, TWalk{lauf}, umbenannt);
}

namespace {
// Subfolders are taken after the renames, so a renamed folder is entered
// under its new name. Every subfolder is entered, matching or not.
void ScanRekursiv(std::u16string_view ordner, const TWalk& walk) {
  TStringList unterordner;
  {
    TListung l;
    std::vector<TNamenPaar> umbenannt;
    bool listungGilt = ScanListung(ordner, l, walk, umbenannt);
    if (walk.Lauf.Zaehler.Abbruch || walk.Lauf.Log.IsGescheitert()) return;
    unterordner = Unterordnerliste(walk.Lauf.Fs, ordner, l, listungGilt, umbenannt);
  }  // the listing goes before the walk goes deeper
  for (auto& u : unterordner) {
    if (walk.IsZuEnde()) return;
    u += u'\\';
    ScanRekursiv(u, walk);
  }
}
}  // namespace

void ScanOrdnerRekursiv(TRenameLauf& lauf, std::u16string_view ordner) { ScanRekursiv(ordner, TWalk{lauf}); }
