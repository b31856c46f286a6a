// Reads and checks the list file into ErsetzListe.
#pragma once

// Loads Listendatei into ErsetzListe and checks it; false after a message
// (the run stops). True at once in undo mode.
bool LoadListendatei();
// Checks the raw lines in ErsetzListe and turns them into pairs of search
// string and replacement, the anchors of each search string completed in
// its replacement; false after a message.
bool CheckListendatei();
