// Builds the new name of an entry from ErsetzListe.
#pragma once

#include <string_view>

// Sets AlterName to name and NeuerName to the new name (without a path).
void MakeNeuerName(std::u16string_view ordner, std::u16string_view name);
