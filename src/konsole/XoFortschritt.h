// The status line of a run or undo that takes long: the entries looked at,
// renamed and failed so far, so that a working run can be told from a hung
// one. Only on a console: redirected output never shows it.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

struct TZaehler;

// The first status line comes this long after the start, the next ones at
// least this far apart (a test sets both to 0).
extern std::chrono::milliseconds FortschrittVerzug;
extern std::chrono::milliseconds FortschrittAbstand;

// Puts the status line of one run in force for its lifetime, over the run's
// counts; erases it when it goes.
class TFortschritt {
 public:
  TFortschritt(const TZaehler& zaehler, bool ruecksetzen);
  ~TFortschritt();
  TFortschritt(const TFortschritt&) = delete;
  TFortschritt& operator=(const TFortschritt&) = delete;

  struct TStand;

 private:
  TStand* FStand = nullptr;
};

// Is a run's status line in force (on a console)?
bool IsFortschrittAktiv();
// Counts entries looked at, then as ZeigeFortschritt.
void FortschrittAngesehen(int64_t anzahl);
// Shows the status line when it is due; costs a clock read when it is not,
// and nothing without a run's status line in force.
void ZeigeFortschritt();

// The text of the status line, with a blank in front.
std::u16string FortschrittText(int64_t angesehen, const TZaehler& zaehler, bool ruecksetzen);
