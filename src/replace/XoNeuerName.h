// Builds the new name of an entry from ErsetzListe.
#pragma once

#include <string_view>

// Sets AlterName to name and NeuerName to the new name (without a path):
// the pairs of ErsetzListe applied in order to the name without its
// extension, matching by GrossKlein, a double quote standing for the start
// and the end of the name; a name taken in ordner (which ends with "\") is
// numbered "(1)", "(2)" ...
void MakeNeuerName(std::u16string_view ordner, std::u16string_view name);
