// The card registration: the serial reader's buffer, the keyboard readers'
// transformations, the binding with its re-binding question, the CSV import
// and the BADGE2 mode, on the school's cards.
#include "terminals/badges/enregistrement_cartes.h"
#include "foundation/common/constants.h"
#include "platform/base/errors.h"
#include "platform/serial/pty_peer.h"
#include "platform/serial/serial_port.h"
#include "platform/testing/school_cartes.h"
#include "platform/testing/wait.h"
#include "terminals/badges/badges_test_support.h"
#include "terminals/badges/lecteur_serie_cartes.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace {

namespace C = Ecole::Cartes;

// Loads the school's cards on top of the base fixture's database before each test. The tests count
// on its bindings, such as card 0A00831019 on badge 83101, and on its BADGE2 rows.
class CartesTest : public BadgesTest {
protected:
  void SetUp() override {
    BadgesTest::SetUp();
    C::Ajouter(*db);
  }
  // "badge=card" rows of the table holding the card, in badge order.
  QStringList lignesCarte(const QString& carte, const QString& table = U("BADGE")) {
    // The card goes into the statement as it stands, so a caller looking for a card with a quote
    // must double it, as the NEUF'' lookup does.
    return colonne(U("select BADGE || '=' || BADGE_NUM from %1 where BADGE_NUM = '%2' order by BADGE").arg(table, carte));
  }
};

// ---------------------------------------------------------------- readers

TEST(LectureCarte, AReaderSendingTheCardInTwoChunksIsLookedUpOnceWithTheWholeText) {
  TLectureCarte l;
  // Longueur is a threshold and not a cut: six characters stay below 8 and are held, while the ten
  // reached with the second chunk are handed on whole.
  l.Longueur = 8;
  EXPECT_FALSE(l.Recevoir(U("0A00\r\n83")).has_value()) << "six characters once CR LF are dropped";
  EXPECT_EQ(l.Tampon(), U("0A0083"));
  const auto carte = l.Recevoir(U("1019"));
  ASSERT_TRUE(carte.has_value());
  EXPECT_EQ(*carte, U("0A00831019"));
  EXPECT_TRUE(l.Tampon().isEmpty()) << "emptied once handed on";
  // The count starts again from nothing: these two characters are not added to the card already
  // returned.
  EXPECT_FALSE(l.Recevoir(U("12")).has_value());
}

TEST(LectureCarte, TheShortBadgeIsCharactersSixToNine) {
  // Positions count from one: in 0A00831019 the sixth to ninth characters are 3, 1, 0 and 1.
  EXPECT_EQ(TLectureCarte::BadgeCourt(U("0A00831019")), U("3101"));
  // Five characters have no sixth, so the result is empty and no error is raised. With six, the
  // one character available is returned.
  EXPECT_EQ(TLectureCarte::BadgeCourt(U("0A008")), QString());
  EXPECT_EQ(TLectureCarte::BadgeCourt(U("0A0083")), U("3"));
}

// One row of the table below: the reader chosen, the text typed and the text wanted. A null
// attendu turns the row into a refusal.
struct CasUSB {
  const char* nom;
  int item;
  const char* texte;
  const char* attendu;  // nullptr: raises
};
// GoogleTest finds this by argument lookup and prints the case's name in place of the bytes of the
// struct.
void PrintTo(const CasUSB& c, std::ostream* os) { *os << c.nom; }
class TransformationUSB : public ::testing::TestWithParam<CasUSB> {};

TEST_P(TransformationUSB, TheReaderChoiceTransformsTheTypedText) {
  const CasUSB& c = GetParam();
  // The null is tested before U() is applied to attendu, so the refusal rows never convert a null
  // pointer.
  if (!c.attendu) {
    EXPECT_THROW(TransformerLectureUSB(c.item, U(c.texte)), Error);
    return;
  }
  EXPECT_EQ(TransformerLectureUSB(c.item, U(c.texte)), U(c.attendu));
}

