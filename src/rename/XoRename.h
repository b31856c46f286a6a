// The rename step: gives one entry of a folder its new name with retries,
// keeps its attributes, counts it and records it in the rename log.
#pragma once

#include <cstdint>
#include <string_view>

class TRenameLog;

// The attribute value of an entry not read yet.
inline constexpr int64_t AttributeUngelesen = -2;

// attribute: the entry's attribute value when the caller has just read it
// (as the read with link following gives it), so that it is not read twice.
// No entry is moved unless its line is in the log first.
void RenameEintrag(TRenameLog& log, std::u16string_view ordner, std::u16string_view name, bool istOrdner,
                   int64_t attribute = AttributeUngelesen);

// Moves alt to neu with up to 101 immediate attempts; true on success.
bool VerschiebeEintrag(std::u16string_view alt, std::u16string_view neu);
// Attributes around a move: cleared before it, put back after it, where the
// system needs it for a move at all. Both are left out when the entry has no
// flag that clearing would change; a failed read (-1) is cleared all the
// same, but gives nothing to put back. A folder keeps its read-only flag:
// Windows does not enforce it for a rename, and Wine could not give it back.
void LoescheAttribute(std::u16string_view pfad, int64_t attribute);
void SetzeAttributeZurueck(std::u16string_view pfad, int64_t attribute);
