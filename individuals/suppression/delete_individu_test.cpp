// The backup of an individual into the SUP_ tables and his restore, on a
// copy of the school with SUPPRIME Théo and every row that hangs off him.
#include "individuals/suppression/delete_individu.h"
#include "app/data/cdm_test_support.h"
#include "app/session/login_consultation_test_support.h"
#include "finance/calcul_soldes.h"
#include "finance/cdm_monnaie.h"
#include "finance/porte_monnaie.h"
#include "foundation/data/zyl_client_dataset.h"
#include "individuals/fiche/fiche_individu.h"
#include "individuals/fiche/fiche_suppression.h"
#include "individuals/suppression/soldes_resto.h"
#include "platform/base/program_state.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {

namespace S = Ecole::Supprime;
// The SQL texts below write this id as the literal 400, so the constant and those texts have to
// change together.
const int Theo = S::Individu;

// Balances given by the test; the deletion asks them with flag 0.
class SoldesFixes : public ISoldesResto {
public:
  // The figures are copied in, so each call to Calculer gives back the same ones whatever the
  // database holds.
  explicit SoldesFixes(SoldesResto s) : s_(s) {}
  SoldesResto Calculer(int individu, bool flag) override {
    // A module built on these figures can serve nobody but Théo: backing up another id through it
    // fails the test here. The test that saves individual 990 therefore brings its own engine.
    EXPECT_EQ(individu, Theo);
    EXPECT_FALSE(flag);
    return s_;
  }

private:
  SoldesResto s_;
};

// The amounts are chosen to be told apart from what the real engine computes: 55.10 here against
// -70.40 for the same fixed-price wallet. Ticket gets no MontantCloture, and the backup test
// accordingly expects 0 on wallet 402, beside scholarships of 3 and aids of 4.
std::unique_ptr<ISoldesResto> soldesTheo() {
  SoldesResto s;
  s.Forfait.Existe = s.Forfait.Utilise = true;
  s.Forfait.MontantCloture = Money::fromString(u"55.10");
  s.Forfait.BoursesCalcul = Money::fromString(u"1.50");
  s.Forfait.AidesCalcul = Money::fromString(u"2.50");
  s.Ticket.Existe = s.Ticket.Utilise = true;
  s.Ticket.BoursesCalcul = Money::fromString(u"3.00");
  s.Ticket.AidesCalcul = Money::fromString(u"4.00");
  return std::make_unique<SoldesFixes>(s);
}

// His rows in each table the backup keeps, and the SUP_ twin's selection.
struct TableSuivie {
  // The live name, without prefix: the SUP_ twin's name is made by putting SUP_ in front of it.
  const char* table;
  const char* condition;  // on the live table
  const char* conditionSup;
  // Rows expected in the SUP_ twin after a backup, whether it ran once or twice.
  int lignes;
};
// Each table listed needs an ID column, because photo() sorts on it. The receipt is followed by
// its own ID and not by INDIVIDU: a deletion through the module leaves it in place with INDIVIDU
// null, and it has to stay visible then. Tables that serve several kinds of owner name him by
// REGROUPEMENT = 5 and VALEUR = his id.
const TableSuivie Tables[] = {
    {"RESPONSABLE", "ID between 400 and 404", "ID between 400 and 404", 5},
    {"INDIVIDU", "ID = 400", "ID = 400", 1},
    {"PORTE_MONNAIE", "INDIVIDU = 400", "INDIVIDU = 400", 4},
    {"PASSAGE", "INDIVIDU = 400", "INDIVIDU = 400", 2},
    {"RECONSTATATION", "INDIVIDU = 400", "INDIVIDU = 400", 1},
    {"ACCES", "REGROUPEMENT = 5 and VALEUR = 400", "REGROUPEMENT = 5 and VALEUR = 400", 2},
    {"FRAIS_LIEN", "REGROUPEMENT = 5 and VALEUR = 400", "REGROUPEMENT = 5 and VALEUR = 400", 1},
    {"PM_FRAIS_DETAIL", "ID = 400", "ID = 400", 1},
    {"AIDE_INDIV", "INDIVIDU = 400", "INDIVIDU = 400", 1},
    {"AIDE_INDIV_PRODUIT", "INDIVIDU = 400", "INDIVIDU = 400", 1},
    {"BOURSES", "INDIVIDU = 400", "INDIVIDU = 400", 2},
    {"BOURSE_INDIV", "INDIVIDU = 400", "INDIVIDU = 400", 1},
    {"CFDETAIL", "INDIVIDU = 400", "INDIVIDU = 400", 1},
    {"PHOTOCOPIEUR_INDIV", "INDIVIDU = 400", "INDIVIDU = 400", 1},
    {"PASSAGE_PHOTOCOPIE", "ID = 400", "ID = 400", 1},
    {"FINANCES", "ID = 400", "ID = 400", 1},
    {"VENTILATION", "ENCAISSEMENT = 400", "ENCAISSEMENT = 400", 2},
    {"SUSPENSION", "REGROUPEMENT = 5 and VALEUR = 400", "REGROUPEMENT = 5 and VALEUR = 400", 1},
};

// The common ground of the suites below. exec and compte may run before demarrer(), which is how a
// test drops a table first; lignes(), soldes() and module() call demarrer() themselves, so a test
// that changes the schema does it before its first call to one of them, or after arreter().
class SuppressionTest : public CdmTest {
protected:
  void SetUp() override {
    // gtest calls the most derived SetUp and no other, so the base one is called by hand, ahead of
    // the insert below.
    CdmTest::SetUp();
    ResetProgramState();
    // A deleted passage of someone else whose id is his.
    exec(U("insert into PASSAGE_DELETED (ID, JOUR, HEURE, BADGE, SERVICE, PRESTATION, INDIVIDU, JOUR_HEURE_DELETE) "
           "values (400, '2025-01-06', '1899-12-30 12:00:00', 1001, 1, 1, 1, '2025-01-06 15:00:00')"));
  }
  // Tables changed before the module's connection opens (DDL of the test).
  std::unique_ptr<TDeleteIndividuDataMod> module() {
    // The module reads the current year and quarter when it is created, so the program's data has
    // to be started first.
    demarrer();
    return std::make_unique<TDeleteIndividuDataMod>(soldesTheo());
  }
  // Every row of a selection, every column, as text.
  QStringList lignes(const QString& sql) {
    // A row becomes one text such as "ID=401 ISCLOTURER=0", with the columns in the order of the
    // select. Tests compare these texts with literals, so the column order of their queries
    // matters.
    demarrer();
    TZylClientDataSet ds;
    BindToGlobalConnection(ds);
    ds.OpenSQL(sql);
    QStringList r;
    for (ds.First(); !ds.Eof(); ds.Next()) {
      QStringList valeurs;
      // A null is written as <null>, which keeps it distinct from an empty text and from 0.
      for (int i = 0; i < ds.FieldCount(); ++i)
        valeurs << ds.Fields(i).FieldName() + QLatin1Char('=') +
                       (ds.Fields(i).IsNull() ? QStringLiteral("<null>") : ds.Fields(i).AsString());
      r << valeurs.join(QLatin1Char(' '));
    }
    return r;
  }
  // The state the tests compare before and after an operation, keyed by table name. Rows are
  // sorted by ID so that two pictures of the same data are equal whatever order the database
  // returns.
  QHash<QString, QStringList> photo() {
    QHash<QString, QStringList> p;
    for (const TableSuivie& t : Tables)
      p.insert(QLatin1String(t.table), lignes(U("select * from %1 where %2 order by ID").arg(QLatin1String(t.table),
                                                                                          QLatin1String(t.condition))));
    // This table is taken whole, other people's rows included: the one inserted by SetUp carries
    // id 400 without being Théo's, and a backup or restore that went by the id alone would disturb
    // it. The second sort key keeps the order fixed when an ID occurs twice.
    p.insert(U("PASSAGE_DELETED"), lignes(U("select * from PASSAGE_DELETED order by ID, JOUR_HEURE_DELETE")));
    return p;
  }
  // Reads a single value as an integer. It mostly serves for counts, but also for a plain column,
  // as with the ANNEE of a wallet further down.
  int compte(const QString& sql, const QVariantList& params = {}) { return scalar(sql, params).toInt(); }
  int catalogue() {
    // Two counts packed in one number: 3 active triggers and 12 constraints give 3012. A trigger
    // whose inactive flag is null counts as active. Comparing it before and after shows a trigger
    // left switched off or a constraint dropped.
    return compte(U("select count(*) from RDB$TRIGGERS where coalesce(RDB$TRIGGER_INACTIVE, 0) = 0")) * 1000 +
           compte(U("select count(*) from RDB$RELATION_CONSTRAINTS"));
  }
  // Goes through the tables of `avant`; one absent from `apres` compares as an empty list. EXPECT
  // rather than ASSERT lets a failure name each table that differs, not just the first.
  static void attendreEgal(const QHash<QString, QStringList>& avant, const QHash<QString, QStringList>& apres) {
    for (auto it = avant.begin(); it != avant.end(); ++it) EXPECT_EQ(apres.value(it.key()), it.value()) << it.key().toStdString();
  }
  // The rows as before, but for what a restore changes by design: the
  // links of passages to other passages and reservations.
  static QHash<QString, QStringList> apresRestauration(QHash<QString, QStringList> a) {
    // Works on the texts made by lignes(), on a copy since the argument is taken by value. A
    // passage saved with PASSAGE=400 is expected back as PASSAGE=<null>; a row without these texts
    // stays as it is.
    for (QString& l : a[U("PASSAGE")]) {
      l.replace(U("PASSAGE=400"), U("PASSAGE=<null>"));
      l.replace(U("RESERVATION=7"), U("RESERVATION=<null>"));
    }
    return a;
  }
  // Every balance of his the file shows, from the program's engine.
  QStringList soldes(int individu) {
    demarrer();
    // A new engine for each call, so that figures from before a deletion cannot linger in the ones
    // read after the restore.
    TCalculSoldes calcul;
    calcul.SetBourseDM(bourses.get());
    calcul.SetCDMMonnaie(monnaie.get());
    // The getters below read what this call computed, so it comes first.
    calcul.CalculSoldeIndividu(individu, false);
    // The fixed-price balance stays the first entry: tests read it with first(). Two decimals are
    // asked for, hence texts like "forfait -70.40".
    QStringList r{U("forfait ") + calcul.GetPorteMonnaieForfait()->GetSolde().toString(2),
                  U("ticket ") + calcul.GetPorteMonnaieTicket()->GetSolde().toString(2)};
    for (int service : {2, 5, 7, 9}) r << U("service %1 ").arg(service) + calcul.GetSoldeService(service).toString(2);
    return r;
  }
};

