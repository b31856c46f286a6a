// The host's own forms where the program lives by the host's rules (natively
// on Linux): its arguments, its paths as a user writes them, and the user's
// folders that hold the list and log file by default.
#pragma once

#include <string>
#include <string_view>

#include "platform/XoPlatform.h"

// One argument as the shell gave it, in the form the splitter takes.
// A switch begins with "/" and a letter or "?" and either holds no further
// "/" or has ":" as its third character, then its value is all the rest:
// that value, and every other argument that holds a "/", is a path in the
// host's form ("/" for its root, "~/" at the start for the home folder) and
// comes back in the Windows view, with "\". Everything else stays as it is.
std::u16string NativesArgument(std::u16string_view argument, const TUmgebung& u);

// A path of the Windows view as the user writes it on the host: under the
// home folder with "~/", else from the root with "/". Another drive's path
// stays as it is.
std::u16string NativerPfad(std::u16string_view pfad, const TUmgebung& u);

// Where the list and log file lie when no switch names them.
struct TVorgaben {
  std::u16string Listendatei;
  std::u16string Logdatei;
  // The folders that hold them, as the user writes them, when they are the
  // user's folders; empty when they lie beside the program.
  std::u16string ListenOrdner;
  std::u16string LogOrdner;
};

// Beside the program, with its name and the extensions ".dat" and ".log".
// Natively, unless such a list file lies beside the program (a portable
// copy): umbenenner.dat in the user's settings folder and umbenenner.log in
// the user's state folder, each in a folder "umbenenner" there.
TVorgaben GetVorgaben(TDateiSystem& fs);
