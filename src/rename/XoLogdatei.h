// The rename log: one line per rename, old full path, TAB, new full path, in
// a UTF-16 LE file with byte-order mark and CR LF after every line.
//
// The log is written ahead of the renames, and the file at the log's path is
// at every moment either the previous log as it was or a log of this run
// with a line for every rename done. The run writes into a side file beside
// the log (the log's path with ".neu" appended), each line handed to the
// system before its move; right after the first move the side file takes the
// log's place in one atomic step, and the lines go on into the same open
// file. A run that moves nothing removes its side file. The side file is
// held against other runs from its creation to the run's end, so that a
// second run on the same log moves nothing. A side file left by a run that
// died between its first move and the replace is resolved by the next run.
//
// In a folder that others may write, nothing of theirs is used: the side
// file is made new, with the mark and its first line in one step where the
// system can, and never through a link; a side file is taken over or
// removed only when it is a plain file of the runner's holding exactly the
// mark and one line of a rename within one folder (or the mark alone, once
// its line was taken back: that one only goes), with nothing but zero bytes
// after it (what a killed run whose file was mapped leaves); a log path that is a
// link is followed only when the link is the runner's or the
// administrator's; the new log is the runner's, with the previous log's
// mode only when that was the runner's too.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/XoPlatform.h"

// The side file's path is the log's with this appended.
inline constexpr std::u16string_view SeitenEndung = u".neu";

enum class TLogZustand : uint8_t {
  Alte,         // nothing written: the previous log stands as it was
  Seitendatei,  // the lines go to the side file; the previous log stands
  Ersetzt,      // the side file has taken the log's place; the lines go on into it
  Gescheitert,  // the log could not be created, written or put in place
};

// What the walk and the rename step need of the record of a run's renames:
// the real log, or a preview's, which writes nothing.
class TLogSchreiber {
 public:
  virtual ~TLogSchreiber() = default;
  // Nothing more may be moved: the record could not be kept.
  virtual bool IsGescheitert() const = 0;
  // Renames on record so far.
  virtual int64_t Umbenennungen() const = 0;
  // Before a move: puts its line on record. false: the entry must not be
  // moved, and nothing more will be.
  virtual bool Vormerken(std::u16string_view zeile) = 0;
  // The move succeeded; false when the record could not follow it: nothing
  // more is moved, and the entry is to be moved back (then Zuruecknehmen).
  virtual bool Bestaetigen() = 0;
  // The move failed, or was undone: its line comes off the record again.
  virtual void Zuruecknehmen() = 0;
  // Is the entry at pfad, whose name is name, one that the walk must pass
  // over because the record lives there?
  virtual bool IsEigeneDatei(std::u16string_view pfad, std::u16string_view name) = 0;
};

// The log of one rename run, owned by the run and handed to the walk and the
// rename step.
class TRenameLog : public TLogSchreiber {
 public:
  // pfad: the log's path (Logdatei) in fs. Notes the files there, which the
  // walk must pass over.
  TRenameLog(TDateiSystem& fs, std::u16string_view pfad);
  // Closes the file as Abschliessen does, without raising.
  ~TRenameLog() override;
  TRenameLog(const TRenameLog&) = delete;
  TRenameLog& operator=(const TRenameLog&) = delete;

  TLogZustand Zustand() const { return FZustand; }
  bool IsGescheitert() const override { return FZustand == TLogZustand::Gescheitert; }
  // The file that the log is written to: Logdatei, or where it points.
  const std::u16string& Ziel() const { return FZiel; }
  // The file system it is written in.
  TDateiSystem& System() const { return Fs; }
  // Renames on record so far.
  int64_t Umbenennungen() const override { return FUmbenennungen; }

