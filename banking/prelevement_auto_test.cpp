// Automatic direct debits on a copy of the school with the direct-debit
// pupils: the payers' check, each wallet mode, the split between two payers,
// the old debts, the products, and what a run writes, skips and rolls back.
#include "banking/prelevement_auto.h"
#include "app/data/cdm2_test_support.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/bank_settings.h"
#include "foundation/common/text_routines.h"
#include "foundation/data/global_connection.h"
#include "platform/data/sql_connection.h"
#include "platform/testing/school_prelevements.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {

// Amounts are written as text so that they are exact: 100.01 has no exact value as a
// floating-point number.
Money M(const char* texte) { return Money::fromString(QString::fromLatin1(texte)); }

namespace P = Ecole::Prelevements;
namespace I = Ecole::Prelevements::Individu;
namespace PM = Ecole::Prelevements::PorteMonnaie;

// Runs the engine without its window: the service that would show a list of lines records it
// instead, and the tests read what was shown from the two members filled by it. What was written
// is read back from the database by recus(), lignes() and nombreRecus().
class PrelevementTest : public Cdm2Test {
protected:
  void prepare() override { P::Ajouter(*db); }
  void SetUp() override {
    Cdm2Test::SetUp();
    if (HasFatalFailure()) return;
    module();
    centraux = creerModulesCentraux();
    // The bank settings are in force before the engine is built and are dropped after it, so the
    // engine lives under one setting throughout. True is the mode with BIC and mandate; a test
    // that wants the RIB mode puts false over it.
    banque = std::make_unique<ScopedBankSettings>(true);
    run = std::make_unique<TPrelevementAuto>(services());
    // Initialiser() takes up the application's parameters as they are at this moment. A test that
    // changes one of them afterwards has to call it again, as MontantTest does for the old debts.
    run->Initialiser();
  }
  // Called even when SetUp stopped early, in which case both pointers are null and reset() does
  // nothing. The engine goes first, while the settings and the database it works with still exist.
  void TearDown() override {
    run.reset();
    banque.reset();
    Cdm2Test::TearDown();
  }
  // Only the display of lines is supplied. The lambda holds the fixture's address, so the engine
  // that keeps it must not outlive the fixture.
  ServicesPrelevement services() {
    ServicesPrelevement s;
    s.AfficherLignes = [this](const QString& caption, const QString& message, const QStringList& lignes) {
      fenetres << caption + U(" | ") + message;
      // Kept by caption, so a second window of the same caption replaces the lines of the first,
      // while the list of windows grows. A test with two runs clears both in between.
      lignesFenetres[caption] = lignes;
    };
    return s;
  }
  // A real run of the pupils given (all the direct-debit pupils when empty),
  // answering yes to its question.
  TChoixPrelevement choix(const QList<int>& ids = {}) {
    TChoixPrelevement c;
    // All services are asked for, so that an individual's own wallets decide what is debited; a
    // test switches off what it does not want.
    c.Forfait = c.Ticket = c.Produits = c.Cafeteria = c.Photocopie = true;
    c.Simulation = false;
    c.NumPrelevForfait = 2;
    // The period holds the meals that the ticket wallets count by date. Moving it changes the
    // expected amounts of those cases.
    c.Debut = DateTime::fromDate(2025, 1, 13);
    c.Fin = DateTime::fromDate(2025, 1, 31);
    QStringList l;
    for (int id : ids) l << QString::number(id);
    // An empty list would give "in ()", which is not valid SQL, hence the range of the added
    // pupils' numbers. With 16000 and 16008 the condition is "INDIVIDU.ID in (16000,16008)".
    c.Condition = ids.isEmpty() ? U("INDIVIDU.ID between 16000 and 16999")
                                : U("INDIVIDU.ID in (") + l.join(QLatin1Char(',')) + U(")");
    return c;
  }
  // The answer is queued before the run because the question comes up inside Executer(). Tests
  // that expect no question, or a no, call Executer() themselves.
  TPrelevementAuto::Issue lancer(const TChoixPrelevement& c) {
    prompts.answers.push_back(MsgButton::Oui);
    return run->Executer(c);
  }
  // The debit receipts of an individual: "montant RIB RUM BIC" each, by id.
  QStringList recus(int individu) {
    QStringList out;
    TZylClientDataSet ds;
    BindToGlobalConnection(ds);
    // Fields are read by position: 0 amount, 1 account, 3 mandate reference, 4 BIC. A column
    // inserted before BIC would shift them without an error. The order by ID keeps the receipts in
    // the order they were written, which the expected texts rely on.
    ds.OpenSQL(U("select MONTANT, RIB, REFERENCE, RUM, BIC, TYPE_ENREG, MODE, SEPA_ISNOTFIRST from FINANCES where "
                 "INDIVIDU = ") + QString::number(individu) + U(" and TYPE_ENREG = 1 and MODE = 4 order by ID"));
    for (ds.First(); !ds.Eof(); ds.Next())
      out << ds.Fields(0).AsMoney().toString(2) + U(" ") + ds.Fields(1).AsString() + U(" ") + ds.Fields(3).AsString() +
                 U(" ") + ds.Fields(4).AsString();
    return out;
  }
  // The lines of the individual's debit receipts: "wallet:amount" each.
  QStringList lignes(int individu) {
    QStringList out;
    TZylClientDataSet ds;
    BindToGlobalConnection(ds);
    // Ordered by the line's ID, hence in the order of writing: the cases check which wallet is
    // paid first as well as how much.
    ds.OpenSQL(U("select v.PORTE_MONNAIE, v.MONTANT from VENTILATION v join FINANCES f on f.ID = v.ENCAISSEMENT "
                 "where f.INDIVIDU = ") + QString::number(individu) + U(" and f.MODE = 4 order by v.ID"));
    for (ds.First(); !ds.Eof(); ds.Next())
      out << QString::number(ds.Fields(0).AsInteger()) + U(":") + ds.Fields(1).AsMoney().toString(2);
    return out;
  }
  // Limited to the added pupils, whose numbers start at 16000, so that debits already in the
  // school's data don't count.
  int nombreRecus() { return scalar(U("select count(*) from FINANCES where MODE = 4 and INDIVIDU >= 16000")).toInt(); }

