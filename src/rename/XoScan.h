// The folder walk: lists the entries of a folder that match the pattern of
// Indatei and hands them to the rename step, folders before files; with /V
// every folder below as well, depth first. Esc stops it.
#pragma once

#include <string_view>

struct TRenameLauf;

// ordner: a full folder path ending in "\". The renames go on record in the
// run's log; the walk ends when the log fails.
void ScanOrdner(TRenameLauf& lauf, std::u16string_view ordner);
void ScanOrdnerRekursiv(TRenameLauf& lauf, std::u16string_view ordner);
