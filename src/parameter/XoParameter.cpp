#include "parameter/XoParameter.h"

#include "platform/XoPlatform.h"
#include "system/XoHilfen.h"
#include "system/XoNativ.h"

namespace {
bool IsTrennzeichen(char16_t c) { return c <= u' '; }

// Skips blanks and control characters, and every pair of double quotes met
// on the way, so that an empty quoted argument vanishes.
size_t UeberspringeLeeres(std::u16string_view zeile, size_t p) {
  for (;;) {
    while (p < zeile.size() && zeile[p] != 0 && IsTrennzeichen(zeile[p])) ++p;
    if (p + 1 < zeile.size() && zeile[p] == u'"' && zeile[p + 1] == u'"')
      p += 2;
    else
      return p;
  }
}

// Reads one argument from p on: quoted runs keep their blanks, the quotes
// themselves are dropped.
std::u16string LiesArgument(std::u16string_view zeile, size_t& p) {
  p = UeberspringeLeeres(zeile, p);
  std::u16string argument;
  while (p < zeile.size() && !IsTrennzeichen(zeile[p])) {
    if (zeile[p] != u'"') {
      argument += zeile[p++];
      continue;
    }
    ++p;
    while (p < zeile.size() && zeile[p] != 0 && zeile[p] != u'"') argument += zeile[p++];
    if (p < zeile.size() && zeile[p] == u'"') ++p;
  }
  return argument;
}

// The process arguments after the program name, as the platform gives them.
TStringDynArray GetProzessArgumente() {
  TArgumente argumente = ProzessSystem().GetArgumente();
  if (argumente.IsZeile) return SplitKommandozeile(argumente.Zeile);
  TStringDynArray liste;
  // Natively the host's paths come in the Windows view, and a switch value
  // keeps its slashes.
  const TUmgebung umgebung = ProzessSystem().GetUmgebung();
  // An empty argument vanishes, as an empty pair of quotes does on Windows.
  for (auto& a : argumente.Liste)
    if (!a.empty()) liste.push_back(umgebung.Nativ ? NativesArgument(a, umgebung) : a);
  return liste;
}

char16_t UpperCaseZeichen(char16_t c) { return UpperCase(std::u16string_view(&c, 1))[0]; }
}  // namespace

TStringDynArray SplitKommandozeile(std::u16string_view zeile) {
  // The first U+0000 ends the line, as it ends the system's string.
  zeile = zeile.substr(0, zeile.find(u'\0'));
  size_t p = 0;
  LiesArgument(zeile, p);  // the program as typed
  TStringDynArray argumente;
  for (;;) {
    std::u16string argument = LiesArgument(zeile, p);
    if (argument.empty()) return argumente;
    argumente.push_back(std::move(argument));
  }
}

std::u16string GetParameterZeile() {
  TStringDynArray argumente = GetProzessArgumente();
  std::u16string zeile;
  for (size_t i = 0; i < argumente.size(); ++i) {
    std::u16string argument = Trim(argumente[i]);
    if (argument.empty()) continue;
    zeile += argument;
    if (i + 1 < argumente.size()) zeile += u'|';
  }
  return zeile;
}

TStringDynArray SplitParameter() {
  std::u16string zeile = GetParameterZeile();
  TStringDynArray teile;
  size_t start = 0;
  while (start <= zeile.size()) {
    size_t ende = zeile.find(u'|', start);
    if (ende == std::u16string::npos) ende = zeile.size();
    if (ende > start) teile.push_back(zeile.substr(start, ende - start));
    start = ende + 1;
  }
  return teile;
}

TParamClass::TParamClass(TStringDynArray parameters, TCharSet parameterzeichen, bool parameterInGbS) {
  if (parameters.empty()) parameters = SplitParameter();
  ParseArray(parameters, parameterzeichen, parameterInGbS);
}

TParamClass::~TParamClass() { ClearArrays(); }

std::u16string TParamClass::GetDateien(int index) const {
  return index >= 1 && index <= DateienCount() ? FDateien[index - 1] : std::u16string();
}

std::u16string TParamClass::GetParameter(int index) const {
  return index >= 1 && index <= ParameterCount() ? FParameter[index - 1] : std::u16string();
}

void TParamClass::ClearArrays() {
  FDateien.clear();
  FParameter.clear();
}

// Every prefix character starts a new piece; from the first one on, every
// piece of the argument is a switch.
void TParamClass::ParseArray(const TStringDynArray& arguments, const TCharSet& parameterzeichen,
                             bool parameterInGbS) {
  ClearArrays();
  for (const auto& argument : arguments) {
    std::u16string token;
    bool istParameter = false;
    for (char16_t c : argument) {
      if (c < parameterzeichen.size() && parameterzeichen.test(c)) {
        AddToken(token, istParameter, parameterInGbS);
        istParameter = true;
      }
      token += c;
    }
    AddToken(token, istParameter, parameterInGbS);
  }
}

void TParamClass::AddToken(std::u16string& token, bool istParameter, bool parameterInGbS) {
  std::u16string stueck = Trim(token);
  token.clear();
  if (stueck.empty()) return;
  if (!istParameter) {
    FDateien.push_back(std::move(stueck));
    return;
  }
  if (parameterInGbS && stueck.size() >= 2) stueck[1] = UpperCaseZeichen(stueck[1]);
  FParameter.push_back(std::move(stueck));
}
