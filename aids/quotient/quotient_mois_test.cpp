// The monthly family-quotient procedure, headless, on the school with the
// monthly block (Ecole::QuotientMois): the month rule, the receipt amounts,
// the run's rows, receipts, detached aids, resets and log, one transaction
// per individual, the cancelled choice, and the archive copy.
#include "aids/quotient/quotient_mois.h"
#include "foundation/data/global_connection.h"
#include "admin/save_restore.h"
#include "aids/quotient/quotient_familial_base.h"
#include "app/data/cdm_test_support.h"
#include "finance/calcul_soldes.h"
#include "finance/porte_monnaie.h"
#include "foundation/common/user_settings.h"
#include "foundation/data/parameters.h"
#include "platform/base/user_interaction.h"
#include "platform/db/attachment.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/testing/db_fixture.h"
#include "platform/testing/school_quotient_mois.h"
#include "platform/testing/test_support.h"
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <iostream>
#include <gtest/gtest.h>
#include <memory>

namespace {
namespace QM = Ecole::QuotientMois;
using P = TQuotientFamilialProcedureMois;

// Shortens the amounts in the tables below. They are written with a decimal point, whatever the
// French format used in the log.
Money M(const char* montant) { return Money::fromString(QString::fromLatin1(montant)); }

// ------------------------------------------------------------ pure rules

TEST(QuotientMoisRegles, TheNextMonthSkipsTheSummer) {
  // June, July and August all lead to September, and December wraps to January. A month of 0, as
  // when none is set, gives January.
  const QList<QPair<int, int>> cas{{1, 2}, {5, 6}, {6, 9}, {7, 9}, {8, 9}, {9, 10}, {11, 12}, {12, 1}, {0, 1}};
  for (const auto& [mois, suivant] : cas) EXPECT_EQ(TQuotientFamilialMois::MoisSuivant(mois), suivant) << mois;
}

// The three kinds in short: no receipt gives 0, the month's receipt gives the amount due whatever
// was paid, and the balance's receipt gives the debt, or 0 when the balance is nil or in credit.
TEST(QuotientMoisRegles, TheReceiptAmountOfEachKind) {
  struct Cas {
    int type;
    const char *anterieur, *paye, *boursesCalcul, *du, *solde, *attendu;
  };
  // The balance is what was brought forward, plus paid, plus scholarships, less the amount due:
  // -80.00 + 0 + 30.00 - 20 = -70.00, hence a receipt of 70.00. Adding the scholarships again, or
  // leaving them out, would give another figure.
  const QList<Cas> cas{
      {P::PasEncaissement, "0", "7.50", "0", "20", "-12.50", "0"},
      {P::EncaissementMois, "0", "7.50", "0", "20", "-12.50", "20"},
      {P::EncaissementMois, "0", "0", "0", "0", "0", "0"},
      {P::EncaissementSolde, "0", "7.50", "0", "20", "-12.50", "12.50"},
      {P::EncaissementSolde, "0", "23.00", "0", "20", "3.00", "0"},
      // Scholarships the distribution put on the wallet are inside its
      // balance: the debt is what is owed, never more.
      {P::EncaissementSolde, "-80.00", "0", "30.00", "20", "-70.00", "70.00"},
      {P::EncaissementSolde, "0", "20", "0", "20", "0", "0"},
  };
  for (const Cas& c : cas) {
    TPorteMonnaieForfait pm;
    pm.Existe = true;
    pm.SoldeAnterieur = M(c.anterieur);
    pm.Paye = M(c.paye);
    pm.BoursesCalcul = M(c.boursesCalcul);
    pm.SetMontant(M(c.du));
    // Checks the table's own arithmetic first, so a wrong receipt amount cannot be blamed on a
    // balance that was already different.
    ASSERT_EQ(pm.GetSolde(), M(c.solde));
    EXPECT_EQ(P::MontantEncaissement(c.type, pm), M(c.attendu)) << c.type << " " << c.solde;
  }
}

// ------------------------------------------------------------ the run

class QuotientMoisTest : public CdmTest {
protected:
  // The block goes into the base before demarrer and creer. The calculator comes after them
  // because it is given the bourses and monnaie objects, and the stored receipt kind is reset so
  // that no test starts from a choice made elsewhere.
  void SetUp() override {
    CdmTest::SetUp();
    if (HasFatalFailure()) return;
    QM::Ajouter(*db);
    demarrer();
    creer();
    calcul = std::make_unique<TCalculSoldes>();
    calcul->SetBourseDM(bourses.get());
    calcul->SetCDMMonnaie(monnaie.get());
    EcrireRegistreProgramme(true, P::CleTypeEncaissement(), U("0"));
  }
  // The calculator was handed plain pointers to objects of the base fixture, so it is destroyed
  // before they are.
  void TearDown() override {
    calcul.reset();
    CdmTest::TearDown();
  }
  // Gives a procedure ready for January with payment mode 2, the mode seen later in the receipts.
  // It borrows the fixture's calculator and does not own it, so it must not outlive the test.
  P procedure(int type, bool soldeAZero = false) {
    P p;
    p.Mois = 1;
    p.TypeEncaissement = type;
    p.ModeReglement = 2;
    p.SoldeAZero = soldeAZero;
    p.Calcul = calcul.get();
    return p;
  }
  // The block's month rows: wallet:month:due:paid:scholarships:aids:RO:meals:receipt amount:transfer.
  QString lignesMois() {
    // The left join keeps months without receipt, shown as a dash. The coalesce is needed because
    // in SQL a null joined to a text makes the whole text null, and the row would drop out of the
    // list.
    return scalar(U("select list(L, ' | ') from (select q.PORTE_MONNAIE || ':' || q.MOIS || ':' || q.MONTANT || ':' ||"
                    " q.PAYE || ':' || q.BOURSES || ':' || q.AIDES || ':' || q.RO || ':' || q.N_REPAS || ':' ||"
                    " coalesce(f.MONTANT, '-') || ':' || q.DELTA_SA as L from QFM_MONTANT_DU q left join FINANCES f"
                    " on f.ID = q.FINANCES where q.PORTE_MONNAIE between 760000 and 760999 order by q.PORTE_MONNAIE)"))
        .toString();
  }
  // The block's receipts: individual:amount:kind:mode:badge:drawer:wallet of the line:line amount.
  QString recus() {
    // The plain join makes this a check of both tables: a receipt without its VENTILATION line
    // would vanish from the text, and one with two lines would come twice.
    return scalar(U("select list(L, ' | ') from (select f.INDIVIDU || ':' || f.MONTANT || ':' || f.TYPE_ENREG || ':' ||"
                    " coalesce(f.MODE, '-') || ':' || coalesce(f.BADGE, '-') || ':' || coalesce(f.TIRE, '-') || ':' ||"
                    " v.PORTE_MONNAIE || ':' || v.MONTANT as L from FINANCES f join VENTILATION v on v.ENCAISSEMENT"
                    " = f.ID where f.INDIVIDU between 760000 and 760999 order by f.INDIVIDU)"))
        .toString();
  }
  // Gives the wallet and quarter of the block's aid: 760003:2 while it is attached, null:0 once a
  // run has detached it.
  QString aide() {
    return scalar(U("select coalesce(PORTE_MONNAIE, 'null') || ':' || TRIMESTRE from AIDE_INDIV where ID = ?"),
                  {QM::AideIndiv})
        .toString();
  }
  QString portesMonnaie() {
    // One entry per wallet, 760001 to 760004, in order of ID. After a split on the separator,
    // index 2 is therefore wallet 760003.
    return scalar(U("select list(L, ' | ') from (select ID || ':' || SOLDE_ANTERIEUR || ':' || PAYE || ':' ||"
                    " coalesce(BOURSES, 0) || ':' || coalesce(AIDES, 0) || ':' || REPAS_CONSOMMES || ':' ||"
                    " coalesce(REMISE_ORDRE, 0) as L from PORTE_MONNAIE where ID between 760001 and 760004 order by ID)"))
        .toString();
  }
  // The block's wallets and aid as the fixture has them (after receipts were deleted).
  void remettre() {
    // Restores the columns a receipt or transfer changes, for the three wallets that have an
    // amount due, and attaches the aid again. Without it the second case of a loop would start
    // from the balances left by the first.
    exec(U("update PORTE_MONNAIE set SOLDE_ANTERIEUR = 0, PAYE = 7.50 where ID = 760001"));
    exec(U("update PORTE_MONNAIE set SOLDE_ANTERIEUR = 0, PAYE = 23.00 where ID = 760002"));
    exec(U("update PORTE_MONNAIE set SOLDE_ANTERIEUR = -50.00, PAYE = 0 where ID = 760003"));
    exec(U("update AIDE_INDIV set PORTE_MONNAIE = 760003, TRIMESTRE = 2 where ID = 760001"));
  }
  // The log without the school's own individuals.
  static QStringList duBloc(const QStringList& journal) {
    // Keeps the lines that name nobody, such as the heading and the dashes, and those that begin
    // with QFMOIS, the name shared by the block's individuals. The school's other individuals then
    // cannot change the expected log.
    QStringList l;
    for (const QString& x : journal)
      if (!x.contains(U(" : ")) || x.startsWith(U("QFMOIS"))) l << x;
    return l;
  }

