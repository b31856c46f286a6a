// Drive and file queries; failures are values, never errors or dialogs.
#pragma once

#include <cstdint>
#include <string_view>

int64_t GetLaufwerkGroesse(std::u16string_view pfad);
bool IsLaufwerkBereit(std::u16string_view pfad);
int64_t GetDateiGroesse(std::u16string_view pfad);
