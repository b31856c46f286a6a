// The rename step: gives one entry of a folder its new name with retries,
// keeps its attributes, counts it and records it in the rename log.
#pragma once

#include <cstdint>
#include <string_view>

void RenameEintrag(std::u16string_view ordner, std::u16string_view name, bool istOrdner);

// Moves alt to neu with up to 101 immediate attempts; true on success.
bool VerschiebeEintrag(std::u16string_view alt, std::u16string_view neu);
// Writes attributes read before back; a failed read (-1) gives nothing to
// put back.
void SetzeAttributeZurueck(std::u16string_view pfad, int64_t attribute);
