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

int64_t GetLaufwerkGroesse(std::u16string_view pfad) {
  TFehlermodus modus;
  std::u16string voll = pfad.empty() ? std::u16string() : ExpandFileName(pfad);
  return DateiSystem().GetLaufwerkGroesse(LaufwerksWurzel(voll));
}

bool IsLaufwerkBereit(std::u16string_view pfad) { return GetLaufwerkGroesse(pfad) > -1; }

int64_t GetDateiGroesse(std::u16string_view pfad) {
  std::u16string voll = ExpandFileName(pfad);
  if (voll.empty()) return -1;
  std::vector<TVerzeichnisEintrag> eintraege;
  uint32_t fehler = 0;
  if (!DateiSystem().ListEintraege(voll, eintraege, fehler) || eintraege.empty()) return -1;
  const auto& e = eintraege.front();
  return (e.Attribute & faDirectory) ? 0 : e.Groesse;
}
