// Drive and file queries; failures are values, never errors or dialogs.
#pragma once

#include <cstdint>
#include <string_view>

class TDateiSystem;

int64_t GetLaufwerkGroesse(TDateiSystem& fs, std::u16string_view pfad);
bool IsLaufwerkBereit(TDateiSystem& fs, std::u16string_view pfad);
int64_t GetDateiGroesse(TDateiSystem& fs, std::u16string_view pfad);
