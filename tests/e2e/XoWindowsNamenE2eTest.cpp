// Names and links that Windows and Linux treat differently, end to end:
// names ending in "." or " ", device names, names that are not valid UTF-8,
// links to folders, to files and to nothing. The native program keeps
// Linux's rules; the Windows program never moves another entry than the
// one listed, never a link's target and never over an existing entry.
#include <gtest/gtest.h>

#include <filesystem>

#include "XoE2e.h"

namespace fs = std::filesystem;

namespace {

class WindowsNamenE2e : public TE2e {
 protected:
  void Liste(const std::string& inhalt) const { SchreibeDatei("liste.dat", inhalt); }

  TLauf Umbenennen(const std::string& indatei, bool unterordner = false) const {
    std::vector<std::string> argumente = {WinPfad(indatei), "/L:" + WinPfad("liste.dat"), "/E:" + WinPfad("r.log")};
    if (unterordner) argumente.push_back("/V");
    TLauf lauf = Starte(argumente);
    // A rename reported as not done is a failure.
    EXPECT_EQ(lauf.ExitCode, AlsUtf8(lauf.Ausgabe).find("konnte nicht") != std::string::npos ? 1 : 0);
    return lauf;
  }

  TLauf Zurueck() const { return Starte({"/R", "/E:" + WinPfad("r.log")}); }