  std::unique_ptr<TCalculSoldes> calcul;
  // Holds the French formats for the whole test: the log writes amounts such as -12,50 €, while
  // the texts built in SQL keep the point.
  LocaleScope francais;
};

// The three receipt kinds over the block: the month rows (only wallets of a
// family-quotient regime with an amount due), the receipts and the log.
TEST_F(QuotientMoisTest, EachReceiptKindRecordsTheMonth) {
  struct Cas {
    int type;
    const char *lignes, *recus;
    QStringList journal;
  };
  const QString entete = U("Individus traités pour le mois de janvier");
  const QString tirets = U("-----------------------------------------------------------");
  // The last figure of a month row is what was paid, receipt included, less the amount due. For
  // 760001, paid 7.50 and owing 20.00, that gives -12.50 without receipt, 27.50 - 20.00 = 7.50
  // with the month's receipt, and 20.00 - 20.00 = 0 with the balance's. A transfer of 0 has no
  // line in the log, which is sorted by name while the rows are sorted by wallet.
  const QList<Cas> cas{
      {P::PasEncaissement,
       "760001:1:20.00:7.50:0.00:0.00:0.00:11:-:-12.50 | 760002:1:20.00:23.00:0.00:0.00:0.00:12:-:3.00 | "
       "760003:1:36.00:0.00:0.00:0.00:0.00:13:-:-36.00",
       "",
       {entete, tirets, U("QFMOIS Aides : Transfert sur solde antérieur = -36,00 €"),
        U("QFMOIS Credit : Transfert sur solde antérieur = 3,00 €"),
        U("QFMOIS Dette : Transfert sur solde antérieur = -12,50 €")}},
      {P::EncaissementMois,
       "760001:1:20.00:27.50:0.00:0.00:0.00:11:20.00:7.50 | 760002:1:20.00:43.00:0.00:0.00:0.00:12:20.00:23.00 | "
       "760003:1:36.00:36.00:0.00:0.00:0.00:13:36.00:0.00",
       "760001:20.00:1:2:760001:M. ET MME QFMOIS-DE LA FONTAIN:760001:20.00 | 760002:20.00:1:2:760002:-:760002:20.00 | "
       "760003:36.00:1:2:760003:-:760003:36.00",
       {entete, tirets, U("QFMOIS Aides : encaissement 36,00 €"), U("QFMOIS Credit : encaissement 20,00 €"),
        U("QFMOIS Credit : Transfert sur solde antérieur = 23,00 €"), U("QFMOIS Dette : encaissement 20,00 €"),
        U("QFMOIS Dette : Transfert sur solde antérieur = 7,50 €")}},
      // The debt: -12.50 gives 12.50, 3.00 nothing, -86.00 (50.00 brought
      // forward) 86.00.
      {P::EncaissementSolde,
       "760001:1:20.00:20.00:0.00:0.00:0.00:11:12.50:0.00 | 760002:1:20.00:23.00:0.00:0.00:0.00:12:-:3.00 | "
       "760003:1:36.00:86.00:0.00:0.00:0.00:13:86.00:50.00",
       "760001:12.50:1:2:760001:M. ET MME QFMOIS-DE LA FONTAIN:760001:12.50 | 760003:86.00:1:2:760003:-:760003:86.00",
       {entete, tirets, U("QFMOIS Aides : encaissement 86,00 €"),
        U("QFMOIS Aides : Transfert sur solde antérieur = 50,00 €"),
        U("QFMOIS Credit : Transfert sur solde antérieur = 3,00 €"), U("QFMOIS Dette : encaissement 12,50 €")}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.type);
    // Month rows point to receipts and VENTILATION lines do too, so both are deleted before
    // FINANCES. The wallets are put back last, once nothing remains that could still act on them.
    exec(U("delete from QFM_MONTANT_DU"));
    exec(U("delete from VENTILATION where PORTE_MONNAIE between 760001 and 760006"));
    exec(U("delete from FINANCES where INDIVIDU between 760001 and 760006"));
    remettre();
    P p = procedure(c.type);
    p.ChangerMois();
    EXPECT_EQ(lignesMois(), U(c.lignes));
    EXPECT_EQ(recus(), U(c.recus));
    EXPECT_EQ(duBloc(p.Journal), c.journal);
    // The aids of the quarter leave the wallet: the next month does not count them again.
    EXPECT_EQ(aide(), U("null:0"));
    // These wallets are checked by number because lignesMois would show them too if they had a
    // row; this says which of the three reasons for leaving one out has failed.
    EXPECT_EQ(scalar(U("select count(*) from QFM_MONTANT_DU where PORTE_MONNAIE in (760004, 760005, 760006)")).toInt(), 0)
        << "nothing due, no family-quotient tariff, not active";
  }
}

// An individual whose name and first name hold more than a receipt's
// NOM_PRENOM (60 characters): his month's receipt is made, under the first
// 60 characters as every receipt of the program, instead of being refused.
TEST_F(QuotientMoisTest, ALongNameGetsItsReceipt) {
  const QString nom = U("QFMOIS D'ARGENTRÉ-DE LA TOUR D'AUVERGNE-LAURAGAIS");
  const QString prenom = U("Marie-Éléonore Françoise");
  // The name has 49 characters and the first name 24, with the space 74 in all. The cut at 60
  // falls inside the first name, so the check would notice a cut of either part taken alone.
  ASSERT_GT(nom.size() + 1 + prenom.size(), 60);
  exec(U("update INDIVIDU set NOM = ?, PRENOM = ? where ID = ?"), {nom, prenom, QM::Credit});
  // The month's receipt is chosen because this individual is 3.00 in credit: a receipt of the
  // balance would be 0, and none would be made.
  P p = procedure(P::EncaissementMois);
  p.ChangerMois();
  EXPECT_EQ(scalar(U("select NOM_PRENOM from FINANCES where INDIVIDU = ?"), {QM::Credit}).toString(),
            (nom + U(" ") + prenom).left(60))
      << duBloc(p.Journal).join(U("\n")).toStdString();
  // The receipt must also be linked to the month: a row written without FINANCES would mean that
  // the run went on after losing it.
  EXPECT_EQ(scalar(U("select count(*) from QFM_MONTANT_DU where PORTE_MONNAIE = ? and FINANCES is not null"),
                   {QM::Credit})
                .toInt(),
            1);
}

TEST_F(QuotientMoisTest, AMonthAlreadyRecordedIsSkipped) {
  // The amount of 1 is far from the 20.00 a run would compute, so an overwritten row cannot pass
  // for the original.
  exec(U("insert into QFM_MONTANT_DU (PORTE_MONNAIE, MOIS, ANNEE_SCOLAIRE, MONTANT, PAYE) values (760001, 1, 2024, 1, 1)"));
  P p = procedure(P::EncaissementSolde);
  p.ChangerMois();
  EXPECT_TRUE(duBloc(p.Journal).contains(U("QFMOIS Dette : Individu déjà traité pour ce mois")));
  EXPECT_FALSE(p.Journal.join(U("\n")).contains(U("QFMOIS Dette : encaissement")));
  EXPECT_TRUE(lignesMois().startsWith(U("760001:1:1.00:1.00:")));
  EXPECT_FALSE(recus().contains(U("760001:")));
  // A second run skips everybody and writes nothing.
  const QString avant = lignesMois() + recus();
  P q = procedure(P::EncaissementSolde);
  q.ChangerMois();
  EXPECT_EQ(lignesMois() + recus(), avant);
  // Three lines, one for each individual of the block with an amount due: the one inserted by hand
  // and the two recorded by the first run.
  EXPECT_EQ(duBloc(q.Journal).filter(U("déjà traité")).size(), 3);
}

TEST_F(QuotientMoisTest, TheResetBoxEmptiesTheWalletsTotals) {
  P p = procedure(P::PasEncaissement, true);
  p.ChangerMois();
  // Brought forward, paid, scholarships, aids, meals and discounts all return to 0. Wallet 760004
  // is emptied as well, although a run gives it no month row.
  EXPECT_EQ(portesMonnaie(), U("760001:0.00:0.00:0.00:0.00:0:0.00 | 760002:0.00:0.00:0.00:0.00:0:0.00 | "
                               "760003:0.00:0.00:0.00:0.00:0:0.00 | 760004:0.00:0.00:0.00:0.00:0:0.00"));
  // Two separators mean three rows. They have to be written before the reset: 760002 still shows
  // its 20.00 due and 23.00 paid.
  EXPECT_EQ(lignesMois().count(U("|")), 2) << "the rows keep what the wallets held";
  EXPECT_TRUE(lignesMois().contains(U("760002:1:20.00:23.00:")));
}

// One individual's failure takes back everything of his, and only his.
TEST_F(QuotientMoisTest, AFailureRollsBackThatIndividualOnly) {
  struct Cas {
    const char* nom;
    const char* declencheur;
    const char* ligne;
  };
  // The two failures fall at different moments of the same individual's work, on his receipt and
  // on his month row. The log line tells them apart, but what is left in the base must be the
  // same: nothing of his.
  const QList<Cas> cas{
      {"ligne du mois", "create trigger QFM_REFUS for QFM_MONTANT_DU before insert as begin"
                        " if (new.PORTE_MONNAIE = 760003) then exception QFM_REFUS; end",
       "QFMOIS Aides : ATTENTION, erreur de transfert. pas de montant transféré"},
      {"encaissement", "create trigger QFM_REFUS for FINANCES before insert as begin"
                       " if (new.INDIVIDU = 760003) then exception QFM_REFUS; end",
       "QFMOIS Aides : ERREUR encaissement "},
  };
  exec(U("create exception QFM_REFUS 'refusé'"));
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    exec(U("delete from QFM_MONTANT_DU"));
    exec(U("delete from VENTILATION where PORTE_MONNAIE between 760001 and 760006"));
    exec(U("delete from FINANCES where INDIVIDU between 760001 and 760006"));
    remettre();
    execSchema(U(c.declencheur), *GetGlobalConnection());
    // Wallet 760003 as it stands just before the run, to be found unchanged after it.
    const QString pm = portesMonnaie().split(U(" | ")).at(2);
    // Receipt and reset are both asked for, so that the failure has as much as possible to undo:
    // receipt, line, wallet totals and the aid's detachment.
    P p = procedure(P::EncaissementSolde, true);
    p.ChangerMois();
    // Both cases use the same trigger name, so it has to go before the next one is created. It is
    // dropped before the checks, which then read a base without it.
    exec(U("drop trigger QFM_REFUS"));
    const QStringList journal = duBloc(p.Journal);
    // His receipt, the detachment of his aid and his reset are undone, and
    // his log says only what failed.
    EXPECT_EQ(journal.filter(U("QFMOIS Aides")).size(), 1) << journal.join(U("\n")).toStdString();
    EXPECT_TRUE(journal.filter(U("QFMOIS Aides")).value(0).startsWith(U(c.ligne)));
    EXPECT_FALSE(recus().contains(U("760003:")));
    EXPECT_EQ(aide(), U("760003:2"));
    EXPECT_EQ(portesMonnaie().split(U(" | ")).at(2), pm);
    EXPECT_FALSE(lignesMois().contains(U("760003:")));
    // The others went through.
    EXPECT_TRUE(lignesMois().startsWith(U("760001:1:20.00:20.00:")));
    EXPECT_TRUE(recus().startsWith(U("760001:12.50:")));
  }
}