  // Declared before the engine: members are destroyed in reverse order, so the settings outlast it
  // even without TearDown.
  std::unique_ptr<ScopedBankSettings> banque;
  std::unique_ptr<TPrelevementAuto> run;
  QStringList fenetres;
  QHash<QString, QStringList> lignesFenetres;
};

// ---------------------------------------------------------------- payers

TEST_F(PrelevementTest, ThePayersCheckNamesWhatTheMandateLacks) {
  struct Cas {
    int individu;
    const char* anomalie;  // nullptr: none
  };
  // One pupil for each missing item, between pupils who must pass. A new checker is made for each,
  // so that the anomalies of one don't add to the next.
  for (const Cas& c : {Cas{I::Anna, nullptr}, Cas{I::Basile, nullptr}, Cas{I::Fanny, "RUM_manquant"},
                       Cas{I::Gaston, "DATE_RUM_manquant"}, Cas{I::Hector, "BIC_manquant"}, Cas{I::Olga, nullptr}}) {
    TPrelevementIndiv p(run->Contexte);
    // The check is called here outside a run, so the test itself says that both payers are to be
    // looked at.
    run->Contexte.ResponsablePrelev = run->Contexte.ResponsablePrelev2 = true;
    const bool ok = p.Verifier(c.individu);
    EXPECT_EQ(ok, c.anomalie == nullptr) << p.GetAnomalies().join(U("\n")).toStdString();
    if (c.anomalie) {
      // Asserted, not just expected, because first() may not be called on an empty list.
      ASSERT_EQ(p.GetAnomalies().size(), 1) << p.GetAnomalies().join(U("\n")).toStdString();
      // The text starts with a blank, the number and the name, and ends with " :" and the anomaly,
      // as in " 16005 PRELEV Fanny              :RUM_manquant".
      EXPECT_TRUE(p.GetAnomalies().first().endsWith(U(" :") + U(c.anomalie))) << p.GetAnomalies().first().toStdString();
      EXPECT_TRUE(p.GetAnomalies().first().startsWith(U(" ") + QString::number(c.individu) + U(" PRELEV ")));
    }
  }
}

