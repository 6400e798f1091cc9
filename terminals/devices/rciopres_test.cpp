// The article families and system keys read from the workstation settings,
// and the keyboard list of a prestation.
#include "terminals/devices/cafeteria_test_support.h"
#include "terminals/devices/rciopres.h"
#include <functional>

using cafeteria_test::Poste;

// The table is read once and then kept, so a test here installs its settings before its first call
// to Instance() or to the list.
class FamillesIniTest : public ::testing::Test {
protected:
  // Keeps the messages the code would show the user, so that a test can check their number, kind
  // and text.
  RecordingUserInteraction ui;
  Poste poste;
};

// Positions are not FA numbers: with FA2 and FA3 dropped, position 2 already holds a later entry
// of the file.
TEST_F(FamillesIniTest, DroppedEntriesLeaveTheirPlaceToTheNextAndQuotesKeepCommas) {
  poste.installer(QStringLiteral("familles/VarnokeCSv2.ini"));
  const tFamilleArticleTab& t = tFamilleArticleTab::Instance();
  // FA2 (empty designation), FA3 (id 0) and the missing FA6 are dropped.
  ASSERT_EQ(t.Count(), 4);
  EXPECT_EQ(t.GetDesignation(1), U("Entrée"));
  // The comma inside the quotes belongs to the designation; the id 8 is what follows the closing
  // quote.
  EXPECT_EQ(t.GetDesignation(2), U("Boisson, chaude"));
  EXPECT_EQ(t.GetId(2), 8);
  EXPECT_EQ(t.GetDesignation(3), U("Boissons fraîches du"));  // trimmed, unquoted, 20 characters
  EXPECT_EQ(t.GetId(3), 7);
  EXPECT_EQ(t.GetDesignation(4), U("Fromage"));
  // Position 0 stands for "no family" and gives an empty text, while 5 and -1 lie outside 1..4 and
  // give "Inconnue".
  EXPECT_EQ(t.GetDesignation(0), U(""));
  EXPECT_EQ(t.GetDesignation(5), U("Inconnue"));
  EXPECT_EQ(t.GetDesignation(-1), U("Inconnue"));
  EXPECT_EQ(t.GetId(0), 0);
  EXPECT_EQ(t.GetId(5), 0);
  EXPECT_EQ(t.IndexOfId(5), 4);
  // An id that is not found gives position 0, the "no family" position, which agrees with the
  // empty designation expected for id 3 below.
  EXPECT_EQ(t.IndexOfId(2), 0);
  EXPECT_EQ(t.GetDesignationById(8), U("Boisson, chaude"));
  EXPECT_EQ(t.GetDesignationById(3), U(""));
  // Dropped entries are passed over without a message.
  EXPECT_TRUE(ui.shown.isEmpty());

  EXPECT_EQ(t.GetKeyNumber(1), 1);   // TSTARTUP=1
  // 0 and -1 must stay distinct: AddSystemKeys lists a key numbered 0 but leaves out one that
  // gives -1.
  EXPECT_EQ(t.GetKeyNumber(2), 0);   // TVALIDATION=0: listed, not placed
  EXPECT_EQ(t.GetKeyNumber(3), -1);  // TCANCEL missing
  // System key 10 is the digit 0, so digit d is key d + 10, up to key 19 for 9.
  EXPECT_EQ(t.GetKeyNumber(10), 129);
  EXPECT_EQ(t.GetKeyNumber(20), -1);  // TDEC empty
}