// ------------------------------------------------------------ the button's flow

TEST_F(QuotientMoisTest, ACancelledChoiceStoresAndWritesNothing) {
  struct Cas {
    const char* nom;
    std::deque<int> reponses;
  };
  // Each list of answers stops at a different question: -1 leaves the choice of receipt kind
  // without validating, 2 picks the balance's receipt and the last confirmation is then refused,
  // and the third refuses at once.
  const QList<Cas> cas{{"liste non validée", {MsgButton::Oui, -1}},
                       {"confirmation refusée", {MsgButton::Oui, 2, MsgButton::Non}},
                       {"procédure refusée", {MsgButton::Non}}};
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    // The stored kind is 1 while the second case picks 2, so a choice saved before the last
    // confirmation would show.
    EcrireRegistreProgramme(true, P::CleTypeEncaissement(), U("1"));
    ui.answers = c.reponses;
    ui.shown.clear();
    P p = procedure(P::PasEncaissement);
    // The month offered is accepted as it is, so the cancellation comes from the answers and not
    // from the month.
    EXPECT_FALSE(p.Executer([](int propose) { return propose; }));
    // An empty queue proves that every question planned was really asked; a procedure that gave up
    // earlier would leave answers behind.
    EXPECT_TRUE(ui.answers.empty());
    EXPECT_EQ(LireRegistreProgramme(true, P::CleTypeEncaissement(), QString()), U("1"));
    EXPECT_EQ(scalar(U("select count(*) from QFM_MONTANT_DU")).toInt(), 0);
    EXPECT_EQ(scalar(U("select MOIS_COURANT from PARAMETRES_GENERAUX")).toInt(), 1);
    // The cancellation message is expected once the first question has been accepted, which is the
    // case for the lists of more than one answer.
    if (c.reponses.size() > 1) EXPECT_EQ(ui.lastText(), U("Traitement annulé"));
  }
}

