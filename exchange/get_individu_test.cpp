/*
 * Checks the name matcher against a database filled with sample individuals: the two key functions
 * alone, then the search by name, the moment the keys are read, and the search by file number. The
 * fixture adds the sample rows before each of its tests, and the expected ids are the constants
 * that go with them. A search by name answers only from the keys read by PreparerTable, whereas
 * ChercherParDossier goes to the database and works on a matcher that was not prepared.
 */
#include "exchange/get_individu.h"
#include "foundation/common/constants.h"
#include "foundation/data/ecole_connectee_test_support.h"
#include "platform/db/attachment.h"
#include "platform/testing/school_cartes_jeunes.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {

namespace CJ = Ecole::CartesJeunes;

TEST(NomPrenomCles, KeysOfNamesAndFirstNames) {
  const QPair<const char*, const char*> noms[] = {
      {"D'Ormaz-Le Quivel", "DORMAZLEQUIVEL"}, {"DEL-REY", "DELREY"}, {"DEL REY", "DELREY"}, {"Müller", "MULLER"}};
  for (const auto& [nom, cle] : noms) EXPECT_EQ(TDataModGetIndividu::FormatNom(U(nom)), cle) << nom;
  // A digit ends the first word as a hyphen does: in "Zoé2" the accent is folded first, then the 2
  // cuts, which leaves ZOE.
  const QPair<const char*, const char*> prenoms[] = {
      {"Élodie", "ELODIE"}, {"ELODIE", "ELODIE"}, {"Marie-Claire", "MARIE"}, {"Marie Claire", "MARIE"},
      {"Jean-Pierre", "JEAN"}, {" Jean", ""}, {"-Jean", ""}, {"Zoé2", "ZOE"}};
  for (const auto& [prenom, cle] : prenoms) EXPECT_EQ(TDataModGetIndividu::FormatPrenom(U(prenom)), cle) << prenom;
}

class GetIndividuTest : public EcoleConnecteeTest {
protected:
  void SetUp() override {
    // The base set-up goes first because the next line dereferences db, which this class does not
    // create itself.
    EcoleConnecteeTest::SetUp();
    CJ::Ajouter(*db);
  }
};

TEST_F(GetIndividuTest, MatchesNamesAsTheYouthCardImportsDo) {
  TDataModGetIndividu m;
  // DUPONT Jean is among the individuals found further down, so this 0 comes from the missing keys
  // and not from an unknown name.
  EXPECT_EQ(m.ChercherIndividu("DUPONT", "Jean"), 0) << "nothing before the keys are read";
  QStringList journal;
  m.PreparerTable([&](const QString& l) { journal << l; });
  EXPECT_EQ(journal, QStringList({U("Création de la table temporaire en cours ..."), U("Table temporaire crée")}));

  struct Cas {
    const char* nom;
    const char* prenom;
    QDate naissance;
    int attendu;
  };
  // The date separates only when it fits somebody: MARTIN Léa with a date neither of them has
  // stays at -1. In the same way PETITJEAN Pierre is found by date alone, while BERNARDIN Sophie,
  // with a date that fits no namesake, gives 0.
  const Cas cas[] = {
      {"DEL REY", "ELODIE", {}, CJ::DelRey},
      {"Del-Rey", "élodie", {}, CJ::DelRey},
      {"BERNARDIN", "Marie Claire", {}, CJ::Bernardin},
      // Both DUPONT Jean and Jean-Marc have the key JEAN: the whole first name decides.
      {"DUPONT", "Jean", {}, CJ::DupontJean},
      {"DUPONT", "JEAN-MARC", {}, CJ::DupontJeanMarc},
      // Two MARTIN Léa: ambiguous, unless the birth date tells them apart.
      {"MARTIN", "Léa", {}, -1},
      {"MARTIN", "Léa", QDate(2010, 5, 20), CJ::MartinLea},
      {"MARTIN", "Léa", QDate(2009, 3, 14), 1},
      {"MARTIN", "Léa", QDate(2000, 1, 1), -1},
      {"PETITJEAN", "Paul", {}, -1},
      {"PETITJEAN", "Paul", QDate(2012, 2, 2), CJ::PetitjeanDeux},
      // A known name whose first-name key matches nobody: none, even alone of her name.
      {"BERNARDIN", "Sophie", {}, 0},
      {"BERNARDIN", "Sophie", QDate(2001, 1, 1), 0},
      // The date rule over the namesakes when no first name matches.
      {"PETITJEAN", "Pierre", QDate(2011, 1, 1), CJ::PetitjeanUn},
      {"INCONNU", "Paul", {}, 0},
      {"DUPONT", " Jean", {}, 0},
  };
  for (const Cas& c : cas)
    EXPECT_EQ(m.ChercherIndividu(U(c.nom), U(c.prenom), c.naissance), c.attendu)
        << c.nom << " " << c.prenom << " " << qPrintable(c.naissance.toString());
}

TEST_F(GetIndividuTest, KeysAreReadOnceAndNoTableIsMade) {
  TDataModGetIndividu m;
  m.PreparerTable();
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  ds.ExecSQL(QStringLiteral("insert into INDIVIDU (ID, NOM, PRENOM, MODELEBADGE, STATUT, ETABLISSEMENT, SEXE) "
                            "values (810100, 'NOUVEAU', 'Tom', 0, 1, 1, 1)"));
  EXPECT_EQ(m.ChercherIndividu("NOUVEAU", "Tom"), 0) << "created after the keys were read";
  m.PreparerTable();
  EXPECT_EQ(m.ChercherIndividu("NOUVEAU", "Tom"), 810100);
  // rdb$relations is Firebird's own list of tables, so a count of 0 shows that two preparations
  // left no such table.
  EXPECT_EQ(ds.GetSQLInteger("select count(*) from rdb$relations where rdb$relation_name = 'INDIVIDU_NOMPRENOM'"), 0);
}

TEST_F(GetIndividuTest, FileNumber) {
  TDataModGetIndividu m;
  // The statements are counted because a query that finds nothing would give 0 as well.
  const auto avant = db->statementCount();
  EXPECT_EQ(m.ChercherParDossier(0), 0);
  EXPECT_EQ(db->statementCount(), avant) << "no statement for the number 0";
  EXPECT_EQ(m.ChercherParDossier(81000), CJ::MartinLea);
  EXPECT_EQ(m.ChercherParDossier(99999), 0);
  // A database error: 0, except in debug mode where it is raised again.
  SqlConnection fermee;
  // The connection is not opened, so the query fails; the same number found somebody just above,
  // hence the 0 can only be the swallowed error.
  TDataModGetIndividu horsLigne(&fermee);
  EXPECT_EQ(horsLigne.ChercherParDossier(81000), 0);
  SetLecteurReglagePoste([](const QString& section, const QString& cle) {
    return section == "General" && cle == "debug" ? QStringLiteral("1") : QString();
  });
  const QString erreur = MessageErreur([&] { horsLigne.ChercherParDossier(81000); });
  // The replaced settings reader is taken away as soon as the message is caught, so that debug
  // mode does not stay on for what runs next.
  SetLecteurReglagePoste({});
  EXPECT_FALSE(erreur.isEmpty());
}

}  // namespace
