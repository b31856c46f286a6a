// The process of the POSIX backend: its program file and arguments, and the
// text rules of its locale, with ICU for the Windows code pages.
#include <langinfo.h>
#include <locale.h>
#include <pwd.h>
#include <unistd.h>
#include <unicode/uchar.h>
#include <unicode/ucnv.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/XoPlatform.h"
#include "platform/posix/XoTerminal.h"
#include "platform/posix/XoWindowsView.h"

namespace {

using namespace WindowsView;

// Decodes with an ICU converter; false when ICU has no such converter or
// the bytes are not valid in it (with streng).
bool MitIcu(const char* name, std::string_view bytes, bool streng, std::u16string& aus) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* konverter = ucnv_open(name, &status);
  if (U_FAILURE(status)) return false;
  if (streng) ucnv_setToUCallBack(konverter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  aus.assign(bytes.size() * 2 + 1, u'\0');
  int32_t laenge = ucnv_toUChars(konverter, aus.data(), static_cast<int32_t>(aus.size()), bytes.data(),
                                 static_cast<int32_t>(bytes.size()), &status);
  ucnv_close(konverter);
  if (U_FAILURE(status)) return false;
  aus.resize(static_cast<size_t>(laenge));
  return true;
}

// ICU's name for a Windows code page, where it is not "windows-N", "cpN" or
// "ibm-N".
const char* IcuName(uint32_t codepage) {
  switch (codepage) {
    case 65001:
      return "UTF-8";
    case 1200:
      return "UTF-16LE";
    case 1201:
      return "UTF-16BE";
    case 20127:
      return "US-ASCII";
    case 20866:
      return "KOI8-R";
    case 21866:
      return "KOI8-U";
    case 20932:
      return "EUC-JP";
    case 51949:
      return "EUC-KR";
    case 54936:
      return "GB18030";
  }
  return nullptr;
}

std::u16string DecodeCp(uint32_t codepage, std::string_view bytes) {
  std::u16string aus;
  if (const char* name = IcuName(codepage); name && MitIcu(name, bytes, false, aus)) return aus;
  if (codepage >= 28591 && codepage <= 28606) {
    if (MitIcu(("ISO-8859-" + std::to_string(codepage - 28590)).c_str(), bytes, false, aus)) return aus;
  }
  const std::string nummer = std::to_string(codepage);
  for (const char* vorsatz : {"windows-", "cp", "ibm-"}) {
    if (MitIcu((vorsatz + nummer).c_str(), bytes, false, aus)) return aus;
  }
  MitIcu("windows-1252", bytes, false, aus);  // unknown code pages: the Western one
  return aus;
}

std::string Absolut(const char* variable) {
  const char* wert = std::getenv(variable);
  return wert && wert[0] == '/' ? wert : "";
}

// "Z:\\home\\anna\\" as "Z:\\home\\anna"; the root keeps its "\\".
std::u16string OhneSchraegstrich(std::u16string pfad) {
  while (pfad.size() > 3 && pfad.back() == u'\\') pfad.pop_back();
  if (pfad.size() == 3 && pfad.back() == u'\\') pfad.pop_back();
  return pfad;
}

class TPosixProzess : public TProzessSystem {
 public:
  TArgumente Argumente;

  std::u16string GetProgrammPfad() override {
    char puffer[4096];
    ssize_t n = readlink("/proc/self/exe", puffer, sizeof puffer - 1);
    if (n <= 0) return {};
    return PfadAusNativ(std::string_view(puffer, static_cast<size_t>(n)));
  }

  TArgumente GetArgumente() override { return Argumente; }

  uint32_t SetFehlermodus(uint32_t modus) override {
    uint32_t alt = Fehlermodus;
    Fehlermodus = modus;
    return alt;
  }

  void Warte(uint32_t millisekunden) override { std::this_thread::sleep_for(std::chrono::milliseconds(millisekunden)); }

  TDatumsNamen GetDatumsNamen() override {
    TDatumsNamen namen;
    locale_t ort = newlocale(LC_TIME_MASK | LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (!ort) ort = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    if (!ort) return namen;
    std::string zeichensatz = nl_langinfo_l(CODESET, ort);
    auto text = [&](nl_item item) {
      std::string_view bytes = nl_langinfo_l(item, ort);
      std::u16string aus;
      if (zeichensatz == "UTF-8" || !MitIcu(zeichensatz.c_str(), bytes, false, aus)) aus = Utf8AlsU16(bytes);
      return aus;
    };
    for (int i = 0; i < 7; ++i) namen.KurzeTage[i] = text(ABDAY_1 + i);
    for (int i = 0; i < 12; ++i) {
      namen.KurzeMonate[i] = text(ABMON_1 + i);
      namen.LangeMonate[i] = text(MON_1 + i);
    }
    freelocale(ort);
    return namen;
  }

  // The folders as the XDG base directories say: a variable that is unset,
  // empty or not absolute counts as unset.
  TUmgebung GetUmgebung() override {
    TUmgebung u;
    u.Nativ = true;
    u.Wurzel = PfadAusNativ("/");
    if (!u.Wurzel.empty() && u.Wurzel.back() == u'\\') u.Wurzel.pop_back();
    std::string heim = Absolut("HOME");
    if (heim.empty())
      if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') heim = pw->pw_dir;
    if (heim.empty()) heim = "/";
    std::string konfig = Absolut("XDG_CONFIG_HOME"), zustand = Absolut("XDG_STATE_HOME");
    u.Heim = OhneSchraegstrich(PfadAusNativ(heim));
    u.Konfig = konfig.empty() ? u.Heim + u"\\.config" : OhneSchraegstrich(PfadAusNativ(konfig));
    u.Zustand = zustand.empty() ? u.Heim + u"\\.local\\state" : OhneSchraegstrich(PfadAusNativ(zustand));
    return u;
  }

  void UpperCase(std::u16string& text) override {
    for (auto& c : text) {
      if (c < 0x80) {  // ICU's simple mapping, without the call
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 0x20);
        continue;
      }
      UChar32 gross = u_toupper(c);
      if (gross <= 0xFFFF) c = static_cast<char16_t>(gross);
    }
  }

  // The ANSI code page of Linux is UTF-8; bytes that are no UTF-8 are read
  // as Windows-1252, as a Windows program with that code page reads them.
  std::u16string DecodeAnsi(std::string_view bytes) override {
    std::u16string aus;
    if (MitIcu("UTF-8", bytes, true, aus)) return aus;
    return DecodeCp(1252, bytes);
  }

  std::u16string DecodeCodepage(uint32_t codepage, std::string_view bytes) override {
    return DecodeCp(codepage, bytes);
  }

 private:
  uint32_t Fehlermodus = 0;
};

TPosixProzess& Posix() {
  static TPosixProzess prozess;
  return prozess;
}

}  // namespace

TProzessSystem& PlatformProzess() { return Posix(); }

void InitPlatform(int argc, char** argv) {
  PlatformKonsole();  // from the start, a write to a closed pipe does not end the process
  auto& argumente = Posix().Argumente;
  argumente = {};
  for (int i = 1; i < argc; ++i) argumente.Liste.push_back(Utf8AlsU16(argv[i]));
  TTerminal::SetzeTastenModus();
}
