// Creation of the central module: its datasets, queries, flags and the
// optional columns older databases lack.
#include "app/data/cdm_test_support.h"
#include "platform/data/field.h"
#include "platform/testing/test_support.h"
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// The columns the individual list reads (BADGE_TEMPO after DLREGIME when
// temporary badges are on).
const QStringList ColonnesListe{U("ID"),       U("NOM"),      U("PRENOM"),     U("BADGE"),
                                U("STATUT"),   U("REGIME"),   U("DIVISION"),   U("DLREGIME"),
                                U("DLDIVISION"), U("ETABLISSEMENT"), U("DLETAB")};

// Walks the rows the dataset currently shows and leaves the cursor past the last one, so a caller
// that needs a given row has to Locate it afterwards. Being a set, the result ignores order and
// merges duplicates.
QSet<int> ids(DataSet& ds) {
  QSet<int> out;
  for (ds.First(); !ds.Eof(); ds.Next()) out.insert(ds.FieldByName(U("ID")).AsInteger());
  return out;
}

}  // namespace

TEST_F(CdmTest, CreationOpensEveryReferenceListAndPublishesTheModule) {
  Tcdm& m = creer();
  EXPECT_EQ(cdm(), &m);
  EXPECT_FALSE(m.ErreurCreation());
  // A reference list added to or removed from the module changes this count. The loop after it
  // requires each registered list to be active as soon as the constructor returns.
  ASSERT_EQ(m.ListeReferences.Count(), 13);
  for (int i = 0; i < m.ListeReferences.Count(); ++i)
    EXPECT_TRUE(m.ListeReferences[i]->Active()) << i;
  EXPECT_TRUE(m.GroupeCDS.Active());
  EXPECT_EQ(m.GroupeCDS.RecordCount(), 3);
  // Services 1, 2 and 5 are in use; 2 has no prestation list of its own.
  EXPECT_EQ(ids(m.ServicesPrestationCDS), (QSet<int>{1, 5}));
  EXPECT_EQ(ids(m.PrestationCDS), (QSet<int>{Ecole::Prestation::Dejeuner, Ecole::Prestation::Diner,
                                             Ecole::Prestation::Cafeteria, Ecole::FinanceAcces::Gouter}));
  // The lookup of a prestation's service reads the service list.
  ASSERT_TRUE(m.PrestationCDS.Locate(U("ID"), Ecole::Prestation::Cafeteria));
  // The lookup resolves for the current row, so it depends on the Locate just before: ids() left
  // the cursor at the end of the dataset.
  EXPECT_EQ(m.PrestationCDS.FieldByName(U("DLService")).AsString(), U("Cafétéria"));
  EXPECT_EQ(ids(m.ServicePassageCDS).contains(2), false);
  EXPECT_EQ(m.ParamGenerauxCDS.FieldByName(U("AnneeScolaire")).AsString(), U("2024/2025"));
  ASSERT_TRUE(m.ListIndividuCDS.Locate(U("ID"), Ecole::Individu::DAlembertZoe));
  EXPECT_EQ(m.ListIndividuCDS.FieldByName(U("NomPrenom")).AsString(), U("D'ALEMBERT Zoé"));
  // Creation must not have shown a message; the texts are joined only to make a failure readable.
  EXPECT_TRUE(ui.shown.isEmpty()) << ui.texts().join(U(" | ")).toStdString();
  // Destroying the module also has to clear the global that cdm() returns, or later code would
  // hold a dangling pointer.
  module.reset();
  EXPECT_EQ(cdm(), nullptr);
}

// PARAM_APPLI alone is read (its flags), in every mode.
TEST_F(CdmTest, ReportsOnlyConsultationOpensNothing) {
  // Set before creer(), because the mode decides what is opened while the module is being created.
  ini->ReportsOnly = true;
  int secondeListe = 0;
  // The counter is what the test checks: returning nullptr alone would not show whether the
  // callback had been called.
  Tcdm::SetListeSecondModule([&]() -> TDatasetList* {
    ++secondeListe;
    return nullptr;
  });
  Tcdm& m = creer();
  // The comparison is by address, so one loop checks both directions: ParamAppliSDS must be active
  // and each other list in the collection inactive.
  for (int i = 0; i < m.ListeReferences.Count(); ++i)
    EXPECT_EQ(m.ListeReferences[i]->Active(), m.ListeReferences[i] == &m.ParamAppliSDS) << i;
  EXPECT_EQ(secondeListe, 0);
}

