// The second central data module: creation on the school and on an older
// database, its flags, the reference datasets' events, the update errors,
// the family-quotient default, the passage lists and the guardians.
#include "app/data/cdm2_test_support.h"
#include "app/data/finances_selection.h"
#include "foundation/common/bank_settings.h"
#include "foundation/common/constants.h"
#include "foundation/common/rib_iban.h"
#include "foundation/common/sql_helpers.h"
#include "foundation/data/dataset_attachment.h"
#include "platform/base/errors.h"
#include "platform/data/field.h"
#include "platform/db/colonne_existe.h"
#include "platform/testing/test_support.h"

// ------------------------------------------------------------------ creation

TEST_F(Cdm2Test, CreationOnTheSchoolOpensEveryDatasetAndSetsTheFlags) {
  // Every test that needs another schema, other rows or another setting puts it in place before
  // this call. The flags checked below are expected as soon as the module exists, with no further
  // step to load them.
  TCDM2& m = module();
  EXPECT_EQ(CDM2(), &m);
  EXPECT_TRUE(m.EtablissementsAllCDS.Active());
  EXPECT_EQ(m.EtablissementsAllCDS.RecordCount(), 2);
  EXPECT_TRUE(m.PassageIndivSDS.Active());  // the empty list of individual 0
  EXPECT_TRUE(m.PassageIndivSDS.IsEmpty());
  // An ASSERT, since the next line dereferences the pointer; the other checks are EXPECTs so that
  // one wrong flag does not hide the rest.
  ASSERT_NE(m.Selection, nullptr);
  EXPECT_EQ(m.Selection->TypeEnregFiltre, 1);

  EXPECT_TRUE(m.ZonesActives());  // the schema has the zones
  EXPECT_TRUE(m.PrelevRejeteActif);
  EXPECT_FALSE(m.NumFqeParAn);
  EXPECT_TRUE(m.PassagesNonModifiablesActif);
  EXPECT_TRUE(m.MailIndividuActif());
  // Ten with the zones. The same list counts nine when the database has no ZONE table, so a
  // dataset added to the list changes both numbers.
  EXPECT_EQ(m.ListeReferences2.Count(), 10);

  // Every dataset of the module opens on its provider or connection.
  m.ListeReferences2.OpenAll();
  // Opened one after the other and left open, so the loop also shows that they can all be active
  // together.
  for (TZylClientDataSet* ds : {&m.Ville1CDS, &m.Ville2CDS, &m.Ville3CDS, &m.Ville4CDS, &m.OrgBanq2CDS, &m.FraisCDS,
                                &m.AutreBourseCDS, &m.IndividuCDS, &m.ListIndividuCDS2, &m.IndividuGroupeCDS,
                                &m.ResponsableCDS, &m.ResponsableBourseCDS, &m.Responsable2CDS,
                                &m.ResponsablePrelevCDS, &m.ResponsablePrelev2CDS, &m.VentilationCDS,
                                &m.Ventilation2CDS, &m.PorteMonnaieCDS, &m.AideCDS, &m.AideIndivCDS,
                                &m.SuspensionCDS, &m.SuspensionIndivCDS, &m.ReconstatationCDS, &m.Regime1CDS,
                                &m.Regime2CDS, &m.Regime3CDS, &m.BadgeJetableCDS, &m.GepCDS}) {
    // The command text goes into the failure message, because the loop variable alone would not
    // tell which dataset failed. EXPECT_NO_THROW lets the loop go on to the remaining ones.
    EXPECT_NO_THROW(ds->Open()) << ds->CommandText().toStdString();
    EXPECT_TRUE(ds->Active());
  }
  for (int i = 0; i < m.ListeReferences2.Count(); ++i) EXPECT_TRUE(m.ListeReferences2[i]->Active()) << i;
  // Compared with a count read from the database, so rows added to the test school do not break
  // it. The lower bound on the next line keeps two empty results from passing as equal.
  EXPECT_EQ(m.IndividuCDS.RecordCount(), scalar(QStringLiteral("select count(*) from INDIVIDU")).toInt());
  EXPECT_GE(m.IndividuCDS.RecordCount(), 20);
  EXPECT_EQ(m.FraisCDS.FieldByName("DESIGNATION").AsString(), "Carte de self");  // by designation
  m.ListIndividuCDS2.First();
  EXPECT_EQ(m.ListIndividuCDS2.FieldByName("NomPrenom").AsString(), U("BERNARD Emma"));
  EXPECT_TRUE(m.ComptesParService);
  m.IndividuCDS.Locate("ID", Ecole::Individu::MartinLea);
  EXPECT_EQ(m.IndividuCDS.FieldByName("NomPrenom").AsString(), U("MARTIN Léa"));
  EXPECT_EQ(m.IndividuCDS.FieldByName("MAIL").AsString(), "lea.martin@example.fr");
  EXPECT_EQ(m.IndividuCDS.FieldByName("DLEtablissement").AsString(), U("Lycée Jean Moulin"));
  // Both sides are booleans: the looked-up label must be null exactly when its source list is
  // closed. The line holds in either state and does not require StatutCDS to be open.
  EXPECT_EQ(m.IndividuCDS.FieldByName("DLStatut").IsNull(), !m.StatutCDS.Active());
}

