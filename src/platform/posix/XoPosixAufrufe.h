// The system calls on which the POSIX backend's own retry and fallback paths
// depend, called through one table: a test puts another function in the
// place of one (TAufrufErsatz) and so makes a path run that a real file
// system reaches only by chance or on rare file systems. Production pays
// one indirect call for each of them, and the hot paths (the status reads
// of a listing or an attribute query) do not go through it.
#pragma once

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>

struct TPosixAufrufe {
  // MoveEintrag: renameat2 with RENAME_NOREPLACE, and rename where the file
  // system refuses that flag; Ersetze: rename.
  int (*Renameat2)(int altFd, const char* alt, int neuFd, const char* neu, unsigned flags);
  int (*Rename)(const char* alt, const char* neu);
  // The opens of OpenDateiExklusiv (retried when the file at the path was
  // replaced before the lock), IsDateiGehalten and OpenLeseDatei.
  int (*Open)(const char* pfad, int flags, mode_t modus);
  // The record locks of the hold byte (F_OFD_SETLK, F_OFD_GETLK).
  int (*Sperre)(int fd, int befehl, struct flock* sperre);
  // The writes of a held file and of the console, retried after EINTR and
  // after a part.
  ssize_t (*Write)(int fd, const void* daten, size_t anzahl);
  // The reservation of a held file's next chunk, and the mapping of its
  // chunks (XoKartenSchreiber).
  int (*Fallocate)(int fd, int modus, off_t ab, off_t laenge);
  void* (*Mmap)(void* adresse, size_t laenge, int schutz, int flags, int fd, off_t ab);
};

// The system's own calls.
inline constexpr TPosixAufrufe EchtePosixAufrufe = {
    &::renameat2,
    &::rename,
    [](const char* pfad, int flags, mode_t modus) { return ::open(pfad, flags, modus); },
    [](int fd, int befehl, struct flock* sperre) { return ::fcntl(fd, befehl, sperre); },
    &::write,
    &::fallocate,
    &::mmap,
};

// The calls in force.
inline TPosixAufrufe PosixAufrufe = EchtePosixAufrufe;
