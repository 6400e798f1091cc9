// The deletion of an individual from his file and of one of his passages,
// on a copy of the school with EFFACE Marius and EFFACE Lou.
#include "individuals/fiche/fiche_suppression.h"
#include "individuals/fiche/fiche_suppression_test_support.h"
#include "app/data/cdm_test_support.h"
#include "app/session/verification_zyl_password.h"
#include "finance/calcul_soldes.h"
#include "finance/cdm_monnaie.h"
#include "foundation/common/messages.h"
#include "foundation/data/logger.h"
#include "individuals/fiche/fiche_individu.h"
#include "platform/base/program_state.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/testing/journal_user_interaction.h"
#include "platform/testing/test_support.h"
#include "platform/base/errors.h"
#include "terminals/devices/morpho_mysql.h"
#include "terminals/devices/morpho_users.h"
#include <QtCore/QRegularExpression>
#include <gtest/gtest.h>
#include <deque>

namespace {

namespace E = Effacement;

// Every prompt, in the order asked, with the file's own steps and the log
// lines in the same journal; answers from queues.
class Reponses : public JournalUserInteraction,
                 public IQuestionOuiNon,
                 public IVerificationZylPassword,
                 public IConfirmationParOUI {
public:
  // One queue per kind of prompt; the plain questions draw on the inherited answers queue instead.
  // The table tests check that the queues they fill end up empty, so a prompt that was expected
  // but not asked fails the test even when the result is right.
  std::deque<bool> ouiNon, passes, ouis;

  bool questionOuiNon(const QString& text, bool ouiPreselectionne, const QString&) override {
    // The preselected button goes into the journal with the text, so a case also pins which answer
    // a bare Enter would give: "oui/non (non): ..." for a deletion without backup.
    journal << U("oui/non (%1): ").arg(ouiPreselectionne ? U("oui") : U("non")) + text;
    return Suivante(ouiNon, "oui/non");
  }
  bool verifierZylPassword() override {
    journal << U("mot de passe");
    return Suivante(passes, "pass");
  }
  // Because this class implements IConfirmationParOUI as well as the user interaction, the typed
  // confirmation is answered here and no registered window is needed.
  bool confirmerParOUI(const QString& message) override {
    journal << U("OUI: ") + message;
    return Suivante(ouis, "OUI");
  }
};

// These constants carry the journal's own prefix (question, OUI, message) and are compared whole,
// so a change of wording, accent or display time in the sequence has to be made here too.
const QString Question = U("question: Confirmation de la suppression de l'individu EFFACE");
const QString TapeOUI = U(
    "OUI: Les historiques des passages et des mouvements financiers de cet individu seront également supprimés. "
    "\rPour confirmer la suppression de l'individu EFFACE taper OUI puis valider");
const QString Ligne = U("-Suppression de l'individu EFFACE par l'utilisateur.");
const QString Annulee = U("message: La suppresion est annulée (650 ms)");
const QString Terminee = U("message: La suppresion est terminée (650 ms)");
const QString QuestionErreurs = U(
    "question: Il ya eu des erreurs lors de la sauvegarde de l'individu avant suppression, Confirmez-vous la "
    "suppression de l'individu ?");

class SuppressionFicheTest : public CdmTest {
protected:
  // The two individuals are inserted before any module exists: creer() only runs later, in
  // suppression(), which leaves each test room to alter the schema in between.
  void SetUp() override {
    CdmTest::SetUp();
    ResetProgramState();
    Effacement::Inserer(*db);
  }
  // The order follows who refers to whom: the sequence keeps a reference to the file and a raw
  // pointer to the balances engine, and the file was built on record_. The application log is
  // detached before the logger is destroyed, otherwise it would be left pointing at a dead object.
  void TearDown() override {
    suppression_.reset();
    fiche_.reset();
    record_.reset();
    calcul_.reset();
    SetApplicationLog(nullptr);
    log_.reset();
    CdmTest::TearDown();
  }
  // After the test's DDL: the modules, the file on Marius and the log
  // echoing into the journal.
  TSuppressionIndividu& suppression(bool debug) {
    Tcdm& m = creer();
    if (!m.ListIndividuCDS.Active()) m.ListIndividuCDS.Open();
    // The sequence receives this list as its navigation list. Standing on Marius beforehand is
    // what gives sense to the later check that the list is on him again after a deletion that did
    // not take place.
    EXPECT_TRUE(m.ListIndividuCDS.Locate(U("ID"), E::Marius));
    record_ = std::make_unique<TZylClientDataSet>();
    record_->SetConnection(serveur->Database());
    fiche_ = std::make_unique<TFicheIndividu>(*record_, serveur->Database(), monnaie.get(), ini.get());
    EXPECT_TRUE(fiche_->LireIndividu(E::Marius));
    // An arbitrary mark, not Marius's own number: the sequence puts it back to 0 once the
    // questions are passed, so finding 12 afterwards shows that it stopped at a question.
    fiche_->JustCreatedId = 12;
    calcul_ = std::make_unique<TCalculSoldes>();
    calcul_->SetCDMMonnaie(monnaie.get());
    log_ = std::make_unique<TLogger>(nullptr, tmp.path() + U("/LogClient.txt"), 6);
    // The echo writes into the same journal as the prompts, which lets a test check that the log
    // line comes after the typed "OUI" and before the suspension grid is emptied. The lambda holds
    // this, so the logger must not outlive the fixture.
    log_->SetEcho({&echo_, [this](const QString& l) { reponses.journal << U("log: ") + l; }, [] { return 0; }, [] {}});
    SetApplicationLog(log_.get());
    suppression_ = std::make_unique<TSuppressionIndividu>(*fiche_, serveur->Database(), &m.ListIndividuCDS,
                                                          calcul_.get());
    suppression_->Debug = debug;
    return *suppression_;
  }
  // Each step of the file only leaves a trace in the journal; the order of the steps among the
  // prompts is therefore checked by comparing one list.
  TEcranSuppression ecran() {
    TEcranSuppression e;
    e.ViderSuspensions = [this] { reponses.journal << U("suspensions vidées"); };
    e.AfficherCourant = [this] { reponses.journal << U("individu courant affiché"); };
    e.Annuler = [this] { reponses.journal << U("annulation"); };
    e.AfficherErreurs = [this](const QStringList& lignes, const QString& caption, const QString& message) {
      // Only the number of error lines is kept, not their text, so a case does not depend on how
      // the database words its errors.
      reponses.journal << U("erreurs: ") + caption + U(" / ") + message + U(" / %1 lignes").arg(lignes.size());
    };
    return e;
  }
  int compte(const QString& sql, const QVariantList& p = {}) { return scalar(sql, p).toInt(); }
  // Reads the history row, which outlives the individual, so it works before and after the
  // deletion. A balance never written comes back as "<null>" and cannot be confused with a written
  // 0.00. The column name is pasted into the SQL, so pass literals only.
  QString solde(const char* colonne) {
    const QVariant v = scalar(U("select %1 from H_INDIVIDU where INDIVIDU = ?").arg(QLatin1String(colonne)), {E::Marius});
    if (v.isNull()) return U("<null>");
    // The value may arrive as Money or as another numeric type according to the column; both are
    // brought to a two-decimal text so that expectations can be plain strings.
    return (v.metaType() == QMetaType::fromType<Money>() ? v.value<Money>() : Money::fromString(v.toString())).toString(2);
  }
  // The journal with the log line's date taken off, and the database's
  // refusals reduced to the exception's text.
  QStringList journal() const {
    // Works on a copy, the raw journal stays as it was. A refusal such as "exception 7, E_EFFACE,
    // Suppression interdite, At trigger ..." over several lines becomes "Suppression interdite",
    // so neither exception numbers nor trigger positions matter to the expected lists.
    QStringList j;
    static const QRegularExpression date(U("^log: \\d\\d/\\d\\d/\\d\\d\\d\\d \\d\\d:\\d\\d:\\d\\d : "));
    static const QRegularExpression refus(U("exception \\d+\\n-\\w+\\n-([^\\n]*)\\n-At trigger '\\w+' line: \\d+, col: \\d+"));
    for (QString l : reponses.journal) {
      l.replace(refus, U("\\1"));
      if (l.startsWith(U("log: "))) {
        // Checked before the date is removed: the replacement leaves a line without a date
        // unchanged, and it would then match the expected text unnoticed.
        if (!date.match(l).hasMatch()) ADD_FAILURE() << "undated log line: " << l.toStdString();
        l.replace(date, U("log: "));
      }
      j << l;
    }
    return j;
  }