TEST_F(SuppressionTest, BackupTwiceKeepsOneCopyOfEveryRowAndTouchesNothingElse) {
  // Both pictures are taken before the module exists, so that whatever its creation changes would
  // show as well.
  const int catalogueAvant = catalogue();
  const auto avant = photo();
  auto dm = module();
  EXPECT_TRUE(TDeleteIndividuDataMod::TablesSupPresentes());
  EXPECT_EQ(dm->AnneeCourante(), 2024);
  EXPECT_EQ(dm->TrimestreCourant(), 2);
  dm->SauvegarderIndividu(Theo, false);
  EXPECT_FALSE(dm->ErreurSauvegarde()) << dm->GetErreurs().join(U("\n")).toStdString();
  // The stamp of the first backup, kept to check that the second one replaced the row without
  // moving its date backwards.
  const QVariant premier = scalar(U("select DATE_DELETED from SUP_INDIVIDU where ID = 400"));
  // The second backup has to clear the rows of the first before copying: without that, the twins
  // would hold 10 guardians instead of 5, or the copies would fail on their ids.
  dm->SauvegarderIndividu(Theo, false);
  EXPECT_FALSE(dm->ErreurSauvegarde()) << dm->GetErreurs().join(U("\n")).toStdString();
  EXPECT_TRUE(dm->GetErreurs().isEmpty());

  for (const TableSuivie& t : Tables) {
    SCOPED_TRACE(t.table);
    // The counts are the same after two backups as after one.
    EXPECT_EQ(compte(U("select count(*) from SUP_%1 where %2").arg(QLatin1String(t.table), QLatin1String(t.conditionSup))),
              t.lignes);
  }
  // Counted over the whole table, so a row saved under another id would show too.
  EXPECT_EQ(compte(U("select count(*) from SUP_INDIVIDU")), 1);
  // Not strictly later: both backups may fall on the same instant.
  EXPECT_GE(scalar(U("select DATE_DELETED from SUP_INDIVIDU where ID = 400")).toDateTime(), premier.toDateTime());
  // The year and quarter of the deletion are kept with the individual; the restore compares them
  // with the current ones to decide which resets to make.
  EXPECT_EQ(compte(U("select count(*) from SUP_INDIVIDU where ID = 400 and ANNEE = 2024 and TRIMESTRE = 2")), 1);
  // The links of passages to other passages and reservations are already dropped in the backup,
  // which is why apresRestauration() expects them null.
  EXPECT_EQ(compte(U("select count(*) from SUP_PASSAGE where PASSAGE is not null or RESERVATION is not null")), 0);
  EXPECT_EQ(compte(U("select count(*) from SUP_FINANCES where NEW_ID is not null")), 1);
  // The engine's figures on this quarter's restaurant wallets only.
  EXPECT_EQ(lignes(U("select ID, MONTANT_CLOTURE, BOURSES_CALCUL, AIDES_CALCUL from SUP_PORTE_MONNAIE order by ID")),
            QStringList({U("ID=400 MONTANT_CLOTURE=180 BOURSES_CALCUL=<null> AIDES_CALCUL=<null>"),
                         U("ID=401 MONTANT_CLOTURE=55.1 BOURSES_CALCUL=1.5 AIDES_CALCUL=2.5"),
                         U("ID=402 MONTANT_CLOTURE=0 BOURSES_CALCUL=3 AIDES_CALCUL=4"),
                         U("ID=403 MONTANT_CLOTURE=0 BOURSES_CALCUL=<null> AIDES_CALCUL=<null>")}));
  // The live rows are untouched, since the call was made without the delete flag.
  attendreEgal(avant, photo());
  EXPECT_EQ(catalogue(), catalogueAvant);
}

TEST_F(SuppressionTest, TheBalancesEngineFiguresGoIntoTheBackup) {
  demarrer();
  TCalculSoldes calcul;
  calcul.SetBourseDM(bourses.get());
  calcul.SetCDMMonnaie(monnaie.get());
  calcul.CalculSoldeIndividu(Theo, false);
  // Computed with an engine separate from the module's, before the backup, as the figure to
  // compare with.
  const Money forfait = calcul.GetPorteMonnaieForfait()->GetSolde();
  // No balances are passed in, so the module makes its own engine instead of taking the fixed
  // figures the other tests use.
  TDeleteIndividuDataMod dm;  // its own engine over the program's modules
  dm.SauvegarderIndividu(Theo, false);
  ASSERT_FALSE(dm.ErreurSauvegarde()) << dm.GetErreurs().join(U("\n")).toStdString();
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  ds.OpenSQL(U("select MONTANT_CLOTURE, BOURSES_CALCUL, AIDES_CALCUL from SUP_PORTE_MONNAIE where ID = 401"));
  EXPECT_EQ(ds.FieldByName(U("MONTANT_CLOTURE")).AsMoney(), forfait);
  EXPECT_EQ(forfait, Money::fromString(u"-70.40"));  // paid 100.00, closing amount 170.40
  EXPECT_TRUE(ds.FieldByName(U("BOURSES_CALCUL")).AsMoney().isZero());
  EXPECT_TRUE(ds.FieldByName(U("AIDES_CALCUL")).AsMoney().isZero());
  // Making that engine must leave the program's money module in place.
  EXPECT_EQ(CDMMonnaie(), monnaie.get());
}

TEST_F(SuppressionTest, AFailingTableIsItsLineAndTheOthersAreSaved) {
  // Dropped before module() starts the program and opens its connection.
  exec(U("drop table SUP_CFDETAIL"));
  auto dm = module();
  // The delete flag is set on purpose: it is the error that has to hold the deletion back.
  dm->SauvegarderIndividu(Theo, true);
  EXPECT_TRUE(dm->ErreurSauvegarde());
  ASSERT_FALSE(dm->GetErreurs().isEmpty());
  for (const QString& l : dm->GetErreurs())
    EXPECT_TRUE(l.startsWith(U("-Echec SUPPRIME Théo Badge 4400 : "))) << l.toStdString();
  // Exactly one line for the copy of this table. The preparation, which clears the earlier backup,
  // may add its own line about the missing table, so the total number of lines is not tested.
  EXPECT_TRUE(dm->GetErreurs().filter(U(" sauvegarde table : CFDETAIL - (")).size() == 1);
  // A failing copy does not end the backup: the passages and the ventilation rows are there all
  // the same.
  EXPECT_EQ(compte(U("select count(*) from SUP_PASSAGE")), 2);
  EXPECT_EQ(compte(U("select count(*) from SUP_VENTILATION")), 2);
  // A backup with errors never deletes.
  EXPECT_EQ(compte(U("select count(*) from INDIVIDU where ID = 400")), 1);
}

TEST_F(SuppressionTest, WithoutErrorTheDeleteFlagDeletesTheIndividual) {
  auto dm = module();
  dm->SauvegarderIndividu(Theo, true);
  EXPECT_FALSE(dm->ErreurSauvegarde());
  EXPECT_EQ(compte(U("select count(*) from INDIVIDU where ID = 400")), 0);
  // The backup outlives the individual: nothing ties the SUP_ row to the live one.
  EXPECT_EQ(compte(U("select count(*) from SUP_INDIVIDU where ID = 400")), 1);
  dm->SupprimerSauvegarde(Theo);
  EXPECT_EQ(compte(U("select count(*) from SUP_INDIVIDU")), 0);
}