// A family count of 0 makes the table write the defaults and read them back, so the test checks
// both the table and the file.
TEST_F(FamillesIniTest, WithoutFamiliesTheDefaultsAreWrittenThenRead) {
  poste.installer(QString(), "[General]\r\n[Cafeteria]\r\nQuantiteFamilleArticle=0\r\n");
  const tFamilleArticleTab& t = tFamilleArticleTab::Instance();
  ASSERT_EQ(t.Count(), 10);
  EXPECT_EQ(t.GetDesignation(1), U("Entrée"));
  EXPECT_EQ(t.GetDesignation(7), U("Boisson fraîche"));
  EXPECT_EQ(t.GetId(10), 10);
  EXPECT_EQ(t.GetKeyNumber(1), 1);
  EXPECT_EQ(t.GetKeyNumber(8), 4);
  EXPECT_EQ(t.GetKeyNumber(21), 128);
  // A key the defaults leave out reads as missing (-1), not as 0, and so stays off the keyboard
  // list.
  EXPECT_EQ(t.GetKeyNumber(7), -1);  // TREFRESH is not written
  EXPECT_EQ(t.GetKeyNumber(9), -1);  // nor TSWITCHPAGE
  const QByteArray fichier = poste.contenu();
  EXPECT_TRUE(fichier.contains("QuantiteFamilleArticle=10"));
  EXPECT_TRUE(fichier.contains("FA10=\"Divers\",10"));
  EXPECT_FALSE(fichier.contains("TREFRESH"));
  EXPECT_FALSE(fichier.contains("TSWITCHPAGE"));
  EXPECT_TRUE(ui.shown.isEmpty());
}

// The family and the TSTARTUP line are valid on their own; they are there to prove that a count of
// 101 stops both from being read.
TEST_F(FamillesIniTest, AboveAHundredFamiliesNothingIsKeptAndEveryKeyIsZero) {
  poste.installer(QString(), "[Cafeteria]\r\nQuantiteFamilleArticle=101\r\nFA1=\"Plat\",2\r\nTSTARTUP=1\r\n");
  const tFamilleArticleTab& t = tFamilleArticleTab::Instance();
  EXPECT_EQ(t.Count(), 0);
  // TSTARTUP=1 is ignored, and the result is 0 rather than the -1 of a missing key.
  EXPECT_EQ(t.GetKeyNumber(1), 0);
  EXPECT_EQ(t.GetKeyNumber(23), 0);
  ASSERT_EQ(ui.shown.size(), 1);
  EXPECT_EQ(ui.shown[0].kind, U("system"));
  EXPECT_EQ(ui.shown[0].text, U("Fichier de configuration invalide"));
}

TEST_F(FamillesIniTest, DefaultsThatCannotBeWrittenLeaveNoFamily) {
  poste.installer(QString(), "[General]\r\n");
  // The settings' folder is gone: the defaults cannot be written.
  ASSERT_TRUE(QDir(poste.dossier).removeRecursively());
  // The first need comes after the folder is removed, so the table finds no family and then fails
  // to write the defaults.
  const tFamilleArticleTab& t = tFamilleArticleTab::Instance();
  EXPECT_EQ(t.Count(), 0);
  EXPECT_EQ(t.GetKeyNumber(1), 0);
  ASSERT_EQ(ui.shown.size(), 1);
  EXPECT_EQ(ui.shown[0].text, U("Fichier de configuration invalide, familles de produits Cafétéria introuvables"));
}

struct LibelleCase {
  int key;
  const char* label;
};
// GoogleTest calls this to describe a failing case; without it the struct would be printed as raw
// bytes.
void PrintTo(const LibelleCase& c, std::ostream* os) { *os << c.key; }

class SystemKeyLabelTest : public ::testing::TestWithParam<LibelleCase> {};

// The labels come from a static function, so no settings are installed here.
TEST_P(SystemKeyLabelTest, IsTheTablesOrInconnue) {
  EXPECT_EQ(tFamilleArticleTab::GetSystemKeyLabel(GetParam().key), QString::fromUtf8(GetParam().label));
}

// 0 and 24 are the values just outside 1..23; 10 and 19 are the two ends of the digits.
INSTANTIATE_TEST_SUITE_P(Table, SystemKeyLabelTest,
                         ::testing::Values(LibelleCase{1, "Initialisation"}, LibelleCase{4, "Flêche haute"},
                                           LibelleCase{5, "Flêche basse"}, LibelleCase{7, "Réaffichage"},
                                           LibelleCase{9, "Changement de page"}, LibelleCase{10, "0"},
                                           LibelleCase{19, "9"}, LibelleCase{20, "."}, LibelleCase{21, "Effacement"},
                                           LibelleCase{22, "Saisie règlement"}, LibelleCase{23, "Mot de passe"},
                                           LibelleCase{0, "Inconnue"}, LibelleCase{24, "Inconnue"},
                                           LibelleCase{-3, "Inconnue"}));

