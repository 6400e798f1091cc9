// The smart-card enrolment: the keyboard and serial readers' texts, the
// lookup with and without INACTIF, and the enrolment written all or
// nothing, on the school's school card of DUPONT Nathan.
#include "terminals/devices/korrigo_cartes.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/data/field.h"
#include "platform/serial/pty_peer.h"
#include "platform/serial/serial_port.h"
#include "platform/testing/school_cartes.h"
#include "platform/testing/wait.h"
#include "terminals/badges/badges_test_support.h"
#include "terminals/badges/lecteur_serie_cartes.h"
#include <Qt>
#include <gtest/gtest.h>

namespace {

namespace C = Ecole::Cartes;
namespace Ind = Ecole::Individu;

// The fixture's card 43981 belongs to this individual, id 4 in the expected rows; Lea starts with
// no card under her badge 1001.
const IndividuCarte Nathan{Ind::DupontNathan, U("DUPONT"), U("Nathan"), 1004};
const IndividuCarte Lea{Ind::MartinLea, U("MARTIN"), U("Léa"), 1001};

// Gives each test a school database with the card tables and the KORRIGO column. The two helpers
// flatten rows into texts, so that one comparison covers the columns and the row count.
class KorrigoTest : public BadgesTest {
protected:
  // The column is added after the cards exist, so they hold null in KORRIGO; the expected
  // "43981/null/0/4" relies on it.
  void SetUp() override {
    BadgesTest::SetUp();
    C::Ajouter(*db);
    // The installation's switch to the smart-card form.
    exec(U("alter table BADGE add KORRIGO smallint"));
  }
  // Reads as number/KORRIGO/INACTIF/INDIVIDU. The coalesce calls are needed because one null
  // operand would make the whole concatenation null.
  QStringList cartesDe(int badge) {
    return colonne(U("select BADGE_NUM || '/' || coalesce(KORRIGO, 'null') || '/' || coalesce(INACTIF, 'null') || '/' || "
                     "coalesce(INDIVIDU, 'null') from BADGE where BADGE = %1 order by BADGE_NUM")
                       .arg(badge));
  }
  // Reads as individual/card enrolled/other card/badge. A null other card would show as "null",
  // which tells it apart from the empty text the enrolment writes.
  QStringList enrolements() {
    return colonne(U("select INDIVIDU || '/' || CARTE_KORRIGO || '/' || coalesce(CARTE_LYCEE, 'null') || '/' || BADGEVRK "
                     "from KORRIGO_ENROL order by ID"));
  }
};

// ---------------------------------------------------------------- readers

struct Frappe {
  int touche;
  bool pave = false;
};

// The card handed for lookup after each key ("" when none).
QStringList taper(TLectureKorrigo& l, const QList<Frappe>& frappes) {
  QStringList r;
  for (const Frappe& f : frappes) r << l.Touche(f.touche, f.pave).value_or(QString());
  return r;
}

// Takes digits and capital letters: 'C' becomes Key_A + 2 and '7' becomes Key_0 + 7.
QList<Frappe> chiffres(const char* texte) {
  QList<Frappe> f;
  for (const char* c = texte; *c; ++c) f.append(Frappe{*c >= 'A' ? Qt::Key_A + (*c - 'A') : Qt::Key_0 + (*c - '0')});
  return f;
}

// Seven keys return nothing; the eighth converts hexadecimal ABCD to 43981, which also replaces
// the collected text.
TEST(LectureKorrigo, ASchoolCardTypedInHexadecimalIsLookedUpInDecimalAtTheEighthKey) {
  TLectureKorrigo l;
  const QStringList r = taper(l, chiffres("0000ABCD"));
  EXPECT_EQ(r, (QStringList{"", "", "", "", "", "", "", U("43981")}));
  EXPECT_FALSE(l.Korrigo);
  EXPECT_EQ(l.Texte, U("43981"));
}

TEST(LectureKorrigo, AKorrigoCardWaitsForTenDigitsAndLosesItsLeadingZeros) {
  for (const Frappe debut : {Frappe{Qt::Key_K}, Frappe{Qt::Key_Plus, true}}) {
    TLectureKorrigo l;
    // A half-typed reading is left in place to show that the start key discards it.
    l.Texte = U("12");
    EXPECT_EQ(taper(l, {debut}), QStringList{""});
    EXPECT_TRUE(l.Recommence);
    EXPECT_TRUE(l.Korrigo);
    EXPECT_TRUE(l.Texte.isEmpty()) << "the texts are cleared";
    const QStringList r = taper(l, chiffres("0001234567"));
    EXPECT_EQ(r.mid(0, 9), QStringList(9, QString())) << "nothing before the tenth";
    EXPECT_EQ(r[9], U("1234567")) << "decimal digits kept, zeros dropped, no conversion";
  }
}

TEST(LectureKorrigo, OtherKeysAreIgnoredAndThePlusOfTheMainKeyboardStartsNothing) {
  TLectureKorrigo l;
  // G lies just past the hexadecimal letters, and the plus comes without the keypad flag, so the 1
  // is the sole key collected.
  EXPECT_EQ(taper(l, {{Qt::Key_G}, {Qt::Key_Plus, false}, {Qt::Key_Space}, {Qt::Key_1}}), QStringList(4, QString()));
  EXPECT_FALSE(l.Korrigo);
  EXPECT_EQ(l.Texte, U("1"));
}

TEST(LectureKorrigo, ASchoolCardThatIsNotHexadecimalIsKept) {
  TLectureKorrigo l;
  // Set directly, because Touche itself never accepts X or Y. Two more digits reach eight
  // characters, the conversion throws, and the leading zeros still go.
  l.Texte = U("00XY12");
  EXPECT_EQ(taper(l, chiffres("34")).last(), U("XY1234"));
}

TEST(LectureKorrigo, TheSerialReaderLooksUpAfterEveryChunkUnconverted) {
  TLectureKorrigo l;
  EXPECT_EQ(l.Recevoir(U("0A\r")), U("0A"));
  // The second result contains the first chunk: texts accumulate until Effacer, with the hyphen
  // and line ends dropped.
  EXPECT_EQ(l.Recevoir(U("BC-01\n")), U("0ABC01"));
}

TEST(LectureKorrigo, TheSerialReaderOnAPseudoTerminal) {
  PtyPeer pair;
  TLectureKorrigo l;
  QStringList recherches;
  TLecteurSerieCartes lecteur([&](const QString& m) { recherches << l.Recevoir(m); },
                              [&](int) { return CreerPortSerie(pair.Chemin()); });
  ASSERT_TRUE(lecteur.Connecter(2, 9600));
  pair.Ecrire("0123ABCD\r");
  // The text may arrive in several chunks, hence the wait for the complete reading and the check
  // on the last lookup rather than on their count.
  ASSERT_TRUE(WaitUntil([&] { return l.Texte == U("0123ABCD"); }));
  EXPECT_EQ(recherches.last(), U("0123ABCD"));
}

// ---------------------------------------------------------------- lookup

TEST_F(KorrigoTest, ACardIsFoundWithItsIndividualAndItsState) {
  TKorrigoCartes k;
  EXPECT_TRUE(k.AvecInactif());
  ASSERT_TRUE(k.Rechercher(U(C::CarteLycee)));
  const IndividuCarte i = k.IndividuTrouve();
  EXPECT_EQ(i.Id, Ind::DupontNathan);
  EXPECT_EQ(i.Nom + U(" ") + i.Prenom, U("DUPONT Nathan"));
  EXPECT_EQ(i.Badge, 1004);
  EXPECT_FALSE(k.KorrigoTrouve());
  EXPECT_FALSE(k.InactifTrouve());
  // The value is bound as a parameter, so the quote does not end the SQL text and the card is
  // simply not found.
  EXPECT_FALSE(k.Rechercher(U("43'981"))) << "a quote is a card text like another";
  ASSERT_TRUE(k.RechercherIndividu(Ind::DupontNathan));
  EXPECT_EQ(k.Cartes().FieldByName(U("BADGE_NUM")).AsString(), U(C::CarteLycee));
}

TEST_F(KorrigoTest, WithoutInactifTheQueriesLeaveItOut) {
  // The column must go before the object is built, because its presence is read once in the
  // constructor.
  exec(U("alter table BADGE drop INACTIF"));
  TKorrigoCartes k;
  EXPECT_FALSE(k.AvecInactif());
  ASSERT_TRUE(k.Rechercher(U(C::CarteLycee)));
  EXPECT_EQ(k.Cartes().FindField(U("INACTIF")), nullptr);
  EXPECT_FALSE(k.InactifTrouve());
  EXPECT_EQ(k.Enregistrer(U("1234567"), true, Nathan), U("La carte KORRIGO a été enregistrée pour DUPONT Nathan"));
  // Queried by hand, since cartesDe names INACTIF, which no longer exists here.
  EXPECT_EQ(colonne(U("select BADGE_NUM || '/' || coalesce(KORRIGO, 'null') || '/' || INDIVIDU from BADGE where BADGE = "
                     "1004 order by BADGE_NUM")),
            (QStringList{U("1234567/1/4"), U("43981/null/4")}));
}

// ---------------------------------------------------------------- enrolment

TEST_F(KorrigoTest, AKorrigoCardOverASchoolCardMakesThatOneInactive) {
  TKorrigoCartes k;
  EXPECT_EQ(k.Enregistrer(U("1234567"), true, Nathan), U("La carte KORRIGO a été enregistrée pour DUPONT Nathan"));
  // The new card's INACTIF is null, not 0, because the insert leaves that column out; the school
  // card goes from 0 to 1.
  EXPECT_EQ(cartesDe(1004), (QStringList{U("1234567/1/null/4"), U("43981/null/1/4")}));
  EXPECT_EQ(enrolements(), QStringList{U("4/1234567/43981/1004")});
}

// The second call finds the number in BADGE and updates it, but the journal insert has no such
// test, so two enrolments remain.
TEST_F(KorrigoTest, TheSameCardEnrolledAgainIsEditedAndJournaledAgain) {
  TKorrigoCartes k;
  k.Enregistrer(U("1234567"), true, Nathan);
  k.Enregistrer(U("1234567"), true, Nathan);
  EXPECT_EQ(entier(U("select count(*) from BADGE where BADGE_NUM = '1234567'")), 1);
  EXPECT_EQ(enrolements().size(), 2);
}

TEST_F(KorrigoTest, ASchoolCardEnrolledIsNotItsOwnOtherCard) {
  TKorrigoCartes k;
  // Even a card already inactive is picked as the other card, so 43981 is still journaled beside
  // 99887766.
  exec(U("update BADGE set INACTIF = 1 where BADGE_NUM = '43981'"));
  EXPECT_EQ(k.Enregistrer(U("99887766"), false, Nathan), U("La carte LYCEE a été enregistrée pour DUPONT Nathan"));
  EXPECT_EQ(cartesDe(1004), (QStringList{U("43981/null/1/4"), U("99887766/0/null/4")}));
  EXPECT_EQ(enrolements(), QStringList{U("4/99887766/43981/1004")});
}

TEST_F(KorrigoTest, AFirstSchoolCardStaysActiveWithNoOtherCardRecorded) {
  TKorrigoCartes k;
  k.Enregistrer(U("55667788"), false, Lea);
  EXPECT_EQ(cartesDe(1001), QStringList{U("55667788/0/null/1")});
  // The empty part between the slashes is the other card, written as an empty text when none is
  // found.
  EXPECT_EQ(enrolements(), QStringList{U("1/55667788//1001")});
}

TEST_F(KorrigoTest, AnotherIndividualsCardIsRefusedAndNothingWritten) {
  TKorrigoCartes k;
  try {
    k.Enregistrer(U(C::CarteLycee), false, Lea);
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("Cette carte est déjà affecté à un autre individu : DUPONT Nathan"));
  }
  // INACTIF is still 0, so the refusal came before the update that would deactivate a card.
  EXPECT_EQ(cartesDe(1004), QStringList{U("43981/null/0/4")});
  EXPECT_TRUE(cartesDe(1001).isEmpty());
  EXPECT_TRUE(enrolements().isEmpty());
}

