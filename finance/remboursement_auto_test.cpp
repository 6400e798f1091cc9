// Automatic refunds on a copy of the school: the selection, the payee
// anomalies, the movements written, and what a simulation, a failed write
// and a second run leave behind.
#include "finance/remboursement_auto.h"
#include "app/data/cdm2_test_support.h"
#include "finance/clause_autre_selection.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/bank_settings.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "app/data/cdm.h"
#include "platform/data/sql_connection.h"
#include "individuals/selection/selection_individus.h"
#include "platform/data/field.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {

namespace R = Ecole::Remboursement;
namespace Ind = Ecole::Individu;
using namespace PositionRemboursement;

// Drives TRemboursementAuto without a dialog: the two window callbacks record what they receive,
// so a test can compare titles, messages and lines with the database.
class RemboursementTest : public Cdm2Test {
protected:
  void SetUp() override {
    Cdm2Test::SetUp();
    // The base SetUp may have stopped on a fatal failure, in which case the modules below have
    // nothing to work on.
    if (HasFatalFailure()) return;
    module();
    centraux = creerModulesCentraux();
    run = std::make_unique<TRemboursementAuto>(services());
  }
  void TearDown() override {
    // The run is destroyed while the database and modules it works with still exist.
    run.reset();
    Cdm2Test::TearDown();
  }
  ServicesRemboursement services() {
    ServicesRemboursement s;
    s.AfficherListe = [this](const QString& titre, const QString& message, const QStringList& lignes) {
      // Every call adds a title here, while lignesListe keeps the lines of the last call only.
      listes << titre + U(" | ") + message;
      lignesListe = lignes;
    };
    s.AfficherResultat = [this](const QStringList& lignes, const QString& caption, const QString& message) {
      resultats << caption + U(" | ") + message;
      lignesResultat = lignes;
    };
    return s;
  }
  // Builds the condition through the selection class itself rather than as handwritten SQL, so the
  // tests use the form the run receives in practice.
  static QString picked(const QList<int>& ids) {
    SelectionIndividus s;
    for (int id : ids) s.Individus.Items().Add(QString::number(id), QString::number(id));
    QString c;
    s.GetConditionListes(c);
    return c;
  }
  // By default all five wallets and both statuses are chosen, the guardian is paid and the run is
  // a simulation. Tests that write must set Simulation to false.
  static TChoixRemboursement choix(const QList<int>& ids, std::initializer_list<int> positions = {Forfait, Ticket, Produits, Cafeteria, Photocopie}) {
    TChoixRemboursement c;
    // An empty list gives no condition at all, which means everybody and not nobody.
    c.ConditionListes = ids.isEmpty() ? QString() : picked(ids);
    c.Eleve = c.Commensal = true;
    for (int p : positions) c.Services[std::size_t(p)] = true;
    return c;
  }
  // What a run could have touched, in one text. (The generators are no
  // table: a wallet made and rolled back still moved PORTE_MONNAIE's.)
  QString etat() {
    QStringList parts;
    // The sums catch an amount that changed while the number of rows stayed the same. coalesce is
    // needed because the sum of an empty table is null and would make the whole joined text null.
    for (const char* sql :
         {"select count(*) || '/' || coalesce(sum(MONTANT), 0) from FINANCES",
          "select count(*) || '/' || coalesce(sum(MONTANT), 0) from VENTILATION",
          "select count(*) || '/' || coalesce(sum(PAYE), 0) || '/' || coalesce(sum(SOLDECLOTURER), 0) from PORTE_MONNAIE",
          "select count(*) || '/' || coalesce(sum(PAYE), 0) from PM_FRAIS_DETAIL",
          "select count(*) from RESPONSABLE where TIRE_BENEFICIAIRE is null"})
      parts << scalar(QString::fromUtf8(sql)).toString();
    return parts.join(U(" ; "));
  }
  // Runs only the run's own query and keeps its order. The free clause is not part of it, so tests
  // that use one apply it separately.
  QList<int> selectionnes(const TChoixRemboursement& c) {
    TZylClientDataSet ds;
    BindToGlobalConnection(ds);
    ds.OpenSQL(run->RequeteComplete(c));
    QList<int> ids;
    for (ds.First(); !ds.Eof(); ds.Next()) ids << ds.Fields(0).AsInteger();
    return ids;
  }
  // Counts only refunds whose ID is above 13305, which leaves out earlier ones.
  int nouveauxFinances() { return scalar(U("select count(*) from FINANCES where TYPE_ENREG = 3 and ID > 13305")).toInt(); }