TEST_F(QuotientMoisTest, TheNewMonthIsTheNextOneOnly) {
  // Each pair sets the current month in the base and expects the month offered: 6, 7 and 8 all
  // offer 9, by the same rule as MoisSuivant.
  const QList<QPair<int, int>> cas{{12, 1}, {6, 9}, {7, 9}, {8, 9}, {1, 2}};
  for (const auto& [courant, suivant] : cas) {
    exec(U("update PARAMETRES_GENERAUX set MOIS_COURANT = ?"), {courant});
    ui.answers = {MsgButton::Oui};
    int propose = 0;
    P p = procedure(P::PasEncaissement);
    // Refusing the month offered cancels: no other month can be taken.
    EXPECT_FALSE(p.Executer([&](int m) {
      // Notes the month offered, then returns 0, which refuses it. Executer must then give false
      // and leave the current month as it was.
      propose = m;
      return 0;
    }));
    EXPECT_EQ(propose, suivant) << courant;
    EXPECT_EQ(scalar(U("select MOIS_COURANT from PARAMETRES_GENERAUX")).toInt(), courant);
  }
}

TEST_F(QuotientMoisTest, TheWholeChangeOfMonth) {
  ui.answers = {MsgButton::Oui, 2, MsgButton::Oui};
  QStringList lignes;
  QString message;
  // Created with no receipt, but the answer 2 given to the second question must prevail: the log
  // then has the 12,50 € receipt of the balance, which the initial kind would not make.
  P p = procedure(P::PasEncaissement);
  p.Sauvegarde = false;
  // Takes the place of the result window and keeps its lines and message for the checks.
  p.AfficherLignes = [&](const QStringList& l, const QString&, const QString& m) {
    lignes = l;
    message = m;
  };
  // Counted beforehand because the school may already have saved copies; what matters is that the
  // number does not move.
  const int sauvegardes = scalar(U("select count(*) from BASE_SAVED")).toInt();
  // Returning the month received accepts the one offered.
  EXPECT_TRUE(p.Executer([](int m) { return m; }));
  EXPECT_EQ(ui.texts().value(0), U("Confirmez vous la procédure de changement de mois.\r ATTENTION, cette procédure n'est "
                                   "pas réversible"));
  EXPECT_TRUE(ui.texts().value(1).startsWith(U("Encaissement à réaliser")));
  EXPECT_EQ(ui.texts().value(2), U("Confirmez vous la procédure de changement de mois avec  : \r\rencaissement = "
                                   "Encaissement du solde courant"));
  EXPECT_EQ(message, U("Traitement terminé"));
  EXPECT_TRUE(lignes.contains(U("QFMOIS Dette : encaissement 12,50 €")));
  // The month closed and the new current month differ: the rows are recorded under January, and
  // the setting then moves to February.
  EXPECT_EQ(scalar(U("select MOIS_COURANT from PARAMETRES_GENERAUX")).toInt(), 2);
  EXPECT_EQ(scalar(U("select count(*) from QFM_MONTANT_DU where MOIS = 1")).toInt(), 3);
  // The choices made become the defaults of the next run: the receipt kind, the backup box and the
  // payment mode, this last among the monthly settings.
  EXPECT_EQ(LireRegistreProgramme(true, P::CleTypeEncaissement(), QString()), U("2"));
  EXPECT_EQ(LireRegistreProgramme(true, P::CleSauvegarde(), QString()), U("0"));
  EXPECT_EQ(TQuotientMoisReglages::Charger().ModeEncaissement, 2);
  // The backup box off: no copy, no row.
  EXPECT_EQ(scalar(U("select count(*) from BASE_SAVED")).toInt(), sauvegardes);
  EXPECT_FALSE(QDir(QFileInfo(dbPath).absolutePath() + U("/cloture")).exists(U("Cloture.Mois.1.2024.gdb")));
}