  Reponses reponses;
  QObject echo_;
  std::unique_ptr<TZylClientDataSet> record_;
  std::unique_ptr<TFicheIndividu> fiche_;
  std::unique_ptr<TCalculSoldes> calcul_;
  std::unique_ptr<TLogger> log_;
  std::unique_ptr<TSuppressionIndividu> suppression_;
};

// ---------------------------------------------------------------- deletion table

struct CasSuppression {
  // Also the suffix of the generated test's name, so it must be unique in the table and hold only
  // letters, digits or underscores. The test body compares it too, for the case where the backup
  // table is dropped.
  const char* nom;
  bool debug;
  std::vector<const char*> ddl;  // the copy's state before the modules start
  std::vector<int> questions;     // MsgButton answers of the plain questions
  // ouis answers the typed confirmation; ouiNon answers the question asked when the backup fails
  // with an exception.
  std::vector<bool> ouis, ouiNon;
  // Both the value Executer must return and whether the row of INDIVIDU must be gone.
  bool supprime;
  bool sauvegardeGardee;          // SUP_INDIVIDU row of Marius afterwards
  // A function, so the list is built when the test runs and not when the table is.
  std::function<QStringList()> attendu;  // the journal
};

// Makes a failing case print its name where the test library would otherwise dump the bytes of the
// structure.
void PrintTo(const CasSuppression& c, std::ostream* os) { *os << c.nom; }

QStringList joint(std::initializer_list<QString> l) { return QStringList(l); }

// Refuses Marius alone, by his ID, and leaves Lou deletable. The exception it raises must already
// exist, which is why the case that uses it creates E_EFFACE first.
const QString SuppressionInterdite = U("create trigger T_INDIVIDU_PROTEGE for INDIVIDU before delete as begin "
                                       "if (old.ID = 600) then exception E_EFFACE; end");

// The cases follow the sequence from its first question to the end of its transaction, each
// stopping or failing one step later. Fields left as {} mean that no such prompt may be asked.
std::vector<CasSuppression> casSuppression() {
  return {
      {"Complete", false, {}, {MsgButton::Oui}, {true}, {}, true, true,
       [] { return joint({Question, TapeOUI, U("log: ") + Ligne, U("suspensions vidées"), U("individu courant affiché"), Terminee}); }},
      {"DebugAsksTheTypedOuiToo", true, {}, {MsgButton::Oui}, {true}, {}, true, true,
       [] { return joint({Question, TapeOUI, U("log: ") + Ligne, U("suspensions vidées"), U("individu courant affiché"), Terminee}); }},
      {"DebugOuiNotTyped", true, {}, {MsgButton::Oui}, {false}, {}, false, false,
       [] { return joint({Question, TapeOUI, Annulee}); }},
      {"FirstAnswerNo", false, {}, {MsgButton::Non}, {}, {}, false, false, [] { return joint({Question}); }},
      {"OuiNotTyped", false, {}, {MsgButton::Oui}, {false}, {}, false, false,
       [] { return joint({Question, TapeOUI, Annulee}); }},
      {"BackupErrorsYesInDebug", true, {"drop table SUP_CFDETAIL"}, {MsgButton::Oui, MsgButton::Oui}, {true}, {}, true, true,
       [] {
         // In debug the error list is shown before the question; the same missing table out of
         // debug, in the next case, asks the question directly. The rest of the backup is still
         // made, since the SUP_INDIVIDU row is expected to stay after a yes.
         return joint({Question, TapeOUI, U("log: ") + Ligne, U("suspensions vidées"), U("erreurs: Erreur / Liste des erreurs / 2 lignes"),
                       QuestionErreurs, U("individu courant affiché"), Terminee});
       }},
      {"BackupErrorsNo", false, {"drop table SUP_CFDETAIL"}, {MsgButton::Oui, MsgButton::Non}, {true}, {}, false, false,
       [] { return joint({Question, TapeOUI, U("log: ") + Ligne, U("suspensions vidées"), QuestionErreurs}); }},
      {"BackupExceptionYes", false,
       {"create exception E_SAUVEGARDE 'Sauvegarde refusée'",
        "create trigger T_SUP_REFUSE for SUP_INDIVIDU before update as begin exception E_SAUVEGARDE; end"},
       {MsgButton::Oui}, {true}, {true}, true, false,
       [] {
         // The trigger fires on an update, so a SUP_INDIVIDU row already exists when the backup is
         // refused. The case expects no such row at the end: a backup that broke off is not kept,
         // even though the deletion goes ahead.
         return joint({Question, TapeOUI, U("log: ") + Ligne, U("suspensions vidées"),
                       U("oui/non (non): Impossible de sauvegarder l'individu supprimé : Sauvegarde refusée\r\rSupprimer "
                         "l'individu sans sauvegarde ?"),
                       U("individu courant affiché"), Terminee});
       }},
      {"BackupExceptionNo", false,
       {"create exception E_SAUVEGARDE 'Sauvegarde refusée'",
        "create trigger T_SUP_REFUSE for SUP_INDIVIDU before update as begin exception E_SAUVEGARDE; end"},
       {MsgButton::Oui}, {true}, {false}, false, false,
       [] {
         // A no ends the sequence there: no cancel of the file, no display and no closing message,
         // unlike a deletion refused by the database.
         return joint({Question, TapeOUI, U("log: ") + Ligne, U("suspensions vidées"),
                       U("oui/non (non): Impossible de sauvegarder l'individu supprimé : Sauvegarde refusée\r\rSupprimer "
                         "l'individu sans sauvegarde ?")});
       }},
      {"SupTablesMissing", false, {"drop table SUP_INDIVIDU"}, {MsgButton::Oui}, {true}, {}, true, false,
       [] {
         // A missing SUP_INDIVIDU is not treated as a backup error: the user is told and the
         // deletion carries on without asking.
         return joint({Question, TapeOUI, U("log: ") + Ligne, U("suspensions vidées"),
                       U("message: Il manque la table SUP_INDIVIDU. L'individu supprimé ne pourra pas être sauvegardé"),
                       U("individu courant affiché"), Terminee});
       }},
      {"DeleteRefusedByTheDatabase", false,
       {"create exception E_EFFACE 'Suppression interdite'", "SUPPRESSION_INTERDITE"}, {MsgButton::Oui}, {true}, {},
       false, false,
       [] {
         // The refusal comes after a successful backup, and sauvegardeGardee is false: the backup
         // of someone who stays must be dropped. The file's cancel step then takes the place of
         // the display and of the closing message.
         return joint({Question, TapeOUI, U("log: ") + Ligne, U("suspensions vidées"),
                       U("message: Impossible de supprimer l'individu : Suppression interdite"), U("annulation")});
       }},
      {"BalancesErrorLoggedOutOfDebug", false,
       {"create exception E_HISTO 'Historique verrouillé'",
        "create trigger T_H_REFUSE for H_INDIVIDU before update as begin if (old.INDIVIDU = 600 and "
        "new.SOLDE_FRAIS is not null) then exception E_HISTO; end"},
       {MsgButton::Oui}, {true}, {}, true, true,
       [] {
         // The trigger lets through updates that leave SOLDE_FRAIS null, so only the writing of
         // the balances fails. Out of debug that failure is logged and swallowed, and the
         // individual still goes with his backup kept.
         return joint({Question, TapeOUI, U("log: ") + Ligne, U("suspensions vidées"),
                       U("log: Impossible de sauvegarder les infos de suppression d'un individu :Historique verrouillé"),
                       U("individu courant affiché"), Terminee});
       }},
      {"BalancesErrorRaisedInDebug", true,
       {"create exception E_HISTO 'Historique verrouillé'",
        "create trigger T_H_REFUSE for H_INDIVIDU before update as begin if (old.INDIVIDU = 600 and "
        "new.SOLDE_FRAIS is not null) then exception E_HISTO; end"},
       {MsgButton::Oui}, {true}, {}, false, false,
       [] {
         // The same failure in debug is logged, then raised: the whole transaction is undone and
         // the sequence ends as it does for a refused deletion, backup dropped.
         return joint({Question, TapeOUI, U("log: ") + Ligne, U("suspensions vidées"),
                       U("log: Impossible de sauvegarder les infos de suppression d'un individu :Historique verrouillé"),
                       U("message: Impossible de supprimer l'individu : Historique verrouillé"), U("annulation")});
       }},
  };
}

class SuppressionTableTest : public SuppressionFicheTest, public ::testing::WithParamInterface<CasSuppression> {};

TEST_P(SuppressionTableTest, PromptsWritesAndWhatStays) {
  const CasSuppression& c = GetParam();
  // The marker SUPPRESSION_INTERDITE stands for the trigger text held in a QString constant, since
  // the table holds plain C strings. The schema must be changed here, before suppression() starts
  // the modules.
  for (const char* ddl : c.ddl) exec(QLatin1String(ddl) == QLatin1String("SUPPRESSION_INTERDITE") ? SuppressionInterdite : U(ddl));
  // Read before the sequence runs, "<null>" included, so that the later comparison catches a
  // balance written and not rolled back.
  const QString soldeAvant = solde("SOLDE_FRAIS");
  const int financesAvant = compte(U("select count(*) from FINANCES"));
  TSuppressionIndividu& s = suppression(c.debug);
  for (int q : c.questions) reponses.answers.push_back(q);
  for (bool b : c.ouis) reponses.ouis.push_back(b);
  for (bool b : c.ouiNon) reponses.ouiNon.push_back(b);

  EXPECT_EQ(s.Executer(ecran()), c.supprime);

  EXPECT_EQ(journal(), c.attendu());
  EXPECT_TRUE(reponses.answers.empty() && reponses.ouis.empty() && reponses.ouiNon.empty()) << "answers left";
  EXPECT_EQ(compte(U("select count(*) from INDIVIDU where ID = ?"), {E::Marius}), c.supprime ? 0 : 1);
  // In that case the table no longer exists and the count itself would fail.
  if (QLatin1String(c.nom) != QLatin1String("SupTablesMissing")) {
    EXPECT_EQ(compte(U("select count(*) from SUP_INDIVIDU where ID = ?"), {E::Marius}), c.sauvegardeGardee ? 1 : 0);
  }
  // Lou and the receipts that were never his stay whatever happens.
  EXPECT_EQ(compte(U("select count(*) from INDIVIDU where ID = ?"), {E::Lou}), 1);
  for (int f : {E::FinanceLou, E::FinanceOrpheline, E::FinanceSurLou})
    EXPECT_EQ(compte(U("select count(*) from FINANCES where ID = ?"), {f}), 1) << f;
  EXPECT_EQ(compte(U("select count(*) from FINANCES where ID = ?"), {E::FinanceForfait}), c.supprime ? 0 : 1);
  EXPECT_EQ(compte(U("select count(*) from FINANCES where ID = ?"), {E::FinanceSansLigne}), c.supprime ? 0 : 1);
  // The total guards the receipts not named above: exactly two may disappear, the two just
  // checked, and none when he stays.
  EXPECT_EQ(compte(U("select count(*) from FINANCES")), financesAvant - (c.supprime ? 2 : 0));
  if (!c.supprime) {
    EXPECT_EQ(solde("SOLDE_FRAIS"), soldeAvant) << "nothing written for an individual who stays";
    // The list stands on him again.
    EXPECT_EQ(module->ListIndividuCDS.FieldByName(U("ID")).AsInteger(), E::Marius);
  }
  // JustCreatedId is cleared as soon as both questions are accepted, whatever follows: 0 in
  // BackupErrorsNo although he stays, still 12 in FirstAnswerNo and OuiNotTyped.
  const bool questionsPassees = c.questions.size() > 0 && c.questions.front() == MsgButton::Oui &&
                                !c.ouis.empty() && c.ouis.front();
  EXPECT_EQ(fiche_->JustCreatedId, questionsPassees ? 0 : 12);
}

INSTANTIATE_TEST_SUITE_P(Cas, SuppressionTableTest, ::testing::ValuesIn(casSuppression()),
                         [](const auto& info) { return std::string(info.param.nom); });

// ---------------------------------------------------------------- balances and receipts

// The figures of the balances engine for Marius: flat rate 4 + 120 - 140,
// tickets 25 - 8, products 12 paid (no product line charged), cafeteria
// 6 - 1.20, photocopier 2 - 2.60, "Foyer" 9 - 1.75.
class SoldesFinauxTest : public SuppressionFicheTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SoldesFinauxTest, FromTheEngineWithFoyerWhenTheColumnExists) {
  const bool avecFoyer = GetParam();
  // Done before the modules start; the deletion must then succeed while leaving the missing
  // balance out.
  if (!avecFoyer) exec(U("alter table H_INDIVIDU drop SOLDE_FOYER"));
  TSuppressionIndividu& s = suppression(true);
  // Flat rate and tickets are added together: 4 + 120 - 140 = -16 and 25 - 8 = 17, hence 1.00. The
  // same figure is expected in H_INDIVIDU after the deletion.
  EXPECT_EQ(s.SoldesFinaux(E::Marius).Restauration.toString(2), U("1.00"));
  reponses.answers.push_back(MsgButton::Oui);
  reponses.ouis.push_back(true);
  ASSERT_TRUE(s.Executer(ecran()));
  EXPECT_EQ(solde("SOLDE_RESTAURATION"), U("1.00"));
  EXPECT_EQ(solde("SOLDE_FRAIS"), U("12.00"));
  EXPECT_EQ(solde("SOLDE_CAFETERIA"), U("4.80"));
  EXPECT_EQ(solde("SOLDE_PHOTOCOPIE"), U("-0.60"));
  // Without the column, reading the balance would be an SQL error, so the 7.25 (9 - 1.75) is only
  // looked for when it exists.
  if (avecFoyer) {
    EXPECT_EQ(solde("SOLDE_FOYER"), U("7.25"));
  }
  // The row stays for the history, dated by the database.
  EXPECT_EQ(compte(U("select count(*) from H_INDIVIDU where INDIVIDU = ? and DATE_DELETE is not null"), {E::Marius}), 1);
  // The engine forgets him.
  EXPECT_EQ(calcul_->Individu(), 0);
}