TEST_F(Cdm2Test, AccountsPerServiceFollowTheAppliesOfTheAccounts) {
  TCDM2& m = module();
  m.CompteCDS.Open();
  EXPECT_TRUE(m.ComptesParService);
  // Clearing SERVICE on each account removes what makes the flag true. Post leaves the changes in
  // the dataset, and the flag is checked only after ApplyUpdates has sent them.
  for (m.CompteCDS.First(); !m.CompteCDS.Eof(); m.CompteCDS.Next()) {
    m.CompteCDS.Edit();
    m.CompteCDS.FieldByName("SERVICE").Clear();
    m.CompteCDS.Post();
  }
  m.CompteCDS.ApplyUpdates(0);
  EXPECT_FALSE(m.ComptesParService);
}

// A school database stripped of what the module treats as optional. The order of the statements
// matters: a trigger or procedure that uses a column must go before the column, because the server
// refuses to drop a column something still depends on.
class Cdm2AncienneBaseTest : public Cdm2Test {
protected:
  void prepare() override {
    // An older database: none of the optional columns, no passage lock.
    for (const char* sql :
         {"drop trigger INDIVIDU_H_INDIVIDU", "alter table INDIVIDU drop MAIL", "alter table INDIVIDU drop RUM",
          "alter table INDIVIDU drop RUM2", "alter table INDIVIDU drop DOSSIER",
          "alter table ETABLISSEMENT drop OGIL_LYCEE0_COLLEGE1", "alter table ETABLISSEMENT drop BIC2",
          "alter table ETABLISSEMENT drop ICS", "alter table FINANCES drop MONTANT_PRELEV_REJETER",
          "drop trigger DELETE_PASSAGE_SAVE", "drop procedure INSERT_PASSAGE_DELETED", "alter table PASSAGE drop NON_MODIFIABLE",
          "update PARAMETRES_GENERAUX set NUM_FQE_USE_AN = 1"})
      exec(QString::fromLatin1(sql));
  }
};

// The optional fields must still be found by name when their columns are gone, so that callers of
// FieldByName need no branch for an older database. They are then calculated fields that read
// null, while columns that do exist, such as RESPONSABLE_PRELEV, keep their stored values.
TEST_F(Cdm2AncienneBaseTest, OptionalFieldsAreEmptyNotErrors) {
  TCDM2& m = module();
  EXPECT_FALSE(m.PrelevRejeteActif);
  EXPECT_FALSE(m.PassagesNonModifiablesActif);
  EXPECT_FALSE(m.MailIndividuActif());
  EXPECT_TRUE(m.NumFqeParAn);
  m.IndividuCDS.Open();
  m.IndividuCDS.Locate("ID", Ecole::Individu::BernardEmma);
  EXPECT_TRUE(m.IndividuCDS.FieldByName("RUM").IsNull());
  EXPECT_TRUE(m.IndividuCDS.FieldByName("RUM").IsCalculated());
  EXPECT_TRUE(m.IndividuCDS.FieldByName("MAIL").IsNull());
  EXPECT_EQ(m.IndividuCDS.FieldByName("RESPONSABLE_PRELEV").AsInteger(), Ecole::Responsable::BernardClaire);
  m.EtablissementCDS.Open();
  EXPECT_TRUE(m.EtablissementCDS.FieldByName("BIC2").IsCalculated());
  EXPECT_TRUE(m.EtablissementCDS.FieldByName("ICS").IsNull());
  EXPECT_TRUE(m.EtablissementCDS.FieldByName("OGIL_LYCEE0_COLLEGE1").IsNull());
  // "select *" cannot return the dropped column, so finding MONTANT_PRELEV_REJETER here shows that
  // the dataset supplies the field itself.
  m.FinancesCDS.OpenSQL("select * from FINANCES order by ID");
  EXPECT_TRUE(m.FinancesCDS.FieldByName("MONTANT_PRELEV_REJETER").IsNull());
  EXPECT_EQ(m.FinancesCDS.FieldByName("NUM_FQE").AsInteger(), 1);
  // Without the NON_MODIFIABLE column nothing can mark a passage as locked, so the answer must be
  // yes and not an SQL error.
  EXPECT_TRUE(m.PassageModifiable(1));
  // prepare() switched on numbering by year, so the label of number 1 carries the year in front:
  // "2025 - 1".
  EXPECT_EQ(m.LibelleNumFqe(1), "2025 - 1");
}

class Cdm2ZonesTest : public Cdm2Test {
protected:
  // Self is inserted first but has the higher ID and the later name. A list left in insertion
  // order would therefore start with Self, and the test expects Internat.
  void prepare() override {
    exec("insert into ZONE (ID, DESIGNATION) values (2, 'Self')");
    exec("insert into ZONE (ID, DESIGNATION) values (1, 'Internat')");
  }
};

