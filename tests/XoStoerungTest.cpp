// The fault wrapper itself: every kind fails its own operation and no
// other, a failed call never reaches the system below, and the faults of a
// held file follow it to where its Ersetze put it.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "XoFakeSystem.h"
#include "XoStoerung.h"

namespace {

// A console that answers every call and counts them.
class TZaehlKonsole : public TKonsolenSystem {
 public:
  int Erreicht = 0;
  TOder<TKonsolenInfo> GetKonsolenInfo() override {
    // Each override here answers with success, so an error code that a test gets over this console
    // was put in by the wrapper.
    ++Erreicht;
    return TKonsolenInfo{};
  }
  TOder<uint32_t> GetKonsolenModus(TKanal) override {
    ++Erreicht;
    return 0u;
  }
  TErgebnis SetKonsolenModus(TKanal, uint32_t) override {
    ++Erreicht;
    return {};
  }
  TErgebnis WriteAusgabe(std::u16string_view) override {
    ++Erreicht;
    return {};
  }
  TOder<uint32_t> GetEreignisAnzahl() override {
    ++Erreicht;
    return 1u;
  }
  TOder<TEingabeEreignis> ReadEreignis() override {
    ++Erreicht;
    return TTestKonsole::TasteUnten(u'j');
  }
  void Beep() override { ++Erreicht; }
};

const std::u16string Datei = u"C:\\M\\a.txt";
const std::u16string Seite = u"C:\\M\\r.log.neu";
const std::u16string Log = u"C:\\M\\r.log";

// The wrapper over a fake with a file, a file open for reading and a held
// side file.
struct TUmgebung {
  // The file is put straight into the fake, but both open files are fetched through S, so that
  // their later calls pass the wrapper too. These two calls already count there, one for Lesen and
  // one for Anlegen.
  TUmgebung() {
    Fs.Datei(Datei, "abc");
    auto leser = S.OpenLeseDatei(Datei);
    auto halter = S.CreateDateiExklusiv(Seite, "");
    EXPECT_TRUE(leser && halter);
    if (leser) Leser = std::move(*leser);
    if (halter) Halter = std::move(*halter);
  }
  // The order of the members matters: S is built from Fs and Konsole, so both must come before it.
  // Leser and Halter came from S and stand last, so they are destroyed first, while S and the
  // fakes still live.
  TZaehlKonsole Konsole;
  TFakeSystem Fs;
  TStoerung S{Fs, Konsole};
  std::unique_ptr<TLeseDatei> Leser;
  std::unique_ptr<THalteDatei> Halter;
};

// Also the bound for casting an index back to a kind, so the kinds must run from 0 without gaps,
// with Anzahl_ last.
constexpr size_t AnzahlArten = static_cast<size_t>(TStoerArt::Anzahl_);
// What CanOpen's false stands for below.
constexpr uint32_t Falsch = ~0u;

struct TFall {
  TStoerArt Art;
  // The operation's error code, 0 on success.
  std::function<uint32_t(TUmgebung&)> Aufruf;
};

// Brings results of different value types down to one number, so that all operations fit the one
// signature of TFall::Aufruf.
template <typename T>
uint32_t Code(const TOder<T>& o) {
  return o.Fehler();
}

const std::vector<TFall>& Faelle() {
  using A = TStoerArt;
  // Each kind needs a case whose call succeeds on a fresh TUmgebung when no fault is set. Teil and
  // the cases from Lies to Schliesse use u.Leser and u.Halter without a null check and rely on the
  // constructor having got both.
  static const std::vector<TFall> faelle = {
      {A::FullPath, [](TUmgebung& u) { return Code(u.S.GetFullPath(Datei)); }},
      {A::AttributLesen, [](TUmgebung& u) { return Code(u.S.GetAttribute(Datei, true)); }},
      {A::AttributSetzen, [](TUmgebung& u) { return Code(u.S.SetAttribute(Datei, faArchive)); }},
      {A::CanOpen, [](TUmgebung& u) { return u.S.CanOpen(Datei) ? 0 : Falsch; }},
      {A::Liste, [](TUmgebung& u) { return Code(u.S.ListEintraege(u"C:\\M\\*", [](const TVerzeichnisEintrag&) {})); }},
      {A::Move, [](TUmgebung& u) { return Code(u.S.MoveEintrag(Datei, u"C:\\M\\b.txt")); }},
      {A::Delete, [](TUmgebung& u) { return Code(u.S.DeleteDatei(Datei)); }},
      {A::LaufwerkGroesse, [](TUmgebung& u) { return Code(u.S.GetLaufwerkGroesse(u"C:\\")); }},
      {A::Lesen, [](TUmgebung& u) { return Code(u.S.OpenLeseDatei(Datei)); }},
      {A::Exklusiv, [](TUmgebung& u) { return Code(u.S.OpenDateiExklusiv(Datei)); }},
      {A::Anlegen, [](TUmgebung& u) { return Code(u.S.CreateDateiExklusiv(u"C:\\M\\x.neu", "x")); }},
      {A::Gehalten, [](TUmgebung& u) { return Code(u.S.IsDateiGehalten(Seite)); }},
      {A::Identitaet, [](TUmgebung& u) { return Code(u.S.GetIdentitaet(Datei, false)); }},
      {A::Teil,
       [](TUmgebung& u) {
         std::string bytes;
         return Code(u.Leser->Lies(0, 2, bytes));
       }},
      {A::Lies, [](TUmgebung& u) { return Code(u.Halter->Lies(100)); }},
      {A::Write, [](TUmgebung& u) { return Code(u.Halter->Write("x")); }},
      {A::Truncate, [](TUmgebung& u) { return Code(u.Halter->Truncate(0)); }},
      {A::Ersetze, [](TUmgebung& u) { return Code(u.Halter->Ersetze(Log)); }},
      {A::Loesche, [](TUmgebung& u) { return Code(u.Halter->Loesche()); }},
      {A::Schliesse, [](TUmgebung& u) { return Code(u.Halter->Schliesse()); }},
      {A::Ausgabe, [](TUmgebung& u) { return Code(u.S.WriteAusgabe(u"x")); }},
      {A::KonsolenInfo, [](TUmgebung& u) { return Code(u.S.GetKonsolenInfo()); }},
      {A::ModusLesen, [](TUmgebung& u) { return Code(u.S.GetKonsolenModus(TKanal::Eingabe)); }},
      {A::ModusSetzen, [](TUmgebung& u) { return Code(u.S.SetKonsolenModus(TKanal::Eingabe, 0)); }},
      {A::EreignisAnzahl, [](TUmgebung& u) { return Code(u.S.GetEreignisAnzahl()); }},
      {A::Ereignis, [](TUmgebung& u) { return Code(u.S.ReadEreignis()); }},
  };
  return faelle;
}

// Takes the counts of all kinds at once, so that a call which also raised another kind's count
// shows up in the comparison.
std::array<int, AnzahlArten> Zaehlungen(const TStoerung& s) {
  std::array<int, AnzahlArten> z{};
  for (size_t i = 0; i < AnzahlArten; ++i) z[i] = s.Aufrufe(static_cast<TStoerArt>(i));
  return z;
}

TEST(StoerArten, EachKindFailsItsOwnOperationWithoutReachingTheSystemBelow) {
  std::set<TStoerArt> arten;
  for (const auto& f : Faelle()) arten.insert(f.Art);
  // The set drops duplicates, so its size is the number of different kinds covered. A kind added
  // to the enum without an entry in Faelle() stops the test here.
  ASSERT_EQ(arten.size(), AnzahlArten) << "a kind without a case here";
  for (const auto& f : Faelle()) {
    SCOPED_TRACE("Art " + std::to_string(static_cast<int>(f.Art)));
    // Made anew for each kind, because calls such as Delete or Ersetze change the files. The fault
    // is set relative to the count so far: for Lesen the constructor has made call 1, so call 2 is
    // the one to fail.
    TUmgebung u;
    // Once failed, then through to the system below.
    u.S.Einmal(f.Art, u.S.Aufrufe(f.Art) + 1);
    // The failing round must come first. It leaves the system below untouched, so the same call
    // can then succeed: Move, for one, still finds a.txt in the second round.
    for (bool scheitert : {true, false}) {
      SCOPED_TRACE(scheitert ? "gestoert" : "durch");
      auto zaehlungen = Zaehlungen(u.S);
      // A copy, not a reference, so that it keeps the state before the call.
      const auto unten = u.Fs.Aufrufe;
      const int konsole = u.Konsole.Erreicht, injiziert = u.S.Injiziert;
      const uint32_t code = f.Aufruf(u);
      if (scheitert) {
        // CanOpen answers only yes or no and carries no code, so its failure shows as Falsch
        // instead of the kind's StoerCode.
        EXPECT_EQ(code, f.Art == TStoerArt::CanOpen ? Falsch : StoerCode(f.Art));
        EXPECT_NE(code, 0u);
        EXPECT_TRUE(u.Fs.Aufrufe == unten);
        EXPECT_EQ(u.Konsole.Erreicht, konsole);
      } else {
        EXPECT_EQ(code, 0u);
        // An operation belongs to the file system or to the console, so it is enough that one of
        // the two was reached.
        EXPECT_TRUE(!(u.Fs.Aufrufe == unten) || u.Konsole.Erreicht > konsole);
      }
      EXPECT_EQ(u.S.Injiziert, injiziert + (scheitert ? 1 : 0));
      // The wrapper counts a failed call as well as one that goes through, so the expected count
      // rises by one in both rounds.
      ++zaehlungen[static_cast<size_t>(f.Art)];
      EXPECT_EQ(Zaehlungen(u.S), zaehlungen) << "only the kind's own count goes up";
    }
  }
}

// A held file is matched on its path, which is its target once Ersetze has
// put it there; a removal that fails leaves the side file where it was.
TEST(StoerArten, FaultsOfAHeldFileFollowItsPath) {
  TZaehlKonsole konsole;
  TFakeSystem fs;
  TStoerung s(fs, konsole);
  fs.Ordner(u"C:\\M");
  // The two faults sit on different paths, so one held file meets them in turn: at Seite its Write
  // passes and its Loesche fails, and at Log it is the other way round.
  s.AufPfad(TStoerArt::Write, Log);
  s.AufPfad(TStoerArt::Loesche, Seite);
  {
    auto halter = s.CreateDateiExklusiv(Seite, "");
    ASSERT_TRUE(halter);
    EXPECT_TRUE((*halter)->Write("a"));
    EXPECT_EQ((*halter)->Loesche().Fehler(), StoerCode(TStoerArt::Loesche));
    // The refused removal left both the file and the byte written before it.
    EXPECT_EQ(fs.Inhalt(Seite), "a");
    EXPECT_TRUE((*halter)->Ersetze(Log));
    EXPECT_EQ((*halter)->Write("b").Fehler(), StoerCode(TStoerArt::Write));
    EXPECT_TRUE((*halter)->Loesche()) << "the side file's path is the log's now";
    EXPECT_FALSE(fs.Existiert(Log));
  }
  {
    // Ersetze has moved the first file away from Seite, so the name is free again. This time the
    // holder goes out of scope after the failed removal, and the file must outlast it.
    auto halter = s.CreateDateiExklusiv(Seite, "");
    ASSERT_TRUE(halter);
    EXPECT_EQ((*halter)->Loesche().Fehler(), StoerCode(TStoerArt::Loesche));
  }
  EXPECT_TRUE(fs.Existiert(Seite));
  EXPECT_FALSE(*s.IsDateiGehalten(Seite)) << "held no more once its holder has gone";
  // Loesche on Seite, Write on Log, then Loesche on Seite again: a fault set by path is not used
  // up by its first hit.
  EXPECT_EQ(s.Injiziert, 3);
}

}  // namespace