INSTANTIATE_TEST_SUITE_P(Foyer, SoldesFinauxTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "WithColumn" : "WithoutColumn"); });

TEST_F(SuppressionFicheTest, OnlyTheReceiptsHeLeavesWithoutOwnerNorLineGo) {
  // An orphan of before, and one more receipt of Lou over nothing.
  exec(U("insert into FINANCES (ID, INDIVIDU, MONTANT, DATE_ENCAISSEMENT, MODE, TYPE_ENREG, TRIMESTRE, ANNEE, "
         "SUPPRESSION, NON_MODIFIABLE) values (605, 601, 3.00, '2025-01-11 10:00:00', 2, 1, 2, 2024, 0, 0)"));
  TSuppressionIndividu& s = suppression(true);
  QList<int> concernees = s.FinancesConcernees(E::Marius);
  // The order of the returned receipts is not part of the contract, so they are sorted before the
  // comparison.
  std::sort(concernees.begin(), concernees.end());
  // These are candidates, not condemned receipts: of the four, only 600 and 601 are removed. 602
  // keeps a line and 604 stays although it ends without an owner. 603 and 605 are not candidates,
  // so the clean-up must leave them even where they have no line.
  EXPECT_EQ(concernees, (QList<int>{600, 601, 602, 604}));
  reponses.answers.push_back(MsgButton::Oui);
  reponses.ouis.push_back(true);
  ASSERT_TRUE(s.Executer(ecran()));
  EXPECT_EQ(compte(U("select count(*) from FINANCES where ID in (600, 601)")), 0);
  EXPECT_EQ(compte(U("select count(*) from FINANCES where ID in (602, 603, 604, 605)")), 4);
  EXPECT_TRUE(scalar(U("select INDIVIDU from FINANCES where ID = 604")).isNull());
  EXPECT_EQ(compte(U("select count(*) from VENTILATION where ENCAISSEMENT = 602")), 1) << "Lou's line stays";
}