// A card bound to a badge alone (the card tools write no individual) is
// the card of whoever holds that badge: enrolling it for someone else is
// refused as well, and the holder keeps it.
TEST_F(KorrigoTest, ACardBoundToAnotherIndividualsBadgeAloneIsRefusedToo) {
  // With INDIVIDU null, the refusal has to reach Nathan through badge 1004.
  exec(U("update BADGE set INDIVIDU = null where BADGE_NUM = '43981'"));
  TKorrigoCartes k;
  try {
    k.Enregistrer(U(C::CarteLycee), true, Lea);
    FAIL() << "the card of DUPONT Nathan's badge was taken for MARTIN Léa";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("Cette carte est déjà affecté à un autre individu : DUPONT Nathan"));
  }
  EXPECT_EQ(cartesDe(1004), QStringList{U("43981/null/0/null")});
  EXPECT_TRUE(cartesDe(1001).isEmpty());
  EXPECT_TRUE(enrolements().isEmpty());
  // A card whose badge nobody holds is free to enrol.
  exec(U("update BADGE set BADGE = 4999 where BADGE_NUM = '43981'"));
  EXPECT_EQ(k.Enregistrer(U(C::CarteLycee), true, Lea), U("La carte KORRIGO a été enregistrée pour MARTIN Léa"));
  // The row changes badge and individual, while its INACTIF stays 0 because the update does not
  // set it.
  EXPECT_EQ(cartesDe(1001), QStringList{U("43981/1/0/1")});
}

