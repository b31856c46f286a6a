// Not built yet.
#include "XoScan.h"
void ScanOrdner(std::u16string_view) {}
void ScanOrdnerRekursiv(std::u16string_view) {}
TStringList GetOrdnerListe(std::u16string_view, std::u16string_view) { return {}; }
TStringList GetDateiListe(std::u16string_view, std::u16string_view) { return {}; }
bool IstOrdnerEintrag(std::u16string_view) { return false; }
