// The report data module on a copy of the school with its third numbered
// establishment (Ecole::Tiers): the header establishment, the older
// ETABLISSEMENT without BIC2, the restaurant presences' calculated fields,
// the lists limited to the workstation's establishments, and every query
// prepared on the schema.
#include "foundation/common/rib_iban.h"
#include "foundation/data/dataset_attachment.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/parameters.h"
#include "platform/data/field.h"
#include "platform/db/colonne_existe.h"
#include "platform/testing/school_etablissement_tiers.h"
#include "platform/testing/test_support.h"
#include "reports/dm.h"
#include "app/data/cdm_test_support.h"

namespace {

// Fixture for the whole suite: each test starts from the school copy with the third establishment
// already added, then changes rows with exec(), connects with demarrer() or selectionner(), and
// only then builds a TDM. That order matters because the module loads the header establishment,
// the lists' limits and the general parameters in its constructor, so a later change shows only
// through a reload or a new TDM.
class DmTest : public CdmTest {
protected:
  void SetUp() override {
    CdmTest::SetUp();
    Ecole::Tiers::Ajouter(*db);
  }
  static QString designation(TDM& dm) { return dm.CDSCoordEtab.FieldByName("DESIGNATION").AsString(); }
  // Reopens the dataset with its current text and leaves it closed, so callers cannot read its
  // rows afterwards. The ids are sorted as text, where "10" would come before "2"; expected lists
  // must be written in that order.
  static QStringList ids(TZylClientDataSet& ds) {
    ds.Close();
    ds.Open();
    QStringList out;
    for (ds.First(); !ds.Eof(); ds.Next()) out << ds.FieldByName("ID").AsString();
    ds.Close();
    out.sort();
    return out;
  }
};

struct CasEnTete {
  // Becomes the suffix of the test's name, for which GoogleTest accepts only distinct names made
  // of ASCII letters and digits.
  const char* nom;
  const char* preparation;  // a statement on the copy, or nothing
  const char* parametre;    // this computer's Etats/EtabEnTete, or nothing
  int attendu;              // the header establishment
  // Kept apart from attendu because a failed read gives 0, while loading establishment 0 still
  // puts the main one in CDSCoordEtab.
  int lu;                   // what GetIdEtabEnTete gives
};

class EnTeteTest : public DmTest, public ::testing::WithParamInterface<CasEnTete> {};

TEST_P(EnTeteTest, TheHeaderEstablishmentOfThisWorkstation) {
  const CasEnTete& c = GetParam();
  // Runs before the module exists, since its creation already resolves the header establishment
  // from these rows.
  if (c.preparation) exec(U(c.preparation));
  demarrer();
  if (c.parametre) EnsureParameters().SetLocalValue(U("Etats"), U("EtabEnTete"), U(c.parametre));
  TDM dm;
  EXPECT_EQ(dm.GetIdEtabEnTete(), c.lu);
  ASSERT_TRUE(dm.CDSCoordEtab.Active());
  EXPECT_EQ(dm.CDSCoordEtab.FieldByName("ID").AsInteger(), c.attendu) << "loaded at creation";
  // Moves the dataset to the collège first, so that the reload below has something to bring back
  // in the cases expecting another establishment.
  dm.OuvrirCoordEtab(Ecole::Etablissement::College);
  dm.OuvrirCoordEtabEnTete();
  EXPECT_EQ(dm.CDSCoordEtab.FieldByName("ID").AsInteger(), c.attendu);
  // Exactly 1: neither the loading at creation nor the direct OuvrirCoordEtab call above is
  // counted.
  EXPECT_EQ(dm.AppelsOuvrirCoordEtabEnTete(), 1);
  // Both sides of the "id > 0" rule: zero and a negative id each fall back to the main
  // establishment.
  for (int principal : {0, -1}) {
    dm.OuvrirCoordEtab(principal);
    EXPECT_EQ(designation(dm), U("Lycée Jean Moulin"));
  }
}

constexpr int Lycee = Ecole::Etablissement::Lycee;
// The parameter 999 names no establishment, so the fallbacks decide: with three or two numbered
// establishments the choice is ambiguous and the main one wins, while with 501000 alone numbered
// it is taken. "Arago" counts as no parameter, and "2" is used directly. Renaming NUMERO makes the
// read fail, hence 0 from GetIdEtabEnTete but the main establishment in the dataset.
INSTANTIATE_TEST_SUITE_P(
    Cas, EnTeteTest,
    ::testing::Values(CasEnTete{"SupprimeTroisNumerotes", nullptr, "999", Lycee, Lycee},
                      CasEnTete{"SupprimeDeuxNumerotes", "update ETABLISSEMENT set NUMERO = null where ID = 501000", "999",
                                Lycee, Lycee},
                      CasEnTete{"UnSeulNumerote", "update ETABLISSEMENT set NUMERO = null where ID <> 501000", nullptr,
                                501000, 501000},
                      CasEnTete{"PasUnNombre", nullptr, "Arago", Lycee, Lycee},
                      CasEnTete{"Valable", nullptr, "2", Ecole::Etablissement::College, Ecole::Etablissement::College},
                      CasEnTete{"LectureEnEchec", "alter table ETABLISSEMENT alter column NUMERO to NUMERO_ANCIEN", "999",
                                Lycee, 0}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(DmTest, TheHeaderParameterIsThisComputersOwn) {
  demarrer();
  TDM dm;
  EXPECT_EQ(dm.GetEtabEnTeteParametre(), 0);
  dm.SetEtabEnTeteParametre(Ecole::Tiers::Etablissement);
  EXPECT_EQ(dm.GetEtabEnTeteParametre(), Ecole::Tiers::Etablissement);
  // Reads the table itself, so the value is known to be stored as a single row and not just
  // remembered by the module.
  EXPECT_EQ(scalar(U("select count(*) from PARAMETERS where SECTION = 'Etats' and NAME = 'EtabEnTete' and CONTENT = ?"),
                   {QString::number(Ecole::Tiers::Etablissement)})
                .toInt(),
            1);
  dm.OuvrirCoordEtabEnTete();
  EXPECT_EQ(designation(dm), U("Lycée professionnel Arago"));
}

TEST_F(DmTest, RibLinesWithAndWithoutTheSecondBankIdentifierColumn) {
  // Expected values go through the same formatter as the module, so the test checks which account
  // and suffix each field gets, not how the digits are grouped.
  const QString iban = TRIB_IBAN::FormatAffichage(U("FR7610071750000000100012302"));
  demarrer();
  {
    TDM dm;
    EXPECT_EQ(dm.CDSCoordEtab.FieldByName("RIB_IBAN").AsString(), iban + U(" - TRPUFRP1"));
    EXPECT_EQ(dm.CDSCoordEtab.FieldByName("RIB_IBAN2").AsString(),
              TRIB_IBAN::FormatAffichage(U("FR7610071750000000200067802")) + U(" - TRPUFRP1"));
    // An empty account must give an empty line, without a lone " - " separator.
    dm.OuvrirCoordEtab(Ecole::Etablissement::College);
    EXPECT_EQ(dm.CDSCoordEtab.FieldByName("RIB_IBAN2").AsString(), QString()) << "no second account";
  }
  // The modules already attached have read ETABLISSEMENT's columns.
  execSchema(U("alter table ETABLISSEMENT drop BIC2"), *GetGlobalConnection());
  TDM dm;
  ASSERT_TRUE(dm.CDSCoordEtab.Active());
  EXPECT_EQ(designation(dm), U("Lycée Jean Moulin"));
  // BIC still exists as a column here; it is empty because the fallback for the older table blanks
  // both codes, which is why RIB_IBAN below loses its suffix.
  EXPECT_TRUE(dm.CDSCoordEtab.FieldByName("BIC").IsNull());
  EXPECT_TRUE(dm.CDSCoordEtab.FieldByName("BIC2").IsNull());
  EXPECT_EQ(dm.CDSCoordEtab.FieldByName("RIB_IBAN").AsString(), iban);
  EXPECT_FALSE(dm.CDSCoordEtab.FieldByName("RIB_IBAN").AsString().contains(U(" - ")));
  EXPECT_EQ(dm.CDSCoordEtab.FieldByName("ICS").AsString(), U("FR72ZZZ123456")) << "every other column kept";
}

TEST_F(DmTest, RestaurantPresencesReaderLetterGroupTitlesAndTimes) {
  demarrer();
  TDM dm;
  dm.CDSPresenceResto.Close();
  dm.CDSPresenceResto.SetCommandText(TDM::RequetePresenceResto(U("PASSAGE.ID between 501000 and 501999")));
  dm.CDSPresenceResto.Open();
  struct Cas {
    int badge;
    const char* lecteur;
    const char* division;
    const char* regime;
    // Null when the group title must equal the row's own REPAS text instead of a fixed one.
    const char* repas;
    const char* heure;
  };
  // Rows are compared by position, so this follows the query's order. The fourth has neither a
  // reader nor a regularised or back-up mark, and its letter stays empty.
  const Cas cas[] = {{1001, "Self entrée", "2NDE A", "FORFAIT 4 JOURS", nullptr, "12:07"},
                     {501000, "R", "<Aucune>", "<Aucun>", "<Aucun>", "12:31"},
                     {501000, "S", "<Aucune>", "<Aucun>", "<Aucun>", "12:45"},
                     {501000, "", "<Aucune>", "<Aucun>", "<Aucun>", "13:02"}};
  // An assertion that stops the test, because the loop below steps through exactly four records.
  ASSERT_EQ(dm.CDSPresenceResto.RecordCount(), 4);
  dm.CDSPresenceResto.First();
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.heure);
    const DataSet& ds = dm.CDSPresenceResto;
    EXPECT_EQ(ds.FieldByName("BADGE").AsInteger(), c.badge);
    EXPECT_EQ(ds.FieldByName("M_S_LECTEUR").AsString(), U(c.lecteur));
    EXPECT_EQ(ds.FieldByName("totaldivision").AsString(), U(c.division));
    EXPECT_EQ(ds.FieldByName("totalregime").AsString(), U(c.regime));
    if (c.repas) EXPECT_EQ(ds.FieldByName("totalrepas").AsString(), U(c.repas));
    else EXPECT_EQ(ds.FieldByName("totalrepas").AsString(), ds.FieldByName("REPAS").AsString());
    EXPECT_EQ(ds.FieldByName("HEURE").DisplayText(), U(c.heure));
    EXPECT_EQ(ds.FieldByName("DATE_PASSAGE").DisplayText(), U("14/01/2025"));
    dm.CDSPresenceResto.Next();
  }
}

TEST_F(DmTest, AWorkstationLimitedToTwoEstablishmentsGetsThemInTheThreeLists) {
  struct Cas {
    const char* nonSelectionnes;
    QStringList etablissements, entetes;
    bool college;  // the collège's divisions listed
  };
  const QString tiers = QString::number(Ecole::Tiers::Etablissement);
  // With "2" deselected, the establishments go from 1, 2 and the third to 1 and the third, and the
  // header list keeps the third alone, since it never holds the main one.
  for (const Cas& c : {Cas{"", {U("1"), U("2"), tiers}, {U("2"), tiers}, true},
                       Cas{"2", {U("1"), tiers}, {tiers}, false}}) {
    SCOPED_TRACE(c.nonSelectionnes);
    selectionner(U(c.nonSelectionnes), true);
    {
      // The inner scope destroys the module before arreter(); the next round needs a new one, as
      // the limits are applied at creation.
      TDM dm;
      EXPECT_EQ(ids(dm.CDSOngletEtablissements), c.etablissements);
      EXPECT_EQ(ids(dm.CDSEtabHeader), c.entetes);
      const QStringList divisions = ids(dm.CDSOngletDivision);
      EXPECT_TRUE(divisions.contains(QString::number(Ecole::Tiers::Division)));
      EXPECT_TRUE(divisions.contains(QString::number(Ecole::Division::SecondeA)));
      EXPECT_EQ(divisions.contains(QString::number(Ecole::Division::SixiemeUn)), c.college);
      QString sql;
      dm.GetSQLDivisions(sql);
      // GetSQLDivisions builds its own text, so the workstation's limit is checked there as well
      // as in the dataset.
      EXPECT_EQ(dm.CDSSelect.GetSQLStringList(sql).contains(QString::number(Ecole::Division::SixiemeUn)), c.college)
          << sql.toStdString();
    }
    arreter();
  }
}

TEST_F(DmTest, EveryQueryIsPreparedOnTheSchema) {
  // Set before the module is created, which is when it reads the switch.
  exec(U("update PARAMETRES_GENERAUX set USE_QUOTIENT_FAMILIAL = 1"));
  demarrer();
  TDM dm;
  EXPECT_TRUE(dm.UtiliserQuotientFamilial);
  EXPECT_EQ(dm.DesignationEtabPrincipal, U("Lycée Jean Moulin"));
  EXPECT_EQ(dm.GetAnneeCourante(), U("2024"));
  EXPECT_EQ(dm.GetTrimestreCourant(), U("2"));
  for (TZylClientDataSet* ds : dm.ListesReference()) {
    SCOPED_TRACE(ds->CommandText().toStdString());
    // Some lists may already be open from the creation; closing first makes Open start afresh for
    // each.
    ds->Close();
    EXPECT_NO_THROW(ds->Open());
  }
  for (TZylClientDataSet* ds : {&dm.CDSGeneralBourse, &dm.CDSPresenceResto, &dm.CDSParamGeneraux}) {
    SCOPED_TRACE(ds->CommandText().toStdString());
    ds->Close();
    EXPECT_NO_THROW(ds->Open());
    // Unlike the lists above, these three must also return rows, so a condition that wrongly
    // excludes everything is caught.
    EXPECT_GT(ds->RecordCount(), 0);
  }
  EXPECT_EQ(dm.CDSOngletDiversTrimestre.RecordCount(), 3);
  dm.CDSOngletCompte.First();
  EXPECT_TRUE(dm.CDSOngletCompte.FieldByName("DESIGNATION").AsString().contains(QLatin1Char(' ')));
  QString sansTempo;
  TDM::GetConditionSansTempo(U("INDIVIDU.DIVISION"), sansTempo);
  // The fragment is joined with "and", so it must hold together as one condition: an unbracketed
  // "or" would count other people's rows and break the expected 0.
  EXPECT_EQ(dm.CDSSelect.GetSQLInteger(U("select count(*) from INDIVIDU where ") + sansTempo + U(" and INDIVIDU.ID = ") +
                                       QString::number(Ecole::Individu::MoreauArthur)),
            0)
      << "a TEMPO division";
  // In SQL a comparison with a null division is not true, so these rows survive only because the
  // condition accepts null explicitly.
  EXPECT_EQ(dm.CDSSelect.GetSQLInteger(U("select count(*) from INDIVIDU where ") + sansTempo + U(" and INDIVIDU.ID = ") +
                                       QString::number(Ecole::Tiers::Individu)),
            1)
      << "rows without division are kept";

  struct Champ {
    const char* table;
    const char* champ;
    bool existe;
  };
  // The lower-case pair shows that names match in any case, and an unknown column must answer
  // false rather than raise.
  for (const Champ& c : {Champ{"etablissement", "bic2", true}, Champ{"ETABLISSEMENT", "IDENT_INCONNU", false},
                         Champ{"PASSAGE", "type_passage", true}})
    EXPECT_EQ(ColonneExiste(BoundAttachment(dm.CDSBaseInfos), U(c.table), U(c.champ)), c.existe)
        << c.table << "." << c.champ;

  // Creates the in-memory fields, so it has to come before Append; the record is then posted with
  // most of them left unfilled.
  dm.CreerParamReport();
  dm.CDSParamReport.Append();
  dm.CDSParamReport.FieldByName("TRI").SetValue(U("Nom"));
  dm.CDSParamReport.FieldByName("OUVRE").SetValue(true);
  dm.CDSParamReport.FieldByName("NBRENREG").SetValue(4);
  dm.CDSParamReport.Post();
  EXPECT_EQ(dm.CDSParamReport.RecordCount(), 1);
  for (const char* champ : {"SERVICE", "ENCADRE_SOLDE", "DATE_PASSAGE", "PRIX_UNITAIRE", "DIVERS", "JETABLE", "RESTCOMMENSAUX"})
    EXPECT_NE(dm.CDSParamReport.FindField(U(champ)), nullptr) << champ;
  EXPECT_EQ(TDM::MessageReconcileEtablissements(U("refus")),
            U("Impossible d'effectuer l'opération demandée. Fermer la fenêtre et réessayer. \rErreur : refus"));
}

}  // namespace