// The journal row is written last, so refusing it shows that the BADGE insert and the deactivation
// before it are rolled back too.
TEST_F(KorrigoTest, AnEnrolmentThatCannotBeJournaledWritesNothing) {
  refuserSur(U("KORRIGO_ENROL"), U("before insert"), U("1 = 1"));
  TKorrigoCartes k;
  EXPECT_ANY_THROW(k.Enregistrer(U("1234567"), true, Nathan));
  EXPECT_EQ(cartesDe(1004), QStringList{U("43981/null/0/4")});
}

TEST_F(KorrigoTest, ActivationAndDeletion) {
  TKorrigoCartes k;
  k.Enregistrer(U("1234567"), true, Nathan);
  k.Activer(U("1234567"), true);
  ASSERT_TRUE(k.Rechercher(U("1234567")));
  EXPECT_TRUE(k.InactifTrouve());
  EXPECT_TRUE(k.KorrigoTrouve());
  k.Activer(U("1234567"), false);
  ASSERT_TRUE(k.Rechercher(U("1234567")));
  EXPECT_FALSE(k.InactifTrouve());
  k.Supprimer(U("1234567"));
  EXPECT_FALSE(k.Rechercher(U("1234567")));
  EXPECT_TRUE(enrolements().isEmpty());
  // Deleting the Korrigo card does not bring the school card back: it stays at INACTIF 1.
  EXPECT_EQ(cartesDe(1004), QStringList{U("43981/null/1/4")});
}