// An older database has neither the ZONE table nor the reader's column.
class Cdm2SansZonesTest : public Cdm2Test {
protected:
  // The column goes before the table: a reference from LECTEUR to ZONE would block the drop of the
  // table.
  void prepare() override {
    exec("alter table LECTEUR drop ZONE");
    exec("drop table ZONE");
  }
};

TEST_F(Cdm2SansZonesTest, NoZonesWithoutTheirTable) {
  TCDM2& m = module();
  EXPECT_FALSE(m.ZonesActives());
  EXPECT_FALSE(m.ZonesCDS.Active());
  EXPECT_EQ(m.ListeReferences2.Count(), 9);
}

TEST_F(Cdm2ZonesTest, ZonesOpenAndJoinTheReferenceList) {
  TCDM2& m = module();
  EXPECT_TRUE(m.ZonesActives());
  ASSERT_TRUE(m.ZonesCDS.Active());
  EXPECT_EQ(m.ZonesCDS.FieldByName("DESIGNATION").AsString(), "Internat");
  ASSERT_EQ(m.ListeReferences2.Count(), 10);
  // The zones come last, at index 9 of the ten, so the positions of the other nine are the same
  // with or without them.
  EXPECT_EQ(m.ListeReferences2[9], &m.ZonesCDS);
}

TEST_F(Cdm2Test, ReportsOnlyConsultationOpensNoPassageList) {
  // Set before module(), since the passage list is opened during creation. The setting outlives
  // the module, so it is put back at the end; the check between is an EXPECT, which lets the reset
  // run even when it fails.
  SetConsultationEtatsSeuls(true);
  TCDM2& m = module();
  EXPECT_FALSE(m.PassageIndivSDS.Active());
  SetConsultationEtatsSeuls(false);
}

// ------------------------------------------------------------------ reference datasets

TEST_F(Cdm2Test, ANewPaymentModeNeedsNoReceiptAndIsStoredOnPost) {
  TCDM2& m = module();
  m.ModeReglementCDS.Open();
  m.ModeReglementCDS.Append();
  // Nothing has been typed yet: these values and the ID are filled in by Append itself, so a form
  // can show them before the row is posted.
  EXPECT_EQ(m.ModeReglementCDS.FieldByName("RECU").AsInteger(), 2);
  EXPECT_EQ(m.ModeReglementCDS.FieldByName("RECU_BADGE").AsInteger(), 2);
  EXPECT_EQ(m.ModeReglementCDS.FieldByName("TYPE_REGT").AsInteger(), 3);
  const int id = m.ModeReglementCDS.FieldByName("ID").AsInteger();
  EXPECT_EQ(id, 5);  // the generator's next value
  m.ModeReglementCDS.FieldByName("DESIGNATION").SetAsString("Virement");
  m.ModeReglementCDS.Post();
  // The test never calls ApplyUpdates. An empty change log after Post means that posting has
  // already sent the row to the database.
  EXPECT_EQ(m.ModeReglementCDS.ChangeCount(), 0);
  // Read back from the table and not from the dataset. In SQL a null in any part makes the whole
  // concatenation null, so one comparison covers all four columns.
  EXPECT_EQ(scalar("select DESIGNATION || '/' || RECU || '/' || RECU_BADGE || '/' || TYPE_REGT from MODE_REGLEMENT "
                   "where ID = 5")
                .toString(),
            "Virement/2/2/3");
}

TEST_F(Cdm2Test, EachReferenceTableTakesItsIdFromItsGenerator) {
  TCDM2& m = module();
  struct Cas {
    TZylClientDataSet* ds;
    int attendu;
  };
  // The expected values follow the IDs already used by the test school: its two establishments
  // make 3 the next one. Cancel drops the new row, and each dataset appends only once, so no case
  // shifts the number of another.
  for (const Cas& cas : {Cas{&m.Ville1CDS, 3}, Cas{&m.OrgBancCDS, 3}, Cas{&m.FraisCDS, 4}, Cas{&m.EtablissementCDS, 3}}) {
    cas.ds->Open();
    cas.ds->Append();
    EXPECT_EQ(cas.ds->FieldByName("ID").AsInteger(), cas.attendu) << cas.ds->CommandText().toStdString();
    cas.ds->Cancel();
  }
}

