// The reference checker on the school: which rows still point at a row of
// a reference table, and whether its list covers the schema's columns.
#include "admin/references.h"
#include "db/schema/references.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/data/sql_connection.h"
#include "platform/testing/school_db.h"
#include "platform/testing/test_support.h"
#include "platform/testing/school_editeurs.h"

namespace {
namespace E = Ecole::Editeurs;

class ReferencesTest : public SchoolDbTest {
protected:
  void SetUp() override {
    SchoolDbTest::SetUp();
    if (HasFatalFailure()) return;
    E::Ajouter(*db);
    sql.UseAttachment(db.get());
    SetGlobalConnection(&sql);
    BindToGlobalConnection(requete);
  }
  void TearDown() override {
    requete.Close();
    SetGlobalConnection(nullptr);
    sql.Close();
    SchoolDbTest::TearDown();
  }
  SqlConnection sql;
  QStringList utilisees(const char* table, int id, const QStringList& sauf = {}) {
    QStringList out;
    for (const TReferenceUtilisee& r : ReferencesUtilisees(requete, QString::fromUtf8(table), id, sauf))
      out << r.Table + QLatin1Char('.') + r.Colonne + QLatin1Char('=') + QString::number(r.Nombre);
    return out;
  }
  TZylClientDataSet requete;
};

struct CasReference {
  const char* Table;
  int Utilise;
  const char* Attendu;  // one of the references found
  int Libre;
};

TEST_F(ReferencesTest, RowsInUseAreFoundFreeRowsAreNot) {
  const CasReference cas[] = {
      {"VILLE", 1, "RESPONSABLE.DOMICILIATION=", E::VilleLibre},
      {"ORGANISME_BANCAIRE", 1, "RESPONSABLE.ORGANISME=", E::OrganismeLibre},
      {"MODE_REGLEMENT", 4, "RESPONSABLE.MODE=", E::ModeLibre},
      {"STATUT", 1, "INDIVIDU.STATUT=", 0},
      {"GROUPE", 1, "INDIVIDU.GROUPE=", E::GroupeLibre},
      {"FRAIS", E::FraisFoyer, "FRAIS_LIEN.FRAIS=2", E::FraisLibre},
      {"ETABLISSEMENT", 1, "DIVISION.ETABLISSEMENT=", 0},
      {"DIVISION", E::Division, "INDIVIDU.DIVISION=2", E::DivisionVide},
      {"LECTEUR", 1, "PASSAGE.LECTEUR=", E::LecteurSansPanneau},
      {"ZONE", E::ZoneInternat, "LECTEUR.ZONE=1", E::ZoneSelf},
      {"TYPE_ACCES", 1, "ACCES.TYPE_ACCES=", E::TypeAccesLibre},
      {"REGROUPEMENT", 2, "ACCES.REGROUPEMENT=", 0},
      // The account 7067 of the flat rates names the lines of the school's receipts.
      {"COMPTE", 1, "VENTILATION.COMPTE=", 0},
      {"REGIME", Ecole::Regime::Forfait4, "INDIVIDU.REGIME=", 0},
      {"PRESTATION", Ecole::Prestation::Dejeuner, "TARIF.PRESTATION=", 0},
  };
  for (const CasReference& c : cas) {
    SCOPED_TRACE(c.Table);
    const QStringList refs = utilisees(c.Table, c.Utilise);
    const QString attendu = QString::fromUtf8(c.Attendu);
    EXPECT_TRUE(std::any_of(refs.begin(), refs.end(), [&](const QString& r) { return r.startsWith(attendu); }))
        << refs.join(U(", ")).toStdString();
    if (c.Libre) EXPECT_EQ(utilisees(c.Table, c.Libre), QStringList()) << c.Libre;
  }
  // The tables deleted together with the row are not counted.
  EXPECT_EQ(utilisees("DIVISION", E::Division, {U("INDIVIDU")}), QStringList());
  EXPECT_EQ(utilisees("division", E::Division), QStringList{U("INDIVIDU.DIVISION=2")}) << "any case of table name";
}

// The rows of the individuals deleted with a row (a regime's) are not
// counted; another individual's still are.
TEST_F(ReferencesTest, TheRowsOfTheIndividualsDeletedWithTheRowAreNotCounted) {
  const QString regime = QString::number(Ecole::Regime::Forfait4);
  const QString individus = U("select ID from INDIVIDU where REGIME = ") + regime;
  auto compte = [&](const QString& table) {
    int n = 0;
    for (const TReferenceUtilisee& r : ReferencesUtilisees(requete, U("REGIME"), Ecole::Regime::Forfait4, {}, individus))
      if (r.Table == table) n += r.Nombre;
    return n;
  };
  EXPECT_EQ(compte(U("INDIVIDU")), 0);
  exec(U("update INDIVIDU set REGIME_NEXT_TRIMESTRE = ? where ID = (select min(ID) from INDIVIDU where REGIME <> ?)"),
       {Ecole::Regime::Forfait4, Ecole::Regime::Forfait4});
  EXPECT_EQ(compte(U("INDIVIDU")), 1) << "another individual who takes the regime next quarter";
}

TEST_F(ReferencesTest, MessageNamesTheRowTheCountAndTheTable) {
  const QList<TReferenceUtilisee> refs = ReferencesUtilisees(requete, U("FRAIS"), E::FraisFoyer);
  ASSERT_EQ(refs.size(), 1);
  EXPECT_EQ(MessageSuppressionImpossible(U("Cotisation foyer"), refs.first()),
            U("Suppression impossible : Cotisation foyer est utilisé par 2 enregistrement(s) de FRAIS_LIEN"));
}

TEST_F(ReferencesTest, AColumnTheDatabaseLacksIsSkipped) {
  exec(U("alter table LECTEUR drop ZONE"));
  EXPECT_EQ(utilisees("ZONE", E::ZoneInternat), QStringList());
}

// Every listed column is in the schema (tables that later versions add
// may still be missing), and every column of the schema
// that carries the name of an edited table (or of its usual alias) is listed
// or known not to name its rows.
TEST_F(ReferencesTest, TheListCoversTheSchema) {
  QSet<QString> listees;
  for (const Schema::Reference& r : Schema::References) {
    const QString t = QString::fromUtf8(r.Table), c = QString::fromUtf8(r.Colonne);
    listees.insert(t + QLatin1Char('.') + c);
    if (scalar(U("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = ?"), {t}).toInt() == 0) continue;
    EXPECT_EQ(scalar(U("select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = ? and RDB$FIELD_NAME = ?"),
                     {t, c})
                  .toInt(),
              1)
        << (t + QLatin1Char('.') + c).toStdString();
  }
  // Column names that name a row of an edited table.
  const QSet<QString> noms = {U("VILLE"),      U("ORGANISME"),   U("ORGANISME_BANCAIRE"), U("GROUPE"),  U("STATUT"),
                              U("FRAIS"),      U("MODE"),        U("ETABLISSEMENT"),      U("DIVISION"), U("LECTEUR"),
                              U("ZONE"),       U("TYPE_ACCES"),  U("DOMICILIATION"),      U("COMPENSATION"),
                              U("COMPTE"),     U("REGIME"),      U("PRESTATION"),         U("TARIF"),    U("PROFIL"),
                              U("REPAS"),      U("RESPONSABLE"), U("AIDE")};
  // Same names, other meanings: texts, rights of a profile, other codes.
  // The history and twin tables (H_, SUP_) and the log keep copies of rows
  // that may be gone: they point at nothing to keep.
  const QSet<QString> autres = {
      U("PROFIL.DIVISION"),              U("PROFIL.GROUPE"),
      U("OGIL_STATUT.STATUT"),           U("LOGGER.LECTEUR"),
      U("PASSAGE_DELETED.LECTEUR"),
      U("ETABLISSEMENT.VILLE"),          U("RESPONSABLE.VILLE"),
      U("ETABLISSEMENT.ORGANISME_BANCAIRE"), U("ETABLISSEMENT.DOMICILIATION"),
      U("ETABLISSEMENT.COMPENSATION"),   U("INDIVIDU.VILLE"),
      // A validated revenue order keeps its selections as lists of ids.
      U("ORT.ETABLISSEMENT"),            U("ORT.DIVISION"),             U("ORT.STATUT"),
      // The youth-card import's history: the import's own status (CARTE_STATUT_IMPORT).
      U("CARTE_JEUNE_RHONESALPES_IMPORT.STATUT"),
      // The receivables rows keep the designations and codes of their day.
      U("DROITS_CONSTATES.ETABLISSEMENT"), U("DROITS_CONSTATES.DIVISION"),
      // The receivables statement keeps the division's designation of its run.
      U("R_DROITS_CONSTATES_NEW.DIVISION"),
      // A profile's rights on the regimes; a revenue order's selection.
      U("PROFIL.REGIME"),                U("ORT.REGIME"),
      // Amounts of aid, not aids: the passage's family-quotient aid, the receivables'.
      U("PASSAGE.AIDE"),                 U("DROITS_CONSTATES.AIDE"),
      // The receivables rows keep the regime's designation of their day.
      U("DROITS_CONSTATES.REGIME"),
      // The copies of deleted passages keep what the passage named.
      U("PASSAGE_DELETED.PRESTATION"),   U("PASSAGE_DELETED.REGIME"), U("PASSAGE_DELETED.AIDE"),
      // A flag of the OGIL transfers (the meals' file or the pupils'), and the
      // OGIL regime code of its reconciliation.
      U("OGIL_TRANSFERT_FTP.REPAS"),     U("OGIL_REC_REPASRES.REGIME"),
  };
  QSet<QString> gardees;
  for (const Schema::ReferenceGardee& r : Schema::ReferencesGardees)
    gardees.insert(QString::fromUtf8(r.Table) + QLatin1Char('.') + QString::fromUtf8(r.Colonne));
  QStringList manquantes;
  const QString requeteColonnes =
      U("select trim(f.RDB$RELATION_NAME), trim(f.RDB$FIELD_NAME) from RDB$RELATION_FIELDS f join RDB$RELATIONS r "
        "on r.RDB$RELATION_NAME = f.RDB$RELATION_NAME where coalesce(r.RDB$SYSTEM_FLAG, 0) = 0 and r.RDB$VIEW_BLR is null");
  TZylClientDataSet q;
  BindToGlobalConnection(q);
  q.OpenSQL(requeteColonnes);
  for (q.First(); !q.Eof(); q.Next()) {
    const QString t = q.Fields(0).AsString(), c = q.Fields(1).AsString();
    const QString nom = t + QLatin1Char('.') + c;
    if (t.startsWith(U("H_")) || t.startsWith(U("SUP_"))) continue;
    if (noms.contains(c) && t != c && !listees.contains(nom) && !autres.contains(nom) && !gardees.contains(nom))
      manquantes << nom;
  }
  EXPECT_EQ(manquantes, QStringList());
}

}  // namespace