// The biometric database after the commit: its failure is said and the
// deletion stands.
TEST_F(SuppressionFicheTest, BiometricRemovalFollowsTheCommit) {
  TSuppressionIndividu& s = suppression(true);
  s.MorphoActif = [] { return true; };
  // -1 can never be a count, so it tells a removal that was never called from one that found the
  // row already gone (0).
  int presentAlors = -1;
  QList<int> supprimes;
  s.SupprimerMorpho = [&](int id) {
    presentAlors = compte(U("select count(*) from INDIVIDU where ID = ?"), {id});
    reponses.journal << U("morpho");
    supprimes << id;
    // Thrown from inside the callback: Executer must catch it, show it as a message and still
    // return true, because the deletion is already done.
    throw Error(U("La base biométrique n'est pas disponible"));
  };
  reponses.answers.push_back(MsgButton::Oui);
  reponses.ouis.push_back(true);
  ASSERT_TRUE(s.Executer(ecran()));
  EXPECT_EQ(presentAlors, 0);
  EXPECT_EQ(supprimes, QList<int>{E::Marius});
  const QStringList j = journal();
  // Only what follows the biometric call is compared here; the lines before it are those the
  // deletion table checks.
  const auto morpho = j.indexOf(U("morpho"));
  ASSERT_GE(morpho, 0);
  EXPECT_EQ(j.mid(morpho), joint({U("morpho"),
                                 U("message: Erreur de suppression de l'individu dans Morphowave La base biométrique "
                                   "n'est pas disponible"),
                                 U("individu courant affiché"), Terminee}));
}