// A missing SUP_ table: its message at the first module of the run only,
// no backup (a deletion goes on without one).
void verifierTableManquante(SuppressionTest& t, RecordingUserInteraction& ui, const QString& message) {
  { TDeleteIndividuDataMod dm; }
  { TDeleteIndividuDataMod dm; }
  // Two modules have been created by now, so the single text checked next shows that the second
  // one did not test and report again.
  EXPECT_FALSE(TDeleteIndividuDataMod::TablesSupPresentes());
  EXPECT_EQ(ui.texts(), QStringList{message});
  TZylClientDataSet liste;
  // A list held in memory with the one column SauvegarderIndividus reads. The column has to be
  // declared before CreateDataSet.
  liste.FieldDefs().Add(U("ID"), FieldType::Integer);
  liste.CreateDataSet();
  liste.Append();
  liste.FieldByName(U("ID")).SetAsInteger(Theo);
  liste.Post();
  // With no backup possible the answer is still 1, to go on, and no question is put to the user:
  // the count of texts below stays at one.
  EXPECT_EQ(TDeleteIndividuDataMod::SauvegarderIndividus(liste), 1);
  EXPECT_EQ(ui.texts().size(), 1);
  (void)t;
}

TEST_F(SuppressionTest, MissingSupIndividuIsReportedOncePerRun) {
  // The table goes before the program starts, so the first module of the run finds it missing.
  exec(U("drop table SUP_INDIVIDU"));
  demarrer();
  verifierTableManquante(*this, ui, U("Il manque la table SUP_INDIVIDU. L'individu supprimé ne pourra pas être sauvegardé"));
}

TEST_F(SuppressionTest, MissingSupPorteMonnaieIsReportedOncePerRun) {
  exec(U("drop table SUP_PORTE_MONNAIE"));
  demarrer();
  verifierTableManquante(*this, ui,
                         U("Il manque la table SUP_PORTE_MONNAIE  (Il faut executé le script SUP_PM.sql).  L'individu "
                           "supprimé ne pourra être sauvegardé.\rVeuillez contacter la hotline Zyl pour résoudre ce "
                           "problème ou désactiver la fonction de sauvegarde des individus supprimés"));
}

// Three situations in turn: an empty list, a save without error, and a save with errors answered
// both ways. The question and the error window belong to the last one alone.
TEST_F(SuppressionTest, SaveOfASelectionAsksOnlyAfterErrors) {
  demarrer();
  QStringList memo;
  // The window's message is put after the error lines, so memo.last() is the message and the rest
  // are the errors.
  TDeleteIndividuDataMod::SetAffichageLignes([&](const QStringList& l, const QString& m) { memo = l; memo << m; });
  TZylClientDataSet liste;
  liste.FieldDefs().Add(U("ID"), FieldType::Integer);
  liste.CreateDataSet();
  // An empty list has nothing to save and lets the caller go on, without a question or a window.
  EXPECT_EQ(TDeleteIndividuDataMod::SauvegarderIndividus(liste), 1);
  EXPECT_TRUE(ui.shown.isEmpty());
  EXPECT_TRUE(memo.isEmpty());
  liste.Append();
  liste.FieldByName(U("ID")).SetAsInteger(Theo);
  liste.Post();
  EXPECT_EQ(TDeleteIndividuDataMod::SauvegarderIndividus(liste), 1);
  EXPECT_TRUE(ui.shown.isEmpty());
  EXPECT_EQ(compte(U("select count(*) from SUP_INDIVIDU")), 1);

  // The backup made just above is removed, so that the counts below speak of the saves still to
  // come.
  exec(U("delete from SUP_INDIVIDU"));
  // The program's connection is closed before the table is dropped, then opened again: the schema
  // changes while no module uses it.
  arreter();
  exec(U("drop table SUP_BOURSES"));
  demarrer();
  // The user's answer and the value the caller gets: No gives 2, delete no one; Yes gives 1, go on
  // despite the errors.
  const struct {
    int reponse;
    int attendu;
  } cas[] = {{MsgButton::Non, 2}, {MsgButton::Oui, 1}};
  for (const auto& c : cas) {
    // Cleared for each case, since the texts are compared as the full list shown for that answer.
    ui.shown.clear();
    ui.answers = {c.reponse};
    EXPECT_EQ(TDeleteIndividuDataMod::SauvegarderIndividus(liste), c.attendu);
    EXPECT_EQ(ui.texts(), QStringList{U("Il y a eu des erreurs lors de la sauvegarde des individus avant suppression, "
                                        "Voulez vous continuer  ?")});
    EXPECT_EQ(memo.last(), U("Liste des erreurs de sauvegarde"));
    EXPECT_EQ(memo.filter(U("BOURSES")).size(), 2);  // the preparation's line and the copy's
    // Not going on: no one is deleted, so no backup lists him among the
    // deleted ones.
    EXPECT_EQ(compte(U("select count(*) from SUP_INDIVIDU where ID = 400")), c.attendu == 1 ? 1 : 0) << c.reponse;
  }
  // Saving a selection never deletes, even after a Yes: the deletion is left to the caller.
  EXPECT_EQ(compte(U("select count(*) from INDIVIDU where ID = 400")), 1);
  // Each progress window opened was closed again, on the refused path as well.
  EXPECT_EQ(ui.progressDepth, 0);
}

// His deletion as the file does it after a clean backup.
class RestaurationTest : public SuppressionTest {
protected:
  void SetUp() override {
    SuppressionTest::SetUp();
    // The rows and the balances are read while he is still there; both are the reference for what
    // a restore has to give back.
    avant = photo();
    soldesAvant = soldes(Theo);
    dm = module();
    // The deletion goes through the module's own flag, not through the individual's file. His
    // receipt 400 therefore stays, with its INDIVIDU set to null, whereas the file's deletion
    // removes it.
    dm->SauvegarderIndividu(Theo, true);
    // A fatal failure in SetUp keeps gtest from running the test body, so no restore is tried on a
    // backup that went wrong.
    ASSERT_FALSE(dm->ErreurSauvegarde()) << dm->GetErreurs().join(U("\n")).toStdString();
    ASSERT_EQ(compte(U("select count(*) from INDIVIDU where ID = 400")), 0);
    // The state without him. A restore that fails has to leave exactly this behind, which is how
    // the tests below check that everything was undone.
    supprime = photo();
  }
  // Every wallet column as before: the twin's MONTANT_CLOTURE holds the
  // balance at deletion, the wallet gets back its own.
  QHash<QString, QStringList> attendu() const { return apresRestauration(avant); }
  // `avant` is the state with him, `supprime` the one after his deletion.
  QHash<QString, QStringList> avant, supprime;
  QStringList soldesAvant;
  // The same instance made the backup; tests that need an error list of their own, or another
  // engine, create a second one.
  std::unique_ptr<TDeleteIndividuDataMod> dm;
};

// The full circle: deletion, then restore with the backup dropped, compared column by column in
// every table followed and by the balances computed from the rows.
TEST_F(RestaurationTest, RoundTripGivesBackEveryRow) {
  EXPECT_EQ(compte(U("select count(*) from PASSAGE where INDIVIDU = 400")), 0);
  // What the lists of deleted individuals show: the balance at deletion.
  EXPECT_EQ(lignes(U("select MONTANT_CLOTURE, MONTANT_CLOTURE_PM from SUP_PORTE_MONNAIE where ID = 401")),
            QStringList{U("MONTANT_CLOTURE=55.1 MONTANT_CLOTURE_PM=170.4")});
  EXPECT_EQ(compte(U("select count(*) from FINANCES where ID = 400 and INDIVIDU is null")), 1);
  // His guardians gone too: the five come back.
  exec(U("delete from RESPONSABLE where ID between 400 and 404"));
  EXPECT_TRUE(dm->Restaurer(Theo, true));
  EXPECT_FALSE(dm->ErreurSauvegarde());
  // No line at all, because the guardians were removed too. When they are still there, each gives
  // a line saying that the row exists, as the next test shows.
  EXPECT_TRUE(dm->GetErreurs().isEmpty()) << dm->GetErreurs().join(U("\n")).toStdString();
  attendreEgal(attendu(), photo());
  // The amount saved for display is not what comes back: the wallet has 100.00 paid and regains
  // its closing amount of 170.40, hence -70.40. Had the 55.10 of the twin been written as the
  // closing amount, the balance would be 44.90.
  EXPECT_EQ(soldes(Theo), soldesAvant);
  EXPECT_EQ(soldesAvant.first(), U("forfait -70.40"));
  // Wallet 400 was closed and comes back closed; the restore does not reopen it.
  EXPECT_EQ(lignes(U("select ID, ISCLOTURER from PORTE_MONNAIE where INDIVIDU = 400 order by ID")),
            QStringList({U("ID=400 ISCLOTURER=1"), U("ID=401 ISCLOTURER=0"), U("ID=402 ISCLOTURER=0"),
                         U("ID=403 ISCLOTURER=0")}));
  EXPECT_EQ(lignes(U("select RESPONSABLE, RESPONSABLE2, RESPONSABLE_BOURSE, RESPONSABLE_PRELEV, RESPONSABLE_PRELEV2 "
                     "from INDIVIDU where ID = 400")),
            QStringList{U("RESPONSABLE=400 RESPONSABLE2=401 RESPONSABLE_BOURSE=402 RESPONSABLE_PRELEV=403 "
                          "RESPONSABLE_PRELEV2=404")});
  // The second argument of Restaurer was true, so the backup is dropped once he is back.
  EXPECT_EQ(compte(U("select count(*) from SUP_INDIVIDU")), 0);
  EXPECT_EQ(ui.progressDepth, 0);
}

