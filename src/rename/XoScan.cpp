#include "rename/XoScan.h"

#include <cstdint>
#include <vector>

#include "konsole/XoKonsole.h"
#include "platform/XoPlatform.h"
#include "program/XoLaufdaten.h"
#include "rename/XoLogdatei.h"
#include "rename/XoMuster.h"
#include "rename/XoRename.h"

namespace {
// A folder path of this length or more cannot be listed.
constexpr size_t MaxOrdnerLaenge = 248;
const std::u16string_view LangPraefix = u"\\\\?\\";

enum class TArt : uint8_t { Weg, Ordner, Datei };

// One listing of a folder: every entry in the system's order, each marked as
// a matching folder, a matching non-folder, or neither.
struct TListung {
  std::vector<TVerzeichnisEintrag> Eintraege;
  std::vector<TArt> Arten;
};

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
  if (ordner.size() >= MaxOrdnerLaenge && !IsLangerPfad(ordner)) return false;
  return !HatDoppelpunktFehler(ordner);
}

bool IsOrdnerDa(std::u16string_view ordner) {
  int64_t a = DateiSystem().GetAttribute(ordner, true);
  return a != -1 && (a & faDirectory) != 0;
}

// Raises unless the folder may be listed with this pattern.
void PruefeListung(std::u16string_view ordner, std::u16string_view muster) {
  uint32_t fehler = 0;
  DateiSystem().GetFullPath(ordner, fehler);
  bool ok = IsMusterGueltig(muster) && (fehler == 0 || fehler == WinFehler::FileNotFound) &&
            IsPfadGueltig(ordner) && IsOrdnerDa(ordner);
  if (!ok) ListungFehler(ordner);
}

bool IsPunktName(std::u16string_view name) { return name == u"." || name == u".."; }

// Links count by their own folder flag.
bool IsOrdner(const TVerzeichnisEintrag& e) { return (e.Attribute & faDirectory) && !IsPunktName(e.Name); }

TArt ArtVon(const TVerzeichnisEintrag& e, const TMuster& muster) {
  if (!muster.Passt(e.Name)) return TArt::Weg;
  if ((e.Attribute & faDirectory) == 0) return TArt::Datei;
  return IsOrdner(e) ? TArt::Ordner : TArt::Weg;
}

// Reads the whole folder once; both kinds come from the same listing. A
// listing that cannot be opened is empty. Raises like GetOrdnerListe.
TListung ListeOrdner(std::u16string_view ordner, std::u16string_view muster) {
  PruefeListung(ordner, muster);
  TMuster m(muster);
  TListung l;
  uint32_t fehler = 0;
  std::u16string suchpfad(ordner);
  suchpfad += u'*';
  if (!DateiSystem().ListEintraege(suchpfad, l.Eintraege, fehler)) l.Eintraege.clear();
  l.Arten.reserve(l.Eintraege.size());
  for (const auto& e : l.Eintraege) l.Arten.push_back(ArtVon(e, m));
  return l;
}

TStringList PfadeDerArt(std::u16string_view ordner, const TListung& l, TArt art) {
  TStringList pfade;
  for (size_t i = 0; i < l.Eintraege.size(); ++i)
    if (l.Arten[i] == art) pfade.push_back(std::u16string(ordner) + l.Eintraege[i].Name);
  return pfade;
}

// The program's own file, the list file and the log file are never renamed.
// Only a to z count as A to Z; no path is normalised.
bool IsEigeneDatei(std::u16string_view pfad, std::u16string_view programm) {
  return SameTextAscii(pfad, programm) || SameTextAscii(pfad, Listendatei) || SameTextAscii(pfad, Logdatei);
}

// Esc stops the walk for good; once stopped, nothing polls any more.
bool IsAbgebrochen() {
  if (!Abbruch && IsEscFaelligUndGedrueckt()) Abbruch = true;
  return Abbruch;
}

bool IsNichtDaFehler(uint32_t fehler) {
  switch (fehler) {
    case WinFehler::FileNotFound:
    case WinFehler::PathNotFound:
    case WinFehler::BadPathname:
    case WinFehler::InvalidName:
    case WinFehler::BadNetpath:
    case WinFehler::NotReady:
    case WinFehler::BadNetName:
      return true;
    default:
      return false;
  }
}

