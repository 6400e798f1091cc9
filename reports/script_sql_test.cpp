// The receipt reports' views and the ventilation labels on the school: the
// views the schema makes, the labels filled only where empty, a second run
// changing nothing, and a failing update leaving every label as it was.
#include "reports/script_sql.h"
#include "foundation/data/global_connection.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/sql_connection.h"
#include "platform/testing/school_db.h"
#include <gtest/gtest.h>

namespace {
// Gives each test two wallets and four ventilation lines, one per labelling case, and makes the
// test database the global connection that the scripts use.
class ScriptSQLTest : public SchoolDbTest {
protected:
  void SetUp() override {
    SchoolDbTest::SetUp();
    // Needs the database opened by the base SetUp, and must come before any script call, since the
    // scripts reach the data only through the global connection.
    sql.UseAttachment(db.get());
    SetGlobalConnection(&sql);
    // A ticket wallet of 2009 quarter 3 and a products wallet with a fee line.
    exec(S("insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, SOUS_SERVICE, TRIMESTRE, ANNEE, PAYE, RESPECT_REGIME, "
           "PREPAIEMENT, ISCLOTURER) values (720500, 1, 1, 2, 3, 2009, 0, 1, 1, 0)"));
    // No quarter is given, so this wallet also serves as the yearly one in the view test.
    exec(S("insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, ANNEE, PAYE, RESPECT_REGIME, PREPAIEMENT, ISCLOTURER) "
           "values (720501, 1, 2, 2009, 0, 1, 1, 0)"));
    // The fee, its link and the wallet's detail line form the chain that the product update
    // follows to find the name "Carte de self".
    exec(S("insert into FRAIS (ID, DESIGNATION, MONTANT) values (720500, 'Carte de self', 5.00)"));
    exec(S("insert into FRAIS_LIEN (ID, FRAIS, MONTANT) values (720500, 720500, 5.00)"));
    exec(S("insert into PM_FRAIS_DETAIL (ID, PORTE_MONNAIE, FRAIS_LIEN, PAYE, ACTIF) values (720500, 720501, 720500, 0, 1)"));
    exec(S("insert into FINANCES (ID, INDIVIDU, MONTANT, DATE_ENCAISSEMENT, MODE, RECU, TYPE_ENREG, SUPPRESSION) "
           "values (720500, 1, 24.00, '2009-10-05 10:00:00', 2, 0, 1, 0)"));
    struct Ligne {
      int id, pm;
      const char* frais;
      const char* libelle;
    };
    // In order: a restaurant line to fill, a restaurant line already labelled, a product line with
    // a fee detail, and a product line without one, which no update may touch.
    for (const Ligne& l : {Ligne{720500, 720500, nullptr, nullptr}, Ligne{720501, 720500, nullptr, "Mon libellé"},
                           Ligne{720502, 720501, "720500", nullptr}, Ligne{720503, 720501, nullptr, nullptr}})
      exec(S("insert into VENTILATION (ID, ENCAISSEMENT, PORTE_MONNAIE, MONTANT, COMPTE, PRELEVEMENT, SUPPRESSION, "
             "VENTIL_ON, PM_FRAIS_DETAIL, SERVICE_VENTILE) values (?, 720500, ?, 6.00, 1, 0, 0, 0, ?, ?)"),
           {l.id, l.pm, l.frais ? QVariant(QString::fromLatin1(l.frais).toInt()) : QVariant(),
            l.libelle ? QVariant(S(l.libelle)) : QVariant()});
  }
  void TearDown() override {
    // The global pointer is cleared before the connection closes, so nothing can reach a closed
    // connection through it; the base fixture goes last.
    SetGlobalConnection(nullptr);
    sql.Close();
    SchoolDbTest::TearDown();
  }
  // Returns the labels in id order, with a null shown as "<null>" so that it can't be confused
  // with an empty text.
  QStringList libelles() {
    QStringList r;
    for (int id : {720500, 720501, 720502, 720503}) {
      const QVariant v = scalar(S("select SERVICE_VENTILE from VENTILATION where ID = ?"), {id});
      r << (v.isNull() ? S("<null>") : v.toString());
    }
    return r;
  }
  SqlConnection sql;
};

TEST_F(ScriptSQLTest, TheSchemasViewsAndTheirRows) {
  TDateModuleScriptSQL scripts;
  // The mixed cases check that the lookup ignores the case of the name.
  for (const char* vue : {"pm_service_resto_ventile", "R_PM_ANNEE_TRIMESTRE", "r_service_sous_service"})
    EXPECT_TRUE(scripts.ExisteRelation(S(vue))) << vue;
  EXPECT_FALSE(scripts.ExisteRelation(S("PAS_DE_VUE")));
  EXPECT_TRUE(scripts.CreerVueServiceRestoVentile());
  // Quarter 3 of 2009 is shown under the school year 09/10.
  EXPECT_EQ(scalar(S("select SERVICE_VENTILE from PM_SERVICE_RESTO_VENTILE where PMID = 720500")).toString(),
            S("Restauration - Ticket - T3 09/10"));
  // The products wallet must be absent from the restaurant view.
  EXPECT_EQ(scalar(S("select count(*) from PM_SERVICE_RESTO_VENTILE where PMID = 720501")).toInt(), 0);
  // Quarters and years: one row each, the yearly wallet without quarter.
  EXPECT_EQ(scalar(S("select count(*) from R_PM_ANNEE_TRIMESTRE where ANNEE_TRIMESTRE = '2009/2010 - T3'")).toInt(), 1);
  EXPECT_EQ(scalar(S("select count(*) from R_PM_ANNEE_TRIMESTRE where ANNEE_TRIMESTRE = '2009/2010'")).toInt(), 1);
  // Compares the view with the distinct pairs of year and quarter in the wallets, so wallets
  // sharing a pair must give a single row whatever else the school's data holds.
  EXPECT_EQ(scalar(S("select count(*) from R_PM_ANNEE_TRIMESTRE")).toInt(),
            scalar(S("select count(*) from (select distinct ANNEE, TRIMESTRE from PORTE_MONNAIE where ANNEE is not null)")).toInt());
  EXPECT_EQ(scalar(S("select DESIGNATION from R_SERVICE_SOUS_SERVICE where ID = '1-2'")).toString(),
            S("Restauration - Ticket"));
  EXPECT_EQ(scalar(S("select DESIGNATION from R_SERVICE_SOUS_SERVICE where ID = '2'")).toString(), S("Produits"));
}

TEST_F(ScriptSQLTest, LabelsAreFilledOnlyWhereEmptyAndOnce) {
  TDateModuleScriptSQL scripts;
  ASSERT_TRUE(scripts.MajServicesVentiles());
  const QStringList attendu{S("Restauration - Ticket - T3 09/10"), S("Mon libellé"), S("Produits - Carte de self"),
                            S("<null>")};
  // Only the first and third lines gain a label: the second keeps its own text, and the fourth has
  // no fee detail to name.
  EXPECT_EQ(libelles(), attendu);
  // A second build changes no label, even when the wallet's label would now differ.
  exec(S("update SOUS_SERVICE set DESIGNATION = 'Repas' where ID = 2"));
  // The run succeeds though nothing is left to fill; the old "Ticket" label staying in place shows
  // that the view's new text was not copied over it.
  ASSERT_TRUE(scripts.MajServicesVentiles());
  EXPECT_EQ(libelles(), attendu);
  // Puts back the name that the expected labels of the other tests contain.
  exec(S("update SOUS_SERVICE set DESIGNATION = 'Ticket' where ID = 2"));
}

TEST_F(ScriptSQLTest, AFailingUpdateChangesNothingAndIsNotRaised) {
  // The products' update refused: the restaurant's labels stay empty too.
  exec(S("create exception E_VENTILE 'refusé'"));
  // Refuses only labels starting with "Produits", so the restaurant update passes first and the
  // failure comes in the second one, with work already done in the transaction.
  exec(S("create trigger T_VENTILE for VENTILATION before update as begin "
         "if (new.SERVICE_VENTILE starting with 'Produits') then exception E_VENTILE; end"));
  TDateModuleScriptSQL scripts;
  EXPECT_FALSE(scripts.MajServicesVentiles());
  // The first label is null again although its update had succeeded, which proves that both
  // updates share one transaction.
  EXPECT_EQ(libelles(), (QStringList{S("<null>"), S("Mon libellé"), S("<null>"), S("<null>")}));
  // Each alone raises the server's error.
  EXPECT_THROW(scripts.MajServiceVentileProduits(), std::exception);
  // The trigger is still active but lets this label through, so the restaurant update commits on
  // its own.
  scripts.MajServiceVentileResto();
  EXPECT_EQ(libelles().first(), S("Restauration - Ticket - T3 09/10"));
}
}  // namespace
