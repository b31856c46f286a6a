#include "system/XoLaufwerk.h"

#include "platform/XoPlatform.h"
#include "system/XoHilfen.h"

namespace {
// The root folder of the drive that holds an absolute path: "d:\",
// "\\server\share\", or "\" for the current drive.
std::u16string LaufwerksWurzel(std::u16string_view pfad) {
  std::u16string laufwerk;
  if (pfad.size() >= 2 && pfad[1] == u':')
    laufwerk = pfad.substr(0, 2);
  else if (pfad.size() >= 2 && pfad[0] == u'\\' && pfad[1] == u'\\')
    laufwerk = ExtractFileDrive(pfad);
  return IncludeTrailingBackslash(laufwerk);
}

// Sets the error mode for the length of one drive query.
class TFehlermodus {
 public:
  TFehlermodus() : FAlt(ProzessSystem().SetFehlermodus(SEM_FAILCRITICALERRORS_)) {}
  ~TFehlermodus() { ProzessSystem().SetFehlermodus(FAlt); }

 private:
  uint32_t FAlt;
};
}  // namespace

int64_t GetLaufwerkGroesse(TDateiSystem& fs, std::u16string_view pfad) {
  TFehlermodus modus;
  std::u16string voll = pfad.empty() ? std::u16string() : ExpandFileName(fs, pfad);
  return fs.GetLaufwerkGroesse(LaufwerksWurzel(voll)).Oder(-1);
}

bool IsLaufwerkBereit(TDateiSystem& fs, std::u16string_view pfad) { return GetLaufwerkGroesse(fs, pfad) > -1; }

int64_t GetDateiGroesse(TDateiSystem& fs, std::u16string_view pfad) {
  std::u16string voll = ExpandFileName(fs, pfad);
  if (voll.empty()) return -1;
  int64_t groesse = -1;
  (void)fs.ListEintraege(voll, [&](const TVerzeichnisEintrag& e) {
    if (groesse == -1) groesse = (e.Attribute & faDirectory) ? 0 : e.Groesse;
  });
  return groesse;
}
