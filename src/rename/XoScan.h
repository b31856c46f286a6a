// The folder walk: lists the entries of a folder that match the pattern of
// Indatei and hands them to the rename step, folders before files; with /V
// every folder below as well, depth first. Esc stops it.
#pragma once

#include <string_view>

#include "system/XoHilfen.h"

class TRenameLog;

// The renames go on record in log; the walk ends when the log fails.
void ScanOrdner(std::u16string_view ordner, TRenameLog& log);
void ScanOrdnerRekursiv(std::u16string_view ordner, TRenameLog& log);
// Full paths of the folders in ordner whose names match. Raises EFehler
// when the folder may not be listed or the pattern is invalid.
TStringList GetOrdnerListe(std::u16string_view ordner, std::u16string_view muster);