TEST_F(Cdm2Test, ARefusedUpdateShowsTheServersMessageAndCancelsTheChange) {
  // The constraint accepts the rows already there and refuses this one name only, so the failure
  // comes from the server when the change is applied, not from a check in the dataset.
  exec("alter table VILLE add constraint CK_VILLE_NOM check (DESIGNATION <> 'INTERDITE')");
  TCDM2& m = module();
  m.Ville1CDS.Open();
  ASSERT_TRUE(m.Ville1CDS.Locate("ID", 1));
  m.Ville1CDS.Edit();
  m.Ville1CDS.FieldByName("DESIGNATION").SetAsString("INTERDITE");
  m.Ville1CDS.Post();  // applied at once
  // The message may come through either recorder, so the sum must be 1: shown once, and not by
  // both. The ASSERT also protects shown[0] below.
  ASSERT_EQ(ui.shown.size() + prompts.shown.size(), 1);
  const auto& shown = prompts.shown.isEmpty() ? ui.shown : prompts.shown;
  EXPECT_EQ(shown[0].kind, "system");
  EXPECT_TRUE(shown[0].text.startsWith(U("Impossible d'effectuer l'opération demandée \rErreur : ")));
  EXPECT_TRUE(shown[0].text.contains("CK_VILLE_NOM")) << shown[0].text.toStdString();
  EXPECT_EQ(m.Ville1CDS.FieldByName("DESIGNATION").AsString(), "PARIS");  // cancelled
  EXPECT_EQ(m.Ville1CDS.ChangeCount(), 0);
  EXPECT_EQ(scalar("select DESIGNATION from VILLE where ID = 1").toString(), "PARIS");
}

TEST_F(Cdm2Test, InDebugModeTheReconcilePromptDecides) {
  exec("alter table VILLE add constraint CK_VILLE_NOM check (DESIGNATION <> 'INTERDITE')");
  // Replaces the reader of workstation settings with one that answers "1" for General/debug only.
  // It is installed before module() and removed right after Post, ahead of the ASSERT, which would
  // leave the test early and keep it active for the tests that follow.
  SetLecteurReglagePoste([](const QString& section, const QString& key) {
    return section == "General" && key == "debug" ? QString("1") : QString();
  });
  TCDM2& m = module();
  m.Ville1CDS.Open();
  m.Ville1CDS.Locate("ID", 1);
  m.Ville1CDS.Edit();
  m.Ville1CDS.FieldByName("DESIGNATION").SetAsString("INTERDITE");
  // Queued before Post, because the prompt is raised while Post is running and needs its answer
  // then.
  prompts.reconcileAnswers.push_back(ReconcileAction::Skip);
  m.Ville1CDS.Post();
  SetLecteurReglagePoste(nullptr);
  ASSERT_EQ(prompts.reconcileRequests.size(), 1);
  EXPECT_TRUE(prompts.reconcileRequests[0].errorText.contains("CK_VILLE_NOM"));
  EXPECT_EQ(m.Ville1CDS.FieldByName("DESIGNATION").AsString(), "INTERDITE");  // kept in the log
  // Skip leaves the refused edit pending: one change in the log and the typed name still in the
  // row. Without debug mode the same refusal ends with PARIS and an empty log.
  EXPECT_EQ(m.Ville1CDS.ChangeCount(), 1);
}

TEST_F(Cdm2Test, ANewReaderRecordsItsPassages) {
  TCDM2& m = module();
  m.LecteurCDS.Open();
  m.LecteurCDS.Append();
  EXPECT_EQ(m.LecteurCDS.FieldByName("NO_RECORD_PASSAGE").Value(), QVariant(0));
  m.LecteurCDS.Cancel();
}

// ------------------------------------------------------------------ family-quotient default

struct QuotientCas {
  // Written to USE_QUOTIENT_FAMILIAL. When false, IndividuCDSBeforePost returns before it looks at
  // the row, so the bracket stays as entered.
  bool tarification;
  // Only status 1 gets a default; with any other value the handler leaves the bracket alone.
  int statut;
  int tranche;  // -1: null
  int etablissement;
  int attendu;  // -1: null
};

// The parameter is written to the database in prepare(), so that the module reads it when it is
// created. OGIL_USE_COLLEGE stays 1 for all cases; with another value the handler would ignore the
// establishment and every default would be the ordinary bracket.
class Cdm2QuotientTest : public Cdm2Test, public ::testing::WithParamInterface<QuotientCas> {
protected:
  void prepare() override {
    exec(QString("update PARAMETRES_GENERAUX set USE_QUOTIENT_FAMILIAL = %1, OGIL_USE_COLLEGE = 1")
             .arg(GetParam().tarification ? 1 : 0));
  }
};

TEST_P(Cdm2QuotientTest, TheBracketAfterPost) {
  const QuotientCas& p = GetParam();
  TCDM2& m = module();
  m.EtablissementCDS.Open();
  // The shared list stands on the other establishment: only the pupil's own counts.
  m.EtablissementCDS.Locate("ID", p.etablissement == Ecole::Etablissement::College ? Ecole::Etablissement::Lycee
                                                                                    : Ecole::Etablissement::College);
  // The establishment list stays open on the other row while the pupil is edited. If the handler
  // read that row instead of looking up the pupil's ETABLISSEMENT, a lycée pupil would get 100 and
  // a collège pupil 10.
  m.IndividuCDS.Open();
  ASSERT_TRUE(m.IndividuCDS.Locate("ID", Ecole::Individu::GirardLina));
  m.IndividuCDS.Edit();
  m.IndividuCDS.FieldByName("STATUT").SetAsInteger(p.statut);
  m.IndividuCDS.FieldByName("ETABLISSEMENT").SetAsInteger(p.etablissement);
  // -1 stands for null in the table and is never stored. Null and 0 are separate cases because the
  // handler treats both as "no bracket" but must leave each one unchanged when it gives no
  // default.
  if (p.tranche < 0) m.IndividuCDS.FieldByName("QUOTIENT_FAMILIAL").Clear();
  else m.IndividuCDS.FieldByName("QUOTIENT_FAMILIAL").SetAsInteger(p.tranche);
  // Post fires IndividuCDSBeforePost, which changes the field before the row is stored; the value
  // is therefore read only afterwards.
  m.IndividuCDS.Post();
  const QVariant qf = m.IndividuCDS.FieldByName("QUOTIENT_FAMILIAL").Value();
  if (p.attendu < 0) EXPECT_TRUE(qf.isNull() || !qf.isValid());
  else EXPECT_EQ(qf.toInt(), p.attendu);
}

