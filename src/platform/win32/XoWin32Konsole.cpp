// The console of the Windows backend: every operation is the Win32 call that
// it is named after, with the system's own error codes passed through.
#include <windows.h>

#include <new>

#include "platform/XoPlatform.h"
#include "platform/win32/XoWin32Hilfen.h"

namespace {

HANDLE StdHandle(TKanal kanal) {
  return GetStdHandle(kanal == TKanal::Eingabe ? STD_INPUT_HANDLE : STD_OUTPUT_HANDLE);
}

std::string ZuCodepage(UINT codepage, std::u16string_view text) {
  if (text.empty()) return {};
  const auto* quelle = reinterpret_cast<const wchar_t*>(text.data());
  int n = WideCharToMultiByte(codepage, 0, quelle, int(text.size()), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string bytes(size_t(n), '\0');
  WideCharToMultiByte(codepage, 0, quelle, int(text.size()), bytes.data(), n, nullptr, nullptr);
  return bytes;
}

// The code page of standard output: the console's when it is a character
// device, otherwise the ANSI code page.
UINT AusgabeCodepage(HANDLE h) { return GetFileType(h) == FILE_TYPE_CHAR ? GetConsoleOutputCP() : GetACP(); }

class TWin32Konsole : public TKonsolenSystem {
 public:
  TOder<TKonsolenInfo> GetKonsolenInfo() override {
    CONSOLE_SCREEN_BUFFER_INFO csbi;
    if (!GetConsoleScreenBufferInfo(StdHandle(TKanal::Ausgabe), &csbi)) return Fehlschlag(GetLastError());
    TKonsolenInfo info;
    info.MaxX = csbi.dwMaximumWindowSize.X;
    info.MaxY = csbi.dwMaximumWindowSize.Y;
    info.Links = csbi.srWindow.Left;
    info.Oben = csbi.srWindow.Top;
    info.Rechts = csbi.srWindow.Right;
    info.Unten = csbi.srWindow.Bottom;
    return info;
  }

  TOder<uint32_t> GetKonsolenModus(TKanal kanal) override {
    DWORD modus = 0;
    if (!GetConsoleMode(StdHandle(kanal), &modus)) return Fehlschlag(GetLastError());
    return uint32_t(modus);
  }

  TErgebnis SetKonsolenModus(TKanal kanal, uint32_t modus) override {
    if (!SetConsoleMode(StdHandle(kanal), modus)) return Fehlschlag(GetLastError());
    return {};
  }

  // Written through at once: the console shows every text when it is
  // written, and nothing is left in a buffer when the process ends.
  TErgebnis WriteAusgabe(std::u16string_view text) override {
    if (text.empty()) return {};
    HANDLE h = StdHandle(TKanal::Ausgabe);
    if (h == nullptr || h == INVALID_HANDLE_VALUE) return Fehlschlag(ERROR_INVALID_HANDLE);
    try {
      return TErgebnis::Code(SchreibeAlles(h, ZuCodepage(AusgabeCodepage(h), text)));
    } catch (const std::bad_alloc&) {
      return Fehlschlag(ERROR_NOT_ENOUGH_MEMORY);
    }
  }

  TOder<uint32_t> GetEreignisAnzahl() override {
    DWORD n = 0;
    if (!GetNumberOfConsoleInputEvents(StdHandle(TKanal::Eingabe), &n)) return Fehlschlag(GetLastError());
    return uint32_t(n);
  }

  TOder<TEingabeEreignis> ReadEreignis() override {
    INPUT_RECORD satz;
    DWORD gelesen = 0;
    if (!ReadConsoleInputW(StdHandle(TKanal::Eingabe), &satz, 1, &gelesen) || gelesen != 1)
      return Fehlschlag(GetLastError());
    TEingabeEreignis ereignis;
    ereignis.IsTaste = satz.EventType == KEY_EVENT;
    if (ereignis.IsTaste) {
      const KEY_EVENT_RECORD& taste = satz.Event.KeyEvent;
      ereignis.TasteUnten = taste.bKeyDown != 0;
      ereignis.VirtualKey = taste.wVirtualKeyCode;
      ereignis.Zeichen = char16_t(taste.uChar.UnicodeChar);
    }
    return ereignis;
  }

  void Beep() override { MessageBeep(MB_OK); }
};

}  // namespace

TKonsolenSystem& PlatformKonsole() {
  static TWin32Konsole konsole;
  return konsole;
}
