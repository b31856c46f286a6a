// The system calls on which the Windows backend's own paths around a
// failure depend, called through one table: a test puts another function in
// the place of one (TAufrufErsatz) and so makes a path run that needs
// another process or Wine's host to happen for real, or counts the calls
// that an operation makes. Production pays one indirect call for each of
// them; FindFirstFileW, the walk's listing, does not go through it.
#pragma once

#include <windows.h>

// FileRenameInfoEx (Windows 10 1709 on), which headers for older versions
// do not name.
inline constexpr FILE_INFO_BY_HANDLE_CLASS FileRenameInfoEx_ = FILE_INFO_BY_HANDLE_CLASS(22);

struct TWin32Aufrufe {
  // Every open of an entry by the file system (OpenDateiExklusiv,
  // IsDateiGehalten, OpenLeseDatei, the link and hidden-name tests of a move).
  decltype(&::CreateFileW) CreateFileW;
  // The lock of the hold byte, which a holder outside Windows' share modes
  // (the native program beside Wine) answers.
  decltype(&::LockFileEx) LockFileEx;
  decltype(&::MoveFileExW) MoveFileExW;
  // The writes of a held file and of the console, which go on after a part.
  decltype(&::WriteFile) WriteFile;
  // The log's replace by handle, whose answer "not supported" the older
  // form of the call follows.
  decltype(&::SetFileInformationByHandle) SetFileInformationByHandle;
  // Every question for an entry's flags; under Wine a search of the whole
  // folder when the name is not there in its exact spelling.
  decltype(&::GetFileAttributesW) GetFileAttributesW;
};

// The system's own calls.
inline const TWin32Aufrufe EchteWin32Aufrufe = {&::CreateFileW, &::LockFileEx, &::MoveFileExW, &::WriteFile,
                                                &::SetFileInformationByHandle, &::GetFileAttributesW};

// The calls in force.
inline TWin32Aufrufe Win32Aufrufe = EchteWin32Aufrufe;
