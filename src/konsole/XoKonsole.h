// The console service: all output of the program, the keyboard, the window
// size measured at start-up, and the banner.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

struct TKoordinate {
  int16_t X = 0, Y = 0;
};
struct TRahmen {
  int16_t Links = 0, Oben = 0, Rechts = 0, Unten = 0;
};

extern bool KeinFenster;
extern TKoordinate MaxFensterGroesse;
extern TRahmen FensterRahmen;
extern TKoordinate FensterGroesse;

// Fills the console state and sets the two console mode bits (start-up).
void InitKonsole();
void SetAusgabeModus(bool flag);
void SetEingabeModus(bool flag);

// Raise EInOutError when standard output cannot be written. A status line
// on the screen is erased first.
void KonsoleWrite(std::u16string_view text);
void KonsoleWriteLn(std::u16string_view text = {});

bool IsTasteDa();
char16_t WaitTaste();
// Esc pressed (taken from the input, every other key left there), or the
// system asked the process to stop (Ctrl+C, the window closed ...).
bool IsEscGedrueckt();

// The walk's poll: IsEscGedrueckt, but asked only when EscAbstand has
// passed since the last ask, and at least a hundred times as long as that
// ask took, so that a console that is slow to ask (Wine's) costs a run
// under one per cent. A key wait makes the next ask due at once. 0: ask
// every time.
extern std::chrono::milliseconds EscAbstand;
bool IsEscFaelligUndGedrueckt();

// Is standard output a console (as InitKonsole found it)?
bool IsAusgabeKonsole();
// Shows text as the status line at the end of the current screen line, in
// place of the one shown before, cut to what the window's width leaves;
// empty text erases it. Only on a console; KonsoleWrite erases it before
// anything else is written, so what stays on the screen is the same as
// without it.
void KonsoleStatus(std::u16string_view text);

// The banner's first line: the program file's name, the version, the build.
std::u16string ProgrammZeile(std::u16string_view version);
void WriteProgrammKopf(std::u16string_view jahre, std::u16string_view version);