TEST_F(QuotientMoisTest, TheArchiveCopyIsRegisteredThenUpdated) {
  // Removes both the kind of copy and its entries, so the first call has to create the two rather
  // than find them.
  exec(U("delete from BASE_SAVED_TYPE where ID = 2"));
  exec(U("delete from BASE_SAVED where BASE_SAVED_TYPE = 2"));
  P::SauvegarderBase(1);
  const QString dossier = QFileInfo(dbPath).absolutePath() + U("/cloture");
  const QString gdb = dossier + U("/Cloture.Mois.1.2024.gdb");
  EXPECT_TRUE(QFileInfo::exists(gdb));
  // The .gbk must not stay beside the copy: what is kept is a database that can be opened
  // directly, as done at the end of the test.
  EXPECT_FALSE(QFileInfo::exists(dossier + U("/Cloture.Mois.1.2024.gbk")));
  EXPECT_EQ(scalar(U("select DESIGNATION from BASE_SAVED_TYPE where ID = 2")).toString(), U("Cloture mensuel"));
  // Count, file and comment in one text. The TRIMESTRE column holds the number of the month for
  // this kind of copy.
  const auto ligne = [&] {
    return scalar(U("select count(*) || '/' || max(FILENAME) || '/' || max(\"COMMENT\") from BASE_SAVED where AN = 2024"
                    " and TRIMESTRE = 1 and BASE_SAVED_TYPE = 2"))
        .toString();
  };
  EXPECT_EQ(ligne(), U("1/") + gdb + U("/Clôture mois 1"));
  // The date is moved far back and a wallet is changed to 8.00, so that the second copy can be
  // recognised both by its entry and by its content.
  exec(U("update BASE_SAVED set DATE_SAVE = '2001-01-01' where BASE_SAVED_TYPE = 2"));
  exec(U("update PORTE_MONNAIE set PAYE = 8.00 where ID = 760001"));
  // The same month saved again replaces the file and refreshes its entry; the count must stay at
  // 1.
  P::SauvegarderBase(1);
  EXPECT_EQ(ligne(), U("1/") + gdb + U("/Clôture mois 1"));
  EXPECT_GT(scalar(U("select DATE_SAVE from BASE_SAVED where BASE_SAVED_TYPE = 2")).value<DateTime>(),
            DateTime::fromDate(2001, 1, 2));
  auto copie = Attachment::attach(TestDb::optionsFor(gdb));
  {
    // The transaction has its own block so that it is over before the copy is detached.
    Transaction tr(*copie, Isolation::ReadOnly);
    EXPECT_EQ(selectValue(tr, U("select PAYE from PORTE_MONNAIE where ID = 760001")).value<Money>(), M("8.00"));
  }
  copie->detach();
}