// The account number is filled in while the organisation and its domiciliation are emptied, so the
// two anomalies expected cannot come from a missing account.
TEST_F(PrelevementTest, InRibModeAPayerWithoutOrganisationIsAnAnomaly) {
  exec(U("update RESPONSABLE set RIB = '30006000011234567890189', ORGANISME = null, DOMICILIATION = null where ID = ?"),
       {P::Responsable::Gilles});
  // Put over the fixture's setting for this test alone; it is in force before the checker is made.
  ScopedBankSettings rib(false);
  run->Contexte.ResponsablePrelev = run->Contexte.ResponsablePrelev2 = true;
  TPrelevementIndiv p(run->Contexte);
  EXPECT_FALSE(p.Verifier(I::Olga));
  QStringList noms;
  for (TAnomaliePaiement a : p.Anomalies) noms << NomAnomaliePaiement(a);
  EXPECT_EQ(noms, (QStringList{U("Domiciliation_Manquant"), U("Organisme_Manquant")}));
}

// The same unset first share gives two answers: 100 while the second is unset too, since someone
// must pay the whole, and 0 once the second is set to 40. With 60 and 40 each getter gives its own
// share back.
TEST_F(PrelevementTest, TheSharesOfTwoPayers) {
  TIndividuReglementInfoPrelev2 i;
  EXPECT_EQ(i.GetPourcentage(), 100) << "neither share set";
  i.Pourcentage2 = 40;
  EXPECT_EQ(i.GetPourcentage(), 0);
  i.Pourcentage = 60;
  EXPECT_EQ(i.GetPourcentage(), 60);
  EXPECT_EQ(i.GetPourcentage2(), 40);
}

// The second payer's data stand in two tables: his BIC on his own row, the date of his mandate in
// the second set of columns of the individual. One is emptied in each, and both must be found, the
// bank's before the mandate's.
TEST_F(PrelevementTest, TheSecondPayerIsCheckedWithHisOwnAccountAndMandate) {
  exec(U("update RESPONSABLE set BIC = null where ID = ?"), {P::Responsable::Bernard});
  exec(U("update INDIVIDU set DATE_RUM2 = null where ID = ?"), {I::Basile});
  run->Contexte.ResponsablePrelev = run->Contexte.ResponsablePrelev2 = true;
  TPrelevementIndiv p(run->Contexte);
  EXPECT_FALSE(p.Verifier(I::Basile));
  QStringList noms;
  for (TAnomaliePaiement a : p.Anomalies) noms << NomAnomaliePaiement(a);
  EXPECT_EQ(noms, (QStringList{U("BIC_manquant"), U("DATE_RUM_manquant")}));
}

// ---------------------------------------------------------------- amounts of one run

struct CasMontant {
  // Becomes the name of the test, so it may hold only letters, digits and underscores.
  const char* nom;
  int individu;
  int numPrelev;  // 0 a third, 1 a half, 2 the whole
  bool ancienneCreance;
  const char* recus;   // the receipts, "|" between them
  const char* lignes;  // the lines, wallet:amount
};

class MontantTest : public PrelevementTest, public ::testing::WithParamInterface<CasMontant> {};

// Each case runs one individual alone and compares the whole list of receipts and lines, so an
// extra receipt, another payer's account or another order of the wallets fails as well as a wrong
// amount.
TEST_P(MontantTest, TheReceiptsAndLinesOfOneRun) {
  const CasMontant& c = GetParam();
  if (c.ancienneCreance) {
    exec(U("update PARAM_APPLI set ON_ANCIENNE_CREANCE = 1"));
    // The parameter was changed after the fixture's own call, so the engine has to read it again;
    // otherwise the case would run without the old debts.
    run->Initialiser();
  }
  TChoixPrelevement x = choix({c.individu});
  x.NumPrelevForfait = c.numPrelev;
  EXPECT_EQ(lancer(x), TPrelevementAuto::Issue::Termine) << fenetres.join(U("\n")).toStdString() << run->Erreurs.join(U("\n")).toStdString();
  EXPECT_EQ(recus(c.individu).join(U("|")), U(c.recus));
  EXPECT_EQ(lignes(c.individu).join(U(" ")), U(c.lignes));
}