TEST_F(CdmTest, TheSecondModulesListIsOpenedWithTheReferences) {
  // The server module has to exist before a dataset is bound to the global connection. The later
  // creer() finds it already running and does not build a second one.
  demarrer();
  TZylClientDataSet autre;
  BindToGlobalConnection(autre);
  autre.SetCommandText(U("select * from STATUT"));
  TDatasetList liste;
  liste.Add(&autre);
  // The lambda captures the local list by reference, so the list must still be alive when creer()
  // runs. TearDown removes the callback before another test can use it.
  Tcdm::SetListeSecondModule([&] { return &liste; });
  creer();
  EXPECT_TRUE(autre.Active());
}

TEST_F(CdmTest, ABindingErrorShowsTheMessageAndAsksTheProgramToEnd) {
  demarrer();
  // Closed between demarrer() and creer(): demarrer() returns early when the server module exists,
  // so creer() does not reopen the connection and creation meets the closed one.
  serveur->Disconnect();
  Tcdm& m = creer();
  // The failure is reported through this flag, the shown message and the end request. The
  // constructor still completes, so the module can be inspected.
  EXPECT_TRUE(m.ErreurCreation());
  EXPECT_EQ(finsDemandees, 1);
  ASSERT_EQ(ui.shown.size(), 1);
  EXPECT_EQ(ui.shown[0].text,
            U("Serveur introuvable, l'application va être arrétée. Erreur : Connexion à la base de données fermée"));
  EXPECT_FALSE(m.ParamGenerauxCDS.Active());
}

// ---------------------------------------------------------------- the individual list

struct ListeCase {
  // Becomes the suffix of the generated test name, so it must be unique within the suite and made
  // of letters, digits or underscores.
  const char* nom;
  bool badgeTempo;
  // Comma-separated ids of the establishments to leave out, not of those to show: "-1,1" leaves
  // establishment 2 visible.
  const char* nonSelectionnes;  // nullptr: no selection
  // Used only when a selection is given; without one, selectionner() is not called at all.
  bool commensaux;
  // A subset check: these ids must be in the list, but other rows may be there too. The ids in
  // absents must not be.
  QSet<int> presents;
  QSet<int> absents;
};

class CdmListeIndividus : public CdmTest, public ::testing::WithParamInterface<ListeCase> {};

