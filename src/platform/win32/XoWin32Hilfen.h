// What the files of the Windows backend share: UTF-16 as the API takes it,
// and a write that goes on until every byte is written.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/win32/XoWin32Aufrufe.h"

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Win32 text is UTF-16");

inline const wchar_t* W(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }
inline wchar_t* W(std::u16string& s) { return reinterpret_cast<wchar_t*>(s.data()); }
inline std::u16string U16(const wchar_t* s) { return std::u16string(reinterpret_cast<const char16_t*>(s)); }

// 0 or the error code.
inline uint32_t SchreibeAlles(HANDLE h, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD teil = DWORD(std::min<size_t>(bytes.size(), 1u << 30));
    DWORD geschrieben = 0;
    if (!Win32Aufrufe.WriteFile(h, bytes.data(), teil, &geschrieben, nullptr)) return GetLastError();
    if (geschrieben == 0) return ERROR_WRITE_FAULT;
    bytes.remove_prefix(geschrieben);
  }
  return 0;
}
