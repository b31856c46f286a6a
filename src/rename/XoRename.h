// Renames one entry with retries, keeps its attributes, counts and logs it.
#pragma once

#include <string_view>

void RenameEintrag(std::u16string_view ordner, std::u16string_view name, bool istOrdner);