TEST_F(RestaurationTest, AReceiptOverTwoWalletsGoneMeanwhileIsInsertedOnce) {
  // Receipt 400 has two ventilation rows, so the restore meets it from both. With the receipt gone
  // it must be written at the first and recognised at the second; a second insert would collide on
  // the id.
  exec(U("delete from FINANCES where ID = 400"));
  EXPECT_TRUE(dm->Restaurer(Theo, false));
  // The guardians stayed: each is a line, no error.
  EXPECT_EQ(dm->GetErreurs(), QStringList(5, U("-L'enregistrement existe déjà. Table RESPONSABLE")));
  attendreEgal(attendu(), photo());
  // Called with false, the restore keeps the backup.
  EXPECT_EQ(compte(U("select count(*) from SUP_INDIVIDU")), 1);
}

// What he referred to may have been deleted since. A reference that no longer leads anywhere is
// written as null with a line for each, and this does not count as an error.
TEST_F(RestaurationTest, ReferencesDeletedMeanwhileAreNulledWithTheirLines) {
  exec(U("delete from REGIME where ID = ?"), {Ecole::Regime::Forfait4});
  exec(U("delete from MODE_REGLEMENT where ID = ?"), {Ecole::Mode::Cheque});
  exec(U("delete from PRESTATION where ID = ?"), {Ecole::Prestation::Diner});
  // The guardians are removed so that their rows are written again: a guardian still present keeps
  // his row and his MODE would not be looked at.
  exec(U("delete from RESPONSABLE where ID between 400 and 404"));
  EXPECT_TRUE(dm->Restaurer(Theo, true));
  EXPECT_FALSE(dm->ErreurSauvegarde());
  const QStringList e = dm->GetErreurs();
  EXPECT_EQ(e.count(U("REGIME : l'enregistrement n'existe plus")), 4);  // INDIVIDU, two passages, RECONSTATATION
  // One for each of guardians 400 and 401, whose MODE is checked below.
  EXPECT_EQ(e.count(U("MODE_REGLEMENT : l'enregistrement n'existe plus")), 2);
  EXPECT_EQ(e.count(U("PRESTATION : l'enregistrement n'existe plus")), 1);  // ACCES 401
  // The lost reference alone is nulled; the division, which still exists, comes back with its
  // value.
  EXPECT_EQ(compte(U("select count(*) from INDIVIDU where ID = 400 and REGIME is null and DIVISION = 3")), 1);
  EXPECT_EQ(compte(U("select count(*) from RESPONSABLE where ID in (400, 401) and MODE is null")), 2);
  EXPECT_EQ(compte(U("select count(*) from ACCES where ID = 401 and PRESTATION is null")), 1);
  // Each reference column is judged by itself: REGIME1 is lost while REGIME2 keeps 2.
  EXPECT_EQ(compte(U("select count(*) from RECONSTATATION where ID = 400 and REGIME1 is null and REGIME2 = 2")), 1);
}

TEST_F(RestaurationTest, TheSameIndividualKeepsHisRowAndGetsHisMissingRows) {
  // First name and badge differ from those saved (he had badge 4400), and he still counts as the
  // same person. The next test puts a row with another NOM and DATE_CREATE on the id, and that one
  // is refused.
  exec(U("insert into INDIVIDU (ID, NOM, PRENOM, DATE_CREATE, BADGE) values (400, 'SUPPRIME', 'Théo modifié', "
         "'2024-09-03 08:00:00', 4401)"));
  EXPECT_TRUE(dm->Restaurer(Theo, true));
  EXPECT_EQ(dm->GetErreurs().filter(U("existe déjà")).size(), 6);  // five guardians and him
  EXPECT_TRUE(dm->GetErreurs().contains(U("-L'enregistrement existe déjà. Table INDIVIDU")));
  EXPECT_FALSE(dm->ErreurSauvegarde());
  // The live row wins: the saved values do not overwrite changes made since.
  EXPECT_EQ(compte(U("select count(*) from INDIVIDU where ID = 400 and PRENOM = 'Théo modifié' and BADGE = 4401")), 1);
  // The tables that hang off him are filled even though his own row was already there.
  EXPECT_EQ(compte(U("select count(*) from PASSAGE where INDIVIDU = 400")), 2);
  EXPECT_EQ(compte(U("select count(*) from PORTE_MONNAIE where INDIVIDU = 400")), 4);
}

TEST_F(RestaurationTest, AnotherIndividualOnHisIdRefusesTheRestore) {
  exec(U("insert into INDIVIDU (ID, NOM, PRENOM, DATE_CREATE) values (400, 'NOUVEAU', 'Quelqu''un', "
         "'2025-01-20 08:00:00')"));
  // Taken after the newcomer's insert, since his row is part of what must stay unchanged.
  const auto juste = photo();
  EXPECT_FALSE(dm->Restaurer(Theo, true));
  EXPECT_TRUE(dm->ErreurSauvegarde());
  EXPECT_EQ(dm->GetErreurs().last(), U("!!!  Il y a des erreurs, la restauration est annulée !!!"));
  attendreEgal(juste, photo());
  // The backup stays although the call asked to drop it: dropping depends on the restore going
  // through.
  EXPECT_EQ(compte(U("select count(*) from SUP_INDIVIDU")), 1);
}

// A percentage saved before the database checked them, outside 0 to 100,
// stops the restore, which says which value: nothing is written and the
// backup stays.
TEST_F(RestaurationTest, APercentageOutsideZeroToHundredStopsTheRestoreAndIsNamed) {
  // The expected lines show amounts with a decimal comma, "150,00", so the French locale has to be
  // in force while they are made.
  LocaleScope francais;
  // With the guardians gone, their saved rows are due to be written, percentages included; a
  // guardian still present would not be rewritten.
  exec(U("delete from RESPONSABLE where ID between 400 and 404"));
  // `hors` puts a value out of range in the backup, `retour` puts a valid one back, and `ligne` is
  // the exact line expected, naming table, column, value and row id.
  const struct {
    const char* hors;
    const char* retour;
    const char* ligne;
  } cas[] = {
      {"update SUP_BOURSE_INDIV set QUOTIENT2 = 150 where ID = 400", "update SUP_BOURSE_INDIV set QUOTIENT2 = 0.25",
       "-Pourcentage hors de 0 à 100 : BOURSE_INDIV.QUOTIENT2 = 150,00 (ligne 400), la restauration est refusée"},
      {"update SUP_RESPONSABLE set PRELEVEMENT_TAUX_POURCENT = -5 where ID = 403",
       "update SUP_RESPONSABLE set PRELEVEMENT_TAUX_POURCENT = 50 where ID = 403",
       "-Pourcentage hors de 0 à 100 : RESPONSABLE.PRELEVEMENT_TAUX_POURCENT = -5,00 (ligne 403), la restauration est "
       "refusée"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.hors);
    exec(U(c.hors));
    const auto juste = photo();
    // A fresh module for each case, so the error list read below is that restore's own.
    auto restaure = module();
    EXPECT_FALSE(restaure->Restaurer(Theo, true));
    const QStringList e = restaure->GetErreurs();
    EXPECT_TRUE(e.contains(U(c.ligne))) << e.join(U("\n")).toStdString();
    EXPECT_EQ(e.last(), U("!!!  Il y a des erreurs, la restauration est annulée !!!"));
    attendreEgal(juste, photo());
    // The value is made valid again, so the next case meets a single wrong one and the last
    // restore can go through.
    exec(U(c.retour));
  }
  // The two refusals left the backup usable.
  EXPECT_TRUE(dm->Restaurer(Theo, true)) << dm->GetErreurs().join(U("\n")).toStdString();
}

TEST_F(RestaurationTest, ALateTableRaisingUndoesTheWholeRestore) {
  exec(U("create exception E_TEST_REFUS 'refus de test'"));
  // A refusal by the database itself, met when the rows of CFDETAIL are inserted, after other
  // tables have been written in the same transaction.
  exec(U("create trigger T_TEST_CFDETAIL for CFDETAIL active before insert position 0 as begin "
         "exception E_TEST_REFUS; end"));
  // A table that cannot be restored gives false with its line; the exception does not reach the
  // caller, unlike a failure during the resets.
  EXPECT_FALSE(dm->Restaurer(Theo, true));
  EXPECT_TRUE(dm->ErreurSauvegarde());
  const QStringList e = dm->GetErreurs();
  EXPECT_TRUE(e.contains(U("-Erreur récupération table : CFDETAIL")));
  EXPECT_EQ(e.last(), U("!!!  Il y a des erreurs, la restauration est annulée !!!"));
  // Equal to the state after the deletion: the rows written before the refusal are gone again.
  attendreEgal(supprime, photo());
  EXPECT_EQ(compte(U("select count(*) from SUP_INDIVIDU")), 1);
  EXPECT_EQ(compte(U("select count(*) from SUP_PASSAGE")), 2);
}

