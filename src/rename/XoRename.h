// The rename step: gives one entry of a folder its new name with retries,
// keeps its attributes, counts it and records it in the rename log.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/XoOder.h"
#include "system/XoLaufdaten.h"

class TDateiSystem;
class TLogSchreiber;
class TBelegteNamen;
class TNamensBauer;

// What a rename run works with; the run owns each part.
struct TRenameLauf {
  TDateiSystem& Fs;
  const TEinstellungen& Einstellungen;
  TNamensBauer& Bauer;
  TLogSchreiber& Log;
  TZaehler& Zaehler;
};

// attribute: the entry's attribute flags when the caller knows them (as the
// read with link following gives them), so that they are not read again;
// the walk gives them for every entry but a link.
// belegt: the walk's knowledge of the folder's taken names; with it the
// move answers whether a new name is free (see TBelegteNamen). No entry is
// moved unless its line is in the log first. The entry's new name when it
// was moved, else empty.
std::u16string RenameEintrag(TRenameLauf& lauf, std::u16string_view ordner, std::u16string_view name, bool istOrdner,
                   std::optional<int64_t> attribute = std::nullopt, TBelegteNamen* belegt = nullptr);

// Moves alt to neu with up to 101 attempts; the last attempt's failure when
// none succeeded. A cause that no attempt can mend (not found, name taken,
// invalid name) ends them at the first; while the entry is held or access is
// refused, pauses that grow from a few milliseconds (about two seconds in
// all) come between them. When the system refuses the move for access and
// the entry has flags that clearing would change (attribute() gives them,
// asked only then), they are cleared for the attempts and put back at once
// on the entry where it is after them.
TErgebnis VerschiebeMitAttributen(TDateiSystem& fs, std::u16string_view alt, std::u16string_view neu,
                                  const std::function<int64_t()>& attribute);
// The same for an entry without flags to clear.
TErgebnis VerschiebeEintrag(TDateiSystem& fs, std::u16string_view alt, std::u16string_view neu);
// Attributes around a move: cleared before it, put back after it, where the
// system needs it for a move at all. Both are left out when the entry has no
// flag that clearing would change; a failed read (-1) is cleared all the
// same, but gives nothing to put back. A folder keeps its read-only flag:
// Windows does not enforce it for a rename, and Wine could not give it back.
void LoescheAttribute(TDateiSystem& fs, std::u16string_view pfad, int64_t attribute);
void SetzeAttributeZurueck(TDateiSystem& fs, std::u16string_view pfad, int64_t attribute);
// The attribute flags of a path (a link followed), -1 when they cannot be read.
int64_t LiesAttribute(TDateiSystem& fs, std::u16string_view pfad);