struct TOrdnerTest {
  bool IstOrdner;
  int64_t Attribute;  // as the read with link following gives them, if known
};

// The folder test. Its attribute read serves the rename step as well, unless
// the entry is a link, whose own attributes are not its target's.
TOrdnerTest PruefeOrdner(std::u16string_view pfad) {
  uint32_t fehler = 0;
  int64_t a = DateiSystem().GetAttribute(pfad, false, &fehler);
  if (a == -1) return {!IsNichtDaFehler(fehler), AttributeUngelesen};
  if (a & faReparsePoint) return {(a & faDirectory) && DateiSystem().CanOpen(pfad), AttributeUngelesen};
  return {(a & faDirectory) != 0, a};
}

// Ends the walk: Esc, or a log that failed.
bool IsZuEnde(const TRenameLog& log) { return log.IsGescheitert() || IsAbgebrochen(); }

// Hands every entry of one kind to the rename step; false when the walk ends.
bool RenameAlle(std::u16string_view ordner, TListung& l, TArt art, std::u16string_view programm, TRenameLog& log) {
  std::u16string pfad(ordner);
  for (size_t i = 0; i < l.Eintraege.size(); ++i) {
    if (l.Arten[i] != art) continue;
    if (IsZuEnde(log)) return false;
    const std::u16string& name = l.Eintraege[i].Name;
    pfad.resize(ordner.size());
    pfad += name;
    if (IsEigeneDatei(pfad, programm) || log.IsEigeneDatei(pfad, name)) continue;
    TOrdnerTest test = PruefeOrdner(pfad);
    RenameEintrag(log, ordner, name, test.IstOrdner, test.Attribute);
  }
  return true;
}

// ScanOrdner with its listing given back. True when the listing still shows
// the folder's subfolders as they are: it was made, and no folder in it got
// a new name.
bool ScanListung(std::u16string_view ordner, TListung& l, TRenameLog& log) {
  try {
    l = ListeOrdner(ordner, ExtractFileName(Indatei));
  } catch (const EFehler&) {
    return false;
  }
  std::u16string programm = ProzessSystem().GetProgrammPfad();
  int64_t vorher = log.Umbenennungen();
  if (!RenameAlle(ordner, l, TArt::Ordner, programm, log)) return false;
  bool unveraendert = log.Umbenennungen() == vorher;
  RenameAlle(ordner, l, TArt::Datei, programm, log);
  return unveraendert;
}

// The subfolders of a folder after its renames, as GetOrdnerListe(ordner,
// "*.*") gives them: from the folder's listing while it holds, else listed
// anew. A folder that cannot be listed has none. A link is never entered:
// through a link back into the tree the walk would never end, or rename
// entries twice, and through one out of it rename what was not named.
TStringList Unterordnerliste(std::u16string_view ordner, TListung& l, bool listungGilt) {
  if (!listungGilt) {
    try {
      l = ListeOrdner(ordner, u"*.*");
    } catch (const EFehler&) {
      return {};
    }
  }
  TStringList pfade;
  for (const auto& e : l.Eintraege)
    if (IsOrdner(e) && !(e.Attribute & faReparsePoint)) pfade.push_back(std::u16string(ordner) + e.Name);
  return pfade;
}
}  // namespace

TStringList GetOrdnerListe(std::u16string_view ordner, std::u16string_view muster) {
  return PfadeDerArt(ordner, ListeOrdner(ordner, muster), TArt::Ordner);
}

// The listing is complete before the first rename, so the walk never meets a
// name it gave itself. A folder that cannot be listed contributes nothing.
void ScanOrdner(std::u16string_view ordner, TRenameLog& log) {
  TListung l;
  ScanListung(ordner, l, log);
}

// Subfolders are taken after the renames, so a renamed folder is entered
// under its new name. Every subfolder is entered, matching or not.
void ScanOrdnerRekursiv(std::u16string_view ordner, TRenameLog& log) {
  TStringList unterordner;
  {
    TListung l;
    bool listungGilt = ScanListung(ordner, l, log);
    if (Abbruch || log.IsGescheitert()) return;
    unterordner = Unterordnerliste(ordner, l, listungGilt);
  }  // the listing goes before the walk goes deeper
  for (auto& u : unterordner) {
    if (IsZuEnde(log)) return;
    u += u'\\';
    ScanOrdnerRekursiv(u, log);
  }
}