INSTANTIATE_TEST_SUITE_P(
    Cas, MontantTest,
    ::testing::Values(
        // The flat rate's shortfall of 100.00 by instalments.
        CasMontant{"ForfaitTiers", I::Anna, 0, false, "33.33 FR7630006000011234567890189 RUM-16000 PSSTFRPPPAR",
                   "16000:33.33"},
        CasMontant{"ForfaitMoitie", I::Anna, 1, false, "50.00 FR7630006000011234567890189 RUM-16000 PSSTFRPPPAR",
                   "16000:50.00"},
        CasMontant{"ForfaitSolde", I::Anna, 2, false, "100.00 FR7630006000011234567890189 RUM-16000 PSSTFRPPPAR",
                   "16000:100.00"},
        // 60/40 on 100.01: the rounding's cent to payer 1, each payer his own account, BIC and mandate.
        CasMontant{"DeuxPayeurs", I::Basile, 2, false,
                   "60.01 FR7618206000010555566667776 RUM-16001 AGRIFRPP882|"
                   "40.00 FR7630004008210001234567849 RUM2-16001 PSSTFRPPLYO",
                   "16001:60.01 16001:40.00"},
        // 60/30 taken as 2/3 and 1/3.
        CasMontant{"PartsSansCent", I::Cyril, 2, false,
                   "66.67 FR7618206000010555566667776 RUM-16002 AGRIFRPP882|"
                   "33.33 FR7630004008210001234567849 RUM2-16002 PSSTFRPPLYO",
                   "16002:66.67 16002:33.33"},
        // 0/0: the first payer pays everything.
        CasMontant{"PartsNulles", I::Diane, 2, false, "100.00 FR7618206000010555566667776 RUM-16003 AGRIFRPP882",
                   "16003:100.00"},
        // Two payers of one account: one receipt of both lines.
        CasMontant{"MemeCompte", I::Emile, 2, false, "100.00 FR7630006000011234567890189 RUM-16004 PSSTFRPPPAR",
                   "16004:50.00 16004:50.00"},
        // Meals eaten from 13 to 31 January: lunches by day, reserved meals by their date, the aid
        // deducted, a forced refusal counted, a plain one not.
        CasMontant{"Consommes", I::Ines, 2, false, "15.05 FR7630006000011234567890189 RUM-16008 PSSTFRPPPAR",
                   "16009:15.05"},
        CasMontant{"TicketRegime", I::Jules, 2, false, "45.00 FR7630006000011234567890189 RUM-16009 PSSTFRPPPAR",
                   "16010:45.00"},
        // The regime's 150.00, no more than the shortfall of 90.00.
        CasMontant{"ForfaitRegime", I::Karl, 2, false, "90.00 FR7630006000011234567890189 RUM-16010 PSSTFRPPPAR",
                   "16011:90.00"},
        // Old debts: 30 and 40 on the closed quarters, 30 on this one; a third (33.33): 30 and 3.33.
        CasMontant{"AncienneCreanceSolde", I::Leon, 2, true,
                   "100.00 FR7630006000011234567890189 RUM-16011 PSSTFRPPPAR", "16012:30.00 16013:40.00 16014:30.00"},
        CasMontant{"AncienneCreanceTiers", I::Leon, 0, true, "33.33 FR7630006000011234567890189 RUM-16011 PSSTFRPPPAR",
                   "16012:30.00 16013:3.33"},
        // Ticket old debts keep their cents: 10.00 closed and 5.35 this quarter.
        CasMontant{"AncienneCreanceTicket", I::Pablo, 2, true,
                   "15.35 FR7630006000011234567890189 RUM-16015 PSSTFRPPPAR", "16019:10.00 16020:5.35"},
        CasMontant{"CafetPhotocopie", I::Noe, 2, false, "15.70 FR7630006000011234567890189 RUM-16013 PSSTFRPPPAR",
                   "16017:3.20 16016:12.50"},
        // A debit payer without account: the main guardian's account.
        CasMontant{"PayeurPrincipal", I::Olga, 2, false, "100.00 FR7630006000011234567890189 RUM-16014 PSSTFRPPPAR",
                   "16018:100.00"}),
    [](const auto& info) { return std::string(info.param.nom); });

// The first payer's share of 60 % with no second payer's share to take the
// rest (the second payer removed from the file, or his share left unset):
// the whole 100.01 is debited from the first payer, as the result says.
class SansSecondPayeurTest : public PrelevementTest, public ::testing::WithParamInterface<const char*> {};

// The parameter is a whole SQL statement that takes away the second payer or his share. With 60 %
// applied as it stands, 60.01 would be debited and 40.00 asked of nobody; the receipt, its line
// and the result window must all hold 100.01.
TEST_P(SansSecondPayeurTest, AShareWithoutASecondPayerDebitsTheWhole) {
  exec(U(GetParam()));
  EXPECT_EQ(lancer(choix({I::Basile})), TPrelevementAuto::Issue::Termine) << run->Erreurs.join(U("\n")).toStdString();
  EXPECT_EQ(recus(I::Basile), QStringList{U("100.01 FR7618206000010555566667776 RUM-16001 AGRIFRPP882")});
  EXPECT_EQ(lignes(I::Basile), QStringList{U("16001:100.01")});
  // The line has no part naming two payers, since the amount is not divided. The amount is padded
  // to seven characters, which keeps the column of amounts aligned.
  EXPECT_EQ(lignesFenetres.value(U("Résultat")),
            QStringList{U("PRELEV Basile             - Restauration Ticket  = ") +
                        PadDroite(MontantToStr(M("100.01")), 7, QLatin1Char(' ')) + U(" €")});
}

