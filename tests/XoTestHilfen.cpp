/*
 * Gives tests a real directory on disk and a console that lives in memory. TTempOrdner keeps its
 * directory in two forms: its helpers reach the files through FNativ with the standard library,
 * while FPfad is the path to hand to the program. TTestKonsole gathers text and beeps in one
 * string, in the order they came, and takes key events from the front of a queue that the test
 * fills.
 */
#include "XoTestHilfen.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <random>
#include <sstream>

#include "system/XoHilfen.h"

namespace fs = std::filesystem;

namespace {
std::u16string ZuU16(const fs::path& p) { return p.u16string(); }
}  // namespace

TTempOrdner::TTempOrdner() {
  static std::atomic<int> zaehler{0};
  auto basis = fs::temp_directory_path();
  // create_directory returns false for a folder that is already there, and the next counter value
  // is tried, such as 1 after 0. Other errors throw, which ends the loop.
  for (;;) {
    static const unsigned kennung = std::random_device{}();
    auto name = "xo-test-" + std::to_string(kennung) + "-" + std::to_string(zaehler++);
    FNativ = basis / name;
    if (fs::create_directory(FNativ)) break;
  }
  // The platform's view: a test system in force must not see (nor count) this.
  FPfad = PlatformDatei().GetFullPath(ZuU16(FNativ)).Oder({});
  // The empty test comes first, since back() must not be called on an empty string.
  if (FPfad.empty() || FPfad.back() != u'\\') FPfad += u'\\';
}

TTempOrdner::~TTempOrdner() {
  std::error_code ec;
  // Read-only entries must be writable before they can be removed everywhere.
  for (auto it = fs::recursive_directory_iterator(FNativ, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    // With nofollow, a link's target outside the folder keeps its mode. A failure here does not
    // end the walk, because increment sets ec anew.
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add | fs::perm_options::nofollow, ec);
  }
  fs::remove_all(FNativ, ec);
}

fs::path TTempOrdner::Nativ(const std::u16string& name) const {
  if (name.empty()) return FNativ;
  std::u16string n = name;
  // Elsewhere than on Windows a backslash is an ordinary character in a name, so "m\a.txt" must
  // become "m/a.txt" to reach into m.
  std::replace(n.begin(), n.end(), u'\\', u'/');
  return FNativ / fs::path(n);
}

// The parent folder must exist already; the stream creates only the file.
void TTempOrdner::Datei(const std::u16string& name, const std::string& inhalt) const {
  std::ofstream f(Nativ(name), std::ios::binary);
  f << inhalt;
}

void TTempOrdner::Ordner(const std::u16string& name) const { fs::create_directories(Nativ(name)); }

std::string TTempOrdner::Lies(const std::u16string& name) const {
  std::ifstream f(Nativ(name), std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

bool TTempOrdner::Existiert(const std::u16string& name) const {
  std::error_code ec;
  // Looks at the entry itself, so a link whose target is missing still exists.
  return fs::exists(fs::symlink_status(Nativ(name), ec));
}

std::vector<std::u16string> TTempOrdner::Baum() const {
  std::vector<std::u16string> baum;
  for (auto& e : fs::recursive_directory_iterator(FNativ)) {
    auto rel = fs::relative(e.path(), FNativ).generic_u16string();
    // is_directory() follows links, so a link to a folder is excluded by name and gets no slash.
    if (e.is_directory() && !e.is_symlink()) rel += u'/';
    baum.push_back(rel);
  }
  std::sort(baum.begin(), baum.end());
  return baum;
}

TTestKonsole::TTestKonsole() : TKonsolenWeiterleitung(PlatformKonsole()) {}

TErgebnis TTestKonsole::WriteAusgabe(std::u16string_view text) {
  Ausgabe += text;
  return {};
}

TOder<uint32_t> TTestKonsole::GetEreignisAnzahl() {
  // Counted before the check, so refused queries count too.
  ++EreignisAbfragen;
  if (!EingabeIstKonsole) return Fehlschlag(WinFehler::InvalidHandle);
  return static_cast<uint32_t>(Ereignisse.size());
}

TOder<TEingabeEreignis> TTestKonsole::ReadEreignis() {
  if (!EingabeIstKonsole) return Fehlschlag(WinFehler::InvalidHandle);
  if (Ereignisse.empty()) return Fehlschlag(WinFehler::NoData);
  TEingabeEreignis ereignis = Ereignisse.front();
  Ereignisse.pop_front();
  return ereignis;
}

void TTestKonsole::Beep() {
  ++Beeps;
  Ausgabe += u"<BEEP>";
}

TEingabeEreignis TTestKonsole::TasteUnten(char16_t zeichen, uint16_t vk) {
  return TEingabeEreignis{true, true, vk, zeichen};
}

TEingabeEreignis TTestKonsole::TasteOben(char16_t zeichen, uint16_t vk) {
  return TEingabeEreignis{true, false, vk, zeichen};
}

std::string U8(const std::u16string& text) { return U16ToUtf8(text); }
