// The keyboard of a terminal as a queue of console input events. The
// terminal is switched to non-canonical input without echo while the program
// runs (Ctrl+C still raises SIGINT) and put back on every way out.
#pragma once

#include <deque>
#include <string>

#include "platform/XoPlatform.h"

class TTerminal {
 public:
  explicit TTerminal(int fd) : FFd(fd) {}

  // A terminal that this process may read (not as a background job).
  bool IsTerminal() const;
  // Keys waiting (what can be read without waiting is read and parsed; an
  // unfinished sequence counts 1). Without a terminal there is no console:
  // InvalidHandle, as Windows says for a handle that is none.
  TOder<uint32_t> Anzahl();
  // Waits for the next key; InvalidHandle without a terminal or at its end.
  TOder<TEingabeEreignis> Lies();

  // Non-canonical input without echo on the process's standard input, undone
  // at exit and on SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT (an error that
  // escapes everything) and SIGTSTP (set again when the process goes on).
  // Does nothing when standard input is no terminal, the process runs as a
  // background job, or the mode is set already.
  static void SetzeTastenModus();

 private:
  // Reads what is there, waiting up to wartezeitMs (-1: forever); false at
  // the end of input or on an error.
  bool Fuelle(int wartezeitMs);
  // Parses complete keys from the buffer into the queue.
  void Zerlege(bool vollstaendig);

  int FFd;
  std::string FPuffer;
  std::deque<TEingabeEreignis> FEreignisse;
};
