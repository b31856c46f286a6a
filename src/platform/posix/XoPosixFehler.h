// The Win32 code of an errno value, for the console and the file system of
// the POSIX backend alike.
#pragma once

#include <cerrno>
#include <cstdint>

#include "platform/XoOder.h"

// ENOENT is a missing file here; where a path is at hand, the file system
// tells a missing folder on its way apart (PathNotFound).
inline uint32_t WinCode(int fehler) {
  switch (fehler) {
    case 0:
      return WinFehler::Ok;
    case ENOENT:
      return WinFehler::FileNotFound;
    case ENOTDIR:
      return WinFehler::PathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
      return WinFehler::AccessDenied;
    case ENAMETOOLONG:
      return WinFehler::FilenameExcedRange;
    case ENOSPC:
    case EDQUOT:
      return WinFehler::DiskFull;
    case EEXIST:
      return WinFehler::AlreadyExists;
    case EMFILE:
    case ENFILE:
      return WinFehler::TooManyOpenFiles;
    case EXDEV:
      return WinFehler::NotSameDevice;
    case ENOTEMPTY:
      return WinFehler::DirNotEmpty;
    case ELOOP:
      return WinFehler::CantResolveFilename;
    case EPIPE:
      return WinFehler::NoData;
    case ENOMEM:
      return WinFehler::NotEnoughMemory;
    case EBUSY:
    case ETXTBSY:
      return WinFehler::SharingViolation;
    case EBADF:
      return WinFehler::InvalidHandle;
    case EIO:
      return WinFehler::ReadFault;
    default:
      return WinFehler::Unbekannt;
  }
}
