#include "XoTestdaten.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

std::string LiesTestdaten(const std::string& name) {
  // The folder beside this source file. Under Wine the build's path names a
  // Linux folder, which is reached through drive Z:.
  std::string pfad = std::filesystem::path(__FILE__).parent_path().generic_string() + "/daten/" + name;
  for (const std::string& versuch : {pfad, "Z:" + pfad}) {
    std::ifstream datei(versuch, std::ios::binary);
    if (!datei) continue;
    std::stringstream inhalt;
    inhalt << datei.rdbuf();
    return inhalt.str();
  }
  ADD_FAILURE() << "Testdaten nicht lesbar: " << pfad;
  return {};
}