TEST_P(CdmListeIndividus, ColumnsOrderAndRows) {
  const ListeCase& c = GetParam();
  // The flag has to be in the database before creer(), since the list's columns are settled when
  // the module is created.
  exec(U("update PARAM_APPLI set BADGE_TEMPO_ACTIF = ") + (c.badgeTempo ? U("1") : U("0")));
  if (c.nonSelectionnes) selectionner(QString::fromLatin1(c.nonSelectionnes), c.commensaux);
  Tcdm& m = creer();
  ASSERT_TRUE(m.ListIndividuCDS.Active());
  QStringList colonnes;
  // Only stored fields count as columns read from the database. BADGE_TEMPO still exists as a
  // field when temporary badges are off, but is not stored then, so it is skipped here.
  for (int i = 0; i < m.ListIndividuCDS.FieldCount(); ++i)
    if (m.ListIndividuCDS.Fields(i).IsStored()) colonnes << m.ListIndividuCDS.Fields(i).FieldName().toUpper();
  QStringList attendues = ColonnesListe;
  // DLDIVISION is at index 8, so inserting there puts BADGE_TEMPO right after DLREGIME at index 7
  // and shifts DLDIVISION to 9.
  if (c.badgeTempo) attendues.insert(attendues.indexOf(U("DLDIVISION")), U("BADGE_TEMPO"));
  EXPECT_EQ(colonnes, attendues);
  // By name, then first name.
  QStringList noms;
  // Character 1 sorts below any printable character, so the joined keys compare by NOM first and
  // by PRENOM only when the names are equal. With a plain join, a name that is the start of
  // another could be ordered by its first name's letters.
  for (m.ListIndividuCDS.First(); !m.ListIndividuCDS.Eof(); m.ListIndividuCDS.Next())
    noms << m.ListIndividuCDS.FieldByName(U("NOM")).AsString() + QChar(1) + m.ListIndividuCDS.FieldByName(U("PRENOM")).AsString();
  EXPECT_TRUE(std::is_sorted(noms.begin(), noms.end())) << noms.join(U(", ")).toStdString();
  const QSet<int> lus = ids(m.ListIndividuCDS);
  for (int id : c.presents) EXPECT_TRUE(lus.contains(id)) << id;
  for (int id : c.absents) EXPECT_FALSE(lus.contains(id)) << id;
  // The temporary badge is a column only when temporary badges are on.
  const Field& badge = m.ListIndividuCDS.FieldByName(U("BADGE_TEMPO"));
  // FieldByName has to find the field in both modes, so code that reads BADGE_TEMPO needs no test
  // of the flag; only its kind changes.
  EXPECT_EQ(badge.IsStored(), c.badgeTempo);
  // The field reference follows the dataset's cursor, so after Locate it gives the value of the
  // row just found.
  if (c.badgeTempo && m.ListIndividuCDS.Locate(U("ID"), Ecole::Individu::DupontChloe)) {
    EXPECT_EQ(badge.AsInteger(), 30001);
  }
}