TEST_F(QuotientMoisTest, AFailingBackupStopsBeforeAnyMonthRow) {
  // A file where the copies' folder should be: the backup cannot be written.
  QFile bouchon(QFileInfo(dbPath).absolutePath() + U("/cloture"));
  // Opening for writing creates an empty file under the name of the folder, and a folder cannot
  // then be created there.
  ASSERT_TRUE(bouchon.open(QIODevice::WriteOnly));
  bouchon.close();
  ui.answers = {MsgButton::Oui, 2, MsgButton::Oui};
  P p = procedure(P::PasEncaissement);
  p.Sauvegarde = true;
  bool progression = false;
  // The second function receives the work to do and has to call it. The failure passes through it
  // and out of Executer, so the caller learns of it.
  EXPECT_ANY_THROW(p.Executer([](int m) { return m; }, [&](const std::function<void()>& f) {
    progression = true;
    f();
  }));
  EXPECT_TRUE(progression);
  // The copy comes before the run, so its failure leaves everything as it was: no month row, the
  // same current month and no entry for a copy that does not exist.
  EXPECT_EQ(scalar(U("select count(*) from QFM_MONTANT_DU")).toInt(), 0);
  EXPECT_EQ(scalar(U("select MOIS_COURANT from PARAMETRES_GENERAUX")).toInt(), 1);
  EXPECT_EQ(scalar(U("select count(*) from BASE_SAVED where BASE_SAVED_TYPE = 2 and TRIMESTRE = 1")).toInt(), 0);
}