TEST_F(RestaurationTest, ARaisingResetUndoesTheWholeRestore) {
  // The current quarter is 2, so a deletion stamped 1 makes the restore run its resets.
  exec(U("update SUP_INDIVIDU set TRIMESTRE = 1"));
  exec(U("create exception E_TEST_REFUS 'refus de test'"));
  // Set on updates, not inserts: his BOURSE_INDIV row is written without trouble and the refusal
  // comes when the reset changes it.
  exec(U("create trigger T_TEST_BOURSE_INDIV for BOURSE_INDIV active before update position 0 as begin "
         "exception E_TEST_REFUS; end"));
  // A failing reset reaches the caller as an exception, after the transaction is undone and the
  // closing line added. A caller has to expect both this and a false result.
  EXPECT_THROW(dm->Restaurer(Theo, true), std::exception);
  EXPECT_EQ(dm->GetErreurs().last(), U("!!!  Il y a des erreurs, la restauration est annulée !!!"));
  attendreEgal(supprime, photo());
  EXPECT_EQ(compte(U("select count(*) from SUP_INDIVIDU")), 1);
  // The progress window is closed even when the restore leaves by an exception.
  EXPECT_EQ(ui.progressDepth, 0);
}

TEST_F(RestaurationTest, ARefusedConsumptionLimitResetUndoesTheWholeRestore) {
  // Deleted in an earlier year: his consumption limit goes back to 0 with
  // the other resets; refused (a full disk stands as a refusal), nothing
  // of him comes back.
  exec(U("update SUP_INDIVIDU set ANNEE = 2023, TRIMESTRE = 3"));
  exec(U("create exception E_TEST_REFUS 'refus de test'"));
  // His limit is 15 before the reset, so the change from 15 to 0 is what fires the refusal; other
  // updates of INDIVIDU pass.
  exec(U("create trigger T_TEST_LIMITE for INDIVIDU active before update position 0 as begin "
         "if (new.LIMITE_CONSO = 0 and old.LIMITE_CONSO <> 0) then exception E_TEST_REFUS; end"));
  EXPECT_THROW(dm->Restaurer(Theo, true), std::exception);
  EXPECT_EQ(dm->GetErreurs().last(), U("!!!  Il y a des erreurs, la restauration est annulée !!!"));
  attendreEgal(supprime, photo());
  EXPECT_EQ(compte(U("select count(*) from SUP_INDIVIDU")), 1);
}

TEST_F(RestaurationTest, ALinkBackToAReceiptTheDatabaseRefusesUndoesTheWholeRestore) {
  // His receipt stayed (it has no individual since the deletion): the link
  // put back refused, the restore is an error and undone.
  exec(U("create exception E_TEST_REFUS 'refus de test'"));
  // Fires when INDIVIDU goes from null to a value, which is precisely the link being put back.
  // Other updates of the receipt pass.
  exec(U("create trigger T_TEST_FINANCES for FINANCES active before update position 0 as begin "
         "if (new.INDIVIDU is not null and old.INDIVIDU is null) then exception E_TEST_REFUS; end"));
  EXPECT_FALSE(dm->Restaurer(Theo, true));
  EXPECT_TRUE(dm->ErreurSauvegarde());
  const QStringList e = dm->GetErreurs();
  EXPECT_EQ(e.filter(U(" Table Finances non récupérée - (")).size(), 1) << e.join(U("\n")).toStdString();
  EXPECT_EQ(e.last(), U("!!!  Il y a des erreurs, la restauration est annulée !!!"));
  attendreEgal(supprime, photo());
  // The receipt is left as the deletion had made it.
  EXPECT_EQ(compte(U("select count(*) from FINANCES where ID = 400 and INDIVIDU is null")), 1);
}

