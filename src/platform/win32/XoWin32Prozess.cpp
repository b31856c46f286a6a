// The process of the Windows backend: its module, command line and error
// mode, and the text rules of the user's locale and code pages.
#include <windows.h>

#include <iterator>

#include "platform/XoPlatform.h"
#include "platform/win32/XoWin32Hilfen.h"

namespace {

// The first call only measures, the second fills a string of exactly that length. Empty input
// returns early because the API treats a length of 0 as an error; a failed measurement also gives
// an empty text.
std::u16string VonCodepage(UINT codepage, std::string_view bytes) {
  if (bytes.empty()) return {};
  int n = MultiByteToWideChar(codepage, 0, bytes.data(), int(bytes.size()), nullptr, 0);
  if (n <= 0) return {};
  std::u16string text(size_t(n), u'\0');
  MultiByteToWideChar(codepage, 0, bytes.data(), int(bytes.size()), W(text), n);
  return text;
}

std::u16string LocaleText(LCTYPE art) {
  wchar_t puffer[128];
  // The count includes the closing null, so a result above 0 means a terminated buffer that U16
  // can read to its end.
  int n = GetLocaleInfoW(LOCALE_USER_DEFAULT, art, puffer, int(std::size(puffer)));
  return n > 0 ? U16(puffer) : std::u16string();
}

class TWin32Prozess : public TProzessSystem {
 public:
  std::u16string GetProgrammPfad() override {
    std::u16string pfad(MAX_PATH, u'\0');
    for (;;) {
      // The length comes back without the null. A 300-character path fills the first 260 units, so
      // the loop tries again with 520.
      DWORD n = GetModuleFileNameW(nullptr, W(pfad), DWORD(pfad.size()));
      if (n == 0) return {};
      // A full buffer means the path was cut short.
      if (n < pfad.size()) {
        pfad.resize(n);
        return pfad;
      }
      pfad.resize(pfad.size() * 2);
    }
  }

  TArgumente GetArgumente() override {
    TArgumente argumente;
    argumente.IsZeile = true;
    argumente.Zeile = U16(GetCommandLineW());
    return argumente;
  }

  uint32_t SetFehlermodus(uint32_t modus) override { return SetErrorMode(modus); }

  void Warte(uint32_t millisekunden) override { Sleep(millisekunden); }

  TDatumsNamen GetDatumsNamen() override {
    // The result starts with Sunday: tag 0 gives offset 6, the locale's seventh day, and tag 1
    // gives offset 0, Monday.
    TDatumsNamen namen;
    // The locale counts the days from Monday (1) to Sunday (7).
    for (int tag = 0; tag < 7; ++tag)
      namen.KurzeTage[tag] = LocaleText(LOCALE_SABBREVDAYNAME1 + (tag + 6) % 7);
    for (int monat = 0; monat < 12; ++monat) {
      namen.KurzeMonate[monat] = LocaleText(LOCALE_SABBREVMONTHNAME1 + monat);
      namen.LangeMonate[monat] = LocaleText(LOCALE_SMONTHNAME1 + monat);
    }
    return namen;
  }

  void UpperCase(std::u16string& text) override {
    if (!text.empty()) CharUpperBuffW(W(text), DWORD(text.size()));
  }

  std::u16string DecodeAnsi(std::string_view bytes) override { return VonCodepage(CP_ACP, bytes); }

  std::u16string DecodeCodepage(uint32_t codepage, std::string_view bytes) override {
    // A code page that the system does not have is read as 1252 instead of yielding an empty text.
    return VonCodepage(IsValidCodePage(codepage) ? codepage : 1252, bytes);
  }
};

}  // namespace

TProzessSystem& PlatformProzess() {
  static TWin32Prozess prozess;
  return prozess;
}

// Nothing to prepare: GetArgumente asks the system for the command line itself.
void InitPlatform(int, char**) {}