  std::unique_ptr<TRemboursementAuto> run;
  QStringList listes, resultats, lignesListe, lignesResultat;
};

// ---------------------------------------------------------------- selection

struct CasStatut {
  // One combination of boxes and clause with the two expected answers; nom becomes the suffix of
  // the test's name.
  const char* nom;
  bool eleve, commensal, autre;
  const char* clause;
  bool alice, fanny;  // a pupil and a commensal
};

class StatutTest : public RemboursementTest, public ::testing::WithParamInterface<CasStatut> {};

TEST_P(StatutTest, BothOrNeitherBoxSayNothingOfTheStatus) {
  const CasStatut& c = GetParam();
  // No one is picked, so only the status and the clause decide who is in.
  TChoixRemboursement x = choix({});
  x.Eleve = c.eleve;
  x.Commensal = c.commensal;
  x.AutreSelection = c.autre;
  x.ClauseAutreSelection = U(c.clause);
  QList<int> ids = selectionnes(x);
  if (c.autre) {
    // The clause restricts the run through its own read-only reading.
    const QSet<int> autre = IndividusClauseAutreSelection(x.ClauseAutreSelection, QString());
    // Keeps those found by both readings, which is how a clause narrows the selection without ever
    // widening it.
    ids.erase(std::remove_if(ids.begin(), ids.end(), [&](int id) { return !autre.contains(id); }), ids.end());
  }
  EXPECT_EQ(ids.contains(R::Alice), c.alice);
  EXPECT_EQ(ids.contains(R::Fanny), c.fanny);
  // With both boxes and no clause he is expected. In the case with neither box he passes the
  // status but is dropped by the clause, which names only 13900 and 13905.
  EXPECT_EQ(ids.contains(Ind::SimonCamille), c.fanny && !c.autre);  // a commensal outside the clause
}

