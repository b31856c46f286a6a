// The folder walk.
#pragma once

#include <string_view>

#include "../system/XoHilfen.h"

void ScanOrdner(std::u16string_view ordner);
void ScanOrdnerRekursiv(std::u16string_view ordner);
TStringList GetOrdnerListe(std::u16string_view ordner, std::u16string_view muster);
TStringList GetDateiListe(std::u16string_view ordner, std::u16string_view muster);
// The folder test: is the entry at this full path a folder?
bool IstOrdnerEintrag(std::u16string_view pfad);