  static bool Zeigt(const TLauf& lauf, const std::string& text) {
    return lauf.Ausgabe.find(text) != std::string::npos;
  }
  static std::string Summe(int dateien, int ordner) {
    return "Umbenannte Dateien: " + std::to_string(dateien) + "  |  Umbenannte Ordner: " + std::to_string(ordner);
  }
  static int Fehlschlaege(const TLauf& lauf) {
    int n = 0;
    for (size_t p = 0; (p = lauf.Ausgabe.find("(Taste)...", p)) != std::string::npos; ++p) ++n;
    return n;
  }
};

// A folder "cc." beside a file "cc", a device name with and without an
// extension, a name ending in a blank. The Windows program reaches each of
// them exactly and refuses every new name that Windows would not keep as
// a file's name; natively all of them are ordinary names.
TEST_P(WindowsNamenE2e, DotSpaceAndDeviceNames) {
  LegeOrdnerAn("m/cc.");
  SchreibeDatei("m/cc", "datei cc");
  SchreibeDatei("m/sp ", "leer");
  SchreibeDatei("m/CON", "con");
  SchreibeDatei("m/nul.txt", "nul");
  SchreibeDatei("m/a.txt", "a");
  Liste("S cc\r\nE Q\r\nS sp\r\nE sq\r\nS CON\r\nE KON\r\nS nul\r\nE null\r\nS a\r\nE con\r\n");
  const TBaum vorher = Schnappschuss("m");

  TLauf lauf = Umbenennen("m\\*.*");
  std::string ausgabe = AlsUtf8(lauf.Ausgabe);
  TBaum erwartet;
  if (IstWine()) {
    // "cc." would become "Q.", "sp " "sq ", "a.txt" the device "con.txt".
    erwartet = {{"Q", "Datei: datei cc"}, {"cc./", "Ordner"},      {"sp ", "Datei: leer"},
                {"KON", "Datei: con"},    {"null.txt", "Datei: nul"}, {"a.txt", "Datei: a"}};
    EXPECT_TRUE(Zeigt(lauf, Kodiere(Summe(3, 0)))) << ausgabe;
    EXPECT_EQ(Fehlschlaege(lauf), 3) << ausgabe;
    EXPECT_TRUE(Zeigt(lauf, Kodiere("konnte nicht in \"Q.\" umbenannt werden"))) << ausgabe;
  } else {
    erwartet = {{"Q", "Datei: datei cc"}, {"Q./", "Ordner"},         {"sq ", "Datei: leer"},
                {"KON", "Datei: con"},    {"null.txt", "Datei: nul"}, {"con.txt", "Datei: a"}};
    EXPECT_TRUE(Zeigt(lauf, Summe(5, 1))) << ausgabe;
  }
  EXPECT_EQ(Schnappschuss("m"), erwartet) << ausgabe;

  TLauf undo = Zurueck();
  EXPECT_EQ(Schnappschuss("m"), vorher) << AlsUtf8(undo.Ausgabe);
}

// Names that are not valid UTF-8: Wine shows each of them as U+FFFD and
// would reach whichever it finds first, so the Windows program leaves them
// alone; the native program renames them and gives back the exact bytes.
TEST_P(WindowsNamenE2e, InvalidUtf8) {
  const std::vector<std::string> namen = {"a\xFF", "a\xC3", "a\x80", "a\xFF.txt", "a\xC3\x28"};
  for (const auto& n : namen) SchreibeDatei("m/" + n, n);
  SchreibeDatei("m/a.txt", "a");
  Liste("S a\r\nE b\r\n");
  const TBaum vorher = Schnappschuss("m");

  TLauf lauf = Umbenennen("m\\*.*");
  std::string ausgabe = AlsUtf8(lauf.Ausgabe);
  TBaum nachher = Schnappschuss("m");
  EXPECT_TRUE(nachher.count("b.txt")) << ausgabe;
  if (IstWine()) {
    EXPECT_TRUE(Zeigt(lauf, Kodiere(Summe(1, 0)))) << ausgabe;
    EXPECT_EQ(Fehlschlaege(lauf), static_cast<int>(namen.size())) << ausgabe;
    for (const auto& n : namen) EXPECT_EQ(nachher[n], "Datei: " + n) << Sichtbar(n);
  } else {
    EXPECT_TRUE(Zeigt(lauf, Summe(static_cast<int>(namen.size()) + 1, 0))) << ausgabe;
    for (const auto& n : namen) EXPECT_EQ(nachher["b" + n.substr(1)], "Datei: " + n) << Sichtbar(n);
  }

  TLauf undo = Zurueck();
  EXPECT_EQ(Schnappschuss("m"), vorher) << AlsUtf8(undo.Ausgabe);
}

// Links back into the tree (two to the top, one from below) and one out of
// it, with a pair that would rename an entry again each time it met it:
// /V enters no link, so the walk ends and renames every entry once, and
// nothing outside the tree.
TEST_P(WindowsNamenE2e, VEntersNoLink) {
  SchreibeDatei("t/m/x.txt", "1");
  SchreibeDatei("t/m/s/x.txt", "2");
  SchreibeDatei("t/draussen/x.txt", "3");
  fs::create_directory_symlink(".", Pfad("t/m/l1"));
  fs::create_directory_symlink(".", Pfad("t/m/l2"));
  fs::create_directory_symlink("..", Pfad("t/m/s/hoch"));
  fs::create_directory_symlink("../draussen", Pfad("t/m/raus"));
  Liste("S x\r\nE xy\r\n");
  const TBaum vorher = Schnappschuss("t");

  TLauf lauf = Umbenennen("t\\m\\*.*", true);
  std::string ausgabe = AlsUtf8(lauf.Ausgabe);
  TBaum erwartet = vorher;
  erwartet.erase("m/x.txt");
  erwartet.erase("m/s/x.txt");
  erwartet["m/xy.txt"] = "Datei: 1";
  erwartet["m/s/xy.txt"] = "Datei: 2";
  EXPECT_EQ(Schnappschuss("t"), erwartet) << ausgabe;
  EXPECT_TRUE(Zeigt(lauf, Kodiere(Summe(2, 0)))) << ausgabe;

  TLauf undo = Zurueck();
  EXPECT_EQ(Schnappschuss("t"), vorher) << AlsUtf8(undo.Ausgabe);
}

// A link to a file and a link to nothing. Natively a link is renamed
// itself, and a link to nothing still holds its name. Under Wine, which
// shows a link to a file as the file and would move the file, and hides a
// link to nothing and would replace it, both are refused with the rename
// step's message.
TEST_P(WindowsNamenE2e, LinkToAFileAndDanglingLink) {
  SchreibeDatei("t/anderswo/wichtig.cfg", "wichtig");
  SchreibeDatei("t/d/a.txt", "a");
  fs::create_symlink("../anderswo/wichtig.cfg", Pfad("t/d/conf"));
  fs::create_symlink("../nirgends", Pfad("t/d/b.txt"));
  Liste("S conf\r\nE kon\r\nS a\r\nE b\r\n");
  const TBaum vorher = Schnappschuss("t");

  TLauf lauf = Umbenennen("t\\d\\*.*");
  std::string ausgabe = AlsUtf8(lauf.Ausgabe);
  TBaum erwartet = vorher;
  if (!IstWine()) {
    erwartet.erase("d/conf");
    erwartet["d/kon"] = "Link -> ../anderswo/wichtig.cfg";
  }
  EXPECT_EQ(Schnappschuss("t"), erwartet) << ausgabe;
  EXPECT_TRUE(Zeigt(lauf, Kodiere(Summe(IstWine() ? 0 : 1, 0)))) << ausgabe;
  EXPECT_TRUE(Zeigt(lauf, Kodiere("konnte nicht in \"b.txt\" umbenannt werden"))) << ausgabe;

  TLauf undo = Zurueck();
  EXPECT_EQ(Schnappschuss("t"), vorher) << AlsUtf8(undo.Ausgabe);
}

XO_E2E_VARIANTEN(WindowsNamenE2e);

}  // namespace