// The first statement removes the second payer from the individual, the second empties the
// percentage on a guardian's row. No name generator is given, so the tests are numbered 0 and 1 in
// this order.
INSTANTIATE_TEST_SUITE_P(Cas, SansSecondPayeurTest,
                         ::testing::Values("update INDIVIDU set RESPONSABLE_PRELEV2 = null where ID = 16001",
                                           "update RESPONSABLE set PRELEVEMENT_TAUX_POURCENT = null where ID = 16002"));

// Two movements are expected: an internal transfer that uses up the credit, then a debit for what
// remains. Debiting the full 50.00 would take from the family the 15.00 it had already paid.
TEST_F(PrelevementTest, TheUnassignedCreditIsItsOwnTransferAndTheReceiptIsTheShortfall) {
  EXPECT_EQ(lancer(choix({I::Maud})), TPrelevementAuto::Issue::Termine) << run->Erreurs.join(U("\n")).toStdString();
  // The 15.00 given to no product goes to the theatre by a transfer of type 9.
  EXPECT_EQ(scalar(U("select count(*) || ' ' || sum(MONTANT) from FINANCES where INDIVIDU = ? and TYPE_ENREG = 9"),
                   {I::Maud})
                .toString(),
            U("1 15.00"));
  // The bank debits what is still owed: 15.00 and 20.00.
  EXPECT_EQ(recus(I::Maud), QStringList{U("35.00 FR7630006000011234567890189 RUM-16012 PSSTFRPPPAR")});
  EXPECT_EQ(scalar(U("select list(v.PM_FRAIS_DETAIL || ':' || v.MONTANT, ' ') from VENTILATION v join FINANCES f on "
                     "f.ID = v.ENCAISSEMENT where f.INDIVIDU = ? and f.MODE = 4"),
                   {I::Maud})
                .toString(),
            U("16000:15.00 16001:20.00"));
  // What each product holds as paid after the run: the theatre's 30.00 is 15.00 transferred and
  // 15.00 debited, the second product's 20.00 is debited, and the unassigned credit is down to
  // 0.00.
  QStringList payes;
  for (int id : {Ecole::Prelevements::PMFraisDetail::Theatre, Ecole::Prelevements::PMFraisDetail::Cahier,
                 Ecole::Prelevements::PMFraisDetail::NonAffecte})
    payes << scalar(U("select PAYE from PM_FRAIS_DETAIL where ID = ?"), {id}).value<Money>().toString(2);
  EXPECT_EQ(payes, (QStringList{U("30.00"), U("20.00"), U("0.00")}));
  const QStringList r = lignesFenetres.value(U("Résultat"));
  // The transfer has its own line in the result, recognised by both texts together, beside the
  // line of the debit for the same product.
  EXPECT_TRUE(r.filter(U("Sortie théâtre")).filter(U(" - Virement produit non affecté")).size() == 1) << r.join(U("\n")).toStdString();
}