// The school does not use the biometric terminals (MORPHO is not 1): the
// deletion never reaches them.
TEST_F(SuppressionFicheTest, NoBiometricRemovalWhenTheTerminalsAreNotInUse) {
  // MorphoActif is left as the constructor set it, unlike in the previous test, so the default
  // answer is what is being tried.
  TSuppressionIndividu& s = suppression(true);
  QList<int> supprimes;
  s.SupprimerMorpho = [&](int id) { supprimes << id; };
  reponses.answers.push_back(MsgButton::Oui);
  reponses.ouis.push_back(true);
  ASSERT_TRUE(s.Executer(ecran()));
  // Makes sure that the empty list below comes from the terminals not being in use and not from
  // some other reason.
  EXPECT_FALSE(IsMorphoActif());
  EXPECT_TRUE(supprimes.isEmpty());
}

// ---------------------------------------------------------------- typed confirmation

TEST_F(SuppressionFicheTest, TypedConfirmationGoesToTheRegisteredWindowWhenTheInteractionHasNone) {
  // This interaction does not implement IConfirmationParOUI, so the request cannot be answered by
  // the one in place and must fall through to the registered window.
  RecordingUserInteraction simple;
  struct Fenetre : IConfirmationParOUI {
    QStringList messages;
    bool confirmerParOUI(const QString& m) override {
      messages << m;
      return false;
    }
  } fenetre;
  // No window is registered yet either, and asking must then fail loudly; a silent false would
  // look like a refusal by the user.
  EXPECT_THROW(DemanderConfirmationParOUI(U("Supprimer ?")), Error);
  IConfirmationParOUI* precedente = SetConfirmationParOUI(&fenetre);
  EXPECT_FALSE(DemanderConfirmationParOUI(U("Supprimer ?")));
  EXPECT_EQ(fenetre.messages, QStringList{U("Supprimer ?")});
  // The registration is global and fenetre is local to this test: leaving it in place would give
  // later tests a dangling pointer.
  SetConfirmationParOUI(precedente);
}

