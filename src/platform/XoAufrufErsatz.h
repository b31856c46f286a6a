// For tests of a backend: puts another function in the place of one entry
// of its table of system calls (posix/XoPosixAufrufe.h,
// win32/XoWin32Aufrufe.h) while it lives, and the one before back afterwards.
//
//   TAufrufErsatz ersatz(PosixAufrufe, &TPosixAufrufe::Rename,
//                        [](const char*, const char*) { errno = EXDEV; return -1; });
#pragma once

#include <type_traits>

template <class TTabelle, class F>
class TAufrufErsatz {
 public:
  TAufrufErsatz(TTabelle& tabelle, F TTabelle::*aufruf, std::type_identity_t<F> ersatz)
      : FTabelle(tabelle), FAufruf(aufruf), FAlt(tabelle.*aufruf) {
    tabelle.*aufruf = ersatz;
  }
  ~TAufrufErsatz() { FTabelle.*FAufruf = FAlt; }
  TAufrufErsatz(const TAufrufErsatz&) = delete;
  TAufrufErsatz& operator=(const TAufrufErsatz&) = delete;

 private:
  TTabelle& FTabelle;
  F TTabelle::*FAufruf;
  F FAlt;
};
