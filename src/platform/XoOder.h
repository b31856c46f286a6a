// The one shape in which an operation of the system gives its outcome: a
// value, or the Win32 error code of the failure that stands in its place.
//
//   TOder<uint32_t> a = fs.GetAttribute(pfad, true);
//   if (!a) return a.Fehler();        // the code, never 0
//   if (*a & faDirectory) ...
//
// TErgebnis is the outcome of an operation without a value.
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

// Win32 error codes that the program looks at or that the POSIX backend
// reports. Own names, so that they never clash with <windows.h> macros.
namespace WinFehler {
inline constexpr uint32_t Ok = 0;
inline constexpr uint32_t FileNotFound = 2;
inline constexpr uint32_t PathNotFound = 3;
inline constexpr uint32_t TooManyOpenFiles = 4;
inline constexpr uint32_t AccessDenied = 5;
inline constexpr uint32_t InvalidHandle = 6;
inline constexpr uint32_t InvalidData = 13;
inline constexpr uint32_t NotEnoughMemory = 8;
inline constexpr uint32_t InvalidDrive = 15;
inline constexpr uint32_t NotSameDevice = 17;
inline constexpr uint32_t WriteFault = 29;
inline constexpr uint32_t ReadFault = 30;
inline constexpr uint32_t NotReady = 21;
inline constexpr uint32_t SharingViolation = 32;
inline constexpr uint32_t LockViolation = 33;
inline constexpr uint32_t HandleDiskFull = 39;
inline constexpr uint32_t NotSupported = 50;
inline constexpr uint32_t BadNetpath = 53;
inline constexpr uint32_t BadNetName = 67;
inline constexpr uint32_t FileExists = 80;
inline constexpr uint32_t InvalidParameter = 87;
inline constexpr uint32_t BrokenPipe = 109;
inline constexpr uint32_t DiskFull = 112;
inline constexpr uint32_t InvalidName = 123;
inline constexpr uint32_t DirNotEmpty = 145;
inline constexpr uint32_t BadPathname = 161;
inline constexpr uint32_t AlreadyExists = 183;
inline constexpr uint32_t FilenameExcedRange = 206;
inline constexpr uint32_t FileTooLarge = 223;
inline constexpr uint32_t NoData = 232;
inline constexpr uint32_t DirectoryName = 267;  // ERROR_DIRECTORY: not a folder
inline constexpr uint32_t CantResolveFilename = 1921;
inline constexpr uint32_t Unbekannt = 31;  // ERROR_GEN_FAILURE
}  // namespace WinFehler

// A failure with its code, as an operation returns it: `return Fehlschlag(c);`.
// A code of 0 would read as success, so it becomes Unbekannt.
struct TFehlschlag {
  uint32_t Code;
};
inline TFehlschlag Fehlschlag(uint32_t code) { return {code ? code : WinFehler::Unbekannt}; }

template <typename T>
class [[nodiscard]] TOder {
 public:
  TOder(T wert) : FWert(std::move(wert)) {}
  // From what converts to T without being T: a pointer to a derived class,
  // a string literal. TOder(T) alone would need two conversions for them.
  template <class U>
    requires(!std::is_same_v<std::remove_cvref_t<U>, T> && !std::is_same_v<std::remove_cvref_t<U>, TFehlschlag> &&
             !std::is_same_v<std::remove_cvref_t<U>, TOder> && std::is_convertible_v<U &&, T>)
  TOder(U&& wert) : FWert(std::forward<U>(wert)) {}
  TOder(TFehlschlag f) : FFehler(f.Code) {}

  explicit operator bool() const { return FFehler == 0; }
  // 0 on success.
  uint32_t Fehler() const { return FFehler; }
  T& operator*() { return FWert; }
  const T& operator*() const { return FWert; }
  T* operator->() { return &FWert; }
  const T* operator->() const { return &FWert; }
  // The value, or ersatz after a failure.
  T Oder(T ersatz) const& { return FFehler ? std::move(ersatz) : FWert; }

 private:
  T FWert{};
  uint32_t FFehler = 0;
};

template <>
class [[nodiscard]] TOder<void> {
 public:
  TOder() = default;
  TOder(TFehlschlag f) : FFehler(f.Code) {}
  // From a Win32 code as the system gives it: 0 is success.
  static TOder Code(uint32_t code) { return code ? TOder(Fehlschlag(code)) : TOder(); }

  explicit operator bool() const { return FFehler == 0; }
  uint32_t Fehler() const { return FFehler; }

 private:
  uint32_t FFehler = 0;
};

using TErgebnis = TOder<void>;