// One backup is restored three times under different stamps of year and quarter, the current ones
// staying 2024 and 2. An earlier quarter resets the quarterly figures; an earlier year also drops
// aids and RECONSTATATION rows and sets the consumption limit from 15 to 0.
TEST_F(RestaurationTest, ResetsFollowTheQuarterAndYearOfTheDeletion) {
  struct Cas {
    const char* nom;
    int annee, trimestre;
    const char* bourseIndiv;
    // Numbers of rows expected in BOURSES, AIDE_INDIV and RECONSTATATION after the restore.
    int bourses, aides, reconstatations;
    const char* individu;
  } cas[] = {
      {"this quarter", 2024, 2,
       "JOURS=60 REDOUBLANT=1 PAYE_EXCEDANT=0 DEDUCTION_TYPE=1 DEDUCTION_MONTANT=5 QUOTIENT1=0.5", 2, 1, 1,
       "LIMITE_CONSO=15"},
      {"an earlier quarter", 2024, 1,
       "JOURS=90 REDOUBLANT=1 PAYE_EXCEDANT=0 DEDUCTION_TYPE=0 DEDUCTION_MONTANT=<null> QUOTIENT1=0.5", 1, 1, 1,
       "LIMITE_CONSO=15"},
      {"an earlier year", 2023, 3,
       "JOURS=90 REDOUBLANT=0 PAYE_EXCEDANT=1 DEDUCTION_TYPE=0 DEDUCTION_MONTANT=<null> QUOTIENT1=0", 1, 0, 0,
       "LIMITE_CONSO=0"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    // The products wallet of an earlier year moves to this one on a reset.
    exec(U("update SUP_PORTE_MONNAIE set ANNEE = 2023 where ID = 403"));
    // Changing the stamp of the backup stands in for time passing, so the program's own date need
    // not move.
    exec(U("update SUP_INDIVIDU set ANNEE = ?, TRIMESTRE = ?"), {c.annee, c.trimestre});
    // The backup is kept, as the next case restores from it again.
    ASSERT_TRUE(dm->Restaurer(Theo, false)) << dm->GetErreurs().join(U("\n")).toStdString();
    EXPECT_EQ(lignes(U("select JOURS, REDOUBLANT, PAYE_EXCEDANT, DEDUCTION_TYPE, DEDUCTION_MONTANT, QUOTIENT1 from "
                       "BOURSE_INDIV where INDIVIDU = 400")),
              QStringList{U(c.bourseIndiv)});
    EXPECT_EQ(compte(U("select count(*) from BOURSES where INDIVIDU = 400")), c.bourses);
    // None of the cases has quarter 2 of another year, so the quarter alone tells whether a reset
    // is due. The last one, 2023 and 3, shows that a higher quarter number in an earlier year
    // still counts as past.
    const bool reinitialise = c.trimestre != 2;
    // TRAITER is 1 on both rows when the period is the same, and on none after a reset.
    EXPECT_EQ(compte(U("select count(*) from BOURSES where INDIVIDU = 400 and TRAITER = 1")), reinitialise ? 0 : 2);
    EXPECT_EQ(compte(U("select ANNEE from PORTE_MONNAIE where ID = 403")), reinitialise ? 2024 : 2023);
    EXPECT_EQ(compte(U("select count(*) from AIDE_INDIV where INDIVIDU = 400")), c.aides);
    EXPECT_EQ(compte(U("select count(*) from RECONSTATATION where INDIVIDU = 400")), c.reconstatations);
    EXPECT_EQ(lignes(U("select LIMITE_CONSO from INDIVIDU where ID = 400")), QStringList{U(c.individu)});
    // Ready for the next case: deleted again, backup kept.
    exec(U("delete from INDIVIDU where ID = 400"));
    // Deleting his row leaves the receipt behind, so it goes separately; otherwise the next case
    // would start from a different state.
    exec(U("delete from FINANCES where ID = 400"));
  }
}

TEST_F(RestaurationTest, ScholarshipsOfAnotherPeriodComeFromTheSavedFigures) {
  exec(U("update SUP_PORTE_MONNAIE set BOURSES_CALCUL = 12.00, AIDES_CALCUL = 0 where ID = 400"));
  // Wallet 401 belongs to the current quarter: its saved 7.00 is not written back and BOURSES
  // stays 0. Wallet 400 is of another period, where the saved 12.00 becomes BOURSES.
  exec(U("update SUP_PORTE_MONNAIE set BOURSES_CALCUL = 7.00 where ID = 401"));
  ASSERT_TRUE(dm->Restaurer(Theo, true));
  EXPECT_EQ(lignes(U("select ID, BOURSES, AIDES from PORTE_MONNAIE where ID in (400, 401) order by ID")),
            QStringList({U("ID=400 BOURSES=12 AIDES=0"), U("ID=401 BOURSES=0 AIDES=0")}));
}

TEST_F(RestaurationTest, TheListOfDeletedFilesLeadsToTheRestore) {
  QStringList colonnes;
  QString legende;
  // The first choice answers 0, as when the user closes the list: nothing is restored. The
  // captured values let the test check the caption and the columns offered.
  TDeleteIndividuDataMod::SetChoixFicheSupprimee([&](ClientDataSet& liste, const QString& caption) {
    legende = caption;
    colonnes = liste.FieldNames();
    EXPECT_EQ(liste.RecordCount(), 1);
    return 0;
  });
  EXPECT_EQ(dm->ChoisirEtRestaurer(true), 0);
  EXPECT_EQ(legende, U("Fiches supprimées"));
  EXPECT_EQ(colonnes, QStringList({U("NOM"), U("PRENOM"), U("BADGE"), U("DATE_SUP"), U("ID")}));
  EXPECT_EQ(compte(U("select count(*) from INDIVIDU where ID = 400")), 0);
  // The second choice returns the ID of the row the list stands on, which is his since he is the
  // only one there.
  TDeleteIndividuDataMod::SetChoixFicheSupprimee([](ClientDataSet& liste, const QString&) {
    return liste.FieldByName(U("ID")).AsInteger();
  });
  EXPECT_EQ(dm->ChoisirEtRestaurer(true), Theo);
  EXPECT_EQ(compte(U("select count(*) from INDIVIDU where ID = 400")), 1);
}

// The list of deleted files read, then his backup gone before the choice
// (restored and dropped by another workstation): the restore is an error,
// never a success that gave back nothing.
TEST_F(RestaurationTest, ABackupGoneSinceTheListIsAnErrorNotASuccess) {
  const QHash<QString, QStringList> sansLui = photo();
  TDeleteIndividuDataMod::SetChoixFicheSupprimee([&](ClientDataSet& liste, const QString&) {
    const int id = liste.FieldByName(U("ID")).AsInteger();
    // The backup disappears inside the choice itself, between the reading of the list and the
    // restore.
    exec(U("delete from SUP_INDIVIDU where ID = 400"));
    return id;
  });
  // The id comes back even though the restore failed, since it says whose restore was tried.
  // Success is read from ErreurSauvegarde().
  EXPECT_EQ(dm->ChoisirEtRestaurer(true), Theo);
  EXPECT_TRUE(dm->ErreurSauvegarde());
  EXPECT_EQ(dm->GetErreurs(),
            QStringList({U("-Aucune fiche supprimée n'a l'identifiant 400. Table SUP_INDIVIDU"),
                         U("!!!  Il y a des erreurs, la restauration est annulée !!!")}));
  attendreEgal(sansLui, photo());
  // Straight from the module too.
  EXPECT_FALSE(dm->Restaurer(Theo, true));
  EXPECT_TRUE(dm->ErreurSauvegarde());
  EXPECT_EQ(compte(U("select count(*) from INDIVIDU where ID = 400")), 0);

  // A file without any row of its own: nothing else would say it.
  struct SansSoldes : ISoldesResto {
    // Empty figures for whoever is asked: the fixed engine accepts Théo alone and would fail the
    // test for 990.
    SoldesResto Calculer(int, bool) override { return {}; }
  };
  // He has no wallet, passage or guardian, so no table of his could report a missing row; the
  // absence of his SUP_INDIVIDU row has to be noticed by itself.
  exec(U("insert into INDIVIDU (ID, NOM, PRENOM) values (990, 'SANS-LIGNES', 'Aimé')"));
  TDeleteIndividuDataMod sien(std::make_unique<SansSoldes>());
  sien.SauvegarderIndividu(990, true);
  ASSERT_FALSE(sien.ErreurSauvegarde()) << sien.GetErreurs().join(U("\n")).toStdString();
  exec(U("delete from SUP_INDIVIDU where ID = 990"));
  EXPECT_FALSE(sien.Restaurer(990, true));
  EXPECT_TRUE(sien.ErreurSauvegarde());
  EXPECT_EQ(sien.GetErreurs(),
            QStringList({U("-Aucune fiche supprimée n'a l'identifiant 990. Table SUP_INDIVIDU"),
                         U("!!!  Il y a des erreurs, la restauration est annulée !!!")}));
}

// An unexpected failure while saving a selection (his backup stamp refused)
// stops the deletion of the whole selection and says why.
TEST_F(SuppressionTest, AnUnexpectedFailureOfASelectionsSaveDeletesNoOne) {
  exec(U("create exception E_SAUVEGARDE 'Sauvegarde refusée'"));
  // The refusal is on updates of SUP_INDIVIDU, so the row can be inserted and it is the stamping
  // that fails.
  exec(U("create trigger T_SUP_REFUSE for SUP_INDIVIDU before update as begin exception E_SAUVEGARDE; end"));
  demarrer();
  TZylClientDataSet liste;
  liste.FieldDefs().Add(U("ID"), FieldType::Integer);
  liste.CreateDataSet();
  // Two individuals, so the test covers what becomes of the whole selection and not just of the
  // one that failed.
  for (int id : {Ecole::Individu::GirardLina, Theo}) {
    liste.Append();
    liste.FieldByName(U("ID")).SetAsInteger(id);
    liste.Post();
  }
  // The result is 2 without a question: one message is shown, and it states that the deletion is
  // cancelled.
  EXPECT_EQ(TDeleteIndividuDataMod::SauvegarderIndividus(liste), 2);
  ASSERT_EQ(ui.texts().size(), 1);
  const QString message = ui.texts().first();
  EXPECT_TRUE(message.startsWith(U("La sauvegarde des individus avant suppression a échoué : "))) << message.toStdString();
  EXPECT_TRUE(message.contains(U("Sauvegarde refusée"))) << message.toStdString();
  EXPECT_TRUE(message.endsWith(U("\rLa suppression est annulée."))) << message.toStdString();
  // No backup remains for either, so neither would be listed among the deleted while still
  // present.
  EXPECT_EQ(compte(U("select count(*) from SUP_INDIVIDU")), 0);
  EXPECT_EQ(ui.progressDepth, 0);
}

// The balances engine the backup makes for itself when the program has no
// money module does not become the program's.
TEST_F(SuppressionTest, TheBackupsOwnMoneyModuleStaysItsOwn) {
  demarrer();
  // Takes away the money module that demarrer() set up, leaving the backup to make one for itself.
  monnaie.reset();
  ASSERT_EQ(CDMMonnaie(), nullptr);
  TDeleteIndividuDataMod dm;
  dm.SauvegarderIndividu(Theo, false);
  EXPECT_FALSE(dm.ErreurSauvegarde()) << dm.GetErreurs().join(U("\n")).toStdString();
  // Checked while `dm` still exists, when the module it made would show if it had registered
  // itself.
  EXPECT_EQ(CDMMonnaie(), nullptr);
  // Its figure all the same.
  EXPECT_EQ(lignes(U("select MONTANT_CLOTURE from SUP_PORTE_MONNAIE where ID = 401")),
            QStringList{U("MONTANT_CLOTURE=-70.4")});
}

// Rows of this block (ids 800 to 819): a receipt of his over no wallet, his
// sister SUPPRIME Léa who paid a receipt over his tickets.
const char* const RecuSansLigne =
    "insert into FINANCES (ID, INDIVIDU, MONTANT, TIRE, DATE_ENCAISSEMENT, MODE, RECU, NOM_PRENOM, TYPE_ENREG, "
    "TRIMESTRE, ANNEE, SUPPRESSION, NON_MODIFIABLE, USER_LOGIN) values (800, 400, 15.00, 'SUPPRIME ANNE', "
    "'2025-01-13 09:00:00', 2, 3, 'SUPPRIME Anne', 1, 2, 2024, 0, 0, 'admin')";
// The same id as in the insert texts below; they change together.
const int Lea = 801;
// To be run in this order: the receipt names Léa, and the ventilation row names that receipt
// together with Théo's wallet 402, so each refers to rows already there.
const char* const SoeurPayeuse[] = {
    "insert into INDIVIDU (ID, NOM, PRENOM, BADGE, MODELEBADGE, DIVISION, REGIME, STATUT, ETABLISSEMENT, DATE_CREATE, "
    "SEXE) values (801, 'SUPPRIME', 'Léa', 4801, 0, 3, 1, 1, 1, '2024-09-03 08:05:00', 2)",
    "insert into FINANCES (ID, INDIVIDU, MONTANT, TIRE, DATE_ENCAISSEMENT, MODE, RECU, NOM_PRENOM, TYPE_ENREG, "
    "TRIMESTRE, ANNEE, SUPPRESSION, NON_MODIFIABLE, USER_LOGIN) values (801, 801, 12.00, 'SUPPRIME ANNE', "
    "'2025-01-13 09:30:00', 2, 4, 'SUPPRIME Léa', 1, 2, 2024, 0, 0, 'admin')",
    "insert into VENTILATION (ID, ENCAISSEMENT, PORTE_MONNAIE, MONTANT, COMPTE, PRELEVEMENT, SUPPRESSION, VENTIL_ON, "
    "SERVICE_VENTILE) values (800, 801, 402, 12.00, 1, 0, 0, 0, 'Restauration - Ticket - T2 2024-2025')",
};

// The deletion as the individual's file runs it ("Supprimer" answered yes,
// "OUI" typed), the restore as the main window's command
// runs it (his line chosen in "Fiches supprimées").
class FicheEtListeTest : public SuppressionTest {
protected:
  // ASSERT leaves this helper but not the test that called it, so a test goes on after a failure
  // here.
  void supprimerParLaFiche(int individu) {
    // Created at the first deletion and reused by the next ones of the same test, as when a second
    // individual is deleted after him.
    Tcdm& m = module_ ? *module_ : creer();
    module_ = &m;
    if (!m.ListIndividuCDS.Active()) m.ListIndividuCDS.Open();
    TZylClientDataSet individuLu;
    individuLu.SetConnection(serveur->Database());
    TFicheIndividu fiche(individuLu, serveur->Database(), monnaie.get(), ini.get());
    ASSERT_TRUE(fiche.LireIndividu(individu));
    TCalculSoldes calcul;
    calcul.SetBourseDM(bourses.get());
    calcul.SetCDMMonnaie(monnaie.get());
    TSuppressionIndividu suppression(fiche, serveur->Database(), &m.ListIndividuCDS, &calcul);
    // Answers the typed confirmation in place of the user; the yes or no question before it is
    // answered through ui.answers.
    struct OuiTape : IConfirmationParOUI {
      bool confirmerParOUI(const QString&) override { return true; }
    } oui;
    // `oui` lives on the stack, so the previous handler is put back before the first ASSERT:
    // leaving earlier would keep a pointer to an object that is gone.
    IConfirmationParOUI* precedente = SetConfirmationParOUI(&oui);
    ui.answers.push_back(MsgButton::Oui);
    const bool supprime = suppression.Executer({});
    SetConfirmationParOUI(precedente);
    ASSERT_TRUE(supprime);
    ASSERT_EQ(compte(U("select count(*) from INDIVIDU where ID = ?"), {individu}), 0);
    ASSERT_EQ(compte(U("select count(*) from SUP_INDIVIDU where ID = ?"), {individu}), 1);
  }
  // True when restored without error.
  bool restaurerParLaListe(int individu) {
    // The id is returned without looking at the list, so the tests can choose by id whatever rows
    // it holds.
    TDeleteIndividuDataMod::SetChoixFicheSupprimee([individu](ClientDataSet&, const QString&) { return individu; });
    // A new module with its own engine, not the one that made the backup: the restore has to work
    // from the SUP_ tables alone.
    TDeleteIndividuDataMod dm;
    EXPECT_EQ(dm.ChoisirEtRestaurer(true), individu);
    // Copied out before the module goes, for the tests to read.
    erreurs = dm.GetErreurs();
    return !dm.ErreurSauvegarde();
  }
  // The receipts that photo() does not see, as it follows receipt 400 alone.
  QStringList recus() { return lignes(U("select * from FINANCES where ID between 800 and 819 order by ID")); }

  QStringList erreurs;
  // An address only: the object is the one creer() returned.
  Tcdm* module_ = nullptr;
};

TEST_F(FicheEtListeTest, DeletedAndRestoredHeGetsBackEveryRowReceiptAndBalance) {
  exec(QLatin1String(RecuSansLigne));
  const auto avant = photo();
  const QStringList recusAvant = recus();
  const QStringList soldesAvant = soldes(Theo);
  supprimerParLaFiche(Theo);
  // Here both receipts are deleted, unlike a deletion by the module's flag, so the restore has to
  // insert them again rather than link them back.
  EXPECT_EQ(compte(U("select count(*) from FINANCES where ID in (400, 800)")), 0) << "his receipts go with him";
  ASSERT_TRUE(restaurerParLaListe(Theo)) << erreurs.join(U("\n")).toStdString();
  // His guardians stayed: each is its line.
  EXPECT_EQ(erreurs, QStringList(5, U("-L'enregistrement existe déjà. Table RESPONSABLE")));
  attendreEgal(apresRestauration(avant), photo());
  // Receipt 800 has no ventilation row, so it cannot be reached through his wallets; its return
  // shows that receipts are also saved by their INDIVIDU.
  EXPECT_EQ(recus(), recusAvant);
  EXPECT_EQ(soldes(Theo), soldesAvant);
  EXPECT_EQ(soldesAvant.first(), U("forfait -70.40"));
}

TEST_F(FicheEtListeTest, APayerDeletedSinceIsNulledWithItsLine) {
  for (const char* ligne : SoeurPayeuse) exec(QLatin1String(ligne));
  // He goes first, while Léa's receipt still exists: it has to be saved with him because it pays
  // into his wallet 402.
  supprimerParLaFiche(Theo);
  EXPECT_EQ(compte(U("select count(*) from FINANCES where ID = 801")), 1) << "hers: it stays";
  // Her own deletion then takes receipt 801 away, and she is not restored afterwards.
  supprimerParLaFiche(Lea);
  EXPECT_EQ(compte(U("select count(*) from FINANCES where ID = 801")), 0);
  ASSERT_TRUE(restaurerParLaListe(Theo)) << erreurs.join(U("\n")).toStdString();
  EXPECT_EQ(erreurs.filter(U("existe déjà")).size(), 5) << "his guardians stayed";
  EXPECT_EQ(erreurs.filter(U("n'existe plus")), QStringList{U("INDIVIDU : l'enregistrement n'existe plus")});
  // Five guardians and the lost payer: no other line.
  EXPECT_EQ(erreurs.size(), 6);
  EXPECT_EQ(lignes(U("select ID, INDIVIDU, MONTANT from FINANCES where ID = 801")),
            QStringList{U("ID=801 INDIVIDU=<null> MONTANT=12")});
  // The ventilation row keeps both links, so his ticket wallet still has its payment although the
  // payer is null.
  EXPECT_EQ(lignes(U("select ID, ENCAISSEMENT, PORTE_MONNAIE from VENTILATION where ID = 800")),
            QStringList{U("ID=800 ENCAISSEMENT=801 PORTE_MONNAIE=402")});
  EXPECT_EQ(compte(U("select count(*) from INDIVIDU where ID = 400")), 1);
}

// Deleted with his backup and restored from the list, each of these gets back
// as many rows as he had in every table that references INDIVIDU (the
// schema's foreign keys) and in those he owns as grouping 5. Who is inside
// a prestation under parity control (CONTROLE_PARITE) is the present
// moment, not his data: a deleted individual is no longer inside.
TEST_F(FicheEtListeTest, DeletedAndRestoredEachGetsBackHisRowsInEveryTableThatReferencesHim) {
  const QStringList tables = [&] {
    demarrer();
    TZylClientDataSet ds;
    BindToGlobalConnection(ds);
    // Follows each foreign key to the unique constraint it points at and keeps those of INDIVIDU.
    // Reading the catalogue instead of a fixed list makes a table added to the schema enter the
    // check by itself.
    ds.OpenSQL(U("select trim(rc.RDB$RELATION_NAME), trim(s.RDB$FIELD_NAME) from RDB$RELATION_CONSTRAINTS rc "
                 "join RDB$REF_CONSTRAINTS r on r.RDB$CONSTRAINT_NAME = rc.RDB$CONSTRAINT_NAME "
                 "join RDB$RELATION_CONSTRAINTS u on u.RDB$CONSTRAINT_NAME = r.RDB$CONST_NAME_UQ "
                 "join RDB$INDEX_SEGMENTS s on s.RDB$INDEX_NAME = rc.RDB$INDEX_NAME "
                 "where u.RDB$RELATION_NAME = 'INDIVIDU' and rc.RDB$RELATION_NAME not starting with 'SUP_' "
                 "order by 1, 2"));
    QStringList t;
    for (ds.First(); !ds.Eof(); ds.Next())
      t << U("select count(*) from %1 where %2 = :ID").arg(ds.Fields(0).AsString(), ds.Fields(1).AsString());
    // These name their owner by grouping and value, so no foreign key leads to them and they are
    // added by hand.
    for (const char* groupe : {"ACCES", "FRAIS_LIEN", "SUSPENSION"})
      t << U("select count(*) from %1 where REGROUPEMENT = 5 and VALEUR = :ID").arg(QLatin1String(groupe));
    return t;
  }();
  // One query for each referencing column, plus the three above, which leaves 25 from the
  // catalogue; a table with two such columns counts twice. A change in the schema's references
  // shows here first, and calls for a look at the backup and the restore.
  EXPECT_EQ(tables.size(), 28) << tables.join(U("\n")).toStdString();
  // "TABLE where COLUMN = n", readable in a failure.
  const auto compter = [&](int individu) {
    QStringList n;
    // The first three words of the query are cut off and the id replaced by the count, which gives
    // "RETARD where INDIVIDU = 3" for individual 16.
    for (const QString& sql : tables)
      n << sql.section(QLatin1Char(' '), 3).replace(U(":ID"), QString::number(compte(sql, {individu})));
    return n;
  };
  // Théo (his own suspension "Exclusion de la demi-pension"), two pupils
  // with an access calendar and late arrivals and tickets, and three
  // whose grouping suspension is switched off or with a family quotient.
  const int individus[] = {Theo, 900, 16, 18, 5, 14200, 1};
  QSet<QString> tablesAvecLignes;
  for (const int individu : individus) {
    SCOPED_TRACE(individu);
    // The balances the backup computes open his restaurant wallets of the
    // quarter: a first backup does it before the count.
    {
      TDeleteIndividuDataMod dm;
      dm.SauvegarderIndividu(individu, false);
      ASSERT_FALSE(dm.ErreurSauvegarde()) << dm.GetErreurs().join(U("\n")).toStdString();
    }
    const QStringList avant = compter(individu);
    QStringList attendu;
    for (const QString& ligne : avant) {
      // The space before the 0 matters: a count of 10 ends in "10" and is still taken as having
      // rows.
      if (!ligne.endsWith(U(" 0"))) tablesAvecLignes.insert(ligne.section(QLatin1Char(' '), 0, 0));
      // For CONTROLE_PARITE the count is replaced by 0, the others keep theirs.
      attendu << (ligne.startsWith(U("CONTROLE_PARITE ")) ? ligne.section(QLatin1Char(' '), 0, -2) + U(" 0") : ligne);
    }
    {
      TDeleteIndividuDataMod dm;
      dm.SauvegarderIndividu(individu, true);
      ASSERT_FALSE(dm.ErreurSauvegarde()) << dm.GetErreurs().join(U("\n")).toStdString();
    }
    ASSERT_EQ(compte(U("select count(*) from INDIVIDU where ID = ?"), {individu}), 0);
    EXPECT_TRUE(restaurerParLaListe(individu)) << erreurs.join(U("\n")).toStdString();
    EXPECT_EQ(compter(individu), attendu);
  }
  // Restored while still there (saved without deletion), he keeps his rows
  // of the tables without an id once: each table is its line.
  {
    TDeleteIndividuDataMod dm;
    // Without the delete flag he stays in place, so each row to restore already exists.
    dm.SauvegarderIndividu(16, false);
    ASSERT_FALSE(dm.ErreurSauvegarde()) << dm.GetErreurs().join(U("\n")).toStdString();
    EXPECT_TRUE(dm.Restaurer(16, true)) << dm.GetErreurs().join(U("\n")).toStdString();
    EXPECT_EQ(dm.GetErreurs().filter(U("CALENDRIER_ACCES")),
              QStringList{U("-L'enregistrement existe déjà. Table CALENDRIER_ACCES")});
    EXPECT_EQ(dm.GetErreurs().filter(U("RETARD")), QStringList{U("-L'enregistrement existe déjà. Table RETARD")});
  }
  // Still 333 and not 666: a table without an id cannot recognise a single row, so the whole table
  // is left alone when he has rows in it.
  EXPECT_EQ(compte(U("select count(*) from CALENDRIER_ACCES where INDIVIDU = 16")), 333);
  EXPECT_EQ(compte(U("select count(*) from RETARD where INDIVIDU = 16")), 3);
  // The sweep saw his rows in every table the fixture gives them.
  for (const char* table : {"SUSPENSION", "SUSPENSION_INACTIF", "CALENDRIER_ACCES", "RETARD", "TICKET_RETARD",
                            "OGIL_INDIVIDU", "CONTROLE_PARITE", "PASSAGE", "PORTE_MONNAIE", "ACCES"})
    EXPECT_TRUE(tablesAvecLignes.contains(QLatin1String(table))) << table;
}

// A profile that may change the files restores a pupil with his late
// arrivals and his access calendar, rows its own rights write back.
TEST_F(FicheEtListeTest, AProfileOfTheFilesRestoresHisLateArrivals) {
  demarrer();
  {
    // The backup and deletion run before the restricted login, so that the rights tested are those
    // of the restore.
    TDeleteIndividuDataMod dm;
    dm.SauvegarderIndividu(16, true);
    ASSERT_FALSE(dm.ErreurSauvegarde()) << dm.GetErreurs().join(U("\n")).toStdString();
  }
  // The profile has to exist before the login below can use it.
  Ecole::Droits::AjouterConsultation(*db);
  {
    // Held for the length of the block: the module created inside restaurerParLaListe() works
    // under this login.
    LoginConsultation login(*db, {{"FICHE_INDIV", 1111}});
    EXPECT_TRUE(restaurerParLaListe(16)) << erreurs.join(U("\n")).toStdString();
  }
  EXPECT_EQ(compte(U("select count(*) from RETARD where INDIVIDU = 16")), 3);
  EXPECT_EQ(compte(U("select count(*) from CALENDRIER_ACCES where INDIVIDU = 16")), 333);
}

// After his deletion another program's row takes the id of one of his
// (GIRARD Lina's): the restore refuses whole, names the row, writes
// nothing and keeps his backup.
struct CasIdentifiantReutilise {
  // Becomes the end of the test's name, so it is limited to letters, digits and underscores.
  const char* nom;
  // The insert that puts someone else's row on one of his ids.
  const char* ligne;
  const char* message;
};
// gtest finds this by its name and argument type and prints the case by its label instead of as
// raw bytes.
void PrintTo(const CasIdentifiantReutilise& c, std::ostream* os) { *os << c.nom; }

class IdentifiantReutiliseTest : public FicheEtListeTest,
                                 public ::testing::WithParamInterface<CasIdentifiantReutilise> {};

TEST_P(IdentifiantReutiliseTest, RefusesTheWholeRestore) {
  const CasIdentifiantReutilise& c = GetParam();
  supprimerParLaFiche(Theo);
  exec(QLatin1String(c.ligne));
  // Taken with the other person's row already in place: the refusal must leave that row alone too.
  const auto juste = photo();
  // The full table and not just his receipt, so that a row written under another id would show.
  const QStringList recusJustes = lignes(U("select * from FINANCES order by ID"));
  const QStringList lignesJustes = lignes(U("select * from VENTILATION order by ID"));
  EXPECT_FALSE(restaurerParLaListe(Theo));
  // Exactly two lines: the check stops at the first id found taken, before anything is restored,
  // so not even the lines about his guardians appear.
  EXPECT_EQ(erreurs, QStringList({U(c.message), U("!!!  Il y a des erreurs, la restauration est annulée !!!")}));
  attendreEgal(juste, photo());
  EXPECT_EQ(lignes(U("select * from FINANCES order by ID")), recusJustes);
  EXPECT_EQ(lignes(U("select * from VENTILATION order by ID")), lignesJustes);
  EXPECT_EQ(compte(U("select count(*) from INDIVIDU where ID = 400")), 0);
  EXPECT_EQ(compte(U("select count(*) from SUP_INDIVIDU where ID = 400")), 1);
  // The rows behind his SUP_INDIVIDU entry are kept as well, so the restore can be tried again
  // once the id is free.
  EXPECT_EQ(compte(U("select count(*) from SUP_PASSAGE where INDIVIDU = 400")), 2);
}

// Each row belongs to individual 20 and sits on an id of Théo's: passage 400, wallet 401 and
// receipt 400.
INSTANTIATE_TEST_SUITE_P(
    Cas, IdentifiantReutiliseTest,
    ::testing::Values(
        CasIdentifiantReutilise{
            "Passage",
            "insert into PASSAGE (ID, JOUR, HEURE, BADGE, SERVICE, PRESTATION, MONTANT, INDIVIDU, REFUS, IDREPAS, "
            "TYPEBADGE, TYPE_PASSAGE, FORCED, LECTEUR, REGIME, REMISE_POSSIBLE) values (400, '2025-01-20', "
            "'1899-12-30 12:00:00', 0, 1, 1, 0, 20, 0, 2, 0, 0, 0, 1, 1, 1)",
            "-L'identifiant 400 est celui d'une ligne d'un autre individu. Table PASSAGE"},
        CasIdentifiantReutilise{
            "Wallet",
            "insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, TRIMESTRE, ANNEE, PAYE, RESPECT_REGIME, PREPAIEMENT) "
            "values (401, 20, 2, 0, 2024, 4.00, 0, 1)",
            "-L'identifiant 401 est celui d'une ligne d'un autre individu. Table PORTE_MONNAIE"},
        CasIdentifiantReutilise{
            "Receipt",
            "insert into FINANCES (ID, INDIVIDU, MONTANT, TIRE, DATE_ENCAISSEMENT, MODE, RECU, NOM_PRENOM, TYPE_ENREG, "
            "TRIMESTRE, ANNEE, SUPPRESSION, NON_MODIFIABLE, USER_LOGIN) values (400, 20, 8.00, 'GIRARD', "
            "'2025-01-21 10:00:00', 2, 5, 'GIRARD Lina', 1, 2, 2024, 0, 0, 'admin')",
            "-L'identifiant 400 est celui d'une ligne d'un autre individu. Table FINANCES"}),
    [](const auto& info) { return std::string(info.param.nom); });

}  // namespace
