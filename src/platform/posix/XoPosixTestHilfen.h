// Test fixtures of the POSIX backend: a pseudo-terminal, and standard
// channels redirected for the length of a test.
#pragma once

#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>

// A pseudo-terminal: the test writes keys to Master and reads output from
// it; the code under test uses Slave.
class TPty {
 public:
  TPty(unsigned short spalten = 80, unsigned short zeilen = 25) {
    struct winsize w {};
    w.ws_col = spalten;
    w.ws_row = zeilen;
    if (openpty(&Master, &Slave, nullptr, nullptr, &w) != 0) Master = Slave = -1;
  }
  ~TPty() {
    SchliesseMaster();
    if (Slave >= 0) close(Slave);
  }
  void Tippe(const std::string& bytes) const { (void)!write(Master, bytes.data(), bytes.size()); }
  void SchliesseMaster() {
    if (Master >= 0) close(Master);
    Master = -1;
  }
  int Master = -1, Slave = -1;
};

// Puts another file onto a standard channel while it lives.
class TUmleitung {
 public:
  TUmleitung(int kanal, int ersatz) : FKanal(kanal), FAlt(dup(kanal)) { dup2(ersatz, kanal); }
  ~TUmleitung() {
    dup2(FAlt, FKanal);
    close(FAlt);
  }

 private:
  int FKanal, FAlt;
};

// A pipe; both ends are closed at the end.
struct TRohr {
  TRohr() {
    if (pipe(Fd) != 0) Fd[0] = Fd[1] = -1;
  }
  ~TRohr() {
    Schliesse(0);
    Schliesse(1);
  }
  void Schliesse(int i) {
    if (Fd[i] >= 0) close(Fd[i]);
    Fd[i] = -1;
  }
  std::string LiesAlles() {
    Schliesse(1);
    std::string aus;
    char puffer[256];
    ssize_t n;
    while ((n = read(Fd[0], puffer, sizeof puffer)) > 0) aus.append(puffer, static_cast<size_t>(n));
    return aus;
  }
  int Fd[2];
};
