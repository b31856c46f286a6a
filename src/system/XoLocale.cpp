/*
 * Holds the process's date names and changes them in place toward Austrian forms. InitDatumsNamen
 * must run first, because it overwrites the whole of FormatNamen and would undo both adjustments.
 */
#include "system/XoLocale.h"

#include "system/XoHilfen.h"

TDatumsNamen FormatNamen;

void InitDatumsNamen() { FormatNamen = ProzessSystem().GetDatumsNamen(); }

void AdjustTagNamen() {
  for (auto& name : FormatNamen.KurzeTage)
    if (!name.empty() && name.back() == u'.') name.pop_back();
}

void AdjustMonatsNamen() {
  for (auto& name : FormatNamen.KurzeMonate) {
    std::u16string gross = UpperCase(name);
    if (gross == u"JAN")
      name = u"Jän";
    else if (gross == u"MRZ")
      name = u"Mär";
  }
  for (auto& name : FormatNamen.LangeMonate) {
    if (UpperCase(name) == u"JANUAR") {
      name = u"Jänner";
      // Ends at the first match, so a second "Januar" stays.
      break;
    }
  }
}
