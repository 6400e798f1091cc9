// The bulk creation of records on a copy of the school: badge numbering
// past the used ones, the columns written, the wallets, the input errors,
// a failing wallet and a failing record.
#include "individuals/creation/creation_fiches.h"
#include "app/data/cdm_test_support.h"
#include "foundation/common/constants.h"
#include "platform/testing/school_valeurs_longues.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {

namespace Ind = Ecole::Individu;

// Counting from 100, the free numbers are 102, 104, 105 and so on, so even a short run has to jump
// over used badges. The expected values in the tests below follow from this.
class CreationFichesTest : public CdmTest {
protected:
  void SetUp() override {
    CdmTest::SetUp();
    demarrer();
    // Badges 100, 101 and 103 in use.
    exec(U("update INDIVIDU set BADGE = 100 where ID = ?"), {Ind::GirardLina});
    exec(U("update INDIVIDU set BADGE = 101 where ID = ?"), {Ind::GarciaNoah});
    exec(U("update INDIVIDU set BADGE = 103 where ID = ?"), {Ind::RouxAlice});
  }
  int compte(const QString& sql, const QVariantList& params = {}) { return scalar(sql, params).toInt(); }
  // The first name stays empty and the three lists stay at 0; a test sets them when it needs them.
  ParametresCreationFiches parametres(int nombre) {
    ParametresCreationFiches p;
    p.Nom = U("VISITEUR");
    p.BadgeDebut = 100;
    p.Nombre = nombre;
    return p;
  }
};

TEST_F(CreationFichesTest, BadgesSkipTheUsedNumbersAndEachRecordGetsTwoWallets) {
  const int avant = compte(U("select count(*) from INDIVIDU"));
  // A fingerprint of the records that the run did not create, compared again afterwards to show
  // that it left them alone. The coalesce calls matter because a null joined with || makes the
  // whole text null, and list() would then leave that record out. The ordered subselect keeps the
  // two texts comparable.
  const QString empreinte = scalar(U("select list(ID || NOM || coalesce(PRENOM, '') || coalesce(BADGE, 0), ',') "
                                     "from (select * from INDIVIDU where NOM <> 'VISITEUR' order by ID)")).toString();
  TCreationFichesAuto creation;
  EXPECT_EQ(creation.BadgeDebutPropose(), 2000124);  // the smart card is the highest
  const QStringList journal = creation.Executer(parametres(3));

  // The two spaces come from the empty first name: the number is still joined to it with a space
  // of its own.
  EXPECT_EQ(journal, QStringList({U("Création badge 102 : VISITEUR  102"), U("Création badge 104 : VISITEUR  104"),
                                  U("Création badge 105 : VISITEUR  105")}));
  EXPECT_EQ(compte(U("select count(*) from INDIVIDU")), avant + 3);
  EXPECT_EQ(scalar(U("select list(ID || NOM || coalesce(PRENOM, '') || coalesce(BADGE, 0), ',') "
                     "from (select * from INDIVIDU where NOM <> 'VISITEUR' order by ID)"))
                .toString(),
            empreinte);
  for (int badge : {102, 104, 105}) {
    SCOPED_TRACE(badge);
    const QVariantList r{badge};
    EXPECT_EQ(scalar(U("select PRENOM from INDIVIDU where BADGE = ?"), r).toString(), U(" %1").arg(badge));
    // The lists were left at 0, so their columns must be null and not 0.
    EXPECT_EQ(compte(U("select count(*) from INDIVIDU where BADGE = ? and STATUT = 1 and NOM = 'VISITEUR' and "
                       "REGIME is null and ETABLISSEMENT is null and DIVISION is null and DATE_CREATE is not null "
                       "and ID > 0"),
                     r),
              1);
    // Quarter 2 and year 2024 are the current ones in PARAMETRES_GENERAUX, not those of the clock.
    EXPECT_EQ(compte(U("select count(*) from PORTE_MONNAIE p join INDIVIDU i on i.ID = p.INDIVIDU "
                       "where i.BADGE = ? and p.SERVICE = 1 and p.TRIMESTRE = 2 and p.ANNEE = 2024 and "
                       "p.RESPECT_REGIME = 1 and p.PREPAIEMENT = 1 and p.SOUS_SERVICE in (1, 2)"),
                     r),
              2);
  }
}

