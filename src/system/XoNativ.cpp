/*
 * Turns the host's slash paths into the Windows view and back, and chooses the default places of
 * the list and log file. NativesArgument goes inward and NativerPfad outward, both measured
 * against the home folder and root in TUmgebung; GetVorgaben uses the latter for the folder names
 * it reports.
 */
#include "system/XoNativ.h"

#include "system/XoHilfen.h"

namespace {
const char16_t* const Ordnername = u"umbenenner";

bool IsBuchstabeOderFrage(char16_t c) {
  if (c == u'?') return true;
  if (c < 0x80) return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
  return true;  // beyond ASCII, as a switch letter such as "ä" may be
}

bool IsSchalter(std::u16string_view a) {
  if (a == u"/") return true;  // a lone "/" keeps its meaning
  if (a.size() < 2 || a[0] != u'/' || !IsBuchstabeOderFrage(a[1])) return false;
  // "/V" has no further slash and "/E:/var/x.log" has its colon third, so both are switches;
  // "/g/v" has neither and is a path.
  return a.find(u'/', 1) == std::u16string_view::npos || (a.size() >= 3 && a[2] == u':');
}

// A path in the host's form in the Windows view.
std::u16string AlsWindowsPfad(std::u16string_view pfad, const TUmgebung& u) {
  std::u16string aus;
  if (pfad.substr(0, 2) == u"~/") {
    aus = u.Heim + u'\\';
    pfad.remove_prefix(2);
  } else if (!pfad.empty() && pfad[0] == u'/') {
    aus = u.Wurzel + u'\\';
    pfad.remove_prefix(1);
  }
  for (char16_t c : pfad) aus += c == u'/' ? u'\\' : c;
  return aus;
}

// Is pfad the folder ordner or below it?
bool IsUnter(std::u16string_view pfad, std::u16string_view ordner) {
  // An empty folder would match the start of every path and leave ordner.back() without a
  // character.
  if (ordner.empty() || pfad.substr(0, ordner.size()) != ordner) return false;
  // An equal beginning is not enough: "Z:\home\annabell" starts with "Z:\home\anna", but goes on
  // with "b" instead of a backslash.
  return pfad.size() == ordner.size() || pfad[ordner.size()] == u'\\' || ordner.back() == u'\\';
}

std::u16string MitSchraegstrichen(std::u16string_view pfad) {
  std::u16string aus(pfad);
  for (auto& c : aus)
    if (c == u'\\') c = u'/';
  return aus;
}
}  // namespace

std::u16string NativesArgument(std::u16string_view argument, const TUmgebung& u) {
  if (IsSchalter(argument)) {
    if (argument.size() < 3 || argument[2] != u':' || argument.find(u'/', 1) == std::u16string_view::npos)
      return std::u16string(argument);
    return std::u16string(argument.substr(0, 3)) + AlsWindowsPfad(argument.substr(3), u);
  }
  if (argument.find(u'/') == std::u16string_view::npos) return std::u16string(argument);
  return AlsWindowsPfad(argument, u);
}

std::u16string NativerPfad(std::u16string_view pfad, const TUmgebung& u) {
  // The home folder is tried first, because it can lie below the root, which would then give
  // "/home/anna/x" instead of "~/x".
  if (IsUnter(pfad, u.Heim)) return u"~" + MitSchraegstrichen(pfad.substr(u.Heim.size()));
  if (IsUnter(pfad, u.Wurzel)) {
    std::u16string rest = MitSchraegstrichen(pfad.substr(u.Wurzel.size()));
    return rest.empty() ? u"/" : rest;
  }
  return std::u16string(pfad);
}

TVorgaben GetVorgaben(TDateiSystem& fs) {
  std::u16string programm = ProzessSystem().GetProgrammPfad();
  TVorgaben v{ChangeFileExt(programm, u".dat"), ChangeFileExt(programm, u".log"), {}, {}};
  TUmgebung u = ProzessSystem().GetUmgebung();
  // At this point v names the files beside the program and has empty folder fields, so it serves
  // both Windows and a portable copy.
  if (!u.Nativ || FileExists(fs, v.Listendatei)) return v;
  std::u16string konfig = u.Konfig + u'\\' + Ordnername, zustand = u.Zustand + u'\\' + Ordnername;
  v.Listendatei = konfig + u'\\' + Ordnername + u".dat";
  v.Logdatei = zustand + u'\\' + Ordnername + u".log";
  v.ListenOrdner = NativerPfad(konfig, u);
  v.LogOrdner = NativerPfad(zustand, u);
  return v;
}