TEST_F(QuotientMoisTest, TheSettingsRoundTrip) {
  TQuotientMoisReglages r = TQuotientMoisReglages::Charger();
  EXPECT_TRUE(r.UseMois);
  EXPECT_EQ(r.MoisCourant, 1);
  // No payment mode is chosen in the block as delivered, which reads as 0.
  EXPECT_EQ(r.ModeEncaissement, 0);
  r.UseMois = false;
  r.MoisCourant = 3;
  r.ModeEncaissement = 1;
  r.Enregistrer();
  // Loaded again into a second object, so the values compared come from storage and not from the
  // one just changed. Each differs from its starting value, so a field left out of the saving
  // would be noticed.
  const TQuotientMoisReglages s = TQuotientMoisReglages::Charger();
  EXPECT_FALSE(s.UseMois);
  EXPECT_EQ(s.MoisCourant, 3);
  EXPECT_EQ(s.ModeEncaissement, 1);
  QStringList modes;
  // The second part of each pair is the label shown. The list is compared whole, so both the order
  // and the entries between angle brackets count.
  for (const auto& m : TQuotientMoisReglages::ModesReglement()) modes << m.second;
  EXPECT_EQ(modes, QStringList({U("<CARTE BANCAIRE>"), U("<PRELEVEMENT>"), U("Chèque"), U("Espèces")}));
}

}  // namespace