// ---------------------------------------------------------------- passages

struct CasPassage {
  const char* nom;
  int passage;
  // Function right 6, copied into DroitPassagesManuels. It only counts together with logins:
  // without enforced logins its absence blocks nothing.
  bool droit6;
  bool logins;
  bool lectureSeule;
  bool vieScolaire;
  std::vector<int> questions;
  // Answers to the maintenance pass, asked only after a yes on a passage that may not be changed.
  std::vector<bool> passes;
  bool supprime;
  QStringList attendu;
  // Last and with a default, so that only the rows asked from Marius's file have to give it.
  int individu = E::Lou;  // the individual the file shows
};

void PrintTo(const CasPassage& c, std::ostream* os) { *os << c.nom; }

// The date is the text handed to Supprimer, not one read from the table. The question for a locked
// passage replaces this one and carries no date.
const QString QuestionPassage = U("question: Confirmer la suppression du passage du 14/01/2025 de EFFACE Lou ?");
const QString QuestionNonModifiable =
    U("question: Ce passage de EFFACE Lou est non modifiable.\r\rVoulez vous tout de même le supprimer ?");

std::vector<CasPassage> casPassage() {
  // Short names to keep the rows readable: M may be changed, N may not. Both passages belong to
  // Lou.
  const int M = E::PassageModifiable, N = E::PassageNonModifiable;
  return {
      {"ModifiableYes", M, true, true, false, false, {MsgButton::Oui}, {}, true, {QuestionPassage}},
      {"ModifiableNo", M, true, true, false, false, {MsgButton::Non}, {}, false, {QuestionPassage}},
      {"LockedYesAndPass", N, true, true, false, false, {MsgButton::Oui}, {true}, true,
       {QuestionNonModifiable, U("mot de passe")}},
      {"LockedYesPassRefused", N, true, true, false, false, {MsgButton::Oui}, {false}, false,
       {QuestionNonModifiable, U("mot de passe")}},
      {"LockedNo", N, true, true, false, false, {MsgButton::Non}, {}, false, {QuestionNonModifiable}},
      {"NoRight6WithLogins", M, false, true, false, false, {}, {}, false, {}},
      {"NoRight6WithLoginsLocked", N, false, true, false, false, {}, {}, false, {}},
      {"NoRight6WithoutLogins", M, false, false, false, false, {MsgButton::Oui}, {}, true, {QuestionPassage}},
      {"ReadOnlyWorkstation", M, true, true, true, false, {}, {}, false, {}},
      {"ReadOnlyWorkstationLocked", N, true, false, true, false, {}, {}, false, {}},
      {"SchoolLife", M, true, true, false, true, {}, {}, false, {}},
      // Lou's passages asked from Marius's file: not his, nothing asked.
      {"AnotherIndividualsPassage", M, true, true, false, false, {}, {}, false,
       {U("message: Ce passage n'est pas un passage de EFFACE Marius : la liste des passages est relue.")}, E::Marius},
      {"AnotherIndividualsLockedPassage", N, true, true, false, false, {}, {}, false,
       {U("message: Ce passage n'est pas un passage de EFFACE Marius : la liste des passages est relue.")}, E::Marius},
  };
}

