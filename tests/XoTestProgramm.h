// A test system for the program driver: recorded console (TTestKonsole),
// plus the process arguments, the program file and drives that do not answer.
// While it lives it is the console, the process and the file system in force.
#pragma once

#include <string>
#include <vector>

#include "XoTestHilfen.h"

class TProgrammSystem : public TTestKonsole, public TProzessWeiterleitung, public TDateiWeiterleitung {
 public:
  TProgrammSystem();

  TArgumente Argumente;
  // Empty: the platform's own program path.
  std::u16string ProgrammPfad;
  // Drive roots (such as u"Q:\\") that answer as not ready.
  std::vector<std::u16string> ToteLaufwerke;

  // Windows' rules unless a test sets the host's.
  TUmgebung Umgebung;

  TArgumente GetArgumente() override { return Argumente; }
  TUmgebung GetUmgebung() override { return Umgebung; }
  std::u16string GetProgrammPfad() override;
  // NotReady for the dead drives.
  TOder<int64_t> GetLaufwerkGroesse(std::u16string_view wurzel) override;

  // Sets the arguments as a POSIX argument list (argv[1..]).
  void SetArgumente(std::vector<std::u16string> liste);
  // Sets the arguments as a Windows command line.
  void SetKommandozeile(std::u16string zeile);

 private:
  TSystemWahl FWahl{this, this, this};
};