// Another individual's temporary badge is no free number either, unless
// the two may be equal (PARAM_APPLI.BADGE_TEMPO_AND_BADGE1).
TEST_F(CreationFichesTest, BadgesSkipAnothersTemporaryBadge) {
  // 104 now belongs to nobody as a BADGE, yet the second record must go from 102 straight to 105.
  exec(U("update INDIVIDU set BADGE_TEMPO = 104 where ID = ?"), {Ind::DupontChloe});
  TCreationFichesAuto creation;
  EXPECT_EQ(creation.Executer(parametres(2)),
            QStringList({U("Création badge 102 : VISITEUR  102"), U("Création badge 105 : VISITEUR  105")}));
  // With the two allowed to be equal, 104 becomes free again. It is the first free number from
  // 100, as the run above took 102. The same object is used on purpose: Executer reads the used
  // and forbidden badges afresh at each call.
  exec(U("update PARAM_APPLI set BADGE_TEMPO_AND_BADGE1 = 1"));
  EXPECT_EQ(creation.Executer(parametres(1)), QStringList({U("Création badge 104 : VISITEUR  104")}));
}

// Counterpart of the tests that leave the lists at 0: chosen ids must reach their own columns, and
// the typed first name comes before the badge number.
TEST_F(CreationFichesTest, ChosenListsAndFirstNameAreWritten) {
  TCreationFichesAuto creation;
  ParametresCreationFiches p = parametres(1);
  p.Prenom = U("Jean");
  p.Etablissement = Ecole::Etablissement::College;
  p.Regime = Ecole::Regime::Ticket;
  p.Division = Ecole::Division::SixiemeUn;
  creation.Executer(p);
  EXPECT_EQ(compte(U("select count(*) from INDIVIDU where BADGE = 102 and PRENOM = 'Jean 102' and ETABLISSEMENT = ? "
                     "and REGIME = ? and DIVISION = ?"),
                   {p.Etablissement, p.Regime, p.Division}),
            1);
}

// Each case expects the name of the faulty control as well as the message, since the exception
// carries both.
TEST_F(CreationFichesTest, InputErrorsWriteNothing) {
  struct Cas {
    const char* nom;
    int nombre;
    const char* controle;
    const char* message;
    // Used by the cases that give no start of their own, where the name or the count is refused
    // before the badge is looked at.
    int badgeDebut = 100;
  } cas[] = {{"", 3, "EditNom", "Le nom doit être renseigné"},
             {"   ", 3, "EditNom", "Le nom doit être renseigné"},
             {"VISITEUR", 0, "SpinNombre", "Le nombre de badge doit être renseigné"},
             // The last numbers a badge can carry: the second would be past them.
             {"VISITEUR", 2, "SpinBadge", "Les badges à créer iraient au-delà du badge 2147483647", 2147483647},
             {"VISITEUR", 3, "SpinBadge", "Les badges à créer iraient au-delà du badge 2147483647", 2147483646}};
  const int avant = compte(U("select count(*) from INDIVIDU"));
  TCreationFichesAuto creation;
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.message);
    ParametresCreationFiches p = parametres(c.nombre);
    p.Nom = U(c.nom);
    p.BadgeDebut = c.badgeDebut;
    try {
      creation.Executer(p);
      // Reached only if Executer accepted the bad input.
      ADD_FAILURE() << "no error";
    } catch (const TSaisieException& e) {
      EXPECT_EQ(e.message(), U(c.message));
      EXPECT_EQ(e.NomControle(), U(c.controle));
    }
  }
  EXPECT_EQ(compte(U("select count(*) from INDIVIDU")), avant);
  // The progress window must not even open, because the checks come before it is created.
  EXPECT_TRUE(ui.progressLog.isEmpty());
}