class PassageTableTest : public SuppressionFicheTest, public ::testing::WithParamInterface<CasPassage> {};

TEST_P(PassageTableTest, DeletedOrNot) {
  const CasPassage& c = GetParam();
  Tcdm& m = creer();
  TContexteFiche contexte;
  contexte.DroitPassagesManuels = c.droit6;
  contexte.LoginsActifs = c.logins;
  // Every ordinary right is granted, so that a refusal can only come from the four settings the
  // case varies.
  for (TDroits& d : contexte.Droits) { d.Modifier = d.Ajouter = d.Visualiser = true; d.Aucun = false; }
  contexte.ConsultationSeule = c.lectureSeule;
  contexte.VieScolaire = c.vieScolaire;
  TZylClientDataSet requete;
  requete.SetConnection(serveur->Database());
  // The context is kept by value, so it must be complete before this line; a change made to it
  // later would not be seen. The query is kept by reference and has to outlive the object.
  TSuppressionPassage p(contexte, [&m](int id) { m.SupprimerPassage(id); }, requete);
  for (int q : c.questions) reponses.answers.push_back(q);
  for (bool b : c.passes) reponses.passes.push_back(b);
  const QString date = c.passage == E::PassageModifiable ? U("14/01/2025") : U("15/01/2025");

  EXPECT_EQ(p.Supprimer(c.passage, date, c.individu, c.individu == E::Lou ? U("EFFACE Lou") : U("EFFACE Marius")),
            c.supprime);
  // The flag tells the caller why nothing was deleted: it stays false for an ordinary refusal and
  // is set only when the passage is not the shown individual's.
  EXPECT_EQ(p.AutreIndividu, c.individu != E::Lou);

  // The raw journal is enough here: suppression() was not called, so no log echo adds dated lines.
  EXPECT_EQ(reponses.journal, c.attendu);
  EXPECT_TRUE(reponses.answers.empty() && reponses.passes.empty());
  EXPECT_EQ(compte(U("select count(*) from PASSAGE where ID = ?"), {c.passage}), c.supprime ? 0 : 1);
  // A deletion leaves a copy in PASSAGE_DELETED, and a refusal must leave none: the passage is in
  // exactly one of the two tables.
  EXPECT_EQ(compte(U("select count(*) from PASSAGE_DELETED where ID = ?"), {c.passage}), c.supprime ? 1 : 0);
  // The popup follows the workstation and the rights, never the passage: it is open in
  // AnotherIndividualsPassage although the deletion is refused there.
  EXPECT_EQ(p.PopupOuvert(), !c.lectureSeule && !c.vieScolaire && (c.droit6 || !c.logins));
}

