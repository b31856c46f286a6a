// The files of tests/daten, read as bytes.
#pragma once

#include <string>

// The bytes of tests/daten/<name>; fails the test when it cannot be read.
std::string LiesTestdaten(const std::string& name);