// Basile's two payers give two receipts, so the fee of 0.50 is taken twice: 100.01 and 1.00 make
// 101.01.
TEST_F(PrelevementTest, AFixedFeeOncePerReceipt) {
  TChoixPrelevement x = choix({I::Basile});
  x.Frais = M("0.50");
  EXPECT_EQ(lancer(x), TPrelevementAuto::Issue::Termine);
  EXPECT_EQ(recus(I::Basile).size(), 2);
  EXPECT_EQ(scalar(U("select sum(MONTANT) from FINANCES where INDIVIDU = ? and MODE = 4"), {I::Basile}).value<Money>(),
            M("101.01"));
  EXPECT_EQ(scalar(U("select count(*) from VENTILATION where SERVICE_VENTILE = 'Produits - Frais fixe prélèvement'")).toInt(), 2);
  EXPECT_EQ(run->NombreRecus, 2);
  EXPECT_EQ(run->NombreLignes, 2) << "fee lines are not counted";
  EXPECT_TRUE(fenetres.contains(U("Résultat | 2 prélèvements (2 ventilations) ont été générés ainsi qu'un \"Frais de "
                                  "prélèvement\" par prélèvement")))
      << fenetres.join(U("\n")).toStdString();
  const QStringList r = lignesFenetres.value(U("Résultat"));
  // Stops here if lines are missing, before the last two are cut out and the first is read.
  ASSERT_GE(r.size(), 3);
  // The fee closes the list, set apart by an empty line.
  EXPECT_EQ(r.mid(r.size() - 2),
            (QStringList{QString(), U("Frais fixe de prélèvement par prélèvement = ") + MontantToStr(M("0.50")) + U(" €")}))
      << "the fee used, in the user's form of amounts";
  // The payers are named inside the same entry, after a carriage return, so the entry shows on two
  // lines while the list still counts it as one.
  EXPECT_TRUE(r.first().contains(U("\r   - Réparti sur 2 responsables : PRELEV Brigitte : 60 % - PRELEV Bernard : 40 %")))
      << r.first().toStdString();
}

// Only whole months count: on 14 March 2025, a last debit of 15 February 2024 is 12 months and
// some days old and still gives 1, while one of 14 February 2024 is exactly 13 months old and
// gives 0. Without an earlier debit the answer is 0 too.
TEST_F(PrelevementTest, SepaIsNotFirstBelowThirteenWholeMonths) {
  // The day of the run is passed in, so the limit is tested without depending on today's date.
  const DateTime jour = DateTime::fromDate(2025, 3, 14);
  EXPECT_EQ(TPrelevementIndiv::SepaIsNotFirst(DateTime(), jour), 0);
  EXPECT_EQ(TPrelevementIndiv::SepaIsNotFirst(DateTime::fromDate(2024, 3, 14), jour), 1);  // 12 months
  EXPECT_EQ(TPrelevementIndiv::SepaIsNotFirst(DateTime::fromDate(2024, 2, 15), jour), 1);  // 12 months and some days
  EXPECT_EQ(TPrelevementIndiv::SepaIsNotFirst(DateTime::fromDate(2024, 2, 14), jour), 0);  // 13 months
  // Written on the receipt from the individual's last debit.
  EXPECT_EQ(lancer(choix({I::Basile, I::Anna})), TPrelevementAuto::Issue::Termine);
  // The distinct list is a single "0" only if all her debit receipts carry that value.
  EXPECT_EQ(scalar(U("select list(distinct SEPA_ISNOTFIRST) from FINANCES where INDIVIDU = ? and MODE = 4"), {I::Anna}).toString(),
            U("0"));
}

// ---------------------------------------------------------------- runs

TEST_F(PrelevementTest, ASimulationListsTheAnomaliesAndWritesNothing) {
  // Number and total of the receipts as one text, compared before and after. The coalesce is
  // needed because the sum over no rows is null, which would make the whole text null.
  const QString avant = scalar(U("select count(*) || '/' || coalesce(sum(MONTANT), 0) from FINANCES")).toString();
  // Emptied so that there is something a real run would fill in; it must still be null after the
  // simulation.
  exec(U("update RESPONSABLE set TIRE_BENEFICIAIRE = null where ID = ?"), {P::Responsable::Alain});
  TChoixPrelevement x = choix();
  x.Simulation = true;
  // Called without a queued answer: a simulation asks nothing, which the last check of the test
  // confirms.
  EXPECT_EQ(run->Executer(x), TPrelevementAuto::Issue::Simulation);
  EXPECT_EQ(scalar(U("select count(*) || '/' || coalesce(sum(MONTANT), 0) from FINANCES")).toString(), avant);
  EXPECT_TRUE(scalar(U("select TIRE_BENEFICIAIRE from RESPONSABLE where ID = ?"), {P::Responsable::Alain}).isNull())
      << "the payee names are completed only by a real run";
  // The whole list of windows is compared, so a result window after the anomalies would fail here.
  ASSERT_EQ(fenetres, QStringList{U("Liste des anomalies | Il y a 3 anomalies.")});
  const QStringList a = lignesFenetres.value(U("Liste des anomalies"));
  EXPECT_EQ(a.filter(U("Fanny")).size(), 1);
  EXPECT_EQ(a.filter(U("Gaston")).size(), 1);
  EXPECT_EQ(a.filter(U("Hector")).size(), 1);
  EXPECT_TRUE(prompts.questions().isEmpty());
}

