/*
 * Builds the help text as blocks of lines and writes them page by page. ShowHilfe gets the blocks
 * from HilfeBloecke, with the names from the settings filled in, and passes each to
 * WriteHilfeZeile together with one line counter. That function waits for a key before a block
 * that would fill the window, so a pause never splits an entry. The counter starts at the banner's
 * height, so the banner should already be on the screen.
 */
#include "program/XoHilfe.h"

#include <string>
#include <vector>

#include "konsole/XoKonsole.h"
#include "platform/XoPlatform.h"
#include "system/XoHilfen.h"
#include "system/XoNativ.h"

namespace {
// Lines already on the screen when the help begins (the banner block).
constexpr int32_t StartZeilen = 4;

// Joins the lines of one block with CR LF; one KonsoleWriteLn writes it.
std::u16string Block(std::initializer_list<std::u16string> zeilen) {
  std::u16string block;
  bool erste = true;
  for (const auto& zeile : zeilen) {
    // A flag and not block.empty(), so that an empty first line keeps its CR LF: of "" and "a" the
    // second would otherwise move up into the first line.
    if (!erste) block += u"\r\n";
    block += zeile;
    erste = false;
  }
  return block;
}

// Each element is one unit for paging, and an empty one is a blank line that counts too. When the
// defaults name no folder of their own, the texts speak of the program folder.
std::vector<std::u16string> HilfeBloecke(const TEinstellungen& e) {
  std::u16string programm = ExtractFileName(ProzessSystem().GetProgrammPfad());
  std::u16string logName = ExtractFileName(e.Logdatei);
  std::u16string listenName = ExtractFileName(e.Listendatei);
  // Natively the defaults may lie in the user's folders: the help names them.
  TVorgaben vorgaben = GetVorgaben(DateiSystem());
  const std::u16string& logOrdner = vorgaben.LogOrdner;
  const std::u16string& listenOrdner = vorgaben.ListenOrdner;
  std::u16string logBlock =
      logOrdner.empty()
          ? u"               im Programmordner angelegt."
          : Format(u"               im Ordner \"%s\" angelegt.", {logOrdner});
  std::u16string listenBlock =
      listenOrdner.empty()
          ? u"               Programmordner geladen."
          : Format(u"               Ordner \"%s\" geladen.", {listenOrdner});
  // Two lines in either case, so the pages break at the same places whether or not a folder is
  // named.
  std::u16string ruecksetzBlock =
      logOrdner.empty()
          ? Block({Format(u"               \"%s\" im Programmordner. Mit %s kann eine andere", {logName, u"/E:"}),
                   u"               Datei angegeben werden."})
          : Block({Format(u"               \"%s\" im Ordner \"%s\".", {logName, logOrdner}),
                   Format(u"               Mit %s kann eine andere Datei angegeben werden.", {u"/E:"})});
  return {
      u"Dieses Programm ersetzt Strings in Datei- und Ordnernamen.",
      u"",
      Format(u"Syntax: %s <Indatei> [%s:Logdatei] [%s] [%s:Listendatei] [%s] [%s] [%s] [%s|%s] [%s|%s]",
             {programm, u"/E", u"/G", u"/L", u"/R", u"/T", u"/V", u"/D", u"/O", u"/?", u"/H"}),
      u"",
      u"Indatei     =  Zu verändernder Datei-, Ordnername oder Wildcards (*?).",
      Block({Format(u"%s          =  In diese Datei werden alle umbenannten Datei- und Ordnernamen", {u"/E"}),
             Format(u"               gespeichert. Standardmäßig wird die Datei \"%s\"", {logName}),
             logBlock}),
      Format(u"%s          =  Groß-/Kleinschreibung beachten.", {u"/G"}),
      Block({Format(u"%s          =  In dieser Datei stehen die vorzunehmenden Ersetzungen:", {u"/L"}),
             u"               Suchstring mit \"S ...\", Ersetzungsstring mit \"E ...\".",
             Format(u"               Standardmäßig wird die Listendatei \"%s\" im", {listenName}),
             listenBlock,
             u"               Ein Anführungszeichen (\") am Anfang oder Ende im \"S\"-String",
             u"               bedeutet Anfang oder Ende des Namens."}),
      Block({Format(u"%s          =  Setzt den letzten Ersetzungsdurchgang zurück aus der Datei", {u"/R"}),
             ruecksetzBlock}),
      Format(u"%s          =  Testlauf: zeigt jede Umbenennung an und benennt nichts um.", {u"/T"}),
      Format(u"%s          =  Es werden auch Unterordner durchsucht.", {u"/V"}),
      Block({Format(u"%s oder %s  =  %s wandelt nur Datei- und %s nur Ordnernamen um. Wird keiner der",
                    {u"/D", u"/O", u"/D", u"/O"}),
             u"               Parameter angegeben, werden Datei- und Ordnernamen umgewandelt."}),
      Format(u"%s oder %s  =  Zeigt diese Hilfe.", {u"/?", u"/H"}),
      u"",
      Format(u"Beispiel1: %s %s %s %s", {programm, u"a:\\Test\\*.txt", u"/G", u"/V"}),
      Format(u"Beispiel2: %s %s %s %s", {programm, u"d:\\Musik\\*.mp3", u"/L:Ersetzungen.dat", u"/V"}),
      Format(u"Beispiel3: %s %s %s %s %s", {programm, u"h:\\Lieder\\*.*", u"/D", u"/G", u"/V"}),
      Format(u"Beispiel4: %s %s %s", {programm, u"/R", u"/E:Umbenannt.txt"}),
      u"",
  };
}

// The lines of one block: its CR LF pairs plus one.
int32_t ZaehleHilfeZeilen(std::u16string_view block) {
  // Starts at 1 because the last line has no CR LF of its own; an empty block is therefore one
  // line, and two lines joined by one CR LF give 2.
  int32_t n = 1;
  for (size_t p = block.find(u"\r\n"); p != std::u16string_view::npos; p = block.find(u"\r\n", p + 2)) ++n;
  return n;
}
}  // namespace

void WriteHilfeZeile(std::u16string_view block, int32_t& zeilen) {
  int32_t n = ZaehleHilfeZeilen(block);
  zeilen += n;
  // The block is counted before it is written. With 25 rows the limit is 23: the blocks up to /R
  // bring the count from 4 to 22, /T makes it 23, and the pause comes before /T.
  if (!KeinFenster && zeilen >= FensterGroesse.Y - 2) {
    KonsoleWrite(u"Taste drücken zum Fortsetzen...");
    WaitTaste();
    // Ends the prompt's line, which was written without a line end.
    KonsoleWriteLn();
    // Not 0, because the block still to be written is the first on the new page. A block taller
    // than the window is written whole.
    zeilen = n;
  }
  KonsoleWriteLn(block);
}

void ShowHilfe(bool beep, const TEinstellungen& einstellungen) {
  int32_t zeilen = StartZeilen;
  if (beep) MessageBeep();
  for (const auto& block : HilfeBloecke(einstellungen)) WriteHilfeZeile(block, zeilen);
}
