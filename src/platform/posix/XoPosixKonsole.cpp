// The console of the POSIX backend: standard output, and the terminal's keys
// as console input events. A channel that is no terminal is no console, as
// a redirected handle is none on Windows (InvalidHandle).
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/XoPlatform.h"
#include "platform/XoUnicode.h"
#include "platform/posix/XoPosixAufrufe.h"
#include "platform/posix/XoPosixFehler.h"
#include "platform/posix/XoTerminal.h"

namespace {

class TPosixKonsole : public TKonsolenSystem {
 public:
  // A write to a closed pipe is an error of that write, not the process's end.
  TPosixKonsole() { std::signal(SIGPIPE, SIG_IGN); }

  TOder<TKonsolenInfo> GetKonsolenInfo() override {
    struct winsize w {};
    if (!isatty(STDOUT_FILENO)) return Fehlschlag(WinFehler::InvalidHandle);
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &w) != 0) return Fehlschlag(WinCode(errno));
    TKonsolenInfo info;
    info.MaxX = static_cast<int16_t>(w.ws_col);
    info.MaxY = static_cast<int16_t>(w.ws_row);
    info.Rechts = static_cast<int16_t>(w.ws_col - 1);
    info.Unten = static_cast<int16_t>(w.ws_row - 1);
    return info;
  }

  TOder<uint32_t> GetKonsolenModus(TKanal kanal) override {
    if (!isatty(Fd(kanal))) return Fehlschlag(WinFehler::InvalidHandle);
    return Modus(kanal);
  }

  TErgebnis SetKonsolenModus(TKanal kanal, uint32_t modus) override {
    if (!isatty(Fd(kanal))) return Fehlschlag(WinFehler::InvalidHandle);
    Modus(kanal) = modus;
    return {};
  }

  // Lines end as the host's lines do: CR LF becomes LF, a lone CR stays.
  TErgebnis WriteAusgabe(std::u16string_view text) override {
    std::string bytes = U16ToUtf8(text);
    for (size_t p = bytes.find("\r\n"); p != std::string::npos; p = bytes.find("\r\n", p)) bytes.erase(p, 1);
    std::string_view rest = bytes;
    while (!rest.empty()) {
      ssize_t n = PosixAufrufe.Write(STDOUT_FILENO, rest.data(), rest.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return Fehlschlag(WinCode(errno));
      rest.remove_prefix(static_cast<size_t>(n));
    }
    return {};
  }

  TOder<uint32_t> GetEreignisAnzahl() override { return Tastatur.Anzahl(); }

  // Fails without a terminal, and at the end of its input.
  TOder<TEingabeEreignis> ReadEreignis() override { return Tastatur.Lies(); }

  void Beep() override {
    if (isatty(STDOUT_FILENO)) (void)!write(STDOUT_FILENO, "\a", 1);
  }

 private:
  static int Fd(TKanal kanal) { return kanal == TKanal::Eingabe ? STDIN_FILENO : STDOUT_FILENO; }
  uint32_t& Modus(TKanal kanal) { return kanal == TKanal::Eingabe ? EingabeModus : AusgabeModus; }

  TTerminal Tastatur{STDIN_FILENO};
  uint32_t EingabeModus = 0x0007;  // processed, line and echo input, as a new console has
  uint32_t AusgabeModus = 0x0003;  // processed output, wrap at end of line
};

}  // namespace

TKonsolenSystem& PlatformKonsole() {
  static TPosixKonsole konsole;
  return konsole;
}