constexpr int Lycee = Ecole::Etablissement::Lycee;
constexpr int College = Ecole::Etablissement::College;
// Two examples. {true, 1, 0, Lycee, 10}: the bracket is 0 and the status 1, the lycée's switch is
// not 1, so DerniereTrancheOrdinaire, 10, is set; for the collège it would be DerniereTranche,
// 100. {true, 2, 0, College, 0}: the status is not 1, so the handler returns and the 0 remains. A
// bracket of 5 is kept in every case.
INSTANTIATE_TEST_SUITE_P(
    Table, Cdm2QuotientTest,
    ::testing::Values(QuotientCas{true, 1, -1, Lycee, 10}, QuotientCas{true, 1, 0, Lycee, 10},
                      QuotientCas{true, 1, 5, Lycee, 5}, QuotientCas{true, 1, -1, College, 100},
                      QuotientCas{true, 1, 0, College, 100}, QuotientCas{true, 1, 5, College, 5},
                      QuotientCas{true, 2, -1, Lycee, -1}, QuotientCas{true, 2, 0, College, 0},
                      QuotientCas{true, 2, 5, College, 5}, QuotientCas{false, 1, -1, College, -1},
                      QuotientCas{false, 1, 0, Lycee, 0}, QuotientCas{false, 2, 5, Lycee, 5}));

class Cdm2QuotientSansEtabTest : public Cdm2Test {
protected:
  void prepare() override { exec("update PARAMETRES_GENERAUX set USE_QUOTIENT_FAMILIAL = 1, OGIL_USE_COLLEGE = 1"); }
};

TEST_F(Cdm2QuotientSansEtabTest, WithoutEstablishmentTheCurrentRowOfTheListDecides) {
  TCDM2& m = module();
  // Needed for the result: the handler uses this list only when it is open and not empty.
  // Otherwise the switch would count as 0 and the pupil would get 10 instead of 100.
  m.EtablissementCDS.Open();
  m.EtablissementCDS.Locate("ID", College);
  m.IndividuCDS.Open();
  m.IndividuCDS.Locate("ID", Ecole::Individu::GirardLina);
  m.IndividuCDS.Edit();
  // Only the establishment is changed. The test relies on this pupil having status 1 and no
  // bracket in the test school, as the handler would otherwise return early.
  m.IndividuCDS.FieldByName("ETABLISSEMENT").Clear();
  m.IndividuCDS.Post();
  EXPECT_EQ(m.IndividuCDS.FieldByName("QUOTIENT_FAMILIAL").AsInteger(), 100);
}

// ------------------------------------------------------------------ passages

TEST_F(Cdm2Test, TodaysPassagesAreAskedMonthFirst) {
  // Fixes "now" at 15:00 on 17 January 2025. An empty DateTime asks for today, and JourPassages
  // must hold the date without the hour.
  const ClockScope horloge(DateTime::fromDateTime(2025, 1, 17, 15, 0, 0));
  TCDM2& m = module();
  m.OuvrirPassagesJour(DateTime());
  EXPECT_EQ(m.JourPassages, DateTime::fromDate(2025, 1, 17));
  // The day is written into the SQL as month-day-year. The 17th makes a swap visible, since there
  // is no month 17.
  EXPECT_TRUE(m.PassageCDS.CommandText().contains(" where JOUR = '01-17-2025' order by jour desc"))
      << m.PassageCDS.CommandText().toStdString();
  EXPECT_EQ(m.PassageCDS.RecordCount(), 3);
  m.OuvrirPassagesJour(DateTime::fromDate(2025, 1, 13));
  EXPECT_EQ(m.PassageCDS.RecordCount(), 2);
}

