#include "platform/posix/XoKartenSchreiber.h"

#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/posix/XoPosixAufrufe.h"
#include "platform/posix/XoPosixFehler.h"

namespace {

// --- Stores that may fault ------------------------------------------------------

// The store of this thread that a SIGBUS may hit, and where to go back to.
struct TSchutz {
  sigjmp_buf* Sprung;
  const char* Ab;
  const char* Bis;
};
thread_local TSchutz tSchutz{};

struct sigaction gVorher;

// A SIGBUS on a guarded store goes back into it; any other goes where it
// went before this handler was there.
void BeiBus(int signal, siginfo_t* info, void* kontext) {
  const TSchutz schutz = tSchutz;
  const char* adresse = static_cast<const char*>(info->si_addr);
  if (schutz.Sprung && info->si_code > 0 && adresse >= schutz.Ab && adresse < schutz.Bis) {
    tSchutz.Sprung = nullptr;
    siglongjmp(*schutz.Sprung, 1);
  }
  if (gVorher.sa_flags & SA_SIGINFO) {
    if (gVorher.sa_sigaction) return gVorher.sa_sigaction(signal, info, kontext);
  } else if (gVorher.sa_handler != SIG_DFL && gVorher.sa_handler != SIG_IGN) {
    return gVorher.sa_handler(signal);
  }
  const bool gesendet = info->si_code <= 0;
  if (gesendet && gVorher.sa_handler == SIG_IGN) return;
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  sigaction(SIGBUS, &standard, nullptr);
  // A fault comes again at the same store; a sent signal is sent anew.
  if (gesendet) raise(SIGBUS);
}

// Once per process. Not deferred: the jump back leaves the handler with
// SIGBUS unblocked, and the jump need not restore a signal mask (which
// would cost a call per store).
bool IsBusGeschuetzt() {
  static const bool eingerichtet = [] {
    struct sigaction sa {};
    sa.sa_sigaction = BeiBus;
    sa.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&sa.sa_mask);
    return sigaction(SIGBUS, &sa, &gVorher) == 0;
  }();
  return eingerichtet;
}

// Runs the stores of f into [ab, ab + anzahl); false when one faulted.
template <class F>
bool Geschuetzt(char* ab, size_t anzahl, F&& f) {
  sigjmp_buf sprung;
  if (sigsetjmp(sprung, 0) != 0) return false;
  tSchutz = {&sprung, ab, ab + anzahl};
  std::atomic_signal_fence(std::memory_order_seq_cst);
  f();
  std::atomic_signal_fence(std::memory_order_seq_cst);
  tSchutz.Sprung = nullptr;
  return true;
}

constexpr uint64_t Seite = 4096;

uint64_t RundeAb(uint64_t pos) { return pos / TKartenSchreiber::Stueck * TKartenSchreiber::Stueck; }
uint64_t RundeAuf(uint64_t pos) { return RundeAb(pos + TKartenSchreiber::Stueck - 1); }

// The first unit of a write at pos: two bytes where they can be stored in
// one aligned store, else one.
size_t ErsteEinheit(uint64_t pos, size_t anzahl) { return pos % 2 == 0 && anzahl >= 2 ? 2 : 1; }

void SpeichereErste(char* ziel, const char* quelle, size_t breite) {
  if (breite == 2) {
    uint16_t einheit;
    std::memcpy(&einheit, quelle, 2);
    __atomic_store_n(reinterpret_cast<uint16_t*>(ziel), einheit, __ATOMIC_RELEASE);
  } else {
    __atomic_store_n(reinterpret_cast<uint8_t*>(ziel), static_cast<uint8_t>(*quelle), __ATOMIC_RELEASE);
  }
}

// Space that the file system refuses; every other refusal of a reservation
// means that it cannot reserve.
bool IsPlatzFehler(int fehler) { return fehler == ENOSPC || fehler == EDQUOT || fehler == EFBIG; }

}  // namespace

TKartenSchreiber::~TKartenSchreiber() { Entbilde(); }