// Fanny's missing mandate reference shuts out the individual, not just one wallet. Noé, without
// anomaly, is in the same run to show that the others are still debited.
TEST_F(PrelevementTest, AnAnomalyLeavesAllHisWalletsOut) {
  EXPECT_EQ(lancer(choix({I::Fanny, I::Noe})), TPrelevementAuto::Issue::Termine);
  EXPECT_EQ(prompts.questions(), QStringList{U("Traitement des fiches sans anomalie ?")});
  EXPECT_TRUE(recus(I::Fanny).isEmpty()) << "his cafeteria wallet has no mandate problem, but he has";
  EXPECT_EQ(recus(I::Noe).size(), 1);
}

TEST_F(PrelevementTest, NoAnswerStopsWithoutAMessage) {
  // Queued here because lancer() would answer yes.
  prompts.answers.push_back(MsgButton::Non);
  EXPECT_EQ(run->Executer(choix({I::Fanny, I::Noe})), TPrelevementAuto::Issue::Annule);
  EXPECT_EQ(nombreRecus(), 0);
  EXPECT_TRUE(prompts.texts().filter(U("Traitement annulé")).isEmpty());
}

// A refusal comes before anything is selected, with a message that depends on the services on
// offer. The last part reads the selection's SQL without running it.
TEST_F(PrelevementTest, TheServicesAsked) {
  TChoixPrelevement x = choix();
  x.Forfait = x.Ticket = x.Produits = x.Cafeteria = x.Photocopie = false;
  EXPECT_EQ(run->Executer(x), TPrelevementAuto::Issue::Refus);
  // A service whose box is not shown does not count as chosen even if its flag is set, and the
  // message then names the two restaurant services only.
  x.ProduitsVisible = false;
  x.Produits = true;
  EXPECT_EQ(run->Executer(x), TPrelevementAuto::Issue::Refus);
  EXPECT_EQ(prompts.texts(), (QStringList{U("Choisir au moins un service"),
                                          U("Choisir \"Restauration forfait\" et/ou \"Restauration ticket\"")}));
  x = choix();
  x.Ticket = x.Produits = x.Cafeteria = x.Photocopie = false;
  // With the flat rate alone, the restaurant wallets are narrowed to the sub-service of the flat
  // rate.
  EXPECT_TRUE(run->RequeteSelection(x).contains(U("pm.sous_service in (1)")));
  x.Forfait = false;
  x.Produits = true;
  // Products alone: the restaurant's condition must be gone altogether, or its wallets would be
  // debited unasked.
  EXPECT_FALSE(run->RequeteSelection(x).contains(U("pm.service = 1")));
}

// Two different guards are tested. Anna's and Noé's wallets are debited for what is owed, so the
// first run leaves nothing to take. For Ines, Jules and Karl the amount comes from meals or the
// regime and would come out the same again, so the period already debited has to be remembered.
TEST_F(PrelevementTest, ASecondRunDebitsNothingTwice) {
  const QList<int> ids{I::Anna, I::Ines, I::Jules, I::Karl, I::Noe};
  EXPECT_EQ(lancer(choix(ids)), TPrelevementAuto::Issue::Termine);
  const int premiers = nombreRecus();
  EXPECT_EQ(premiers, 5);
  // Cleared so that the lines read after the second run cannot be those of the first.
  fenetres.clear();
  lignesFenetres.clear();
  // Balance modes find nothing owed; the meals and the regime's amounts are registered.
  prompts.answers.push_back(MsgButton::Oui);
  // Nothing to debit is an outcome of its own, distinct from a refusal or a cancelled run.
  EXPECT_EQ(run->Executer(choix(ids)), TPrelevementAuto::Issue::Aucun);
  EXPECT_EQ(nombreRecus(), premiers);
  const QStringList deja = lignesFenetres.value(U("Anomalies")).filter(U(" : déjà prélevé pour cette période"));
  EXPECT_EQ(deja.size(), 3) << lignesFenetres.value(U("Anomalies")).join(U("\n")).toStdString();
  EXPECT_EQ(deja.filter(U("Ines")).size(), 1);
  EXPECT_EQ(deja.filter(U("Jules")).size(), 1);
  EXPECT_EQ(deja.filter(U("Karl")).size(), 1);
  // Deleting the receipt frees the wallet.
  exec(U("delete from FINANCES where INDIVIDU = ? and MODE = 4"), {I::Ines});
  EXPECT_EQ(lancer(choix({I::Ines})), TPrelevementAuto::Issue::Termine);
  // One receipt again, the first having been deleted: the registration of the period goes with the
  // receipt, so a debit deleted by mistake can be made anew.
  EXPECT_EQ(recus(I::Ines).size(), 1);
}

