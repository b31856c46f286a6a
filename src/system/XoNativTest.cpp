#include "system/XoNativ.h"

#include <gtest/gtest.h>

#include "XoFakeSystem.h"
#include "XoTestHilfen.h"

namespace {
TUmgebung Anna() {
  TUmgebung u;
  u.Nativ = true;
  u.Wurzel = u"Z:";
  u.Heim = u"Z:\\home\\anna";
  u.Konfig = u"Z:\\home\\anna\\.config";
  u.Zustand = u"Z:\\home\\anna\\.local\\state";
  return u;
}

TEST(Nativ, ArgumentsInTheHostsFormComeInTheWindowsView) {
  struct {
    std::u16string Argument, Erwartet;
  } faelle[] = {
      // paths: absolute, relative, "./", "~/"
      {u"/home/anna/Musik/*.mp3", u"Z:\\home\\anna\\Musik\\*.mp3"},
      {u"Musik/*.mp3", u"Musik\\*.mp3"},
      {u"./*.mp3", u".\\*.mp3"},
      {u"../a/b", u"..\\a\\b"},
      {u"~/Musik/*.mp3", u"Z:\\home\\anna\\Musik\\*.mp3"},
      {u"/*.mp3", u"Z:\\*.mp3"},        // "*" is no letter
      {u"/.versteckt", u"Z:\\.versteckt"},
      {u"/tmp/", u"Z:\\tmp\\"},         // a further "/": no switch
      {u"/g/v", u"Z:\\g\\v"},
      // switches: no further "/", or ":" third with the rest as a path
      {u"/V", u"/V"},
      {u"/home", u"/home"},             // a switch, reported as unknown
      {u"/L:../liste.dat", u"/L:..\\liste.dat"},
      {u"/E:~/prot.log", u"/E:Z:\\home\\anna\\prot.log"},
      {u"/E:/var/x.log", u"/E:Z:\\var\\x.log"},
      {u"/L:liste.dat", u"/L:liste.dat"},
      {u"/?", u"/?"},
      {u"/\u00e4", u"/\u00e4"},
      {u"/", u"/"},                      // a lone "/" keeps its meaning
      // what holds no "/" stays, backslash paths too
      {u"*.mp3", u"*.mp3"},
      {u"Musik\\*.mp3", u"Musik\\*.mp3"},
      {u"Z:\\home\\*.txt", u"Z:\\home\\*.txt"},
      {u"~", u"~"},
      {u"--help", u"--help"},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(U16ToUtf8(f.Argument));
    EXPECT_EQ(U16ToUtf8(NativesArgument(f.Argument, Anna())), U16ToUtf8(f.Erwartet));
  }
}

TEST(Nativ, PathsAsTheUserWritesThem) {
  struct {
    std::u16string Pfad, Erwartet;
  } faelle[] = {
      {u"Z:\\home\\anna\\.config\\umbenenner", u"~/.config/umbenenner"},
      {u"Z:\\home\\anna", u"~"},
      {u"Z:\\home\\annabell\\x", u"/home/annabell/x"},  // not below the home folder
      {u"Z:\\var\\lib", u"/var/lib"},
      {u"Z:\\", u"/"},
      {u"C:\\Bin", u"C:\\Bin"},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(U16ToUtf8(f.Pfad));
    EXPECT_EQ(U16ToUtf8(NativerPfad(f.Pfad, Anna())), U16ToUtf8(f.Erwartet));
  }
}

// The process of a native program in /usr/bin or a portable copy.
class TNativProzess : public TFakeProzess {
 public:
  TUmgebung GetUmgebung() override { return Umgebung; }
  TUmgebung Umgebung = Anna();
};

TEST(Nativ, DefaultsLieInTheUsersFoldersUnlessAListLiesBesideTheProgram) {
  TFakeSystem fs;
  TNativProzess prozess;
  prozess.ProgrammPfad = u"Z:\\usr\\bin\\umbenenner";
  fs.Ordner(u"Z:\\usr\\bin");
  TVorgaben v = GetVorgaben(fs);
  EXPECT_EQ(U16ToUtf8(v.Listendatei), "Z:\\home\\anna\\.config\\umbenenner\\umbenenner.dat");
  EXPECT_EQ(U16ToUtf8(v.Logdatei), "Z:\\home\\anna\\.local\\state\\umbenenner\\umbenenner.log");
  EXPECT_EQ(U16ToUtf8(v.ListenOrdner), "~/.config/umbenenner");
  EXPECT_EQ(U16ToUtf8(v.LogOrdner), "~/.local/state/umbenenner");

  // A portable copy: the list beside the program keeps both files there.
  fs.Datei(u"Z:\\usr\\bin\\umbenenner.dat", "S a\r\nE b\r\n");
  v = GetVorgaben(fs);
  EXPECT_EQ(U16ToUtf8(v.Listendatei), "Z:\\usr\\bin\\umbenenner.dat");
  EXPECT_EQ(U16ToUtf8(v.Logdatei), "Z:\\usr\\bin\\umbenenner.log");
  EXPECT_TRUE(v.ListenOrdner.empty());
  EXPECT_TRUE(v.LogOrdner.empty());

  // Windows' rules: beside the program, list or not.
  prozess.Umgebung = {};
  prozess.ProgrammPfad = u"C:\\Bin\\tool.exe";
  v = GetVorgaben(fs);
  EXPECT_EQ(U16ToUtf8(v.Listendatei), "C:\\Bin\\tool.dat");
  EXPECT_EQ(U16ToUtf8(v.Logdatei), "C:\\Bin\\tool.log");
  EXPECT_TRUE(v.LogOrdner.empty());
}
}  // namespace