// Individual 14 separates the two selection cases: hidden when commensals are off, shown when they
// are on, with the same establishments left out. Individual 1 is hidden in both and visible
// without a selection.
INSTANTIATE_TEST_SUITE_P(
    Cas, CdmListeIndividus,
    ::testing::Values(
        ListeCase{"SansSelection", false, nullptr, false, {1, 2, 14, 15}, {}},
        ListeCase{"Etablissement2", false, "-1,1", false, {2, 7, 15}, {1, 14}},
        ListeCase{"Etablissement2Commensaux", false, "-1,1", true, {2, 7, 14, 15}, {1, 3}},
        ListeCase{"BadgesTemporaires", true, nullptr, false, {3}, {}}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(CdmTest, TheEstablishmentSelectionFiltersDivisionsAndEstablishments) {
  // The selection is installed before creer(), so that it is already in force when the module
  // builds and opens its datasets.
  selectionner(U("-1,1"), false);
  Tcdm& m = creer();
  m.DivisionCDS.Open();
  EXPECT_EQ(ids(m.DivisionCDS), (QSet<int>{Ecole::Division::SixiemeUn, Ecole::Division::TroisiemeDeux,
                                           Ecole::Situations::DivisionLimite}));
  // The dataset may already be open after creation, so it is opened only when needed.
  if (!m.EtablissementCDS.Active()) m.EtablissementCDS.Open();
  EXPECT_EQ(ids(m.EtablissementCDS), QSet<int>{2});
}

// ---------------------------------------------------------------- flags

struct FlagCase {
  const char* nom;
  // Statements run in order, so an object that depends on a column can be dropped before the
  // column itself. An empty list tests the school as it stands.
  QStringList sql;  // run on the copy before the module is created
  // A plain function pointer, which a lambda converts to only if it captures nothing.
  bool (*flag)(const Tcdm&);
  bool attendu;
};

class CdmFlags : public CdmTest, public ::testing::WithParamInterface<FlagCase> {};

// The statements come first because the flags are read while creer() runs; a change made
// afterwards would not show in them.
TEST_P(CdmFlags, ReadOnceAtCreation) {
  for (const QString& sql : GetParam().sql) exec(sql);
  EXPECT_EQ(GetParam().flag(creer()), GetParam().attendu);
}

// Pastes its argument after "m.", so it can name any public member of Tcdm that yields a bool. The
// lambda captures nothing, as the pointer in FlagCase requires.
#define FLAG(f) [](const Tcdm& m) { return m.f; }
namespace {
const QString PA = U("PARAM_APPLI");
const QString PG = U("PARAMETRES_GENERAUX");
// For example, drop(PA, "AIDES_NOT_ACTIF") gives "alter table PARAM_APPLI drop AIDES_NOT_ACTIF".
// The database refuses to drop a column that a trigger, view or procedure still uses, so those
// have to go first.
QString drop(const QString& table, const char* col) {
  return U("alter table ") + table + U(" drop ") + QString::fromLatin1(col);
}
// There is no where clause: each row of the table gets the value.
QString set(const QString& table, const char* col, int v) {
  return U("update ") + table + U(" set ") + QString::fromLatin1(col) + U(" = ") + QString::number(v);
}
}  // namespace

// A missing column must behave like a stored 0. For the two NOT_ACTIF columns, whose sense is
// inverted, that means on; for the other flags it means off. The Colonne flags report only that
// the column exists, so a 0 gives true there and false for the matching setting. KORRIGO likewise
// counts by its presence alone. Empty and null mail addresses both count as none, and one reader
// with a delay above 0 is enough to turn anti-pass-back on.
INSTANTIATE_TEST_SUITE_P(
    Cas, CdmFlags,
    ::testing::Values(
        FlagCase{"BoursesColonneAbsente", {drop(PA, "BOURSE_NOT_ACTIF")}, FLAG(BoursesActives), true},
        FlagCase{"Bourses0", {set(PA, "BOURSE_NOT_ACTIF", 0)}, FLAG(BoursesActives), true},
        FlagCase{"Bourses1", {set(PA, "BOURSE_NOT_ACTIF", 1)}, FLAG(BoursesActives), false},
        FlagCase{"AidesColonneAbsente", {drop(PA, "AIDES_NOT_ACTIF")}, FLAG(AidesActives), true},
        FlagCase{"Aides0", {set(PA, "AIDES_NOT_ACTIF", 0)}, FLAG(AidesActives), true},
        FlagCase{"Aides1", {set(PA, "AIDES_NOT_ACTIF", 1)}, FLAG(AidesActives), false},
        FlagCase{"MailsPresents", {}, FLAG(MailsResponsables), true},
        FlagCase{"MailsVides", {U("update RESPONSABLE set MAIL = ''")}, FLAG(MailsResponsables), false},
        FlagCase{"MailsNuls", {U("update RESPONSABLE set MAIL = null")}, FLAG(MailsResponsables), false},
        FlagCase{"ServiceUniqueAbsent", {drop(PG, "FINANCE_ONE_SERVICE")}, FLAG(FinanceServiceUnique), false},
        FlagCase{"ServiceUnique0", {set(PG, "FINANCE_ONE_SERVICE", 0)}, FLAG(FinanceServiceUnique), false},
        FlagCase{"ServiceUnique1", {set(PG, "FINANCE_ONE_SERVICE", 1)}, FLAG(FinanceServiceUnique), true},
        FlagCase{"PrelevAbsent", {drop(PG, "RESPONSABLE_PRELEV")}, FLAG(ResponsablePrelev), false},
        FlagCase{"PrelevColonneAbsente", {drop(PG, "RESPONSABLE_PRELEV")}, FLAG(ColonneResponsablePrelev), false},
        FlagCase{"Prelev0", {set(PG, "RESPONSABLE_PRELEV", 0)}, FLAG(ResponsablePrelev), false},
        FlagCase{"Prelev0Colonne", {set(PG, "RESPONSABLE_PRELEV", 0)}, FLAG(ColonneResponsablePrelev), true},
        FlagCase{"Prelev1", {set(PG, "RESPONSABLE_PRELEV", 1)}, FLAG(ResponsablePrelev), true},
        FlagCase{"Prelev2Absent", {drop(PG, "RESPONSABLE_PRELEV2")}, FLAG(ResponsablePrelev2), false},
        FlagCase{"Prelev2ColonneAbsente", {drop(PG, "RESPONSABLE_PRELEV2")}, FLAG(ColonneResponsablePrelev2), false},
        FlagCase{"Prelev2_0", {set(PG, "RESPONSABLE_PRELEV2", 0)}, FLAG(ResponsablePrelev2), false},
        FlagCase{"Prelev2_0Colonne", {set(PG, "RESPONSABLE_PRELEV2", 0)}, FLAG(ColonneResponsablePrelev2), true},
        FlagCase{"Prelev2_1", {set(PG, "RESPONSABLE_PRELEV2", 1)}, FLAG(ResponsablePrelev2), true},
        FlagCase{"BadgeTempoAbsent", {drop(PA, "BADGE_TEMPO_ACTIF")}, FLAG(BadgeTempoActif), false},
        FlagCase{"BadgeTempo0", {set(PA, "BADGE_TEMPO_ACTIF", 0)}, FLAG(BadgeTempoActif), false},
        FlagCase{"BadgeTempo1", {set(PA, "BADGE_TEMPO_ACTIF", 1)}, FLAG(BadgeTempoActif), true},
        FlagCase{"BadgeTempoEtBadge1Absent", {U("drop trigger INDIVIDU_BADGES_UNIQUES"), drop(PA, "BADGE_TEMPO_AND_BADGE1")},
                 FLAG(BadgeTempoEtBadge1), false},
        FlagCase{"BadgeTempoEtBadge1_0", {set(PA, "BADGE_TEMPO_AND_BADGE1", 0)}, FLAG(BadgeTempoEtBadge1), false},
        FlagCase{"BadgeTempoEtBadge1_1", {set(PA, "BADGE_TEMPO_AND_BADGE1", 1)}, FLAG(BadgeTempoEtBadge1), true},
        FlagCase{"AccesGroupeAbsent", {drop(PG, "ACCESS_ON_GROUPE")}, FLAG(AccesParGroupe), false},
        FlagCase{"AccesGroupe0", {set(PG, "ACCESS_ON_GROUPE", 0)}, FLAG(AccesParGroupe), false},
        FlagCase{"AccesGroupe1", {set(PG, "ACCESS_ON_GROUPE", 1)}, FLAG(AccesParGroupe), true},
        FlagCase{"FraisInactifsAbsent", {drop(PG, "FRAISINACTIFS_USE")}, FLAG(FraisInactifs), false},
        FlagCase{"FraisInactifs0", {set(PG, "FRAISINACTIFS_USE", 0)}, FLAG(FraisInactifs), false},
        FlagCase{"FraisInactifs1", {set(PG, "FRAISINACTIFS_USE", 1)}, FLAG(FraisInactifs), true},
        FlagCase{"KorrigoAbsent", {}, FLAG(KorrigoActif), false},
        FlagCase{"KorrigoPresent", {U("alter table BADGE add KORRIGO smallint")}, FLAG(KorrigoActif), true},
        FlagCase{"AntiPassBackAbsent", {drop(U("LECTEUR"), "ANTI_PASS_BACK_SEC")}, FLAG(AntiPassBackActif), false},
        FlagCase{"AntiPassBack0", {U("update LECTEUR set ANTI_PASS_BACK_SEC = 0")}, FLAG(AntiPassBackActif), false},
        FlagCase{"AntiPassBackUnLecteur",
                 {U("update LECTEUR set ANTI_PASS_BACK_SEC = 0"), U("update LECTEUR set ANTI_PASS_BACK_SEC = 30 where ID = 1")},
                 FLAG(AntiPassBackActif), true}),
    [](const auto& info) { return std::string(info.param.nom); });

struct VersionCase {
  const char* nom;
  QStringList sql;
  int attendue;
};

class CdmVersionProduit : public CdmTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(CdmVersionProduit, FromTheTwoGenerationColumns) {
  for (const QString& sql : GetParam().sql) exec(sql);
  EXPECT_EQ(creer().VersionProduit(), GetParam().attendue);
}

// VRKV4 wins over ROZA3: with both at 1 the version is 4, not 3. With both at 0, or both columns
// missing, it falls back to 2.
INSTANTIATE_TEST_SUITE_P(
    Cas, CdmVersionProduit,
    ::testing::Values(VersionCase{"Aucune", {set(PA, "ROZA3", 0), set(PA, "VRKV4", 0)}, 2},
                      VersionCase{"ColonnesAbsentes", {drop(PA, "ROZA3"), drop(PA, "VRKV4")}, 2},
                      VersionCase{"Roza3", {set(PA, "ROZA3", 1), set(PA, "VRKV4", 0)}, 3},
                      VersionCase{"Vrkv4", {set(PA, "ROZA3", 0), set(PA, "VRKV4", 1)}, 4},
                      VersionCase{"LesDeux", {set(PA, "ROZA3", 1), set(PA, "VRKV4", 1)}, 4}),
    [](const auto& info) { return std::string(info.param.nom); });

// ---------------------------------------------------------------- optional columns

struct ColonneCase {
  const char* nom;
  const char* table;
  const char* colonne;
  // A pointer to member, because the dataset belongs to a module that does not exist yet when the
  // cases are listed, and the test applies it to two modules in turn.
  TZylClientDataSet Tcdm::*dataset;
};

class CdmColonnesOptionnelles : public CdmTest, public ::testing::WithParamInterface<ColonneCase> {};

// Runs the program twice on one copy. The first run proves that the column is stored when present,
// so the second run's calculated field can only come from the dropped column.
TEST_P(CdmColonnesOptionnelles, AMissingColumnLeavesAnEmptyCalculatedField) {
  const ColonneCase& c = GetParam();
  {
    // The block ends the life of these references before arreter() destroys the module they point
    // into.
    Tcdm& m = creer();
    TZylClientDataSet& ds = m.*c.dataset;
    // The family quotients are opened through their own method; the other datasets are opened
    // directly if creation has not already done it.
    if (&ds == &m.CDSQuotientFamilial) m.OuvrirQuotientsFamiliaux(false);
    if (!ds.Active()) ds.Open();
    EXPECT_TRUE(ds.FieldByName(QString::fromLatin1(c.colonne)).IsStored());
  }
  arreter();
  // A database that old has none of the views over the tranches either,
  // nor the departmental aids' extraction that reads them.
  if (QLatin1String(c.table) == QLatin1String("QUOTIENT_FAMILIAL")) {
    // Readers are dropped before what they read: the procedure first, then the views, and the
    // column last. The database would refuse the opposite order.
    exec(QStringLiteral("drop procedure EXTRACT_ARS"));
    exec(QStringLiteral("drop view QUOTIENT_FAMILIAL_DISPLAY_AIDE"));
    exec(QStringLiteral("drop view QUOTIENT_FAMILIAL_DISPLAY"));
  }
  // Nor the trigger that tells the access decision a prestation changed.
  if (QLatin1String(c.table) == QLatin1String("PRESTATION")) exec(QStringLiteral("drop trigger PRESTATION_DECISION"));
  exec(drop(QString::fromLatin1(c.table), c.colonne));
  Tcdm& m = creer();
  TZylClientDataSet& ds = m.*c.dataset;
  if (&ds == &m.CDSQuotientFamilial) m.OuvrirQuotientsFamiliaux(false);
  if (!ds.Active()) ds.Open();
  // Without at least one row, the loop below would pass without checking anything.
  ASSERT_FALSE(ds.IsEmpty());
  // The field keeps the column's name although the column is gone, so code using it by name works
  // on both kinds of database.
  const Field& f = ds.FieldByName(QString::fromLatin1(c.colonne));
  EXPECT_TRUE(f.IsCalculated());
  for (ds.First(); !ds.Eof(); ds.Next()) EXPECT_TRUE(f.IsNull());
}

INSTANTIATE_TEST_SUITE_P(
    Cas, CdmColonnesOptionnelles,
    ::testing::Values(ColonneCase{"FerieAcces", "PARAMETRES_GENERAUX", "USE_FERIE_ON_ACCES", &Tcdm::ParamGenerauxCDS},
                      ColonneCase{"OrtValider", "PARAMETRES_GENERAUX", "ORT_VALIDER", &Tcdm::ParamGenerauxCDS},
                      ColonneCase{"NoControl", "PRESTATION", "NO_CONTROL", &Tcdm::PrestationCDS},
                      ColonneCase{"Ferie", "ACCES", "FERIE", &Tcdm::AccesCDS},
                      ColonneCase{"ValeurQF", "QUOTIENT_FAMILIAL", "VALEUR_QF", &Tcdm::CDSQuotientFamilial},
                      ColonneCase{"MontantTicket", "QUOTIENT_FAMILIAL", "MONTANT_TICKET", &Tcdm::CDSQuotientFamilial}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(CdmTest, OgilStatusOfADivisionIsReadOnlyWithTheOgilLink) {
  // Gives each division a value, so a null field below means that the column was not read rather
  // than that it was empty. It also lets the last check use whichever row comes first.
  exec(U("update DIVISION set OGIL_STATUT = 'LYCEE'"));
  {
    Tcdm& m = creer();
    EXPECT_TRUE(m.DivisionCDS.FieldByName(U("OGIL_STATUT")).IsCalculated());
    EXPECT_TRUE(m.DivisionCDS.FieldByName(U("OGIL_STATUT")).IsNull());
  }
  arreter();
  // Changed between two runs, because the choice between a calculated and a stored field is made
  // when the module is created.
  exec(U("update PARAMETRES_GENERAUX set USE_QUOTIENT_FAMILIAL_OGIL = 1"));
  Tcdm& m = creer();
  m.DivisionCDS.Open();
  EXPECT_EQ(m.DivisionCDS.FieldByName(U("OGIL_STATUT")).AsString(), U("LYCEE"));
}

// ---------------------------------------------------------------- answers kept for the run

TEST_F(CdmTest, CachedAnswersKeepTheirFirstValue) {
  exec(U("update PARAM_APPLI set BOISSONADD = 0"));
  exec(U("update INDIVIDU set DOSSIER = null"));
  Tcdm& m = creer();
  // These first calls fix the answers. The updates that follow change the database behind the
  // module, and the same module must go on answering false.
  EXPECT_FALSE(m.BoissonAddActif());
  EXPECT_FALSE(m.DossiersIndividusActifs());
  exec(U("update PARAM_APPLI set BOISSONADD = 1"));
  exec(U("update INDIVIDU set DOSSIER = 7 where ID = 1"));
  EXPECT_FALSE(m.BoissonAddActif());
  EXPECT_FALSE(m.DossiersIndividusActifs());
  // A module of a new run reads them again.
  arreter();
  // A new reference is needed: m points to the module that arreter() has just destroyed.
  Tcdm& n = creer();
  EXPECT_TRUE(n.BoissonAddActif());
  EXPECT_TRUE(n.DossiersIndividusActifs());
}

// ---------------------------------------------------------------- dataset events

struct NouvelleLigneCase {
  const char* nom;
  TZylClientDataSet Tcdm::*dataset;
  // Also the name of the table's generator, which the test queries under the same name.
  const char* table;
};

class CdmNouvelleLigne : public CdmTest, public ::testing::WithParamInterface<NouvelleLigneCase> {};

TEST_P(CdmNouvelleLigne, TakesTheNextIdOfItsTable) {
  const NouvelleLigneCase& c = GetParam();
  Tcdm& m = creer();
  TZylClientDataSet& ds = m.*c.dataset;
  if (!ds.Active()) ds.Open();
  const int max = scalar(U("select max(ID) from ") + QString::fromLatin1(c.table)).toInt();
  // The id is assigned on Append, before any Post, so it can be read while the row is still being
  // edited.
  ds.Append();
  const int id = ds.FieldByName(U("ID")).AsInteger();
  EXPECT_GT(id, max);
  // gen_id with a step of 0 reads the generator without advancing it. Equality shows that the new
  // row took the generator's latest value and that nothing was drawn after it.
  EXPECT_EQ(scalar(U("select gen_id(") + QString::fromLatin1(c.table) + U(", 0) from rdb$database")).toInt(), id);
  // Drops the unsaved row. The generator is not moved back, so the id is simply skipped.
  ds.Cancel();
}

INSTANTIATE_TEST_SUITE_P(Cas, CdmNouvelleLigne,
                         ::testing::Values(NouvelleLigneCase{"Service", &Tcdm::ServiceCDS, "SERVICE"},
                                           NouvelleLigneCase{"Regime", &Tcdm::RegimeCDS, "REGIME"},
                                           NouvelleLigneCase{"Division", &Tcdm::DivisionCDS, "DIVISION"},
                                           NouvelleLigneCase{"Groupe", &Tcdm::GroupeCDS, "GROUPE"}),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST_F(CdmTest, ANewServiceIsWrittenAtOnce) {
  Tcdm& m = creer();
  m.ServiceCDS.Append();
  const int id = m.ServiceCDS.FieldByName(U("ID")).AsInteger();
  m.ServiceCDS.FieldByName(U("DESIGNATION")).SetAsString(U("Internat"));
  m.ServiceCDS.Post();
  // No ApplyUpdates is called here: Post alone must leave no pending change, and the query that
  // follows must find the row in the database.
  EXPECT_EQ(m.ServiceCDS.ChangeCount(), 0);
  EXPECT_EQ(scalar(U("select DESIGNATION from SERVICE where ID = ?"), {id}).toString(), U("Internat"));
}

TEST_F(CdmTest, ApplyingRegimesRecountsTheBoardingPremium) {
  // Starts from no regime with the premium, so that the count of 1 below can only come from the
  // edit.
  exec(U("update REGIME set PRIMEINTERNAT = 0"));
  Tcdm& m = creer();
  m.RegimeCDS.Open();
  ASSERT_TRUE(m.RegimeCDS.Locate(U("ID"), Ecole::Regime::Interne));
  m.RegimeCDS.Edit();
  m.RegimeCDS.FieldByName(U("PRIMEINTERNAT")).SetAsInteger(1);
  m.RegimeCDS.Post();
  // Unlike services, a posted regime stays in the client dataset: the database still counts 0
  // until ApplyUpdates.
  EXPECT_FALSE(scalar(U("select count(*) from REGIME where PRIMEINTERNAT = 1")).toInt());
  // The argument is the number of errors tolerated and the result the number met, so 0 means that
  // the change was written.
  EXPECT_EQ(m.RegimeCDS.ApplyUpdates(0), 0);
  EXPECT_EQ(scalar(U("select count(*) from REGIME where PRIMEINTERNAT = 1")).toInt(), 1);
  // The flag lives in the scholarship module, so applying the regimes has to reach beyond the
  // central module to refresh it.
  EXPECT_TRUE(primeInternat());
}

TEST_F(CdmTest, ScholarshipAmountsAndMealTimesHaveTheirFormats) {
  Tcdm& m = creer();
  for (const char* name : {"TAUX1", "PARTCYCLE2", "PRIMEENTREET", "PRIMEEQUIP"})
    EXPECT_EQ(m.ParamBoursesCDS.FieldByName(QString::fromLatin1(name)).DisplayFormat, U("#,##0.00")) << name;
  // DisplayText formats the current row's value, hence the Locate. DisplayFormat belongs to the
  // field and does not depend on the row.
  ASSERT_TRUE(m.RepasCDS.Locate(U("ID"), 2));
  EXPECT_EQ(m.RepasCDS.FieldByName(U("HEURE_DEBUT")).DisplayText(), U("11:30"));
  EXPECT_EQ(m.RepasCDS.FieldByName(U("HFIN_RESA")).DisplayFormat, U("hh:mm"));
}