// The logical end is where the file ends now.
bool TKartenSchreiber::Beginne() {
  struct stat st;
  if (!IsBusGeschuetzt() || fstat(FFd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  FLaenge = FReserviert = static_cast<uint64_t>(st.st_size);
  FArt = TArt::Karte;
  return true;
}

// The chunk that holds bis, up to its end. Where the disk has no room for
// that, the bytes up to bis alone: a nearly full disk takes as many lines
// as by write(2).
std::optional<TErgebnis> TKartenSchreiber::Reserviere(uint64_t bis) {
  if (bis <= FReserviert) return TErgebnis{};
  auto reserviere = [&](uint64_t ende) {
    const auto ab = static_cast<off_t>(FReserviert), laenge = static_cast<off_t>(ende - FReserviert);
    int r;
    do r = PosixAufrufe.Fallocate(FFd, 0, ab, laenge);
    while (r != 0 && errno == EINTR);
    if (r == 0) FReserviert = ende;
    return r == 0 ? 0 : errno;
  };
  int fehler = reserviere(RundeAuf(bis));
  if (IsPlatzFehler(fehler) && RundeAuf(bis) != bis && !IsPlatzFehler(reserviere(bis))) fehler = 0;
  if (!fehler) return TErgebnis{};
  if (IsPlatzFehler(fehler)) return TErgebnis(Fehlschlag(WinCode(fehler)));
  return Ausweichen();
}

// Maps the chunks that hold [ab, bis), unless they are mapped already; the
// chunks mapped before go.
bool TKartenSchreiber::Bilde(uint64_t ab, uint64_t bis) {
  const uint64_t von = RundeAb(ab), ende = RundeAuf(bis);
  if (FKarte && FKarteAb <= von && ende <= FKarteAb + FKarteLaenge) return true;
  Entbilde();
  void* karte = PosixAufrufe.Mmap(nullptr, ende - von, PROT_READ | PROT_WRITE, MAP_SHARED, FFd, static_cast<off_t>(von));
  if (karte == MAP_FAILED) return false;
  // The pages from ab's on at once, writable: one call in place of a fault
  // per page, which in a virtual machine costs most (here 12 us a page
  // faulted, 8 us populated). Those before ab's were written under the
  // previous mapping and stay out of memory. A refusal is no failure: the
  // stores then fault page by page.
  const uint64_t seite = ab / Seite * Seite - von;
  madvise(static_cast<char*>(karte) + seite, ende - von - seite, MADV_POPULATE_WRITE);
  FKarte = static_cast<char*>(karte);
  FKarteAb = von;
  FKarteLaenge = ende - von;
  return true;
}

void TKartenSchreiber::Entbilde() {
  if (FKarte) munmap(FKarte, FKarteLaenge);
  FKarte = nullptr;
  FKarteAb = FKarteLaenge = 0;
}

// For good to write(2): the file cut to its logical length, its offset at
// its end.
std::optional<TErgebnis> TKartenSchreiber::Ausweichen() {
  Entbilde();
  const bool warKarte = FArt == TArt::Karte;
  FArt = TArt::Direkt;
  if (warKarte && (ftruncate(FFd, static_cast<off_t>(FLaenge)) != 0 || lseek(FFd, 0, SEEK_END) < 0))
    return TErgebnis(Fehlschlag(WinCode(errno)));
  return std::nullopt;
}

// A store faulted: nothing more is stored.
TErgebnis TKartenSchreiber::Gestoert() {
  FGestoert = true;
  Entbilde();
  return Fehlschlag(WinFehler::WriteFault);
}

std::optional<TErgebnis> TKartenSchreiber::Schreibe(std::string_view bytes) {
  if (FArt == TArt::Direkt || (FArt == TArt::Offen && !Beginne())) {
    FArt = TArt::Direkt;
    return std::nullopt;
  }
  if (FGestoert) return TErgebnis(Fehlschlag(WinFehler::WriteFault));
  if (bytes.empty()) return TErgebnis{};
  const uint64_t ab = FLaenge, bis = FLaenge + bytes.size();
  if (auto e = Reserviere(bis); !e || !*e) return e;
  if (!Bilde(ab, bis)) return Ausweichen();
  char* ziel = Ort(ab);
  const size_t erste = ErsteEinheit(ab, bytes.size());
  const bool gespeichert = Geschuetzt(ziel, bytes.size(), [&] {
    // Each page takes its first store before the write's bytes, a zero
    // where a zero is: a process killed in that page's fault leaves nothing
    // of the write behind.
    for (uint64_t seite = ab; seite < bis; seite = (seite / Seite + 1) * Seite)
      __atomic_store_n(reinterpret_cast<uint8_t*>(Ort(seite)), uint8_t(0), __ATOMIC_RELAXED);
    std::memcpy(ziel + erste, bytes.data() + erste, bytes.size() - erste);
    SpeichereErste(ziel, bytes.data(), erste);
  });
  if (!gespeichert) return Gestoert();
  FLaenge = bis;
  return TErgebnis{};
}

std::optional<TErgebnis> TKartenSchreiber::Kuerze(uint64_t laenge) {
  if (FArt != TArt::Karte) return std::nullopt;
  if (FGestoert) return TErgebnis(Fehlschlag(WinFehler::WriteFault));
  if (laenge >= FLaenge) {  // the bytes beyond the end are zero already
    if (auto e = Reserviere(laenge); !e || !*e) return e;
    FLaenge = laenge;
    return TErgebnis{};
  }
  const size_t anzahl = static_cast<size_t>(FLaenge - laenge);
  if (!Bilde(laenge, FLaenge)) {
    // By ftruncate, which cuts the reserved chunks off too.
    FLaenge = laenge;
    return Ausweichen();
  }
  char* ziel = Ort(laenge);
  const size_t erste = ErsteEinheit(laenge, anzahl);
  static const char nullen[2] = {};
  const bool gespeichert = Geschuetzt(ziel, anzahl, [&] {
    SpeichereErste(ziel, nullen, erste);
    std::atomic_thread_fence(std::memory_order_release);
    std::memset(ziel + erste, 0, anzahl - erste);
  });
  if (!gespeichert) return Gestoert();
  FLaenge = laenge;
  return TErgebnis{};
}

std::optional<uint64_t> TKartenSchreiber::Laenge() const {
  if (FArt != TArt::Karte) return std::nullopt;
  return FLaenge;
}

// Only ever cut down: a file cut under the run is not filled up again.
int TKartenSchreiber::Beende() {
  Entbilde();
  if (FArt != TArt::Karte) return 0;
  FArt = TArt::Direkt;
  struct stat st;
  if (fstat(FFd, &st) != 0) return errno;
  if (static_cast<uint64_t>(st.st_size) > FLaenge && ftruncate(FFd, static_cast<off_t>(FLaenge)) != 0) return errno;
  if (lseek(FFd, 0, SEEK_END) < 0) return errno;
  return 0;
}