  // Before a move: hands its line to the system (opening the side file at
  // the first one). false: the line is not on disk, the entry must not be
  // moved, and nothing more will be.
  bool Vormerken(std::u16string_view zeile) override;
  // The move succeeded. The first one puts the side file in the log's place;
  // false when that failed: nothing more is moved, and the entry is to be
  // moved back (then Zuruecknehmen), or its line stays in the side file for
  // the next run to resolve.
  bool Bestaetigen() override;
  // The move failed, or was undone: its line comes out of the file again.
  void Zuruecknehmen() override;
  // Is the entry at pfad, whose name is name, the log, its side file, a link
  // on the log's path or a folder that holds the log? A rename of any of
  // them would take the log away from its path. By file identity, which is
  // asked only for names like theirs.
  bool IsEigeneDatei(std::u16string_view pfad, std::u16string_view name) override;
  // After the walk: closes the file; the side file of a run without renames
  // goes. Raises when the log failed.
  void Abschliessen();
  // The code of the failure (0 while none).
  uint32_t Fehler() const { return FFehler; }
  // The log failed because another program held the previous log open
  // through every attempt to put this run's in its place.
  bool IsFremdGehalten() const { return FFremdGehalten; }

 private:
  void Oeffnen(std::string_view ersteZeile);
  bool Schreibe(std::string_view bytes);
  void Scheitern(uint32_t fehler);
  void Schliessen(bool pruefen);
  void MerkeIdentitaet(std::u16string_view pfad, bool linkFolgen);
  void MerkeOrdner(std::u16string_view pfad);

  TDateiSystem& Fs;
  TLogZustand FZustand = TLogZustand::Alte;
  bool FLinkFremd = false;  // the log's path is another user's link: nothing is written
  std::u16string FZiel;   // the log's full path, a link resolved
  std::u16string FSeite;  // the side file's
  std::unique_ptr<THalteDatei> FDatei;
  // The files and folders that the walk passes over, and their names. The
  // side file takes the log's name at the replace, so any name goes with any
  // identity.
  std::vector<TDateiIdentitaet> FEigene;
  std::vector<std::u16string> FEigeneNamen;
  uint32_t FFehler = 0;
  uint64_t FLaenge = 0;         // of the complete lines in the file
  uint64_t FLaengeVorZeile = 0;
  int64_t FUmbenennungen = 0;
  bool FZeileDrin = false;      // the last line is in the file, its move not settled
  bool FZeileGezaehlt = false;  // ... and counted, though its replace failed
  bool FFremdGehalten = false;
  std::string FPuffer;
};

// At a run's start, in both modes: a side file left by a run that died
// between its first move and the replace takes the log's place when that
// move happened, and goes when it did not. One that a running run holds
// stays; one that is no run's (see above) stays too, named in one line.
void LoeseSeitendateiAuf(TDateiSystem& fs, std::u16string_view pfad);

// The file a log at pfad is read from or written to (a link followed);
// AccessDenied for a link that is neither the runner's nor the
// administrator's.
TOder<std::u16string> GetLogZiel(TDateiSystem& fs, std::u16string_view pfad);

// After the walk: closes the log of this run and reports on the console,
// naming the log as logdatei. Lets no error of the log escape.
void SaveLogdatei(TRenameLog& log, std::u16string_view logdatei);

// The two paths of a log line: where the entry was, and where the rename
// put it.
struct TLogPfade {
  std::u16string Alt;  // field 1
  std::u16string Neu;  // field 2
};
// Fields 1 and 2 of a log line: runs of TAB and "|" separate, each field
// trimmed; a field the line does not have is empty.
TLogPfade TeileLogZeile(std::u16string_view zeile);
// The same into p, whose strings keep their memory from line to line.
void TeileLogZeile(std::u16string_view zeile, TLogPfade& p);

// Do the two paths differ in their last names alone, in one full, plain
// folder, as every rename does? A line that leaves its folder is no run's.
// geprueft: the last folder found full and plain, kept by the caller, so
// that the lines of one folder ask the system once.
bool IsImSelbenOrdner(TDateiSystem& fs, const TLogPfade& p, std::u16string* geprueft = nullptr);

// The bytes of one log line in the file, into bytes: UTF-16 LE, line breaks
// as CR LF, CR LF at the end.
void EncodeLogZeile(std::u16string_view zeile, std::string& bytes);