// The name is NOM as typed; the first name gets " " and the badge number
// appended, so it must leave room for them in PRENOM (100). Too long a text
// is refused before anything is written; one at the widths is stored whole.
TEST_F(CreationFichesTest, NamesLongerThanTheirColumnsAreRefusedAndThoseAtTheWidthsStoredWhole) {
  using Ecole::ValeursLongues::Texte;
  // The numbers are lengths, not texts. 51 is one more than NOM holds; 97 is one more than the 96
  // that PRENOM has left once the 4 characters of " 104" are taken from its 100.
  struct Cas {
    int nom, prenom;
    const char* controle;
    const char* message;
  } cas[] = {{51, 0, "EditNom", "Le nom ne doit pas dépasser 50 caractères"},
             {50, 97, "EditPrenom",
              "Le prénom ne doit pas dépasser 96 caractères : le numéro du badge 104 y est ajouté"}};
  const int avant = compte(U("select count(*) from INDIVIDU"));
  TCreationFichesAuto creation;
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.message);
    // Two records, so the message must name 104, the last badge, and not 102, the first.
    ParametresCreationFiches p = parametres(2);
    p.Nom = Texte(c.nom);
    p.Prenom = Texte(c.prenom);
    try {
      creation.Executer(p);
      ADD_FAILURE() << "no error";
    } catch (const TSaisieException& e) {
      EXPECT_EQ(e.message(), U(c.message));
      EXPECT_EQ(e.NomControle(), U(c.controle));
    } catch (const std::exception& e) {
      // Any other exception would mean that the text got past the length checks and was refused
      // further down.
      ADD_FAILURE() << "not an input error: " << e.what();
    }
  }
  EXPECT_EQ(compte(U("select count(*) from INDIVIDU")), avant);

  ParametresCreationFiches p = parametres(2);
  // Exactly at the limits: 96 characters and the 4 of " 102" or " 104" fill the 100 of PRENOM.
  p.Nom = Texte(50);
  p.Prenom = Texte(96);
  creation.Executer(p);
  EXPECT_EQ(compte(U("select count(*) from INDIVIDU where NOM = ? and PRENOM in (?, ?)"),
                   {p.Nom, p.Prenom + U(" 102"), p.Prenom + U(" 104")}),
            2);
}

TEST_F(CreationFichesTest, AFailingWalletIsLoggedAndTheRunGoesOn) {
  // The flat-rate wallet of the first record takes an id in use.
  exec(U("set generator PORTE_MONNAIE to 11"));
  // The generator stands at 11, so the flat-rate wallet draws 12 and is refused. The ticket wallet
  // of the same record draws 13 and goes in.
  TCreationFichesAuto creation;
  const QStringList journal = creation.Executer(parametres(2));
  // The error comes after the line of its record, which is logged before the wallets are tried.
  EXPECT_EQ(journal, QStringList({U("Création badge 102 : VISITEUR  102"),
                                  U("ERREUR : Impossible de créer le Porte monnaies forfait pour badge 102"),
                                  U("Création badge 104 : VISITEUR  104")}));
  // Only the ticket wallet remains for 102, while the next record gets both of its own.
  EXPECT_EQ(compte(U("select count(*) from PORTE_MONNAIE p join INDIVIDU i on i.ID = p.INDIVIDU where i.BADGE = 102")),
            1);
  EXPECT_EQ(compte(U("select count(*) from PORTE_MONNAIE p join INDIVIDU i on i.ID = p.INDIVIDU where i.BADGE = 104")),
            2);
  // The range 0-2 is the number of records asked for.
  EXPECT_EQ(ui.progressLog.first(), U("begin::Création des fiches en cours ...:0-2"));
  EXPECT_EQ(ui.progressLog.last(), U("end"));
}

TEST_F(CreationFichesTest, AFailingRecordStopsTheRunAndKeepsTheEarlierOnes) {
  // A step of 0 reads the generator without moving it. The run will therefore draw this value plus
  // 1 for the first record and plus 2 for the second, the id occupied below.
  const int generateur = compte(U("select gen_id(INDIVIDU, 0) from rdb$database"));
  // The second record's id is taken meanwhile.
  exec(U("insert into INDIVIDU (ID, NOM) values (?, 'OCCUPE')"), {generateur + 2});
  TCreationFichesAuto creation;
  EXPECT_THROW(creation.Executer(parametres(3)), std::exception);
  // The second record failed in its own transaction and the third was never tried, so the first
  // one is all that remains.
  EXPECT_EQ(compte(U("select count(*) from INDIVIDU where NOM = 'VISITEUR'")), 1);
  EXPECT_EQ(compte(U("select count(*) from INDIVIDU where BADGE = 102")), 1);
  // The id of the first record: its wallets were committed along with it, before the failure.
  EXPECT_EQ(compte(U("select count(*) from PORTE_MONNAIE where INDIVIDU = ?"), {generateur + 1}), 2);
  // The progress object is destroyed as the exception leaves Executer, so the window closes on
  // failure too.
  EXPECT_EQ(ui.progressLog.last(), U("end"));
  EXPECT_EQ(ui.progressDepth, 0);
}

}  // namespace