TEST_F(KorrigoTest, ADeletionThatFailsKeepsTheCardAndItsEnrolment) {
  TKorrigoCartes k;
  k.Enregistrer(U("1234567"), true, Nathan);
  // Supprimer deletes from BADGE first, so a refusal on the second table proves that the first
  // deletion is undone.
  refuserSur(U("KORRIGO_ENROL"), U("before delete"), U("1 = 1"));
  EXPECT_ANY_THROW(k.Supprimer(U("1234567")));
  EXPECT_TRUE(k.Rechercher(U("1234567")));
  EXPECT_EQ(enrolements().size(), 1);
}

TEST_F(KorrigoTest, TheListShowsTheKorrigoCardsByName) {
  TKorrigoCartes k;
  k.Enregistrer(U("1234567"), true, Nathan);
  // A second Korrigo card with its individual set, as the list joins on that column; DUPONT then
  // precedes MARTIN by name.
  exec(U("update BADGE set KORRIGO = 1, INDIVIDU = 1 where BADGE = 83101"));
  TZylClientDataSet& l = k.ListeKorrigo();
  QStringList noms;
  for (l.First(); !l.Eof(); l.Next()) noms << l.FieldByName(U("NOM")).AsString() + U("=") + l.FieldByName(U("BADGE_NUM")).AsString();
  EXPECT_EQ(noms, (QStringList{U("DUPONT=1234567"), U("MARTIN=0A00831019")}));
}

}  // namespace

// A reading longer than the card column (30) is no card of the table: the
// lookup finds none, and enrolling it is refused in French with nothing
// written, not the engine's truncation error.
TEST_F(KorrigoTest, ACardLongerThanItsColumnIsFoundNowhereAndRefused) {
  // One character more than the column holds, the shortest length to be refused.
  const QString longue = QString(31, QLatin1Char('7'));
  TKorrigoCartes k;
  // Starts at true so that the check below passes only if the lookup really returned false.
  bool trouve = true;
  EXPECT_NO_THROW(trouve = k.Rechercher(longue));
  EXPECT_FALSE(trouve);
  const int avant = scalar(U("select count(*) from BADGE")).toInt();
  try {
    k.Enregistrer(longue, true, Nathan);
    FAIL() << "enrolled";
  } catch (const Error& e) {
    EXPECT_TRUE(e.message().contains(U("30 caractères"))) << e.message().toStdString();
  }
  EXPECT_EQ(scalar(U("select count(*) from BADGE")).toInt(), avant);
}
