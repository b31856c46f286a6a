// Reads and checks the list file.
#pragma once

#include <string_view>

#include "system/XoHilfen.h"

class TDateiSystem;

// Loads the list file into ersetzListe and checks it; false after a message
// (the run stops).
bool LoadListendatei(TDateiSystem& fs, std::u16string_view listendatei, TStringList& ersetzListe);
// Checks the raw lines of the list file in liste and turns them into pairs
// of search string and replacement, the anchors of each search string
// completed in its replacement; false after a message naming listendatei.
bool CheckListendatei(TStringList& liste, std::u16string_view listendatei);