// ---------------------------------------------------------------- the list

class PrsIOTest : public FamillesIniTest {};

TEST_F(PrsIOTest, SystemKeysTheIniPlacesFormTheHeadBlockOnce) {
  poste.installer(QStringLiteral("familles/VarnokeCSv2.ini"));
  tPrsIO liste;
  // Added before the system keys on purpose: it must end at position 4, which proves that the
  // block goes in at the head and not at the end.
  liste.AddTarif(0).Label = U("Café");
  liste.AddSystemKeys();
  // TSTARTUP 1, TVALIDATION 0 (listed, not placed), T0 129; the others are
  // missing and stay off the list.
  ASSERT_EQ(liste.Count(), 4);
  // A system key k has the Id -(k + 1): key 1 gives -2, key 2 gives -3 and key 10 gives -11.
  EXPECT_EQ(liste.GetTarif(1).Id, -2);
  EXPECT_EQ(liste.GetTarif(1).Label, U("Initialisation"));
  EXPECT_EQ(liste.GetTarif(1).Key, U("1"));
  EXPECT_EQ(liste.GetTarif(2).Id, -3);
  EXPECT_EQ(liste.GetTarif(2).Key, U("0"));
  EXPECT_EQ(liste.GetTarif(3).Id, -11);
  EXPECT_EQ(liste.GetTarif(3).Label, U("0"));
  EXPECT_EQ(liste.GetTarif(3).Key, U("129"));
  EXPECT_EQ(liste.GetTarif(4).Label, U("Café"));
  EXPECT_EQ(liste.GetTarif(1).FamilyId, 0);

  // A second call finds the keys already at the head, so the count stays at three system keys and
  // one article.
  liste.AddSystemKeys();
  EXPECT_EQ(liste.Count(), 4);
}

TEST_F(PrsIOTest, WithTheDefaultsRefreshAndPageSwitchAreNotOffered) {
  poste.installer(QString(), "[General]\r\n");
  tPrsIO liste;
  liste.AddSystemKeys();
  // 23 system keys less the two the defaults leave out; the last one is key 23, whose Id is -24.
  ASSERT_EQ(liste.Count(), 21);
  EXPECT_EQ(liste.GetTarif(1).Id, -2);
  EXPECT_EQ(liste.GetTarif(21).Id, -24);
  EXPECT_EQ(liste.GetTarif(21).Label, U("Mot de passe"));
  for (int i = 1; i <= liste.Count(); ++i) {
    EXPECT_NE(liste.GetTarif(i).Label, U("Réaffichage"));
    EXPECT_NE(liste.GetTarif(i).Label, U("Changement de page"));
    if (i > 1) {
      // Ids fall as key numbers rise, so a strictly smaller Id also shows that no key appears
      // twice.
      EXPECT_LT(liste.GetTarif(i).Id, liste.GetTarif(i - 1).Id);  // in the order of their numbers
    }
  }
}

TEST_F(PrsIOTest, ARemovedEntryIsReusedResetAndRunningNumbersGoOn) {
  poste.installer(QStringLiteral("familles/VarnokeCSv2.ini"));
  tPrsIO liste;
  liste.AddTarif(0).Label = U("A");
  // The reference stays usable while the list changes, because the list holds its entries through
  // pointers and moves only those.
  tTarifs& b = liste.AddTarif(0);
  b.Label = U("B");
  b.Price = U("2,00");
  b.FamilyId = 7;
  b.Key = U("20");
  // An explicit id uses up a running number too: A takes 1, B takes 2, this one takes 500 while
  // the counter reaches 3, so the next automatic Id is 4.
  liste.AddTarif(500).Label = U("C");
  EXPECT_EQ(liste.GetTarif(3).Id, 500);
  EXPECT_EQ(liste.GetTarif(2).Id, 2);

  liste.RemoveTarif(2);
  ASSERT_EQ(liste.Count(), 2);
  EXPECT_EQ(liste.GetTarif(2).Label, U("C"));
  tTarifs& reprise = liste.AddTarif(0);
  EXPECT_EQ(&reprise, &b);  // the stored entry, reset
  EXPECT_EQ(reprise.Id, 4);
  EXPECT_TRUE(reprise.Label.isEmpty());
  EXPECT_TRUE(reprise.Price.isEmpty());
  EXPECT_TRUE(reprise.Key.isEmpty());
  EXPECT_EQ(reprise.FamilyId, 0);

  // Clear also restarts the numbering, so the next automatic Id is 1 and not 5.
  liste.Clear();
  EXPECT_EQ(liste.Count(), 0);
  EXPECT_EQ(liste.AddTarif(0).Id, 1);
}

