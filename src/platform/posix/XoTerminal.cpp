#include "platform/posix/XoTerminal.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <vector>

#include "platform/posix/XoTastatur.h"

namespace {

// How long the bytes of one key sequence may lag behind its ESC.
constexpr int SequenzWartezeitMs = 30;

// The terminal's mode before the program changed it. Plain globals: the
// signal handlers read them.
struct termios AlterModus;
volatile sig_atomic_t ModusGesetzt = 0;

// May the process use the terminal? A background job that read it or set
// its mode would be stopped (SIGTTIN, SIGTTOU). A terminal that is not the
// controlling one has no such rule.
bool ImVordergrund(int fd) {
  pid_t gruppe = tcgetpgrp(fd);
  return gruppe < 0 || gruppe == getpgrp();
}

void Wiederherstellen() {
  if (!ModusGesetzt) return;
  // Blocked, SIGTTOU cannot stop a process that has lost the foreground.
  sigset_t ttou, alt;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &alt);
  tcsetattr(STDIN_FILENO, TCSANOW, &AlterModus);
  sigprocmask(SIG_SETMASK, &alt, nullptr);
  ModusGesetzt = 0;
}

void SetzeRohmodus() {
  struct termios roh = AlterModus;
  roh.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  roh.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR);
  roh.c_cc[VMIN] = 1;
  roh.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &roh) == 0) ModusGesetzt = 1;
}

void SetzeHandler(int signal, void (*handler)(int)) {
  struct sigaction neu {};
  neu.sa_handler = handler;
  sigemptyset(&neu.sa_mask);
  neu.sa_flags = SA_RESTART;
  sigaction(signal, &neu, nullptr);
}

// Restores the terminal, then ends (or stops) the process the default way.
void BeiSignal(int signal) {
  int gesichert = errno;
  bool warGesetzt = ModusGesetzt;
  Wiederherstellen();
  SetzeHandler(signal, SIG_DFL);
  sigset_t menge;
  sigemptyset(&menge);
  sigaddset(&menge, signal);
  sigprocmask(SIG_UNBLOCK, &menge, nullptr);
  raise(signal);
  // Only a stop (SIGTSTP) comes back here, when the process goes on.
  SetzeHandler(signal, BeiSignal);
  if (warGesetzt && ImVordergrund(STDIN_FILENO)) SetzeRohmodus();
  errno = gesichert;
}

void Installiere(int signal) {
  struct sigaction alt {};
  sigaction(signal, nullptr, &alt);
  if (alt.sa_handler == SIG_IGN) return;  // e.g. SIGINT in a background job
  SetzeHandler(signal, BeiSignal);
}

}  // namespace

void TTerminal::SetzeTastenModus() {
  static bool eingerichtet = false;
  if (ModusGesetzt || !isatty(STDIN_FILENO) || !ImVordergrund(STDIN_FILENO)) return;
  if (!eingerichtet) {
    if (tcgetattr(STDIN_FILENO, &AlterModus) != 0) return;
    eingerichtet = true;
    std::atexit(Wiederherstellen);
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGTSTP}) Installiere(s);
  }
  SetzeRohmodus();
}

bool TTerminal::IsTerminal() const { return isatty(FFd) && ImVordergrund(FFd); }

TOder<uint32_t> TTerminal::Anzahl() {
  if (!IsTerminal()) return Fehlschlag(WinFehler::InvalidHandle);
  if (FFd == STDIN_FILENO) SetzeTastenModus();
  Fuelle(0);
  Zerlege(false);
  // A sequence not yet complete gives at least one key.
  return static_cast<uint32_t>(FEreignisse.size() + (FPuffer.empty() ? 0 : 1));
}

TOder<TEingabeEreignis> TTerminal::Lies() {
  if (!IsTerminal()) return Fehlschlag(WinFehler::InvalidHandle);
  if (FFd == STDIN_FILENO) SetzeTastenModus();
  while (FEreignisse.empty()) {
    Zerlege(false);
    if (!FEreignisse.empty()) break;
    if (FPuffer.empty()) {
      if (!Fuelle(-1)) return Fehlschlag(WinFehler::InvalidHandle);
    } else if (!Fuelle(SequenzWartezeitMs)) {
      Zerlege(true);  // nothing more came: the bytes so far are the key
    }
  }
  TEingabeEreignis ereignis = FEreignisse.front();
  FEreignisse.pop_front();
  return ereignis;
}

bool TTerminal::Fuelle(int wartezeitMs) {
  for (;;) {
    struct pollfd p {FFd, POLLIN, 0};
    int n = poll(&p, 1, wartezeitMs);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    char puffer[256];
    ssize_t gelesen = read(FFd, puffer, sizeof puffer);
    if (gelesen < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (gelesen <= 0) return false;
    FPuffer.append(puffer, static_cast<size_t>(gelesen));
    return true;
  }
}

void TTerminal::Zerlege(bool vollstaendig) {
  std::vector<TEingabeEreignis> neu;
  size_t pos = 0;
  while (pos < FPuffer.size()) {
    size_t n = LiesTaste(std::string_view(FPuffer).substr(pos), vollstaendig, neu);
    if (n == 0) break;
    pos += n;
  }
  FPuffer.erase(0, pos);
  FEreignisse.insert(FEreignisse.end(), neu.begin(), neu.end());
}