TEST_F(Cdm2Test, PassageTextsNameTheCodesOrShowTheirNumber) {
  // 7 is a badge type without a name here, so the text falls back to the number, whereas passage
  // 10 shows a named type.
  exec("update PASSAGE set TYPEBADGE = 7 where ID = 9");
  // The amounts below depend on the locale: "4,20" needs the French decimal comma.
  const LocaleScope french;
  TCDM2& m = module();
  m.OuvrirPassagesJour(DateTime::fromDate(2025, 1, 17));
  ASSERT_TRUE(m.PassageCDS.Locate("ID", 10));
  EXPECT_EQ(m.PassageCDS.FieldByName("DesRefus").AsString(), "CR_DroitsEpuises");
  EXPECT_EQ(m.PassageCDS.FieldByName("DesTypeBadge").AsString(), "BadgeInconnu");
  EXPECT_EQ(m.PassageCDS.FieldByName("DesTypePassage").AsString(), "Normal");
  EXPECT_EQ(m.PassageCDS.FieldByName("MESSAGES").DisplayText(), "Badge inconnu");
  ASSERT_TRUE(m.PassageCDS.Locate("ID", 9));
  EXPECT_EQ(m.PassageCDS.FieldByName("DesTypeBadge").AsString(), "7");
  EXPECT_EQ(m.PassageCDS.FieldByName("DesRefus").AsString(), "CR_None");
  EXPECT_EQ(m.PassageCDS.FieldByName("DateHeure").AsDateTime(), DateTime::fromDateTime(2025, 1, 17, 12, 30, 0));
  EXPECT_EQ(m.PassageCDS.FieldByName("HEURE").DisplayText(), "12:30");
  EXPECT_EQ(m.PassageCDS.FieldByName("MONTANT").DisplayText(), "4,20");
  ASSERT_TRUE(m.PassageCDS.Locate("ID", 8));  // the cafeteria: its message
  EXPECT_EQ(m.PassageCDS.FieldByName("lecteurDes").AsString(), U("Caisse cafétéria"));
}

TEST_F(Cdm2Test, AManualPassageReadsRegularisedInTheList) {
  TCDM2& m = module();
  m.OuvrirPassagesJour(DateTime::fromDate(2025, 1, 15));
  // Passages 4 and 5 are on the same day: the manual one reads as regularised, the other keeps the
  // reason for its refusal.
  ASSERT_TRUE(m.PassageCDS.Locate("ID", 5));
  EXPECT_EQ(m.PassageCDS.FieldByName("DesTypePassage").AsString(), "Manuel");
  EXPECT_EQ(m.PassageCDS.FieldByName("MESSAGES").DisplayText(), U("Passage régularisé"));
  ASSERT_TRUE(m.PassageCDS.Locate("ID", 4));
  EXPECT_EQ(m.PassageCDS.FieldByName("MESSAGES").DisplayText(), U("Pas d'accès ce jour"));
}

TEST_F(Cdm2Test, PassagesOfAnIndividual) {
  // A refused passage forced afterwards is an authorised one.
  exec("update PASSAGE set REFUS = 3, FORCED = 1 where ID = 2");
  // Same refusal code as passage 2 but not forced, so FORCED alone separates the two when only
  // authorised passages are asked for.
  exec("update PASSAGE set REFUS = 3, FORCED = 0 where ID = 9");
  TCDM2& m = module();
  m.OuvrirPassagesIndividu(Ecole::Individu::DupontChloe);
  EXPECT_EQ(m.PassageIndivSDS.RecordCount(), 2);
  EXPECT_EQ(m.PassageIndivSDS.FieldByName("NomPrenom").AsString(), U("DUPONT Chloé"));
  // The second argument keeps authorised passages only: 2 stays because it was forced, 9 drops
  // out.
  m.OuvrirPassagesIndividu(Ecole::Individu::DupontChloe, true);
  ASSERT_EQ(m.PassageIndivSDS.RecordCount(), 1);
  EXPECT_EQ(m.PassageIndivSDS.FieldByName("ID").AsInteger(), 2);
  m.OuvrirPassagesIndividu(Ecole::Individu::DupontChloe, false, DateTime::fromDate(2025, 1, 17));
  ASSERT_EQ(m.PassageIndivSDS.RecordCount(), 1);
  EXPECT_EQ(m.PassageIndivSDS.FieldByName("ID").AsInteger(), 9);
  // The last argument is an SQL condition added to the query as it stands, so it must use the
  // query's own alias, ps. No passage costs more than 100, hence the empty list.
  m.OuvrirPassagesIndividu(Ecole::Individu::DupontChloe, false, DateTime(), "ps.MONTANT > 100");
  EXPECT_TRUE(m.PassageIndivSDS.IsEmpty());
  // The day asked for in the previous call must not linger in the query once no day is given.
  EXPECT_TRUE(m.PassageIndivSDS.CommandText().contains(" and JOUR='01-17-2025'") == false);
}

// ------------------------------------------------------------------ guardians, banks

TEST_F(Cdm2Test, TheGuardianDatasetOfARoleInAnyCase) {
  TCDM2& m = module();
  EXPECT_EQ(m.GetResponsableCDS("RESPONSABLE"), &m.ResponsableCDS);
  EXPECT_EQ(m.GetResponsableCDS("Responsable_Bourse"), &m.ResponsableBourseCDS);
  EXPECT_EQ(m.GetResponsableCDS("responsable_prelev"), &m.ResponsablePrelevCDS);
  EXPECT_EQ(m.GetResponsableCDS("RESPONSABLE_PRELEV2"), &m.ResponsablePrelev2CDS);
  EXPECT_EQ(m.GetResponsableCDS("Responsable2"), &m.Responsable2CDS);
  // An unknown or empty role gives a null pointer and no default dataset, so a caller has to test
  // the result before using it.
  EXPECT_EQ(m.GetResponsableCDS("responsable3"), nullptr);
  EXPECT_EQ(m.GetResponsableCDS(""), nullptr);
}

