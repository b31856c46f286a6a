// The console of the Windows backend: every operation is the Win32 call that
// it is named after, with the system's own error codes passed through.
#include <windows.h>

#include <atomic>
#include <new>
#include <vector>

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

bool IsEscUnten(const INPUT_RECORD& satz) {
  return satz.EventType == KEY_EVENT && satz.Event.KeyEvent.bKeyDown &&
         satz.Event.KeyEvent.wVirtualKeyCode == VK_ESCAPE;
}

bool IsEsc(const INPUT_RECORD& satz) {
  return satz.EventType == KEY_EVENT && satz.Event.KeyEvent.wVirtualKeyCode == VK_ESCAPE;
}

// Set by the control handler, read by the walk's poll.
std::atomic<bool> StopVerlangt{false};

// Ctrl+C, Ctrl+Break, the window closed, logoff, shutdown: the walk stops
// as at Esc, once the entry in hand has its name and flags. An Esc put in
// the input ends a key wait. Ctrl+C and Ctrl+Break leave the process to end
// by itself; for the others the system ends it when the handler returns
// (and at the latest after five seconds), so the handler waits meanwhile:
// the run's own end comes first.
BOOL WINAPI Steuerung(DWORD art) {
  StopVerlangt = true;
  INPUT_RECORD esc[2]{};
  for (int i = 0; i < 2; ++i) {
    esc[i].EventType = KEY_EVENT;
    esc[i].Event.KeyEvent.bKeyDown = i == 0;
    esc[i].Event.KeyEvent.wRepeatCount = 1;
    esc[i].Event.KeyEvent.wVirtualKeyCode = VK_ESCAPE;
    esc[i].Event.KeyEvent.uChar.UnicodeChar = 0x1B;
  }
  DWORD geschrieben = 0;
  (void)WriteConsoleInputW(GetStdHandle(STD_INPUT_HANDLE), esc, 2, &geschrieben);
  if (art == CTRL_C_EVENT || art == CTRL_BREAK_EVENT) return TRUE;
  Sleep(4500);
  return TRUE;
}

class TWin32Konsole : public TKonsolenSystem {
 public:
  TWin32Konsole() { SetConsoleCtrlHandler(Steuerung, TRUE); }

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

  // Looks at the waiting events without taking them; only when an Esc is
  // among them are they taken, and all but the Esc events written back in
  // their order.
  TOder<bool> NimmEsc() override {
    HANDLE h = StdHandle(TKanal::Eingabe);
    DWORD anzahl = 0;
    if (!GetNumberOfConsoleInputEvents(h, &anzahl)) return Fehlschlag(GetLastError());
    if (anzahl == 0) return false;
    std::vector<INPUT_RECORD> saetze(anzahl);
    DWORD gesehen = 0;
    if (!PeekConsoleInputW(h, saetze.data(), anzahl, &gesehen)) return Fehlschlag(GetLastError());
    saetze.resize(gesehen);
    bool unten = false, esc = false;
    for (const auto& satz : saetze) {
      unten = unten || IsEscUnten(satz);
      esc = esc || IsEsc(satz);
    }
    if (!esc) return false;
    DWORD gelesen = 0;
    if (!ReadConsoleInputW(h, saetze.data(), DWORD(saetze.size()), &gelesen)) return Fehlschlag(GetLastError());
    saetze.resize(gelesen);
    std::vector<INPUT_RECORD> rest;
    for (const auto& satz : saetze)
      if (!IsEsc(satz)) rest.push_back(satz);
    DWORD geschrieben = 0;
    if (!rest.empty()) (void)WriteConsoleInputW(h, rest.data(), DWORD(rest.size()), &geschrieben);
    return unten;
  }

  bool IsStopVerlangt() override { return StopVerlangt; }
};

}  // namespace

TKonsolenSystem& PlatformKonsole() {
  static TWin32Konsole konsole;
  return konsole;
}