INSTANTIATE_TEST_SUITE_P(Cas, PassageTableTest, ::testing::ValuesIn(casPassage()),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST_F(SuppressionFicheTest, APassageIsModifiableWhenTheColumnIsMissing) {
  // The trigger and the procedure are dropped before the column, as the database refuses to remove
  // a column that stored code still uses.
  exec(U("drop trigger DELETE_PASSAGE_SAVE"));
  exec(U("drop procedure INSERT_PASSAGE_DELETED"));
  exec(U("alter table PASSAGE drop NON_MODIFIABLE"));
  creer();
  TContexteFiche contexte;
  TZylClientDataSet requete;
  requete.SetConnection(serveur->Database());
  int supprime = 0;
  // The callback only notes the passage, so the test sees the decision to delete without running
  // the real deletion on the altered schema.
  TSuppressionPassage p(contexte, [&](int id) { supprime = id; }, requete);
  // This same passage is locked in the table above, so the true comes from the missing column
  // alone. Supprimer must then ask the plain question and no maintenance pass.
  EXPECT_TRUE(p.Modifiable(E::PassageNonModifiable));
  reponses.answers.push_back(MsgButton::Oui);
  EXPECT_TRUE(p.Supprimer(E::PassageNonModifiable, U("15/01/2025"), E::Lou, U("EFFACE Lou")));
  EXPECT_EQ(supprime, E::PassageNonModifiable);
  EXPECT_EQ(reponses.journal, QStringList{U("question: Confirmer la suppression du passage du 15/01/2025 de EFFACE Lou ?")});
}

// Needs no database: the query has no connection and the deletion callback is null, since the
// choice rests on the context and the service's name.
TEST(PassageDoubleClic, OpensByServiceOnlyWithRight6) {
  TZylClientDataSet requete;
  // The names vary in case and length to show that the match ignores case and accepts a longer
  // name: "PRESSING" and "Foyer des élèves" both open the cafeteria detail. An empty service falls
  // back to the manual passage.
  const struct {
    const char* service;
    TSuppressionPassage::Ouverture attendu;
  } cas[] = {
      {"Cafétéria", TSuppressionPassage::Ouverture::DetailCafet},
      {"PRESSING", TSuppressionPassage::Ouverture::DetailCafet},
      {"Foyer des élèves", TSuppressionPassage::Ouverture::DetailCafet},
      {"Restauration", TSuppressionPassage::Ouverture::PassageManuel},
      {"", TSuppressionPassage::Ouverture::PassageManuel},
  };
  for (const auto& c : cas) {
    TContexteFiche avec;
    TContexteFiche sans;
    // Both settings are needed to close the double click: without the right but with logins not
    // enforced, it would still open. The other context keeps its defaults, which allow it.
    sans.DroitPassagesManuels = false;
    sans.LoginsActifs = true;
    EXPECT_EQ(TSuppressionPassage(avec, nullptr, requete).DoubleClic(QString::fromUtf8(c.service)), c.attendu)
        << c.service;
    EXPECT_EQ(TSuppressionPassage(sans, nullptr, requete).DoubleClic(QString::fromUtf8(c.service)),
              TSuppressionPassage::Ouverture::Rien)
        << c.service;
  }
}

}  // namespace