// 13900 is Alice and 13905 is Fanny. "Both" and "NeitherWithClause" find the two of them, since
// equal boxes filter nothing; "EleveWithClause" loses Fanny through her status although the clause
// names her.
INSTANTIATE_TEST_SUITE_P(
    Statuts, StatutTest,
    ::testing::Values(CasStatut{"Eleve", true, false, false, "", true, false},
                      CasStatut{"Commensal", false, true, false, "", false, true},
                      CasStatut{"Both", true, true, false, "", true, true},
                      CasStatut{"NeitherWithClause", false, false, true, "INDIVIDU.ID in (13900, 13905)", true, true},
                      CasStatut{"EleveWithClause", true, false, true, "INDIVIDU.ID in (13900, 13905)", true, false}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(RemboursementTest, NeitherStatusNorClauseIsRefused) {
  TChoixRemboursement x = choix({R::Alice});
  // AutreSelection is still false, and that is what makes two empty boxes an error: with a clause
  // the same boxes are accepted. Picking Alice by name does not replace a status.
  x.Eleve = x.Commensal = false;
  try {
    run->Executer(x);
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("Choisir au moins un statut, Elève ou/et Commensal !"));
  }
}

TEST_F(RemboursementTest, ScholarshipHoldersAloneWithConditionsAndPicked) {
  TChoixRemboursement x = choix({});
  x.Boursiers = true;
  const QList<int> seuls = selectionnes(x);
  EXPECT_TRUE(seuls.contains(Ind::BernardEmma));
  EXPECT_TRUE(seuls.contains(Ind::MartinHugo));
  EXPECT_FALSE(seuls.contains(R::Alice));

  // With the lists and the status: the holders among them.
  SelectionIndividus s;
  // The lists must be loaded before a division can be checked. Everything is unchecked first so
  // that TERM C alone remains.
  s.Charger();
  s.Divisions.Items().UnCheckAll();
  s.Divisions.Items().CheckID(Ecole::Division::TermC);
  x.ConditionListes.clear();
  s.GetConditionListes(x.ConditionListes);
  // Leaves the pupil box alone, so the query now combines the division, the status and the
  // scholarship.
  x.Commensal = false;
  const QList<int> termC = selectionnes(x);
  EXPECT_TRUE(termC.contains(Ind::BernardEmma));
  EXPECT_FALSE(termC.contains(Ind::DupontNathan));  // TERM C, no scholarship
  EXPECT_FALSE(termC.contains(Ind::MartinHugo));    // a holder of another division

  // The picks replace the division condition, and Alice drops out because she holds no
  // scholarship.
  x.ConditionListes = picked({Ind::MartinHugo, R::Alice});
  EXPECT_EQ(selectionnes(x), QList<int>{Ind::MartinHugo});
}

TEST_F(RemboursementTest, PickedIndividualsAndDivisionsOrderedByName) {
  // Given as Helene, Alice, Bruno and returned as REMBA, REMBB, REMBH: the order is that of the
  // names, not of the picks.
  EXPECT_EQ(selectionnes(choix({R::Helene, R::Alice, R::Bruno})), (QList<int>{R::Alice, R::Bruno, R::Helene}));
  SelectionIndividus s;
  s.Charger();
  s.Divisions.Items().UnCheckAll();
  s.Divisions.Items().CheckID(Ecole::Division::SecondeA);
  TChoixRemboursement x = choix({});
  s.GetConditionListes(x.ConditionListes);
  const QList<int> ids = selectionnes(x);
  EXPECT_TRUE(ids.contains(Ind::MartinLea));
  EXPECT_FALSE(ids.contains(R::Alice));  // no division
  EXPECT_FALSE(ids.contains(Ind::DupontChloe));
}

// ---------------------------------------------------------------- free clause

TEST_F(RemboursementTest, FreeClauseSelectsTwoRefusesWritingAndBadSyntax) {
  // This clause names only columns of INDIVIDU, so the joins can stay empty. The next call passes
  // what follows "from INDIVIDU" in the run's query, because its clause uses the alias r.
  EXPECT_EQ(IndividusClauseAutreSelection(U("INDIVIDU.NOM in ('REMBA', 'REMBF')"), QString()),
            (QSet<int>{R::Alice, R::Fanny}));
  // The run's joins are there for the clause to name.
  EXPECT_EQ(IndividusClauseAutreSelection(U("r.RESPONSABLE = 'REMBOURSE Especes'"),
                                          TRemboursementAuto::RequeteIndividus(false).section(U("from INDIVIDU"), 1)),
            QSet<int>{R::Fanny});

  // A procedure that can be selected from but inserts a town first, so a clause that looks like a
  // plain read would write. It returns 13900, an existing pupil, and would therefore select
  // someone if it were allowed to run.
  exec(U("create procedure TEST_ECRIT returns (ID integer) as begin "
         "insert into VILLE (ID, DESIGNATION) values (13999, 'ECRITE'); ID = 13900; suspend; end"));
  const QString avant = etat();
  // VILLE is not covered by etat(), so its rows are counted separately.
  const int villes = scalar(U("select count(*) from VILLE")).toInt();
  // The first clause is valid SQL that writes, the second cannot be parsed; both must end in the
  // same kind of error.
  for (const QString& clause : {U("INDIVIDU.ID in (select ID from TEST_ECRIT)"), U("INDIVIDU.NOM = = 'X'")}) {
    TChoixRemboursement x = choix({});
    x.Eleve = x.Commensal = false;
    x.AutreSelection = true;
    x.ClauseAutreSelection = clause;
    // A real run is asked for and no answer is queued, because the clause has to be refused before
    // the first question.
    x.Simulation = false;
    try {
      run->Executer(x);
      ADD_FAILURE() << "accepted: " << clause.toStdString();
    } catch (const Error& e) {
      EXPECT_TRUE(e.message().startsWith(U("Clause « Autre sélection » invalide : "))) << e.message().toStdString();
      // The fixed beginning is 38 characters long, so more than 40 means that some detail follows
      // it.
      EXPECT_GT(e.message().size(), 40);  // the server's text follows
    }
    EXPECT_EQ(scalar(U("select count(*) from VILLE")).toInt(), villes);
    EXPECT_EQ(etat(), avant);
    EXPECT_TRUE(prompts.shown.isEmpty());  // nothing ran, nothing asked
    EXPECT_TRUE(prompts.progressLog.isEmpty());
  }
}

// ---------------------------------------------------------------- anomalies

struct CasAnomalies {
  // The bank format and the exact lines expected from it, in the order of the names.
  const char* nom;
  bool iban;
  QStringList lignes;
};

class AnomaliesTest : public RemboursementTest, public ::testing::WithParamInterface<CasAnomalies> {};

TEST_P(AnomaliesTest, OneLinePerAnomalyOnlyForThoseWithSomethingToRefund) {
  // The setting lasts as long as this object, so each case checks the same people under its own
  // account format.
  ScopedBankSettings banque(GetParam().iban);
  // CHLOE lacks an account too but has nothing to refund; IGOR is in debt.
  const TChoixRemboursement x =
      choix({R::Alice, R::Bruno, R::Chloe, R::Denis, R::Emile, R::Gaston, R::Helene, R::Igor});
  // A simulation ends after the list: the anomalies are shown, but no question follows.
  EXPECT_EQ(run->Executer(x), TRemboursementAuto::Issue::Simulation);
  EXPECT_EQ(run->Anomalies, GetParam().lignes);
  EXPECT_EQ(lignesListe, GetParam().lignes);
  // The message counts lines, not people: the IBAN case has 8 lines for 5 individuals and the RIB
  // case 10 lines for 5.
  EXPECT_EQ(listes, QStringList{U("Liste des anomalies | Il y a %1 anomalies.").arg(GetParam().lignes.size())});
}

// Hélène, who has a RIB, appears only in the IBAN case, and Alice, who has an IBAN, only in the
// RIB case. Denis and Emile give the same line in both, since a missing mode or guardian does not
// depend on the account format.
INSTANTIATE_TEST_SUITE_P(
    Banque, AnomaliesTest,
    ::testing::Values(
        CasAnomalies{"Iban", true,
                     {U(" 13901 REMBB Bruno               :RIB_IBAN_Manquant"),
                      U(" 13901 REMBB Bruno               :BIC_manquant"),
                      U(" 13903 REMBD Denis               :Mode_Manquant"),
                      U(" 13904 REMBE Emile               :Responsable_Beneficiaire_Manquant"),
                      U(" 13906 REMBG Gaston              :RIB_IBAN_Incorrect"),
                      U(" 13906 REMBG Gaston              :BIC_Incorrect"),
                      U(" 13907 REMBH Hélène              :RIB_IBAN_Incorrect"),
                      U(" 13907 REMBH Hélène              :BIC_manquant")}},
        // In RIB mode the IBAN holder lacks the domiciliation and organisation.
        CasAnomalies{"Rib", false,
                     {U(" 13900 REMBA Alice               :Domiciliation_Manquant"),
                      U(" 13900 REMBA Alice               :Organisme_Manquant"),
                      U(" 13901 REMBB Bruno               :RIB_IBAN_Manquant"),
                      U(" 13901 REMBB Bruno               :Domiciliation_Manquant"),
                      U(" 13901 REMBB Bruno               :Organisme_Manquant"),
                      U(" 13903 REMBD Denis               :Mode_Manquant"),
                      U(" 13904 REMBE Emile               :Responsable_Beneficiaire_Manquant"),
                      U(" 13906 REMBG Gaston              :RIB_IBAN_Incorrect"),
                      U(" 13906 REMBG Gaston              :Domiciliation_Manquant"),
                      U(" 13906 REMBG Gaston              :Organisme_Manquant")}}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(RemboursementTest, DefinedModeChecksNobodyAndNothingToRefundIsNoAnomaly) {
  ScopedBankSettings banque(true);
  TChoixRemboursement x = choix({R::Bruno, R::Emile});
  // Paid to their guardians, Bruno and Emile would both be listed. With a mode chosen for the run
  // no payee is needed, so the check is left out.
  x.Mode = Ecole::Mode::Cheque;
  EXPECT_EQ(run->Executer(x), TRemboursementAuto::Issue::Simulation);
  EXPECT_TRUE(run->Anomalies.isEmpty());
  EXPECT_EQ(prompts.texts(), QStringList{U("Aucune anomalie détectée")});

  // The recorded prompts add up over runs, so they are cleared to compare the second one alone.
  prompts.shown.clear();
  // A new choice also puts Mode back to -1, so the payee check applies again and the empty list
  // comes from there being nothing to refund.
  x = choix({R::Chloe, R::Igor});  // no account, no wallet; a debt
  EXPECT_EQ(run->Executer(x), TRemboursementAuto::Issue::Simulation);
  EXPECT_EQ(prompts.texts(), QStringList{U("Aucune anomalie détectée")});
}

TEST_F(RemboursementTest, NoToProcessingWithoutAnomaliesWritesNothing) {
  ScopedBankSettings banque(true);
  const QString avant = etat();
  TChoixRemboursement x = choix({R::Alice, R::Bruno});
  x.Simulation = false;
  // After an anomaly list this is the only question asked; a "no" ends the run before anything is
  // prepared.
  prompts.answers.push_back(MsgButton::Non);
  EXPECT_EQ(run->Executer(x), TRemboursementAuto::Issue::Annule);
  EXPECT_EQ(prompts.questions(), QStringList{U("Traitement des fiches sans anomalie ?")});
  // Both lines are Bruno's, the missing account and the missing BIC.
  EXPECT_EQ(lignesListe.size(), 2);
  EXPECT_EQ(etat(), avant);
}

// ---------------------------------------------------------------- refunds written

TEST_F(RemboursementTest, FlatRateInCreditTicketAtZeroOneMovementOneLine) {
  ScopedBankSettings banque(true);
  // Only two wallets are offered: the flat rate holds 12.50 and the ticket is at zero.
  TChoixRemboursement x = choix({R::Alice}, {Forfait, Ticket});
  x.Simulation = false;
  prompts.answers.push_back(MsgButton::Oui);
  EXPECT_EQ(run->Executer(x), TRemboursementAuto::Issue::Termine);
  // Without anomalies the run asks for confirmation with this text, instead of asking about the
  // records that have none.
  EXPECT_EQ(prompts.questions(),
            QStringList{U("Confirmer la génération de remboursements automatiques pour les fiches concernées ?  ")});
  EXPECT_EQ(resultats, QStringList{U("Résultat | 1 remboursement a été généré ")});
  EXPECT_EQ(lignesResultat, QStringList{U("REMBA Alice: montant = ") + MontantToStr(Money::fromScaled(1250, 2))});

  TZylClientDataSet f;
  BindToGlobalConnection(f);
  // One movement is expected for the individual, whatever the number of wallets refunded.
  f.OpenSQL(U("select * from FINANCES where INDIVIDU = 13900 and TYPE_ENREG = 3"));
  ASSERT_EQ(f.RecordCount(), 1);
  auto champ = [&](const char* n) { return f.FieldByName(QString::fromLatin1(n)).AsString(); };
  EXPECT_EQ(f.FieldByName(U("MONTANT")).AsMoney(), Money::fromScaled(1250, 2));
  EXPECT_EQ(champ("TYPE_ENREG"), U("3"));
  EXPECT_EQ(champ("RECU"), U("0"));
  EXPECT_EQ(champ("NOM_PRENOM"), U("REMBA Alice"));
  EXPECT_EQ(champ("BADGE"), U("13900"));
  EXPECT_EQ(champ("MODE"), U("4"));
  EXPECT_EQ(champ("TIRE"), U("REMBOURSE Iban"));
  EXPECT_EQ(champ("RIB"), U("FR7630006000011234567890189"));
  EXPECT_EQ(champ("REFERENCE"), U("FR7630006000011234567890189"));  // no reason: the account
  EXPECT_EQ(champ("BIC"), U("AGRIFRPP"));
  EXPECT_TRUE(f.FieldByName(U("COMPENSATION")).IsNull());
  EXPECT_EQ(champ("USER_LOGIN"), TCDM2::GetLoginUtilisateur());
  // Tested as well because two empty logins would satisfy the comparison above.
  EXPECT_FALSE(champ("USER_LOGIN").isEmpty());
  // The choice carries no date, so the movement takes the day of the run.
  EXPECT_EQ(f.FieldByName(U("DATE_ENCAISSEMENT")).AsDateTime(), DateTime::today());

  TZylClientDataSet v;
  BindToGlobalConnection(v);
  // A line points to its movement through ENCAISSEMENT.
  v.OpenSQL(U("select * from VENTILATION where ENCAISSEMENT = ") + champ("ID"));
  // The ticket wallet was chosen too, but a zero balance gives no line.
  ASSERT_EQ(v.RecordCount(), 1);
  EXPECT_EQ(v.FieldByName(U("PORTE_MONNAIE")).AsInteger(), R::ForfaitAlice);
  EXPECT_EQ(v.FieldByName(U("MONTANT")).AsMoney(), Money::fromScaled(1250, 2));
  EXPECT_EQ(v.FieldByName(U("PRELEVEMENT")).AsInteger(), 1);
  EXPECT_EQ(v.FieldByName(U("VENTIL_ON")).AsInteger(), 0);
  EXPECT_EQ(v.FieldByName(U("SERVICE_VENTILE")).AsString(), cdm()->GetLibellePorteMonnaie(1, 1, 2, 2024));
  // This column is filled for the products wallet, as the test of Fanny shows, and stays null for
  // a flat rate.
  EXPECT_TRUE(v.FieldByName(U("PM_FRAIS_DETAIL")).IsNull());
  // The guardians' payee names are filled by the real run only.
  EXPECT_EQ(scalar(U("select TIRE_BENEFICIAIRE from RESPONSABLE where ID = ?"), {R::ResponsableIban}).toString(),
            U("REMBOURSE Iban"));
}

TEST_F(RemboursementTest, CafeteriaClosedBalanceAndProductsOnTheUnassignedLineWithAReason) {
  // Fanny is a commensal paid in cash, so no account or bank format plays a part here.
  TChoixRemboursement x = choix({R::Fanny}, {Produits, Cafeteria});
  x.Simulation = false;
  // The outer blanks are removed first and the text is then cut to 34 characters. Cutting first
  // would lose two characters of the reason to the leading blanks.
  x.Motif = U("  Départ en cours d'année, solde de tout compte  ");
  prompts.answers.push_back(MsgButton::Oui);
  EXPECT_EQ(run->Executer(x), TRemboursementAuto::Issue::Termine);
  // 14.00 is 4.00 from the cafeteria and 10.00 from the products, in one movement with two lines.
  EXPECT_EQ(lignesResultat, QStringList{U("REMBF Fanny: montant = ") + MontantToStr(Money::fromScaled(1400, 2))});
  TZylClientDataSet f;
  BindToGlobalConnection(f);
  f.OpenSQL(U("select * from FINANCES where INDIVIDU = 13905 and TYPE_ENREG = 3"));
  ASSERT_EQ(f.RecordCount(), 1);
  // The 34th character is the blank after "de", so a cut reason can end with a space.
  EXPECT_EQ(f.FieldByName(U("REFERENCE")).AsString(), U("Départ en cours d'année, solde de "));  // 34 characters
  EXPECT_EQ(f.FieldByName(U("TIRE")).AsString(), U("TUTEUR ESPECES"));
  EXPECT_EQ(f.FieldByName(U("MODE")).AsInteger(), 2);
  EXPECT_TRUE(f.FieldByName(U("RIB")).IsNull());
  TZylClientDataSet v;
  BindToGlobalConnection(v);
  // The left join keeps the cafeteria line, which has no detail row. The sort on the wallet fixes
  // which line is read first.
  v.OpenSQL(U("select v.PORTE_MONNAIE, v.MONTANT, d.FRAIS_LIEN, v.PM_FRAIS_DETAIL from VENTILATION v left join "
              "PM_FRAIS_DETAIL d on d.ID = v.PM_FRAIS_DETAIL where v.ENCAISSEMENT = ") +
            f.FieldByName(U("ID")).AsString() + U(" order by v.PORTE_MONNAIE"));
  ASSERT_EQ(v.RecordCount(), 2);
  EXPECT_EQ(v.Fields(0).AsInteger(), R::CafeteriaFanny);
  EXPECT_EQ(v.Fields(1).AsMoney(), Money::fromScaled(400, 2));
  EXPECT_TRUE(v.Fields(3).IsNull());
  v.Next();
  EXPECT_EQ(v.Fields(0).AsInteger(), R::ProduitsFanny);
  EXPECT_EQ(v.Fields(1).AsMoney(), Money::fromScaled(1000, 2));
  // Together with the next check this tells a detail row without a product from no detail row at
  // all, since the left join gives a null FRAIS_LIEN in both cases.
  EXPECT_FALSE(v.Fields(3).IsNull());
  EXPECT_TRUE(v.Fields(2).IsNull());  // the line given to no product
  // The triggers moved the cafeteria's closed balance to nothing.
  EXPECT_EQ(scalar(U("select SOLDECLOTURER from PORTE_MONNAIE where ID = ?"), {R::CafeteriaFanny}).value<Money>(), Money());
}

TEST_F(RemboursementTest, DefinedModeRefundsWithoutCheckOrAccount) {
  ScopedBankSettings banque(true);
  TChoixRemboursement x = choix({R::Bruno, R::Emile});
  // Bruno's guardian has no account and Emile has no guardian entitled to the payment, yet both
  // are refunded.
  x.Mode = Ecole::Mode::Cheque;
  x.Simulation = false;
  prompts.answers.push_back(MsgButton::Oui);
  EXPECT_EQ(run->Executer(x), TRemboursementAuto::Issue::Termine);
  EXPECT_EQ(resultats, QStringList{U("Résultat | 2 remboursements ont été générés ")});
  // TIRE and RIB stay null because a chosen mode takes nothing from the guardian; only the mode
  // itself, 1 for the cheque, is stored.
  EXPECT_EQ(scalar(U("select count(*) from FINANCES where INDIVIDU in (13901, 13904) and MODE = 1 and TIRE is null and "
                     "RIB is null and TYPE_ENREG = 3")).toInt(), 2);
}

// ---------------------------------------------------------------- nothing written

struct CasSansEcriture {
  // A way through the run that must end without a trace; mode is -1 for the guardian or the ID of
  // a chosen mode.
  const char* nom;
  bool simulation;
  int mode;
};

class SansEcritureTest : public RemboursementTest, public ::testing::WithParamInterface<CasSansEcriture> {};

TEST_P(SansEcritureTest, SimulationAndAnomalyPhaseLeaveEveryTableAsItWas) {
  ScopedBankSettings banque(true);
  // Chloé, Emile and Fanny have wallets missing: the balance computation makes them.
  const QList<int> tous{R::Alice, R::Bruno, R::Chloe, R::Denis, R::Emile, R::Fanny, R::Gaston, R::Helene, R::Igor};
  // Taken before the run, which creates the missing wallets while it computes balances; the
  // comparison below shows that they were rolled back.
  const QString avant = etat();
  TChoixRemboursement x = choix(tous);
  x.Simulation = GetParam().simulation;
  x.Mode = GetParam().mode;
  // Only the real run asks a question. An answer queued for a simulation would stay unused.
  if (!x.Simulation) prompts.answers.push_back(MsgButton::Non);
  run->Executer(x);
  EXPECT_EQ(etat(), avant);
  // Equal totals would not reveal a transaction left open, so this is checked separately.
  EXPECT_FALSE(GlobalSQLConnection()->InTransaction());
}

// The first two cases stop as simulations, with and without a payee check. The third is a real run
// that stops at the question after the anomaly list.
INSTANTIATE_TEST_SUITE_P(Phases, SansEcritureTest,
                         ::testing::Values(CasSansEcriture{"SimulationGuardian", true, -1},
                                           CasSansEcriture{"SimulationDefinedMode", true, 1},
                                           CasSansEcriture{"AnomaliesThenNo", false, -1}),
                         [](const auto& info) { return std::string(info.param.nom); });

// ---------------------------------------------------------------- one transaction

TEST_F(RemboursementTest, ARefusedThirdLineWritesNothingAndTheNextRunOnlyItsOwn) {
  // Holds the number of lines inserted, which the trigger raises by one each time.
  exec(U("create table TEST_COMPTE (N integer)"));
  exec(U("insert into TEST_COMPTE values (0)"));
  exec(U("create exception E_TEST_REFUS 'troisième ligne refusée'"));
  // The first two lines are accepted and the third is refused, so the failure comes when there is
  // already something to undo.
  exec(U("create trigger TEST_TROISIEME for VENTILATION active before insert position 0 as begin "
         "update TEST_COMPTE set N = N + 1; "
         "if ((select N from TEST_COMPTE) = 3) then exception E_TEST_REFUS; end"));
  const QString avant = etat();
  TChoixRemboursement x = choix({R::Alice, R::Bruno, R::Gaston, R::Helene});
  // A chosen mode leaves out the payee check, so Bruno, Gaston and Helene are refunded too and
  // there are enough lines to reach the third.
  x.Mode = Ecole::Mode::Especes;
  x.Simulation = false;
  prompts.answers.push_back(MsgButton::Oui);
  try {
    run->Executer(x);
    FAIL();
  } catch (const Error& e) {
    // This message belongs to a refused line; a refused movement has its own, checked in the next
    // test.
    EXPECT_EQ(e.message(), U("Impossible d'enregistrer les remboursements "));
  }
  // The two accepted lines, their movements and any wallets created on the way must all have gone
  // with the rollback.
  EXPECT_EQ(etat(), avant);
  EXPECT_FALSE(GlobalSQLConnection()->InTransaction());
  // The progress display was closed although the run ended with an error.
  EXPECT_EQ(prompts.progressDepth, 0);

  exec(U("alter trigger TEST_TROISIEME inactive"));
  // The same run object is used again for Gaston alone. A movement kept from the failed run would
  // be written now and make the counts below exceed one.
  x = choix({R::Gaston});
  x.Mode = Ecole::Mode::Especes;
  x.Simulation = false;
  prompts.answers.push_back(MsgButton::Oui);
  EXPECT_EQ(run->Executer(x), TRemboursementAuto::Issue::Termine);
  EXPECT_EQ(nouveauxFinances(), 1);
  EXPECT_EQ(scalar(U("select count(*) from VENTILATION v join FINANCES f on f.ID = v.ENCAISSEMENT "
                     "where f.TYPE_ENREG = 3 and f.ID > 13305")).toInt(), 1);
  // Checks who was refunded, since a count of one could also be someone left over from the failed
  // run.
  EXPECT_EQ(scalar(U("select INDIVIDU from FINANCES where TYPE_ENREG = 3 and ID > 13305")).toInt(), R::Gaston);
}

TEST_F(RemboursementTest, ARefusedMovementWritesNothing) {
  exec(U("create exception E_TEST_REFUS 'mouvement refusé'"));
  // Refuses only 13906, who is Gaston. Alice's refund is acceptable by itself and still must not
  // remain, because the run is stored as a whole.
  exec(U("create trigger TEST_FINANCES for FINANCES active before insert position 0 as begin "
         "if (new.INDIVIDU = 13906) then exception E_TEST_REFUS; end"));
  const QString avant = etat();
  TChoixRemboursement x = choix({R::Alice, R::Gaston});
  x.Mode = Ecole::Mode::Especes;
  x.Simulation = false;
  prompts.answers.push_back(MsgButton::Oui);
  try {
    run->Executer(x);
    FAIL();
  } catch (const Error& e) {
    // The text differs from the one for a refused line, so the message tells which of the two
    // inserts failed.
    EXPECT_EQ(e.message(), U("Impossible d'enregistrer les prélèvements "));
  }
  EXPECT_EQ(etat(), avant);
}

// ---------------------------------------------------------------- a second run

TEST_F(RemboursementTest, ASecondRunRefundsNothingAgain) {
  ScopedBankSettings banque(true);
  TChoixRemboursement x = choix({R::Alice, R::Emile, R::Fanny, R::Gaston, R::Helene});
  // Paying in cash avoids the payee check, which would stop Emile, Gaston and Hélène.
  x.Mode = Ecole::Mode::Especes;
  x.Simulation = false;
  prompts.answers.push_back(MsgButton::Oui);
  EXPECT_EQ(run->Executer(x), TRemboursementAuto::Issue::Termine);
  // Each of the five gets one movement, however many wallets were in credit.
  EXPECT_EQ(nouveauxFinances(), 5);
  // The reference for the second run is the state after the first, because the refunds have
  // brought the balances down to zero.
  const QString apres = etat();

  prompts.shown.clear();
  // The second run still asks for confirmation: it finds that nothing is in credit only while
  // handling the individuals.
  prompts.answers.push_back(MsgButton::Oui);
  resultats.clear();
  // Aucun differs from Termine so that the dialog stays open when nothing was written.
  EXPECT_EQ(run->Executer(x), TRemboursementAuto::Issue::Aucun);
  EXPECT_EQ(prompts.texts().last(), U("Aucun individu n'a fait l'objet d'un remboursement "));
  EXPECT_TRUE(resultats.isEmpty());
  EXPECT_EQ(etat(), apres);
}

// ---------------------------------------------------------------- progress

TEST_F(RemboursementTest, OneStepPerIndividualInEachPhase) {
  ScopedBankSettings banque(true);
  // One pupil without anomalies, two with something wrong and one with nothing to refund, so the
  // two phases have different lengths.
  TChoixRemboursement x = choix({R::Alice, R::Bruno, R::Chloe, R::Helene});
  x.Simulation = false;
  prompts.answers.push_back(MsgButton::Oui);
  run->Executer(x);
  // The trailing blank is part of the text and has to match in every logged step.
  const QString verif = U("Vérification des anomalies ");
  const QString traitement = U("Traitements des individus sans anomalies");
  // The check runs from 0 to 4, one step for each person selected. The treatment runs from 0 to 1,
  // as its range is set after the others have been removed.
  EXPECT_EQ(prompts.progressLog,
            (QStringList{U("begin:Remboursements:") + verif + U(":0-4"), U("step:1:") + verif, U("step:2:") + verif,
                         U("step:3:") + verif, U("step:4:") + verif, U("end"),
                         // Bruno, Chloé (no account, nothing to refund) and Hélène (a RIB) are left out.
                         U("begin:Remboursements:") + traitement + U(":0-1"), U("step:1:") + traitement, U("end")}));
}

TEST_F(RemboursementTest, AnIndividualGoneIsAPayeeError) {
  // An empty context is enough: with a null reading the payee is selected alone, and loading him
  // needs neither the balances nor the list of movements.
  TContexteRemboursement contexte;
  TRemboursementIndiv r(contexte, nullptr);
  try {
    // No individual has this ID, so the select returns no row and the error is raised.
    r.ChargerBeneficiaire(99999);
    FAIL();
  } catch (const EPaiementBourse& e) {
    EXPECT_EQ(e.message(), U("Individu_Manquant"));
  }
  // The same object is used after the error, which shows that a failed load does not prevent the
  // next one.
  r.ChargerBeneficiaire(R::Helene);
  EXPECT_EQ(r.Info.NomResponsable, U("REMBOURSE Rib"));
  EXPECT_EQ(r.Info.DesignationDomiciliation, U("LYON"));
  EXPECT_EQ(r.Info.DesignationOrganisme, U("CREDIT AGRICOLE"));
  EXPECT_EQ(r.Info.TypeRegt, 0);
}

}  // namespace
