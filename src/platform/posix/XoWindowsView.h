// The Linux file system in the program's Windows view, on a small scale as
// Wine shows it: drive Z: is the Unix root, every other drive and every
// network path belongs to a drive that is not ready. Names are mapped both
// ways without loss: a character that Windows refuses in names, a byte of an
// invalid UTF-8 sequence, and the raw bytes of a character in U+F000..U+F0FF
// each show as U+F000 plus the character code or byte.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace WindowsView {

// A name as the file system stores it, in the Windows view.
std::u16string NameAusNativ(std::string_view name);
// The same into aus, whose memory is reused.
void NameAusNativ(std::string_view name, std::u16string& aus);
// A name of the Windows view as bytes on disk; false when it holds a
// character that Windows refuses in names (as itself, not mapped).
bool NameZuNativ(std::u16string_view name, std::string& nativ);
// Appends the native bytes of one name; false when it holds a character
// that Windows refuses in names.
bool HaengeNameAn(std::u16string_view name, std::string& nativ);
// Is c a character that Windows refuses in names (U+0001 to U+001F and
// \ : * ? " < > |)? Inline: every name of every path asks it per unit.
constexpr bool IsVerbotenesZeichen(char16_t c) {
  constexpr uint64_t Steuer = 0xFFFFFFFEull, Satz = 1ull << ':' | 1ull << '*' | 1ull << '?' | 1ull << '"' |
                                                     1ull << '<' | 1ull << '>';
  constexpr uint64_t Hoch = 1ull << ('\\' - 64) | 1ull << ('|' - 64);
  if (c < 64) return ((Steuer | Satz) >> c) & 1;
  return c < 128 && (Hoch >> (c - 64)) & 1;
}

// An absolute native path ("/tmp/a") in the Windows view ("Z:\tmp\a").
std::u16string PfadAusNativ(std::string_view pfad);
// Full-path expansion as GetFullPathNameW does it, against the current
// folder given in the Windows view ("Z:\home\a"). "/" counts as "\", "."
// and ".." are resolved, wildcards stay. Empty in, empty out.
std::u16string VollerPfad(std::u16string_view pfad, std::u16string_view aktuell);
// Is the path full and normal already: "X:\" and names joined by single "\"
// (a last "\" allowed), none of them "." or "..", no "/"? Expansion gives
// such a path back unchanged.
bool IsVollUndNormal(std::u16string_view pfad);
// Does the expansion of the path depend on the current folder?
bool IsRelativ(std::u16string_view pfad);
// A full Windows path as a native path. Fails with the Win32 error code for
// a drive that is not ready or a network path (fehler PathNotFound or
// BadNetpath) and for a name that Windows refuses (InvalidName).
bool PfadZuNativ(std::u16string_view pfad, std::string& nativ, uint32_t& fehler);

// UTF-8 without the name mapping: invalid bytes are taken as U+F000 + byte.
std::u16string Utf8AlsU16(std::string_view text);

}  // namespace WindowsView