// The refusal comes from the database in the middle of an individual's receipt, after part of it
// may be written. All that belongs to him must go, his other wallet and his fee included, while
// the receipts of the others stay.
TEST_F(PrelevementTest, ARefusedLineRollsBackItsIndividualAlone) {
  // The exception has to exist before the trigger that names it can be created.
  exec(U("create exception E_TEST_REFUS 'ligne refusée par le test'"));
  exec(U("create trigger TEST_REFUS_VENTILATION for VENTILATION active before insert position 0 as begin "
         "if (new.PORTE_MONNAIE = 16017) then exception E_TEST_REFUS; end"));
  // Noé owns the refused wallet; Anna and Karl show that the run goes on for the rest.
  TChoixPrelevement x = choix({I::Anna, I::Noe, I::Karl});
  // A fee is set so that the run charges a product to each family, and the rollback can be checked
  // on that row too.
  x.Frais = M("1.00");
  const int fraisAvant = scalar(U("select count(*) from FRAIS_LIEN where VALEUR = ?"), {I::Noe}).toInt();
  EXPECT_EQ(lancer(x), TPrelevementAuto::Issue::Termine);
  EXPECT_EQ(recus(I::Anna).size(), 1);
  EXPECT_EQ(recus(I::Karl).size(), 1);
  EXPECT_TRUE(recus(I::Noe).isEmpty());
  EXPECT_EQ(scalar(U("select count(*) from FRAIS_LIEN where VALEUR = ?"), {I::Noe}).toInt(), fraisAvant)
      << "no fee without its debit";
  // The count shown to the user leaves out the receipt rolled back.
  EXPECT_EQ(run->NombreRecus, 2);
  // The caption ends with a blank, which is part of the key. That is also why two blanks precede
  // the bar in the recorded window below.
  const QStringList e = lignesFenetres.value(U("ERREURS "));
  ASSERT_EQ(e.size(), 1);
  EXPECT_TRUE(e.first().startsWith(U("PRELEV Noé : "))) << e.first().toStdString();
  EXPECT_TRUE(fenetres.contains(U("ERREURS  | ERREURS")));
}

TEST_F(PrelevementTest, TheResultLines) {
  EXPECT_EQ(lancer(choix({I::Anna})), TPrelevementAuto::Issue::Termine);
  // The whole list is one line: no fee was set, so neither the empty line nor the fee's line
  // follows, and a single payer gives no division to name.
  EXPECT_EQ(lignesFenetres.value(U("Résultat")),
            QStringList{U("PRELEV Anna               - Restauration Forfait = ") +
                        PadDroite(MontantToStr(Money::fromInt(100)), 7, QLatin1Char(' ')) + U(" €")});
  EXPECT_EQ(scalar(U("select SERVICE_VENTILE from VENTILATION v join FINANCES f on f.ID = v.ENCAISSEMENT where "
                     "f.INDIVIDU = ? and f.MODE = 4"),
                   {I::Anna})
                .toString()
                .isEmpty(),
            false);
}

// Both individuals go through the same run and their lines are booked to different accounts, so
// the account follows the wallet's service and is not one for the whole run. Each has a single
// line, so scalar() reads the one that counts.
TEST_F(PrelevementTest, TheAccountOfTheLine) {
  EXPECT_EQ(lancer(choix({I::Jules, I::Anna})), TPrelevementAuto::Issue::Termine);
  EXPECT_EQ(scalar(U("select v.COMPTE from VENTILATION v join FINANCES f on f.ID = v.ENCAISSEMENT where "
                     "f.INDIVIDU = ? and f.MODE = 4"),
                   {I::Jules})
                .toInt(),
            P::CompteTicketEleves);
  // The school's flat-rate account has no status nor quarter code.
  EXPECT_EQ(scalar(U("select v.COMPTE from VENTILATION v join FINANCES f on f.ID = v.ENCAISSEMENT where "
                     "f.INDIVIDU = ? and f.MODE = 4"),
                   {I::Anna})
                .toInt(),
            1);
}

}  // namespace
