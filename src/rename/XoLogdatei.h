// The rename log: one line per rename, old full path, TAB, new full path, in
// a UTF-16 LE file with byte-order mark and CR LF after every line.
//
// The log is written ahead of the renames: the file is created when the first
// rename of a run is about to happen, and each line is on disk before its
// move is tried, so a run that is killed leaves every rename it made on
// record. A line whose move fails is taken back. A run that renames nothing
// leaves the previous log exactly as it was.
#pragma once

#include <string>
#include <string_view>

// Before the move of a rename: writes its line (creating the log at the
// run's first rename). A failure to write is remembered, never raised: the
// lines then stay in LogListe for SaveLogdatei.
void LogZeileVormerken(std::u16string_view zeile);
// The move succeeded: its line stays.
void LogZeileBestaetigen();
// The move failed for good: the line comes out of the file again.
void LogZeileZuruecknehmen();
// Closes the log of the run without finishing it (tests, and SaveLogdatei).
void LogdateiVerwerfen();

// After the walk: completes the log of this run and reports on the console.
// Lets no error escape.
void SaveLogdatei();

// Field n (1-based) of a log line: runs of TAB and "|" separate, each field
// trimmed; empty when the line has no such field.
std::u16string GetLogFeld(std::u16string_view zeile, int n);
// Fields 1 and 2 at once.
void TeileLogZeile(std::u16string_view zeile, std::u16string& feld1, std::u16string& feld2);

// The bytes of one log line in the file: UTF-16 LE, line breaks as CR LF,
// CR LF at the end.
std::string EncodeLogZeile(std::u16string_view zeile);
void EncodeLogZeile(std::u16string_view zeile, std::string& bytes);