TEST_F(Cdm2Test, BankOrganisationsFromTheAccountsBankCode) {
  // Two guardians with a known bank code and no organisation yet.
  exec("update RESPONSABLE set ORGANISME = null where ID in (1, 2)");
  exec("update RESPONSABLE set ORGANISME = 1 where ID = 3");  // wrong: its bank is 18206
  TCDM2& m = module();
  m.RenseignerOrganismesBancaires(true);  // the RIB of 2; 1 holds an IBAN, whose start is no bank code
  EXPECT_EQ(prompts.lastText(), U("Traitement terminé : 1 \"Organisme bancaire\" ont été renseignés"));
  exec("update RESPONSABLE set RIB = '20041000010123456789012' where ID = 1");
  // The second run again counts one: guardian 2 was filled by the first run and is skipped, and
  // guardian 1 now has a RIB. Its first five digits, 20041, are the bank code that leads to
  // organisation 1.
  m.RenseignerOrganismesBancaires(true);
  EXPECT_EQ(prompts.lastText(), U("Traitement terminé : 1 \"Organisme bancaire\" ont été renseignés"));
  EXPECT_EQ(scalar("select ORGANISME from RESPONSABLE where ID = 1").toInt(), 1);
  EXPECT_EQ(scalar("select ORGANISME from RESPONSABLE where ID = 2").toInt(), 2);
  EXPECT_EQ(scalar("select ORGANISME from RESPONSABLE where ID = 3").toInt(), 1);  // not empty: kept
  exec("update RESPONSABLE set RIB = '18206000010555566667778' where ID = 3");
  // With false, organisations already filled in are worked out again: bank code 18206 moves
  // guardian 3 from 1 to 2, which the runs with true left alone.
  m.RenseignerOrganismesBancaires(false);
  EXPECT_EQ(scalar("select ORGANISME from RESPONSABLE where ID = 3").toInt(), 2);
}

// A guardian the database refuses to change is not counted among those
// filled: the count said is the count written.
TEST_F(Cdm2Test, BankOrganisationsCountOnlyTheGuardiansWritten) {
  exec("update RESPONSABLE set ORGANISME = null where ID in (1, 2)");
  exec("update RESPONSABLE set RIB = '20041000010123456789012' where ID = 1");
  // The exception has to exist before the trigger that names it. The trigger refuses updates of
  // guardian 2 only, so one of the two candidates succeeds and the other fails in the same run.
  exec("create exception E_ORG 'responsable verrouillé'");
  exec("create trigger T_ORG for RESPONSABLE before update as begin if (new.ID = 2) then exception E_ORG; end");
  TCDM2& m = module();
  m.RenseignerOrganismesBancaires(true);
  // The refusal of one guardian must not undo or stop the writing of the other.
  EXPECT_EQ(scalar("select ORGANISME from RESPONSABLE where ID = 1").toInt(), 1);
  EXPECT_TRUE(scalar("select ORGANISME from RESPONSABLE where ID = 2").isNull());
  const QString texte = prompts.lastText();
  EXPECT_TRUE(texte.startsWith(U("Traitement terminé : 1 \"Organisme bancaire\" ont été renseignés\r"
                                 "1 responsable(s) n'ont pas pu être modifiés : ")))
      << qPrintable(texte);
  EXPECT_TRUE(texte.contains(U("responsable verrouillé"))) << qPrintable(texte);
}

TEST_F(Cdm2Test, AReconstatationOfTheCurrentQuarter) {
  TCDM2& m = module();
  m.IndividuCDS.Open();
  m.IndividuCDS.Locate("ID", Ecole::Individu::DurandManon);
  // The condition as the system has always written it: a row with a null
  // total counts only through "<> 0", which a null never is.
  EXPECT_FALSE(m.ReconstatationIndividu());
  // Changed behind the module's back, with no dataset reopened: the next call must query the
  // database again to see the 12.
  exec("update RECONSTATATION set MONTANT_TOTAL = 12 where ID = 1");
  EXPECT_TRUE(m.ReconstatationIndividu());
  // The method takes no argument and answers for the current row of IndividuCDS, so moving the
  // cursor changes the answer.
  m.IndividuCDS.Locate("ID", Ecole::Individu::MartinLea);
  EXPECT_FALSE(m.ReconstatationIndividu());
}

TEST_F(Cdm2Test, ColumnTestIgnoresCase) {
  TCDM2& m = module();
  EXPECT_TRUE(ColonneExiste(BoundAttachment(m.SelectCDS), "individu", "mail"));
  EXPECT_FALSE(ColonneExiste(BoundAttachment(m.SelectCDS), "INDIVIDU", "MAIL2"));
}

// ------------------------------------------------------------------ with the first central module

