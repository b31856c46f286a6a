#include "platform/posix/XoTerminal.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <termios.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "konsole/XoKonsole.h"
#include "platform/posix/XoPosixTestHilfen.h"

namespace {

// The platform's console with its keyboard read from a pseudo-terminal, so
// that the console service's key functions run on the backend's reader.
// While it lives it is the console in force.
class TPtyTastatur : public TKonsolenWeiterleitung {
 public:
  TPtyTastatur() : TKonsolenWeiterleitung(PlatformKonsole()), Tastatur(Pty.Slave), Wahl(this, nullptr, nullptr) {
    struct termios t;
    tcgetattr(Pty.Slave, &t);
    cfmakeraw(&t);  // as the backend sets the terminal of standard input
    tcsetattr(Pty.Slave, TCSANOW, &t);
  }
  TOder<uint32_t> GetEreignisAnzahl() override { return Tastatur.Anzahl(); }
  TOder<TEingabeEreignis> ReadEreignis() override { return Tastatur.Lies(); }
  // The keys still queued.
  uint32_t Anzahl() { return GetEreignisAnzahl().Oder(99); }

  TPty Pty;
  TTerminal Tastatur;
  TSystemWahl Wahl;
};

TEST(Terminal, EscIsFoundBehindOtherKeys) {
  TPtyTastatur t;
  EXPECT_FALSE(IsEscGedrueckt());  // nothing typed: no wait
  t.Pty.Tippe("a\x1B[Ab\x1B");
  EXPECT_TRUE(IsEscGedrueckt());
  EXPECT_EQ(t.Anzahl(), 0u);
  t.Pty.Tippe("x\x1B[Dy");
  EXPECT_FALSE(IsEscGedrueckt());  // an arrow key is no Esc
  EXPECT_EQ(t.Anzahl(), 0u);
  t.Pty.Tippe("\x1B\x1B");
  EXPECT_TRUE(IsEscGedrueckt());
  EXPECT_EQ(t.Anzahl(), 1u);  // the second Esc stays queued
  EXPECT_TRUE(IsEscGedrueckt());
  EXPECT_EQ(t.Anzahl(), 0u);
}

TEST(Terminal, WaitTasteTakesTheNextCharacter) {
  TPtyTastatur t;
  t.Pty.Tippe("\x1B[B\x1BOPq");
  EXPECT_EQ(WaitTaste(), u'q');  // keys without a character do not end the wait
  t.Pty.Tippe("\xC3\xA4");
  EXPECT_EQ(WaitTaste(), u'\u00e4');
  t.Pty.Tippe("\r");
  EXPECT_EQ(WaitTaste(), u'\r');
  t.Pty.Tippe("\x1B");
  EXPECT_EQ(WaitTaste(), u'\x1B');
}

TEST(Terminal, WaitTasteEndsWhenTheTerminalGoesAway) {
  TPtyTastatur t;
  t.Pty.SchliesseMaster();
  EXPECT_EQ(WaitTaste(), 0);
}

TEST(Terminal, NoTerminalNoEvents) {
  TRohr rohr;
  (void)!write(rohr.Fd[1], "abc", 3);
  TTerminal keinTerminal(rohr.Fd[0]);
  EXPECT_EQ(keinTerminal.Anzahl().Fehler(), WinFehler::InvalidHandle);
  EXPECT_EQ(keinTerminal.Lies().Fehler(), WinFehler::InvalidHandle);

  TUmleitung eingabe(STDIN_FILENO, rohr.Fd[0]);
  EXPECT_EQ(PlatformKonsole().GetEreignisAnzahl().Fehler(), WinFehler::InvalidHandle);
  EXPECT_EQ(PlatformKonsole().ReadEreignis().Fehler(), WinFehler::InvalidHandle);
}

// Runs the body in a child process whose standard input is the terminal;
// gives the child's wait status.
template <class F>
int MitTerminalAlsEingabe(TPty& pty, F koerper) {
  fflush(nullptr);
  pid_t kind = fork();
  if (kind == 0) {
    dup2(pty.Slave, STDIN_FILENO);
    koerper();
    _exit(99);  // the body ends the process itself
  }
  int status = 0;
  waitpid(kind, &status, 0);
  return status;
}

bool IsKanonisch(int fd) {
  struct termios t;
  tcgetattr(fd, &t);
  return (t.c_lflag & ICANON) && (t.c_lflag & ECHO);
}

// Non-canonical, no echo, Ctrl+C still a signal.
bool IsTastenModus(int fd) {
  struct termios t;
  tcgetattr(fd, &t);
  return !(t.c_lflag & ICANON) && !(t.c_lflag & ECHO) && (t.c_lflag & ISIG);
}

TEST(Terminal, ModeIsRestoredOnEveryWayOut) {
  const struct {
    const char* name;
    int signal;  // 0: normal exit
  } faelle[] = {{"exit", 0}, {"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"abort", SIGABRT}};
  for (auto& f : faelle) {
    SCOPED_TRACE(f.name);
    TPty pty;
    ASSERT_TRUE(IsKanonisch(pty.Slave));
    int status = MitTerminalAlsEingabe(pty, [&] {
      TTerminal::SetzeTastenModus();
      if (!IsTastenModus(STDIN_FILENO)) _exit(1);
      if (f.signal) raise(f.signal);
      exit(0);
    });
    if (f.signal) {
      ASSERT_TRUE(WIFSIGNALED(status)) << status;
      EXPECT_EQ(WTERMSIG(status), f.signal);
    } else {
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    EXPECT_TRUE(IsKanonisch(pty.Slave));
  }
}

TEST(Terminal, KeysReachTheBackendThroughStandardInput) {
  TPty pty;
  pty.Tippe("\x1B[Ax");
  int status = MitTerminalAlsEingabe(pty, [] {
    InitPlatform(0, nullptr);
    TKonsolenSystem& konsole = PlatformKonsole();
    bool ok = IsTastenModus(STDIN_FILENO) && konsole.GetEreignisAnzahl().Oder(0) == 2;
    auto pfeil = konsole.ReadEreignis();
    ok = ok && pfeil && pfeil->VirtualKey == 0x26;
    auto x = konsole.ReadEreignis();
    ok = ok && x && x->Zeichen == u'x' && konsole.GetEreignisAnzahl().Oder(99) == 0;
    exit(ok ? 0 : 1);
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(IsKanonisch(pty.Slave));
}

}  // namespace
