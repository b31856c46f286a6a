// Reads and checks the list file into ErsetzListe.
#pragma once

bool LoadListendatei();
bool CheckListendatei();
