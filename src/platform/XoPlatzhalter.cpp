/*
 * Supplies PasstMitSternen with tests on single UTF-16 code units, so a character beyond U+FFFF
 * takes two "?" rather than one.
 */
#include "platform/XoPlatzhalter.h"

#include "platform/XoUnicode.h"

bool PasstPlatzhalter(std::u16string_view name, std::u16string_view muster, bool grossKleinEgal) {
  return PasstMitSternen(
      muster.size(), name.size(), [&](size_t m) { return muster[m] == u'*'; },
      [&](size_t m, size_t n) {
        if (muster[m] == u'?') return true;
        return grossKleinEgal ? UpCaseAscii(muster[m]) == UpCaseAscii(name[n]) : muster[m] == name[n];
      });
}