// Inversion works on pairs of digits: 00 19 C3 A2 becomes A2 C3 19 00. Its decimal value,
// 2730694912, is above the largest signed 32-bit integer, so the conversion needs a wider type.
// With FF0019C3A2 the last eight digits are taken before the inversion; inverting first would give
// another number.
INSTANTIATE_TEST_SUITE_P(
    Cas, TransformationUSB,
    ::testing::Values(
        // A2C31900 = 2730694912
        CasUSB{"InvertedHexToDecimal", 1, "0019C3A2", "2730694912"},
        CasUSB{"InvertedHexKeepsTheLastEight", 1, "FF0019C3A2", "2730694912"},
        // 000019C3A2 = 1688482
        CasUSB{"HexToDecimalOfTheTenFilled", 2, "0019C3A2", "1688482"},
        CasUSB{"InvertedHexKept", 3, "0019C3A2", "A2C31900"},
        CasUSB{"NoTransformationFillsToTen", 4, "0019C3A2", "000019C3A2"},
        CasUSB{"NoUsbReaderRefuses", 0, "0019C3A2", nullptr},
        CasUSB{"NotHexadecimalRefuses", 1, "0019C3G2", nullptr}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST(TransformationUSB, NoUsbReaderSaysSo) {
  try {
    TransformerLectureUSB(0, U("1234"));
    FAIL();
  } catch (const Error& e) {
    // The text is compared exactly, since the table's refusal rows check only that an Error is
    // raised.
    EXPECT_EQ(e.message(), U("Pas de lecteur USB"));
  }
}

TEST(TransformationUSB, TheValueDialogsConvertBothWays) {
  // ABCD is 10 x 4096 + 11 x 256 + 12 x 16 + 13 = 43981.
  EXPECT_EQ(DecimalVersHexa(U("43981")), U("ABCD"));
  EXPECT_EQ(HexaVersDecimal(U("ABCD")), U("43981"));
  // X is a digit in neither base. The whole text is refused, and the 12 in front of it is not
  // converted on its own.
  EXPECT_THROW(DecimalVersHexa(U("12X")), Error);
  EXPECT_THROW(HexaVersDecimal(U("12X")), Error);
}

struct CasBauds {
  int reglage;
  int bauds;
};
class BaudsLecteur : public ::testing::TestWithParam<CasBauds> {};
// Whatever the setting, the reader ends up at one of two speeds.
TEST_P(BaudsLecteur, NineThousandSixHundredOrLessElseNineteenThousandTwoHundred) {
  EXPECT_EQ(TLecteurSerieCartes::Bauds(GetParam().reglage), GetParam().bauds);
}
// 9600 and 9601 stand on either side of the boundary. 1200 is raised to 9600 and 115200 is brought
// down to 19200.
INSTANTIATE_TEST_SUITE_P(Cas, BaudsLecteur,
                         ::testing::Values(CasBauds{1200, 9600}, CasBauds{9600, 9600}, CasBauds{9601, 19200},
                                           CasBauds{19200, 19200}, CasBauds{115200, 19200}));

// ---------------------------------------------------------------- the serial reader on a line

TEST(LecteurSerieCartes, TheReaderOnAPseudoTerminalIsLookedUpOnceTheLengthIsReached) {
  // The test writes on one end of the pseudo terminal and the reader opens the other by its path,
  // so no device is needed. These locals are declared before the reader because its callbacks hold
  // references to them: they are destroyed after it.
  PtyPeer pair;
  TLectureCarte lecture;
  lecture.Longueur = 8;
  QStringList recherches;
  int port = 0;
  TLecteurSerieCartes lecteur(
      [&](const QString& morceau) {
        // The reader passes on raw chunks. Recevoir decides when they make a card, so a search is
        // recorded only when it returns one.
        if (auto carte = lecture.Recevoir(morceau)) recherches << *carte;
      },
      [&](int n) {
        // Keeps the number the reader asks for, to show that Connecter hands its port on unchanged
        // to the function creating the port.
        port = n;
        return CreerPortSerie(pair.Chemin());
      });
  ASSERT_TRUE(lecteur.Connecter(3, 19200));
  EXPECT_EQ(port, 3);
  // The label is made from the port number, not from the path of the pseudo terminal.
  EXPECT_EQ(lecteur.Etat(), U("Lecteur de badge connecté sur port COM3"));
  pair.Ecrire("0A0083");
  // Waits for the first chunk to be in the buffer before the second is written; otherwise both
  // could arrive in one read and the test would no longer cover a card in two pieces.
  ASSERT_TRUE(WaitUntil([&] { return lecture.Tampon().size() == 6; }));
  EXPECT_TRUE(recherches.isEmpty());
  pair.Ecrire("1019\r\n");
  // The card's ten characters trigger the search; the CR LF behind them is dropped and adds
  // nothing to the recorded text.
  ASSERT_TRUE(WaitUntil([&] { return recherches.size() == 1; }));
  EXPECT_EQ(recherches, QStringList{U("0A00831019")});
  // Connecting again disconnects.
  EXPECT_FALSE(lecteur.Basculer(3, 19200));
  // Basculer returned the new state, false, and the status text is emptied along with the
  // connection.
  EXPECT_FALSE(lecteur.Connecte());
  EXPECT_TRUE(lecteur.Etat().isEmpty());
}

TEST(LecteurSerieCartes, APortThatCannotBeOpenedLeavesTheReaderDisconnectedSilently) {
  // The device path does not exist, so the opening fails. The caller learns it from the false
  // returned, with no exception and no status text.
  TLecteurSerieCartes lecteur([](const QString&) {}, [](int) { return CreerPortSerie(U("/dev/nexistepas-cartes")); });
  EXPECT_FALSE(lecteur.Connecter(4, 9600));
  EXPECT_FALSE(lecteur.Connecte());
  EXPECT_TRUE(lecteur.Etat().isEmpty());
  EXPECT_FALSE(lecteur.Connecter(0, 9600)) << "port 0 is none";
}

// ---------------------------------------------------------------- binding

TEST_F(CartesTest, ACardOfAnotherBadgeIsReboundOnlyWhenConfirmed) {
  TCartesBadges cartes;
  // The bindings are loaded before the first lookup, as in the other tests of this class.
  cartes.Charger();
  EXPECT_EQ(cartes.BadgeDeCarte(U(C::Carte83101)), 83101);
  QStringList questions;
  // Lier puts its question through the callback and goes by the answer: on false it returns false
  // and leaves the table as it was.
  EXPECT_FALSE(cartes.Lier(U(C::Carte83101), U("83102"), [&](const QString& q) {
    questions << q;
    return false;
  }));
  EXPECT_EQ(questions, QStringList{U("Cette carte est déjà affecté au badge 83101. Confirmer sa nouvelle affectation ? ")});
  EXPECT_EQ(lignesCarte(U(C::Carte83101)), QStringList{U("83101=0A00831019")}) << "no: nothing saved";

  EXPECT_TRUE(cartes.Lier(U(C::Carte83101), U("83102"), [](const QString&) { return true; }));
  EXPECT_EQ(lignesCarte(U(C::Carte83101)), QStringList{U("83102=0A00831019")});
  // One row for the two badges together: the card has moved, and badge 83101 keeps no empty row
  // behind.
  EXPECT_EQ(entier(U("select count(*) from BADGE where BADGE in (83101, 83102)")), 1);
  // Asked of the same object without another Charger: a successful binding is visible to its
  // lookups at once.
  EXPECT_EQ(cartes.CarteDuBadge(83102), U(C::Carte83101));
}

TEST_F(CartesTest, TheBadgesOwnRowIsEditedAndAQuoteInTheCardIsKept) {
  TCartesBadges cartes;
  cartes.Charger();
  int questions = 0;
  // The comma expression counts the question, then answers yes, so an unexpected question shows up
  // in the count and does not stop the binding.
  const auto compter = [&](const QString&) { return ++questions, true; };
  // The spaces around the badge number are ignored: the binding goes to 2005.
  ASSERT_TRUE(cartes.Lier(U("0A00'2005"), U(" 2005 "), compter));
  // A single row comes back, so the new card replaced the former one and was not added beside it.
  EXPECT_EQ(colonne(U("select BADGE_NUM from BADGE where BADGE = 2005")), QStringList{U("0A00'2005")});
  EXPECT_EQ(cartes.BadgeDeCarte(U("0A00'2005")), 2005);
  ASSERT_TRUE(cartes.Lier(U("NEUF'"), U("83109"), compter));
  EXPECT_EQ(lignesCarte(U("NEUF''")), QStringList{U("83109=NEUF'")});
  // Neither card belonged to another badge. Replacing a badge's own card is done without asking.
  EXPECT_EQ(questions, 0);
}

struct CasNumero {
  const char* nom;
  const char* saisie;
  const char* message;
};
void PrintTo(const CasNumero& c, std::ostream* os) { *os << c.nom; }
// The fixture already derives from a test class, so the parameter comes in through
// WithParamInterface; TestWithParam would bring a second test base.
class NumeroBadgeRefuse : public CartesTest, public ::testing::WithParamInterface<CasNumero> {};

TEST_P(NumeroBadgeRefuse, IsAnInputErrorAndNothingIsSaved) {
  TCartesBadges cartes;
  cartes.Charger();
  const int avant = entier(U("select count(*) from BADGE"));
  try {
    // The card is a known one and the callback would accept, which leaves the badge number as the
    // only reason to refuse.
    cartes.Lier(U(C::Carte83101), U(GetParam().saisie), [](const QString&) { return true; });
    FAIL() << "accepted";
  } catch (const TSaisieException& e) {
    EXPECT_EQ(e.message(), U(GetParam().message));
    // The exception names the input at fault: EditNewbadge for the badge number, EditCarteNum for
    // the card in the tests further down.
    EXPECT_EQ(e.NomControle(), U("EditNewbadge"));
  }
  EXPECT_EQ(entier(U("select count(*) from BADGE")), avant);
  EXPECT_EQ(lignesCarte(U(C::Carte83101)), QStringList{U("83101=0A00831019")});
}

// Spaces alone count as an empty number. What remains must be a whole number above zero: 0, -83102
// and 83102.5 get the same message as letters.
INSTANTIATE_TEST_SUITE_P(
    Cas, NumeroBadgeRefuse,
    ::testing::Values(CasNumero{"Empty", "", "Renseigner le numéro de badge"},
                      CasNumero{"Blank", "  ", "Renseigner le numéro de badge"},
                      CasNumero{"Letters", "83A02", "Le numéro de badge doit être un nombre"},
                      CasNumero{"Zero", "0", "Le numéro de badge doit être un nombre"},
                      CasNumero{"Negative", "-83102", "Le numéro de badge doit être un nombre"},
                      CasNumero{"Decimal", "83102.5", "Le numéro de badge doit être un nombre"}),
    [](const auto& info) { return std::string(info.param.nom); });

// "Enregistrer" before any card was read or typed: the badge keeps its
// card, nothing is bound to an empty text.
TEST_F(CartesTest, AnEmptyCardIsAnInputErrorAndTheBadgeKeepsItsCard) {
  TCartesBadges cartes;
  cartes.Charger();
  // Takes the whole table as the reference. In SQL a concatenation with null is null, so coalesce
  // is what keeps badges without a card readable in the list.
  const QStringList avant = colonne(U("select BADGE || '=' || coalesce(BADGE_NUM, 'null') from BADGE order by BADGE"));
  // A null text and a text of spaces are both an empty card.
  for (const QString& carte : {QString(), U("   ")}) {
    try {
      cartes.Lier(carte, U("83101"), [](const QString&) { return true; });
      FAIL() << "an empty card was bound to badge 83101";
    } catch (const TSaisieException& e) {
      EXPECT_EQ(e.message(), U("Lisez ou saisissez le numéro de la carte"));
      EXPECT_EQ(e.NomControle(), U("EditCarteNum"));
    }
  }
  EXPECT_EQ(colonne(U("select BADGE || '=' || coalesce(BADGE_NUM, 'null') from BADGE order by BADGE")), avant);
}

// A reading longer than the card column (30) is no card of the table: its
// lookup finds no badge, and binding it is an input error in French with
// nothing written, not the engine's truncation error.
TEST_F(CartesTest, ACardLongerThanItsColumnIsFoundNowhereAndRefused) {
  // One character more than the column holds, the smallest length to be refused.
  const QString longue = QString(31, QLatin1Char('7'));
  TCartesBadges cartes;
  cartes.Charger();
  // Starts at -1 so that the 0 checked below, meaning no badge, can only come from the lookup.
  int badge = -1;
  EXPECT_NO_THROW(badge = cartes.BadgeDeCarte(longue));
  EXPECT_EQ(badge, 0);
  const QStringList avant = colonne(U("select BADGE || '=' || coalesce(BADGE_NUM, 'null') from BADGE order by BADGE"));
  try {
    cartes.Lier(longue, U("83101"), [](const QString&) { return true; });
    FAIL() << "bound";
  } catch (const TSaisieException& e) {
    EXPECT_TRUE(e.message().contains(U("30 caractères"))) << e.message().toStdString();
    EXPECT_EQ(e.NomControle(), U("EditCarteNum"));
  }
  EXPECT_EQ(colonne(U("select BADGE || '=' || coalesce(BADGE_NUM, 'null') from BADGE order by BADGE")), avant);
}

TEST_F(CartesTest, AReboundThatCannotBeWrittenKeepsTheFormerBinding) {
  // Makes the insertion of the row for badge 83102 fail, so the rebinding breaks off while it is
  // being written.
  refuserSur(U("BADGE"), U("before insert"), U("new.BADGE = 83102"));
  TCartesBadges cartes;
  cartes.Charger();
  EXPECT_ANY_THROW(cartes.Lier(U(C::Carte83101), U("83102"), [](const QString&) { return true; }));
  // The move is all or nothing: if taking the card from 83101 were kept without the new row, the
  // card would belong to nobody.
  EXPECT_EQ(lignesCarte(U(C::Carte83101)), QStringList{U("83101=0A00831019")});
}

TEST_F(CartesTest, DeletingACardRemovesOnlyItsRow) {
  TCartesBadges cartes;
  cartes.Charger();
  cartes.Supprimer(83101, U(C::Carte83101));
  EXPECT_TRUE(lignesCarte(U(C::Carte83101)).isEmpty());
  // The rows of the two other badges are still there, so the deletion did not reach beyond the
  // pair it was given.
  EXPECT_EQ(entier(U("select count(*) from BADGE where BADGE in (2005, 2006)")), 2);
}

// ---------------------------------------------------------------- CSV import

TEST_F(CartesTest, ImportBindsEachLineAndListsTheRefusedOnes) {
  TCartesBadges cartes;
  cartes.Charger();
  // The last argument says that the badge comes first on the line. 83105 is new and counts as
  // added, 83101 has its row already and counts as modified. The line with one column and the
  // empty one are passed over without being counted or reported. The 40 nines exceed the card's 30
  // characters.
  const ResultatImportCartes r = cartes.ImporterLignes(
      {U("83101;0A00831019"), U("83105;0A00831055"), U("une seule colonne"), U("abc;0A00999999"),
       U("83106;") + QString(40, QLatin1Char('9')), QString(), U("2005; "), U("2006;")},
      U(";"), false);
  EXPECT_EQ(r.Ajoutes, 1);
  EXPECT_EQ(r.Modifies, 1);
  // Refused lines are quoted whole, in the order of the input, so the user can find them in the
  // file.
  EXPECT_EQ(r.Echecs, (QStringList{U("Echec pour la ligne : abc;0A00999999"),
                                   U("Echec pour la ligne : 83106;") + QString(40, QLatin1Char('9')),
                                   U("Echec pour la ligne : 2005; "), U("Echec pour la ligne : 2006;")}));
  EXPECT_EQ(colonne(U("select BADGE_NUM from BADGE where BADGE in (2005, 2006) order by BADGE")),
            (QStringList{U("005620020056"), U("005620020062")}))
      << "a line without a card leaves the badge's card";
  EXPECT_EQ(r.Message(), U("1 badges ont été ajoutés - 1 badges ont été modifiés"));
  EXPECT_EQ(lignesCarte(U(C::Carte83101)), QStringList{U("83101=0A00831019")});
  EXPECT_EQ(lignesCarte(U("0A00831055")), QStringList{U("83105=0A00831055")});
  EXPECT_EQ(entier(U("select count(*) from BADGE where BADGE = 83106")), 0);
}

// A card stands for one badge: the import leaves a card bound to another
// badge where it is (the single binding asks first), and gives a badge a
// new card without taking its Korrigo card away (both stand for it).
TEST_F(CartesTest, ImportKeepsEachCardToOneBadgeAndTheKorrigoCards) {
  exec(U("insert into BADGE (BADGE, BADGE_NUM) values (83101, 'K0083101')"));
  // The enrolment carries the same card and badge as the BADGE row above; K0083101 is the card the
  // import must leave alone.
  exec(U("insert into KORRIGO_ENROL (ID, INDIVIDU, CARTE_KORRIGO, BADGEVRK) values (1, null, 'K0083101', 83101)"));
  TCartesBadges cartes;
  cartes.Charger();
  // The first line asks for a card held by 83101 and is refused. The second replaces that card
  // with 0A00NEUVE. The third is refused because of the second: each line is checked against the
  // bindings left by those before it.
  const ResultatImportCartes r =
      cartes.ImporterLignes({U("83102;0A00831019"), U("83101;0A00NEUVE"), U("83105;0A00NEUVE")}, U(";"), false);
  EXPECT_EQ(r.Echecs, (QStringList{U("Echec pour la ligne : 83102;0A00831019 (carte déjà affectée au badge 83101)"),
                                   U("Echec pour la ligne : 83105;0A00NEUVE (carte déjà affectée au badge 83101)")}));
  EXPECT_EQ(r.Modifies, 1);
  EXPECT_EQ(colonne(U("select BADGE_NUM from BADGE where BADGE = 83101 order by BADGE_NUM")),
            (QStringList{U("0A00NEUVE"), U("K0083101")}));
  // The replaced card is gone from the table and is not kept beside the new one.
  EXPECT_EQ(lignesCarte(U(C::Carte83101)), QStringList());
  EXPECT_EQ(entier(U("select count(*) from BADGE where BADGE = 83102")), 0);
  // Moved by the single binding, a card leaves its former badge's Korrigo card there.
  ASSERT_TRUE(cartes.Lier(U("0A00NEUVE"), U("83102"), [](const QString&) { return true; }));
  EXPECT_EQ(colonne(U("select BADGE_NUM from BADGE where BADGE = 83101")), QStringList{U("K0083101")});
  EXPECT_EQ(lignesCarte(U("0A00NEUVE")), QStringList{U("83102=0A00NEUVE")});
}

TEST_F(CartesTest, ImportReadsTheCardFirstWhenTheBoxIsTicked) {
  QTemporaryDir dir;
  const QString fichier = dir.filePath(U("cartes.csv"));
  QFile f(fichier);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("0A00831079|83107\r\n0A00831025|83108\r\n");
  f.close();
  TCartesBadges cartes;
  cartes.Charger();
  // With true the first column is the card and the second the badge. The CR LF endings must not
  // stay in the badge number.
  const ResultatImportCartes r = cartes.Importer(fichier, U("|"), true);
  EXPECT_EQ(r.Ajoutes, 2);
  EXPECT_TRUE(r.Echecs.isEmpty());
  EXPECT_EQ(colonne(U("select BADGE_NUM from BADGE where BADGE in (83107, 83108) order by BADGE")),
            (QStringList{U("0A00831079"), U("0A00831025")}));
}

// ---------------------------------------------------------------- BADGE2 mode

TEST_F(CartesTest, InBadge2ModeTheBindingKeepsTheIndividualHoldingTheBadge) {
  exec(U("update PARAM_APPLI set SAVEBADGE_IN_TABLEBADGE2 = 1"));
  TCartesBadges cartes;
  cartes.Charger();
  // Charger has read the setting written just above; the table in use follows from it.
  ASSERT_TRUE(cartes.ModeBadge2());
  EXPECT_EQ(cartes.Table(), U("BADGE2"));
  const auto oui = [](const QString&) { return true; };
  ASSERT_TRUE(cartes.Lier(U("0A00B2001002"), U("1002"), oui));
  ASSERT_TRUE(cartes.Lier(U("0A00B2099999"), U("99999"), oui));
  ASSERT_TRUE(cartes.Lier(U("0A00B2001009"), U("1009"), oui));
  // Badges 1002 and 1009 get the individual who holds them, 2 and 9. Nobody holds 99999, so its
  // row is saved with a null individual and is not refused.
  EXPECT_EQ(colonne(U("select BADGE || '=' || BADGE_NUM || '/' || coalesce(INDIVIDU, 'null') from BADGE2 order by BADGE")),
            (QStringList{U("1001=0A00B2001001/1"), U("1002=0A00B2001002/2"), U("1009=0A00B2001009/9"),
                         U("83102=0A00B2083102/null"), U("99999=0A00B2099999/null")}));
  // The new bindings go to BADGE2 alone; BADGE receives no copy of them.
  EXPECT_EQ(entier(U("select count(*) from BADGE where BADGE_NUM starting with '0A00B2'")), 0);
  cartes.EcrireModeBadge2(false);
  // Writing the mode changes both the loaded object and the stored setting, so no new Charger is
  // needed.
  EXPECT_FALSE(cartes.ModeBadge2());
  EXPECT_EQ(entier(U("select SAVEBADGE_IN_TABLEBADGE2 from PARAM_APPLI")), 0);
}

TEST_F(CartesTest, PuttingBadge2InServiceCopiesTheBindingsOfIndividualsWithACard) {
  // Gives badge 1001 an older card in BADGE, to show that the copy replaces it with the one from
  // BADGE2.
  exec(U("insert into BADGE (BADGE, BADGE_NUM) values (1001, 'ANCIENNE')"));
  TCartesBadges cartes;
  cartes.Charger();
  const QStringList journal = cartes.MettreEnServiceBadge2();
  EXPECT_EQ(journal, (QStringList{U("Individu badge 1001 traité"), U("terminé")}));
  EXPECT_EQ(colonne(U("select BADGE_NUM from BADGE where BADGE = 1001")), QStringList{U("0A00B2001001")});
  // The BADGE2 row of 83102 has no individual, so it is not copied.
  EXPECT_EQ(entier(U("select count(*) from BADGE where BADGE in (1009, 83102)")), 0);
}

TEST_F(CartesTest, ACopyThatFailsIsLoggedAndTheOthersGoOn) {
  // A second binding to copy: without it nothing would be left to go on with after the failure of
  // 1001.
  exec(U("insert into BADGE2 (BADGE, BADGE_NUM, INDIVIDU) values (1002, '0A00B2001002', 2)"));
  refuserSur(U("BADGE"), U("before insert"), U("new.BADGE = 1001"));
  TCartesBadges cartes;
  cartes.Charger();
  const QStringList journal = cartes.MettreEnServiceBadge2();
  // An assertion that stops the test, since the entries are read by index below.
  ASSERT_EQ(journal.size(), 3);
  EXPECT_TRUE(journal[0].startsWith(U("Individu badge :1001 - ERREUR : "))) << journal[0].toStdString();
  EXPECT_EQ(journal[1], U("Individu badge 1002 traité"));
  EXPECT_EQ(journal[2], U("terminé"));
  // The failure of 1001 did not undo or prevent the copy of 1002.
  EXPECT_EQ(colonne(U("select BADGE_NUM from BADGE where BADGE = 1002")), QStringList{U("0A00B2001002")});
}

}  // namespace
