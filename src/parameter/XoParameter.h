// Splits the command line into file arguments and switches.
#pragma once

#include <bitset>
#include <string>
#include <string_view>
#include <vector>

using TStringDynArray = std::vector<std::u16string>;
using TCharSet = std::bitset<256>;

class TParamClass {
 public:
  TParamClass(TStringDynArray parameters, TCharSet parameterzeichen, bool parameterInGbS);
  ~TParamClass();

  std::u16string GetDateien(int index) const;
  std::u16string GetParameter(int index) const;
  int DateienCount() const { return static_cast<int>(FDateien.size()); }
  int ParameterCount() const { return static_cast<int>(FParameter.size()); }

 private:
  void ClearArrays();
  void ParseArray(const TStringDynArray& arguments, const TCharSet& parameterzeichen, bool parameterInGbS);
  // Stores one trimmed piece in its list; empties token.
  void AddToken(std::u16string& token, bool istParameter, bool parameterInGbS);

  TStringDynArray FDateien;
  TStringDynArray FParameter;
};

// Stage 1: the platform's rule for cutting a command line into arguments;
// the program name (first argument) is left out.
TStringDynArray SplitKommandozeile(std::u16string_view zeile);
// The process arguments, trimmed and joined with "|".
std::u16string GetParameterZeile();
// The non-empty "|"-separated parts of GetParameterZeile().
TStringDynArray SplitParameter();
