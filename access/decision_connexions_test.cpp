// Every dataset a decision reads through is on the one connection whose
// transaction the decision runs in: its work datasets and the balances
// engine's two modules. One elsewhere is a system error naming it, never a
// decision read half outside its transaction.
#include "access/decision_test_support.h"
#include "aids/bourse_dm.h"
#include "aids/quotient_familial_params.h"
#include "finance/calcul_soldes.h"
#include "finance/cdm_monnaie.h"
#include "platform/data/write_guard.h"
#include "platform/db/statement.h"
#include "platform/db/statement_timing.h"
#include "platform/testing/school_db.h"
#include "platform/db/transaction.h"
#include "platform/testing/qt_printers.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <vector>

namespace {

// What sits on the second connection.
enum class Ailleurs { Rien, Aux, Monnaie, Bourse, Decision };

struct Cas {
  const char* nom;
  Ailleurs ailleurs;
  bool moteurSoldes;  // a balances engine is bound
  bool modulesLies;   // with modules of the caller's (else the engine makes its own)
  int code;
  const char* message;  // nullptr: the decision's own message
};
void PrintTo(const Cas& c, std::ostream* os) { *os << c.nom; }

const char* const Suite = " n'est pas sur la connexion du jeu de données de la décision";

class ConnexionDecisionTest : public DecisionTest, public ::testing::WithParamInterface<Cas> {
protected:
  void SetUp() override {
    DecisionTest::SetUp();
    // The lunches are paid: the money check passes wherever it reads.
    semer({RepasPayes});
    seconde = attachAgain();
    autre.UseAttachment(seconde.get());
    TQuotientfamilialParams::Liberer();
  }
  void TearDown() override {
    calcul.reset();
    bourse.reset();
    monnaie.reset();
    TQuotientfamilialParams::Liberer();
    autre.Close();
    DecisionTest::TearDown();
  }
  SqlConnection autre;
  std::unique_ptr<Attachment> seconde;
  std::unique_ptr<TCDMMonnaie> monnaie;
  std::unique_ptr<TBourseDM> bourse;
  std::unique_ptr<TCalculSoldes> calcul;
};

TEST_P(ConnexionDecisionTest, EveryDatasetOnTheDecisionsConnection) {
  const Cas& c = GetParam();
  TAllowAcces& a = moteur();
  SqlConnection* decision = &sql;
  if (c.ailleurs == Ailleurs::Decision) {
    // The decision runs on a connection that is not the program's.
    for (TZylClientDataSet* ds : {&q, &aux, &passages}) ds->SetConnection(&autre);
    decision = &autre;
  }
  if (c.ailleurs == Ailleurs::Aux) aux.SetConnection(&autre);
  if (c.moteurSoldes) {
    calcul = std::make_unique<TCalculSoldes>();
    if (c.modulesLies) {
      monnaie = std::make_unique<TCDMMonnaie>(nullptr, c.ailleurs == Ailleurs::Monnaie ? &autre : decision, nullptr,
                                              false);
      bourse = std::make_unique<TBourseDM>(nullptr, c.ailleurs == Ailleurs::Bourse ? &autre : decision, false);
      calcul->SetCDMMonnaie(monnaie.get());
      calcul->SetBourseDM(bourse.get());
    }
    a.SetCalculSoldes(calcul.get());
  }
  // DUPONT Chloé's ticket lunch: authorised when nothing is elsewhere.
  a.Badge->Numero = 1150;
  a.SetLecteur(1);
  a.SetDateHeure(Fevrier(3, 12, 0));
  a.Decider();
  EXPECT_EQ(int(a.CodeRefus), c.code) << a.Message.toStdString();
  EXPECT_EQ(a.Autorise, c.code == 0);
  if (c.message) {
    EXPECT_EQ(a.Message, U(" Erreur système:") + U(c.message) + U(Suite));
  }
  EXPECT_FALSE(sql.InTransaction());
  EXPECT_FALSE(autre.InTransaction());
}

INSTANTIATE_TEST_SUITE_P(
    Ecole, ConnexionDecisionTest,
    ::testing::Values(
        Cas{"without_balances_engine", Ailleurs::Rien, false, false, 0, nullptr},
        Cas{"engine_with_modules_on_it", Ailleurs::Rien, true, true, 0, nullptr},
        Cas{"engine_making_its_modules_on_it", Ailleurs::Rien, true, false, 0, nullptr},
        Cas{"engine_on_another_connection_than_a_decision_elsewhere", Ailleurs::Decision, true, true, 0, nullptr},
        Cas{"aux_elsewhere", Ailleurs::Aux, false, false, 37, "DataSetAux"},
        Cas{"wallet_module_elsewhere", Ailleurs::Monnaie, true, true, 37, "CalculSoldes (CDMMonnaie.SelectCDS)"},
        Cas{"scholarship_module_elsewhere", Ailleurs::Bourse, true, true, 37, "CalculSoldes (BourseDM.ExecuteCDS)"},
        // The engine's own modules go to the program's connection, not the decision's.
        Cas{"engine_modules_on_the_programs_connection", Ailleurs::Decision, true, false, 37,
            "CalculSoldes (CDMMonnaie.SelectCDS)"}),
    [](const ::testing::TestParamInfo<Cas>& i) { return std::string(i.param.nom); });

TEST_F(ConnexionDecisionTest, WalletRowDatasetMovedElsewhereIsNamed) {
  // One row dataset rebound after the module was made is caught too.
  monnaie = std::make_unique<TCDMMonnaie>(nullptr, &sql, nullptr, false);
  bourse = std::make_unique<TBourseDM>(nullptr, &sql, false);
  monnaie->PassageCDS.SetConnection(&autre);
  calcul = std::make_unique<TCalculSoldes>();
  calcul->SetCDMMonnaie(monnaie.get());
  calcul->SetBourseDM(bourse.get());
  TAllowAcces& a = moteur();
  a.SetCalculSoldes(calcul.get());
  a.Badge->Numero = 1150;
  a.SetLecteur(1);
  a.SetDateHeure(Fevrier(3, 12, 0));
  a.Decider();
  EXPECT_EQ(int(a.CodeRefus), 37);
  EXPECT_EQ(a.Message, U(" Erreur système:CalculSoldes (CDMMonnaie.PassageCDS)") + U(Suite));
}

// What the decision keeps between passages (readers, rules and their hours,
// tariffs) is read again when another workstation changes it: the very next
// passage here sees a tariff, a slot and a reader changed there.
class CacheDecisionTest : public DecisionTest {
protected:
  int decider(DateTime moment, Money* prix = nullptr, int* tarif = nullptr, int lecteur = 1) {
    TAllowAcces& a = moteur();
    a.Badge->Numero = 1150;
    a.SetLecteur(lecteur);
    a.SetDateHeure(moment);
    a.Decider();
    if (prix) *prix = a.Tarif ? a.Tarif->Tarif : Money();
    if (tarif) *tarif = a.Tarif ? a.Tarif->ID : 0;
    return int(a.CodeRefus);
  }
  // A statement of the other workstation, committed there.
  void ailleurs(const QString& sql, const QVariantList& valeurs = {}) {
    Transaction tr(*seconde);
    executeSql(tr, sql, valeurs);
    tr.commit();
  }
  void TearDown() override {
    SetStatementTimer(nullptr);
    calcul.reset();
    bourse.reset();
    monnaie.reset();
    DecisionTest::TearDown();
  }
  // From now on, the runs of the statements whose text holds all the
  // words of one of `motifs` are counted (lus(i) for the i-th).
  static std::vector<std::pair<QStringList, int>>& comptes() {
    static std::vector<std::pair<QStringList, int>> c;
    return c;
  }
  void compter(const std::vector<QStringList>& motifs) {
    comptes().clear();
    for (const QStringList& m : motifs) comptes().emplace_back(m, 0);
    SetStatementTimer([](const QString& sql, qint64) {
      for (auto& [mots, n] : comptes())
        if (std::all_of(mots.begin(), mots.end(), [&](const QString& mot) { return sql.contains(mot); })) ++n;
    });
  }
  static int lus(int i) { return comptes()[std::size_t(i)].second; }
  // A lunch at reader 1 decided by the balances engine a reader keeps from
  // one passage to the next (made at the first).
  TAllowAcces& passage(int badge, DateTime moment) {
    if (!calcul) {
      monnaie = std::make_unique<TCDMMonnaie>(nullptr, &sql, nullptr, false);
      bourse = std::make_unique<TBourseDM>(nullptr, &sql, false);
      calcul = std::make_unique<TCalculSoldes>();
      calcul->SetCDMMonnaie(monnaie.get());
      calcul->SetBourseDM(bourse.get());
    }
    TAllowAcces& a = moteur();
    a.SetCalculSoldes(calcul.get());
    a.Badge->Numero = badge;
    a.SetLecteur(1);
    a.SetDateHeure(moment);
    a.Decider();
    EXPECT_EQ(int(a.CodeRefus), 0) << a.Message.toStdString();
    return a;
  }
  std::unique_ptr<Attachment> seconde;
  std::unique_ptr<TCDMMonnaie> monnaie;
  std::unique_ptr<TBourseDM> bourse;
  std::unique_ptr<TCalculSoldes> calcul;
};

TEST_F(CacheDecisionTest, AChangeOnAnotherWorkstationAppliesToTheNextPassage) {
  semer({RepasPayes});
  seconde = attachAgain();
  Money prix, apres;
  int tarif = 0;
  const std::uint64_t debut = db->statementCount();
  ASSERT_EQ(decider(Fevrier(3, 12, 0), &prix, &tarif), 0);
  const std::uint64_t premier = db->statementCount() - debut;
  ASSERT_NE(tarif, 0);
  // Read from what the first passage kept.
  const std::uint64_t avant = db->statementCount();
  ASSERT_EQ(decider(Fevrier(3, 12, 5), &apres), 0);
  const std::uint64_t garde = db->statementCount() - avant;
  EXPECT_EQ(apres, prix);

  // The price of the tariff, on the other workstation.
  ailleurs(U("update TARIF set TARIF1 = TARIF1 + 1, TARIF2 = TARIF2 + 1, TARIF3 = TARIF3 + 1 where ID = ?"), {tarif});
  ASSERT_EQ(decider(Fevrier(3, 12, 10), &apres), 0);
  EXPECT_EQ(apres, prix + Money::fromInt(1));

  // A rule of his own there, exclusive and for Tuesdays only: refused on the
  // Monday here, for the day; let through again when it is gone.
  ailleurs(U("insert into ACCES (ID, TYPE_ACCES, PRESTATION, REGROUPEMENT, VALEUR, LUNDI, MARDI, MERCREDI, JEUDI,"
             " VENDREDI, SAMEDI, DIMANCHE, DEBUT, FIN) values (12450, 3, 1, 5, ?, 0, 1, 0, 0, 0, 0, 0,"
             " '1899-12-30 00:00:00', '1899-12-30 00:00:00')"),
           {Ecole::Recherche::VidalTom});
  EXPECT_EQ(decider(Fevrier(3, 12, 11)), int(CR_MauvaisJour));
  ailleurs(U("delete from ACCES where ID = 12450"));
  EXPECT_EQ(decider(Fevrier(3, 12, 12)), 0);

  // The lunch's slot closed at 12:00 there: refused at the wrong hour here.
  ailleurs(U("update HEURE_ACCES set HEURE_FIN = '1899-12-30 12:00:00' where HEURE_FIN > '1899-12-30 12:15:00'"
             " and ACCES in (select ID from ACCES where REGROUPEMENT = 1 and PRESTATION = 1)"));
  EXPECT_EQ(decider(Fevrier(3, 12, 15)), int(CR_MauvaiseHeure));

  // The reader given to the common room there: no lunch at it here.
  ailleurs(U("update HEURE_ACCES set HEURE_FIN = '1899-12-30 14:00:00' where HEURE_FIN = '1899-12-30 12:00:00'"));
  EXPECT_EQ(decider(Fevrier(3, 12, 20)), 0);
  ailleurs(U("update LECTEUR set SERVICE = 9 where ID = 1"));
  EXPECT_NE(decider(Fevrier(3, 12, 25)), 0);

  // Kept, the rows cost the next passage fewer statements than the first.
  EXPECT_LT(garde, premier);
}

// A reader keeps one balances engine from passage to passage: the wallets'
// tariffs of a regime are read once, and again at the next passage when
// another workstation changes them.
TEST_F(CacheDecisionTest, TheWalletsTariffsOfARegimeFollowAChangeElsewhere) {
  semer({RepasPayes});
  seconde = attachAgain();
  // The reads of the restaurant tariffs.
  compter({{U(" from TARIF t"), U("FORFAIT_TICKET as GENRE_TARIF")}});
  // A flat-rate lunch: the balance shown is his flat-rate wallet's, which
  // his regime's flat-rate tariffs price.
  const auto solde = [&](DateTime moment) {
    TAllowAcces& a = passage(1002, moment);
    EXPECT_TRUE(a.Tarif && a.Tarif->FORFAIT_TICKET);
    return a.Solde;
  };
  const QVariant regime = scalar(U("select REGIME from INDIVIDU where BADGE = 1002"));
  const Money avant = solde(Fevrier(3, 12, 0));
  EXPECT_EQ(lus(0), 1);
  EXPECT_EQ(solde(Fevrier(3, 12, 5)), avant);
  EXPECT_EQ(lus(0), 1) << "his regime's tariffs are kept by the reader";

  // Each flat-rate tariff of his regime 10.00 dearer there: 10.00 less here
  // for each of its rows.
  const int lignes = scalar(U("select count(*) from TARIF t join PRESTATION p on p.ID = t.PRESTATION"
                              " where t.REGIME = ? and t.FORFAIT_TICKET = 1 and p.SERVICE = 1"),
                            {regime})
                         .toInt();
  ASSERT_GT(lignes, 0);
  ailleurs(U("update TARIF set TARIF1 = TARIF1 + 10, TARIF2 = TARIF2 + 10, TARIF3 = TARIF3 + 10"
             " where REGIME = ? and FORFAIT_TICKET = 1"),
           {regime});
  EXPECT_EQ(solde(Fevrier(3, 12, 10)), avant - Money::fromInt(10 * lignes));
  EXPECT_EQ(lus(0), 2);
}

// A pupil without scholarship record, stored line or aid of the quarter is
// known so by his wallets' read: his reader's next passages read none of
// them, until another workstation gives him an aid.
TEST_F(CacheDecisionTest, APupilWithoutScholarshipNorAidIsReadAgainOnceHeHasOne) {
  semer({RepasPayes});
  seconde = attachAgain();
  const int tom = Ecole::Recherche::VidalTom;
  ASSERT_EQ(scalar(U("select count(*) from BOURSE_INDIV where INDIVIDU = ?"), {tom}).toInt(), 0);
  ASSERT_EQ(scalar(U("select count(*) from BOURSES where INDIVIDU = ?"), {tom}).toInt(), 0);
  ASSERT_EQ(scalar(U("select count(*) from AIDE_INDIV where INDIVIDU = ?"), {tom}).toInt(), 0);
  // His scholarship record's and his aids' reads.
  compter({{U("left join BOURSE_INDIV bi")}, {U("from AIDE_INDIV ai  join AIDES a")}});
  // His ticket lunch: the balance shown is after the meal.
  const auto solde = [&](DateTime moment) { return passage(1150, moment).Solde; };
  const Money avant = solde(Fevrier(3, 12, 0));
  EXPECT_EQ(lus(0), 1);  // the module's first reading
  EXPECT_EQ(solde(Fevrier(3, 12, 5)), avant);
  EXPECT_EQ(lus(0), 1) << "nothing of his to read";
  EXPECT_EQ(lus(1), 0);

  // An aid of 5.00 this quarter, given on the other workstation.
  ailleurs(U("insert into AIDE_INDIV (ID, AIDE, INDIVIDU, MONTANT, TRIMESTRE, ANNEE) values (12290, 1, ?, 5, 2, 2024)"),
           {tom});
  EXPECT_EQ(solde(Fevrier(3, 12, 10)), avant + Money::fromInt(5));
  EXPECT_EQ(lus(0), 2);
  EXPECT_EQ(lus(1), 1);
}

// A reader's decision reads the balances through the program's scholarship
// module, which makes a missing record when a file is edited: the decision
// writes none, the pupil's defaults are read; saved from his file as they
// are, they make none either; saved changed, they become his record.
TEST_F(CacheDecisionTest, TheDecisionWritesNoScholarshipRecord) {
  semer({RepasPayes});
  const int tom = Ecole::Recherche::VidalTom;
  const int avant = scalar(U("select count(*) from BOURSE_INDIV")).toInt();
  ASSERT_EQ(scalar(U("select count(*) from BOURSE_INDIV where INDIVIDU = ?"), {tom}).toInt(), 0);
  TCDMMonnaie monnaie(nullptr, &sql, nullptr, false);
  TBourseDM bourse(nullptr, &sql, false);
  ASSERT_TRUE(bourse.CreerBourseIndivManquante);
  TCalculSoldes calcul;
  calcul.SetCDMMonnaie(&monnaie);
  calcul.SetBourseDM(&bourse);
  TAllowAcces& a = moteur();
  a.SetCalculSoldes(&calcul);
  a.Badge->Numero = 1150;
  a.SetLecteur(1);
  a.SetDateHeure(Fevrier(3, 12, 0));
  {
    WriteGuard garde(sql);
    a.Decider();
    ASSERT_EQ(int(a.CodeRefus), 0) << a.Message.toStdString();
    a.ValiderPassage();
    garde.commit();
  }
  EXPECT_EQ(scalar(U("select count(*) from PASSAGE where INDIVIDU = ? and JOUR = '2025-02-03'"), {tom}).toInt(), 1);
  EXPECT_EQ(scalar(U("select count(*) from BOURSE_INDIV")).toInt(), avant);
  EXPECT_TRUE(bourse.BourseIndiv.Existe);
  EXPECT_EQ(bourse.BourseIndiv.Id, 0);
  EXPECT_TRUE(bourse.BourseIndiv.PayeExcedant);
  EXPECT_EQ(bourse.BourseIndiv.Jours, 90);
  bourse.EnregistrerBourseIndiv();
  EXPECT_EQ(bourse.BourseIndiv.Id, 0);
  EXPECT_EQ(scalar(U("select count(*) from BOURSE_INDIV")).toInt(), avant);
  bourse.BourseIndiv.Part = 2;
  bourse.EnregistrerBourseIndiv();
  EXPECT_GT(bourse.BourseIndiv.Id, 0);
  EXPECT_EQ(scalar(U("select PART || TAUX || coalesce(ECHELON, 0) || '/' || JOURS || '/' || PAYE_EXCEDANT"
                     " from BOURSE_INDIV where INDIVIDU = ?"),
                   {tom})
                .toString(),
            U("200/90/1"));
}

}  // namespace