TEST_F(PrsIOTest, InsertingPlacesAnEntryAndMovesTheLaterOnesDown) {
  poste.installer(QStringLiteral("familles/VarnokeCSv2.ini"));
  tPrsIO liste;
  // Storage grows by five, so the sixth entry forces a second growth.
  for (int i = 0; i < 6; ++i) liste.AddTarif(0);  // past the first five stored entries
  // Count() + 1, here 7, is the last position allowed and amounts to an append.
  liste.InsertTarif(liste.Count() + 1).Label = U("fin");
  liste.InsertTarif(1).Label = U("tête");
  ASSERT_EQ(liste.Count(), 8);
  EXPECT_EQ(liste.GetTarif(1).Label, U("tête"));
  // An inserted entry is only reset: it takes no running number and keeps the Id 0.
  EXPECT_EQ(liste.GetTarif(1).Id, 0);
  EXPECT_EQ(liste.GetTarif(2).Id, 1);
  // The insertion at the head moves Ids 1..6 from positions 1..6 to 2..7, and "fin" from 7 to 8.
  EXPECT_EQ(liste.GetTarif(7).Id, 6);
  EXPECT_EQ(liste.GetTarif(8).Label, U("fin"));
}

// One call with a bad index and the text it must raise. The name becomes part of the test's name,
// so it may hold only letters, digits and underscores.
struct IndexCase {
  const char* name;
  std::function<void(tPrsIO&)> op;
  const char* message;
};
void PrintTo(const IndexCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds the parameter alone; TestWithParam would bring in a second
// ::testing::Test base beside the fixture's.
class PrsIOIndexTest : public PrsIOTest, public ::testing::WithParamInterface<IndexCase> {};

TEST_P(PrsIOIndexTest, RaisesItsText) {
  poste.installer(QStringLiteral("familles/VarnokeCSv2.ini"));
  tPrsIO liste;
  liste.AddTarif(0);
  liste.AddTarif(0);
  try {
    GetParam().op(liste);
    // Reached when the call raises nothing. An error of another type is not caught below and fails
    // the test as well.
    FAIL() << "no error";
  } catch (const rciopres::EInvalidIndex& e) {
    EXPECT_EQ(e.message(), QString::fromUtf8(GetParam().message));
  }
  // A refused index must leave the two entries in place.
  EXPECT_EQ(liste.Count(), 2);
}

// With two entries, 3 is already out of range for GetTarif and RemoveTarif, but InsertTarif still
// takes it as an append, so its first bad position is 4.
INSTANTIATE_TEST_SUITE_P(
    Bornes, PrsIOIndexTest,
    ::testing::Values(IndexCase{"GetTarif0", [](tPrsIO& l) { l.GetTarif(0); }, "Index de tarif hors limite"},
                      IndexCase{"GetTarifApres", [](tPrsIO& l) { l.GetTarif(3); }, "Index de tarif hors limite"},
                      IndexCase{"RemoveTarifApres", [](tPrsIO& l) { l.RemoveTarif(3); },
                                "RemoveTarif : Index de tarif hors limite!"},
                      IndexCase{"RemoveTarif0", [](tPrsIO& l) { l.RemoveTarif(0); },
                                "RemoveTarif : Index de tarif hors limite!"},
                      IndexCase{"InsertTarifApres", [](tPrsIO& l) { l.InsertTarif(4); },
                                "InsertTarif : Index de tarif hors limite!"}),
    [](const auto& info) { return std::string(info.param.name); });
