// The rename step: gives one entry of a folder its new name with retries,
// keeps its attributes, counts it and records it in the rename log.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// attribute: the entry's attributes (links followed) when the caller has
// just read them; without them the step reads them itself.
void RenameEintrag(std::u16string_view ordner, std::u16string_view name, bool istOrdner,
                   std::optional<int64_t> attribute = std::nullopt);

// Moves alt to neu with up to 101 immediate attempts; true on success.
bool VerschiebeEintrag(std::u16string_view alt, std::u16string_view neu);
// Writes attributes read before back; a failed read (-1) gives nothing to
// put back.
void SetzeAttributeZurueck(std::u16string_view pfad, int64_t attribute);
