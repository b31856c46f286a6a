// Not built yet.
#include "XoTextDatei.h"
TDateiTyp GetDateiTyp(std::u16string_view) { return dtFehler; }
std::u16string LoadTextDatei(std::u16string_view, TDateiTyp&) { return {}; }
std::u16string LoadTextDatei(std::u16string_view) { return {}; }
void SaveTextDatei(std::u16string_view, std::u16string_view, TDateiTyp) {}
std::string EncodeTextDatei(std::u16string_view, TDateiTyp) { return {}; }
