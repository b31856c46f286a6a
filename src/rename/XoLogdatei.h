// The rename log.
#pragma once

#include <string>
#include <string_view>

void SaveLogdatei();
// Field n (1-based) of a log line: runs of TAB and "|" separate, trimmed.
std::u16string GetLogFeld(std::u16string_view zeile, int n);