TEST_F(Cdm2Test, WithTheCentralModuleRegimesDivisionsAndMealsAreItsOwn) {
  TCDM2& m = module();
  // Created after the second module, so the lookups must find the central module when the list is
  // opened, not when TCDM2 is built.
  centraux = creerModulesCentraux();
  const LocaleScope french;
  m.IndividuCDS.Open();
  ASSERT_TRUE(m.IndividuCDS.Locate("ID", Ecole::Individu::DupontChloe));
  EXPECT_EQ(m.IndividuCDS.FieldByName("RegimeDes").AsString(), "TICKET");
  EXPECT_EQ(m.IndividuCDS.FieldByName("DivisionDes").AsString(), "1ERE B");
  EXPECT_EQ(m.IndividuCDS.FieldByName("DLRegime").AsString(), "TICKET");
  // A refused reservation names its meal from the central module's list.
  exec("update PASSAGE set SERVICE = 4, DATE_REPAS_RESA = '2025-01-20' where ID = 4");
  m.OuvrirPassagesJour(DateTime::fromDate(2025, 1, 15));
  ASSERT_TRUE(m.PassageCDS.Locate("ID", 4));
  const QString texte = m.PassageCDS.FieldByName("MESSAGES").DisplayText();
  // The expected text is the refusal, then the meal in quotes, then the day of the reservation, 20
  // January. Only the parts around the meal's name are checked, and "janv" needs the French locale
  // set above.
  EXPECT_TRUE(texte.startsWith(U("Pas d'accès ce jour - \"")) && texte.contains(U("\" du 20 janv"))) << texte.toStdString();
  // Quarter and year from the central module.
  exec("update RECONSTATATION set MONTANT_TOTAL = 12 where ID = 1");
  m.IndividuCDS.Locate("ID", Ecole::Individu::DurandManon);
  EXPECT_TRUE(m.ReconstatationIndividu());
}

TEST_F(Cdm2Test, BankDetailsTakeTheMaskOfTheBankMode) {
  TCDM2& m = module();
  {
    // The inner block ends this setting before the IBAN one begins. Masks are set when a dataset
    // opens, so each part opens its data under its own setting.
    ScopedBankSettings rib(false);
    m.FinancesCDS.OpenSQL("select * from FINANCES where ID = 1");
    EXPECT_EQ(m.FinancesCDS.FieldByName("RIB").EditMask, ">99999.99999.aaaaaaaaaaa.99;0;_");
    EXPECT_EQ(m.FinancesCDS.FieldByName("MONTANT").DisplayFormat, "0.00");
    m.EtablissementCDS.Open();
    EXPECT_EQ(m.EtablissementCDS.FieldByName("CLE_RIB2").EditMask, TRIB_IBAN::EditMaskChamp());
  }
  ScopedBankSettings iban(true);
  m.FinancesCDS.OpenSQL("select * from FINANCES where ID = 1");
  EXPECT_EQ(m.FinancesCDS.FieldByName("RIB").EditMask, ">aa99.aaaa.aaaa.aaaa.aaaa.aaaa.a99;0;_");
  EXPECT_EQ(m.FinancesCDS.FieldByName("RIB").DisplayWidth, 34);
  EXPECT_EQ(m.FinancesCDS.FieldByName("MONTANT_PRELEV_REJETER").DisplayFormat, QString::fromUtf8("0.00 €"));
  // The list is still open from the RIB part with its old masks; it must be closed first for Open
  // to set them again.
  m.EtablissementCDS.Close();
  m.EtablissementCDS.Open();
  EXPECT_EQ(m.EtablissementCDS.FieldByName("CLE_RIB").EditMask, TRIB_IBAN::EditMaskChamp());
  EXPECT_TRUE(m.EtablissementCDS.FieldByName("CLE_RIB").EditMask.startsWith(">ll99."));
}

TEST_F(Cdm2Test, IndividualListsAreReadAgainWhereTheyStood) {
  TCDM2& m = module();
  m.IndividuCDS.Open();
  ASSERT_TRUE(m.IndividuCDS.Locate("ID", Ecole::Individu::DupontChloe));
  const int avant = m.IndividuCDS.RecordCount();
  // Written straight to the table, so the open list does not know of it. The name sorts near the
  // top and shifts the rows below, so a refresh that restored a row number would land on another
  // pupil; the ID must be found again.
  exec("insert into INDIVIDU (ID, NOM, PRENOM, MODELEBADGE, STATUT, SEXE) values (9001, 'AAJOUT', 'Zoé', 0, 1, 2)");
  RafraichirListesIndividus(&m, nullptr);
  EXPECT_EQ(m.IndividuCDS.RecordCount(), avant + 1);
  EXPECT_EQ(m.IndividuCDS.FieldByName("ID").AsInteger(), Ecole::Individu::DupontChloe);
  m.IndividuCDS.Close();
  // The refresh must tolerate a closed list and not open it as a side effect.
  EXPECT_NO_THROW(RafraichirListesIndividus(&m, nullptr));
  EXPECT_FALSE(m.IndividuCDS.Active()) << "a closed list stays closed";
}
