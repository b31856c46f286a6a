/*
 * Turns the list file's text into one flat list in which search strings and their replacements
 * alternate. The check demands the tags S and E in turn, strips them and packs the values to the
 * front of the same list. Quotes at a search string's ends are carried over to its replacement
 * only once all lines have passed. After a failed check the list may be half converted.
 */
#include "replace/XoListendatei.h"

#include <algorithm>
#include <exception>

#include "konsole/XoKonsole.h"
#include "system/XoHilfen.h"
#include "replace/XoTextDatei.h"

namespace {

constexpr char16_t Anker = u'"';

void Meldung(std::u16string_view muster, std::initializer_list<std::u16string_view> werte) {
  MessageBeep();
  KonsoleWriteLn(Format(muster, werte));
}

// The first run of characters other than the space, upper-cased.
std::u16string Kennung(std::u16string_view zeile) {
  size_t anfang = zeile.find_first_not_of(u' ');
  if (anfang == std::u16string_view::npos) return {};
  // Only a space ends the tag: a TAB after the S becomes part of it, and the check refuses the
  // line.
  size_t ende = zeile.find(u' ', anfang);
  return UpperCase(zeile.substr(anfang, ende - anfang));
}

// The line without its leading spaces, its tag letter and the space after it.
std::u16string Wert(std::u16string_view zeile) {
  zeile.remove_prefix(std::min(zeile.find_first_not_of(u' '), zeile.size()));
  // "  S a b" gives "a b"; a bare "S" gives an empty value, as the cut is capped at the length.
  zeile.remove_prefix(std::min<size_t>(2, zeile.size()));
  return std::u16string(zeile);
}

// The replacement takes over the anchors at the ends of its search string.
void ErgaenzeAnker(std::u16string_view suche, std::u16string& ersatz) {
  // An empty replacement stays empty, without quotes.
  if (suche.empty() || ersatz.empty()) return;
  if (suche.front() == Anker && ersatz.front() != Anker) ersatz.insert(ersatz.begin(), Anker);
  if (suche.back() == Anker && ersatz.back() != Anker) ersatz += Anker;
}

}  // namespace

bool LoadListendatei(TDateiSystem& fs, std::u16string_view listendatei, TStringList& ersetzListe) {
  try {
    ersetzListe = SplitZeilen(LoadTextDatei(fs, listendatei));
    return CheckListendatei(ersetzListe, listendatei);
  } catch (const std::exception&) {
    MessageBeep();
    KonsoleWriteLn();
    KonsoleWriteLn(Format(u"Die Listendatei \"%s\" konnte nicht geladen werden!", {listendatei}));
    return false;
  }
}

bool CheckListendatei(TStringList& liste, std::u16string_view listendatei) {
  bool erwarteE = false;
  size_t behalten = 0;  // blank lines are dropped, the others moved up in place
  for (size_t i = 0; i < liste.size(); ++i) {
    if (IsBlank(liste[i])) continue;
    if (Kennung(liste[i]) != (erwarteE ? u"E" : u"S")) {
      Meldung(u"In Zeile %s der Listendatei \"%s\" ist ein Fehler!",
              {GroupTausender(int64_t(i + 1)), listendatei});
      return false;
    }
    // behalten never passes i, so no unread line is overwritten.
    liste[behalten++] = Wert(liste[i]);
    erwarteE = !erwarteE;
  }
  liste.resize(behalten);
  if (liste.empty()) {
    Meldung(u"Keine Ersetzungsdaten in der Listendatei \"%s\" gefunden!", {listendatei});
    return false;
  }
  if (erwarteE) {
    Meldung(u"Letzter Ersetzungsstring in der Listendatei \"%s\" nicht gefunden!", {listendatei});
    return false;
  }
  // The count is even here, since erwarteE was false at the end.
  for (size_t k = 0; k + 1 < liste.size(); k += 2) ErgaenzeAnker(liste[k], liste[k + 1]);
  return true;
}
