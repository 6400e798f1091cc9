// The scholarship payment on the school's payees: which lines a box
// chooses, the payee checks, the receipts written (or not), the old debts
// and the fees, one transaction per individual, and the run over a
// selection.
#include "aids/paiement_bourse.h"
#include "aids/paiement_bourses_run.h"
#include "app/data/cdm2.h"
#include "app/data/cdm_test_support.h"
#include "finance/calcul_soldes.h"
#include "foundation/common/bank_settings.h"
#include "foundation/data/global_connection.h"
#include "platform/data/sql_connection.h"
#include "platform/testing/school_bourses.h"
#include "platform/testing/school_paiement_bourses.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {
namespace P = Ecole::PaiementBourses;
namespace I = Ecole::PaiementBourses::Individu;

Money M(const char* t) { return Money::fromString(QString::fromLatin1(t)); }

// ---------------------------------------------------------------- the boxes

struct CasType {
  int bourse;
  bool autre;
  int reduction;  // the individual's reduction line
  int type;
};

TEST(TypeBoursePaiement, EachLineIsChosenByItsOwnBox) {
  const CasType cas[] = {
      {1, false, 0, 1},        {2, false, 0, 2},       {7, false, 0, 7},
      {8, false, 0, 8},        {11, false, 0, 11},     // quotients: the quotient box
      {1105, false, 0, 5},     {1201, false, 0, 1},    // reminders: their code's box
      {23000, false, 23000, 12},                        // the reduction line
      {23000, false, 0, 0},    {13, true, 0, 0},       // other scholarships
      {3, true, 0, 0},                                  // an other scholarship whatever its code
  };
  for (const CasType& c : cas) {
    TBourseDM::TLigne l;
    l.Bourse = c.bourse;
    l.AutreBourse = c.autre;
    EXPECT_EQ(TypeBoursePaiement(l, c.reduction), c.type) << c.bourse;
  }
  // The quotient box adds 8 to 11: "Autres bourses" (0) no longer pays them.
  const TArrayTypeBourse autres{AutreBourse};
  const TArrayTypeBourse quotients{Quotient_Bourses1, Quotient_Bourses2, Quotient_Bourses3, quotient_bourses4};
  EXPECT_FALSE(TypeBourseDansTableau(autres, 8));
  EXPECT_TRUE(TypeBourseDansTableau(quotients, 9));
  EXPECT_FALSE(TypeBourseDansTableau(quotients, 0));
}

// ---------------------------------------------------------------- the engine

class PaiementBourseTest : public CdmTest {
protected:
  void SetUp() override {
    CdmTest::SetUp();
    if (HasFatalFailure()) return;
    Ecole::Bourses::Ajouter(*db);
    P::Ajouter(*db);
    preparer();
    creer();
    cdm2 = std::make_unique<TCDM2>();
    calcul = std::make_unique<TCalculSoldes>();
    calcul->SetBourseDM(bourses.get());
    calcul->SetCDMMonnaie(monnaie.get());
    SetModeIBAN(true);
    paiement = std::make_unique<TPaiementBourse>(calcul.get());
    paiement->TypesChoisis = {AutreBourse};
    paiement->TraiterDeductions = true;
  }
  void TearDown() override {
    paiement.reset();
    calcul.reset();
    cdm2.reset();
    SetModeIBAN(true);
    CdmTest::TearDown();
  }
  virtual void preparer() {}

  // What a payment may write.
  QString etat() {
    QStringList parts;
    for (const char* sql :
         {"select count(*) || '/' || coalesce(sum(MONTANT), 0) from FINANCES",
          "select count(*) || '/' || coalesce(sum(MONTANT), 0) from VENTILATION",
          "select count(*) from PORTE_MONNAIE", "select count(*) from PM_FRAIS_DETAIL",
          "select list(ID || ':' || TRAITER || ':' || coalesce(DATE_TRAITEMENT, 'null') || ':' || MONTANT, ' ') from "
          "(select * from BOURSES order by ID)",
          "select count(*) from RESPONSABLE where TIRE_BENEFICIAIRE is null"})
      parts << scalar(QString::fromUtf8(sql)).toString();
    return parts.join(U(" ; "));
  }
  // The receipts of the individual: "type:amount:mode:tire:rib:bic:compensation:organisme".
  QString recus(int individu) {
    return scalar(U("select list(L, ' | ') from (select TYPE_ENREG || ':' || MONTANT || ':' || coalesce(MODE, '-') || ':' "
                    "|| coalesce(TIRE, '-') || ':' || coalesce(RIB, '-') || ':' || coalesce(BIC, '-') || ':' || "
                    "coalesce(COMPENSATION, '-') || ':' || coalesce(ORGANISME, '-') as L from FINANCES where INDIVIDU = ? "
                    "order by ID)"),
                  {individu})
        .toString();
  }
  // The lines of his receipts: "wallet(service/sub-service):amount:ventil_on:fee line".
  QString lignes(int individu) {
    return scalar(U("select list(L, ' | ') from (select coalesce(p.SERVICE, 0) || '/' || coalesce(p.SOUS_SERVICE, 0) || '/' || "
                    "p.ANNEE || 'T' || coalesce(p.TRIMESTRE, 0) || ':' || v.MONTANT || ':' || v.VENTIL_ON || ':' || "
                    "coalesce(d.FRAIS_LIEN, '-') as L from VENTILATION v join FINANCES f on f.ID = v.ENCAISSEMENT join "
                    "PORTE_MONNAIE p on p.ID = v.PORTE_MONNAIE left join PM_FRAIS_DETAIL d on d.ID = v.PM_FRAIS_DETAIL "
                    "where f.INDIVIDU = ? order by v.ID)"),
                  {individu})
        .toString();
  }
  QString traitee(int ligne) {
    return scalar(U("select TRAITER || ':' || iif(DATE_TRAITEMENT is null, 'null', 'date') from BOURSES where ID = ?"),
                  {ligne})
        .toString();
  }
  QStringList anomalies() const {
    QStringList l;
    for (TAnomaliePaiement a : paiement->Anomalies) l << NomAnomaliePaiement(a);
    return l;
  }

  LocaleScope francais;
  std::unique_ptr<TCDM2> cdm2;
  std::unique_ptr<TCalculSoldes> calcul;
  std::unique_ptr<TPaiementBourse> paiement;
};

TEST_F(PaiementBourseTest, PaidLineGoesToThePayeeWithHisBankData) {
  ASSERT_TRUE(paiement->Verifier(I::Iban)) << anomalies().join(U(",")).toStdString();
  EXPECT_TRUE(paiement->APayer);
  ASSERT_NO_THROW(paiement->Payer(I::Iban));
  EXPECT_EQ(recus(I::Iban), U("5:100.00:4:PAYEUR IBAN:FR1420041010050500013M02606:PSSTFRPPPAR:1:1"));
  EXPECT_EQ(lignes(I::Iban), U("0/0/2024T2:100.00:2:-"));
  EXPECT_EQ(traitee(P::Ligne::Iban), U("1:date"));
  // Every chosen line is marked, his national line of 0.00 too.
  EXPECT_TRUE(paiement->IdsTraites.contains(U("24000")));
  // Processed: a second payment finds nothing to pay.
  ASSERT_TRUE(paiement->Verifier(I::Iban));
  EXPECT_FALSE(paiement->APayer);
}

TEST_F(PaiementBourseTest, CheckingWritesNothing) {
  const QString avant = etat();
  for (int i : {I::Iban, I::Centime, I::Deduite, I::Rib, I::Especes, I::Dettes, I::SansMode}) paiement->Verifier(i);
  EXPECT_EQ(etat(), avant);
}

struct CasVerification {
  int individu;
  bool iban;                 // the installation's bank form
  TArrayTypeBourse types;
  bool ok;
  const char* anomalies;     // their names, joined with ","
  bool aPayer;
};

class VerificationTest : public PaiementBourseTest, public ::testing::WithParamInterface<CasVerification> {};

TEST_P(VerificationTest, PayeeIsCheckedWhenSomethingIsPaid) {
  const CasVerification& c = GetParam();
  SetModeIBAN(c.iban);
  paiement->TypesChoisis = c.types;
  const QString avant = etat();
  EXPECT_EQ(paiement->Verifier(c.individu), c.ok);
  EXPECT_EQ(anomalies().join(U(",")), U(c.anomalies));
  EXPECT_EQ(paiement->APayer, c.aPayer);
  EXPECT_EQ(etat(), avant);
  if (!c.ok) {
    // Paying raises the same anomalies and keeps nothing.
    EXPECT_THROW(paiement->Payer(c.individu), EPaiementBourse);
    EXPECT_EQ(anomalies().join(U(",")), U(c.anomalies));
    EXPECT_EQ(etat(), avant);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cas, VerificationTest,
    ::testing::Values(
        // A cent to pay needs the payee's data: no BIC, nothing written.
        CasVerification{I::Centime, true, {AutreBourse}, false, "BIC_manquant", true},
        // The line not chosen: nothing to pay, no check.
        CasVerification{I::Centime, true, {BourseNationale}, true, "", false},
        // Deductions only: no payee needed.
        CasVerification{I::Deduite, true, {}, true, "", false},
        CasVerification{I::Rib, false, {AutreBourse}, false, "Organisme_Manquant", true},
        CasVerification{I::SansMode, true, {AutreBourse}, false, "Mode_Manquant", true},
        CasVerification{I::Especes, true, {AutreBourse}, true, "", true}));

TEST_F(PaiementBourseTest, AnomalyLineHasABlankBadgeTheNameOn25AndTheAnomaly) {
  ASSERT_FALSE(paiement->Verifier(I::Centime));
  EXPECT_EQ(paiement->GetLignesAnomalies(), QStringList{U("       PAIE Centime              :BIC_manquant")});
  try {
    paiement->Payer(I::Centime);
    FAIL() << "paid without BIC";
  } catch (const EPaiementBourse& e) {
    EXPECT_EQ(e.message(), U("Informations de paiement manquantes"));
  }
}

TEST_F(PaiementBourseTest, CashPayeeIsPaidUnderHisGuardianNameWithoutAccount) {
  ASSERT_NO_THROW(paiement->Payer(I::Especes));
  EXPECT_EQ(recus(I::Especes), U("5:30.00:2:PAYEUR ESPECES:-:-:-:-"));
}

TEST_F(PaiementBourseTest, DeductedLineIsMarkedWithoutPayee) {
  paiement->TypesChoisis = {};
  ASSERT_NO_THROW(paiement->Payer(I::Deduite));
  EXPECT_EQ(traitee(P::Ligne::Deduite), U("1:date"));
  EXPECT_FALSE(recus(I::Deduite).contains(U("5:")));
}

TEST_F(PaiementBourseTest, DeductionsByKindFollowTheChosenBoxes) {
  paiement->DeductionsParType = true;
  paiement->TypesChoisis = {BourseNationale};
  ASSERT_NO_THROW(paiement->Payer(I::Deduite));
  EXPECT_EQ(traitee(P::Ligne::Deduite), U("0:null"));
  paiement->TypesChoisis = {AutreBourse};
  ASSERT_NO_THROW(paiement->Payer(I::Deduite));
  EXPECT_EQ(traitee(P::Ligne::Deduite), U("1:date"));
}

// The old debts of the flat rate: each closed balance less what the receipt
// already put on the older ones, the rest on the quarter's wallet.
struct CasDette {
  const char* montant;
  const char* lignes;
};

class DetteTest : public PaiementBourseTest, public ::testing::WithParamInterface<CasDette> {};

TEST_P(DetteTest, FlatRateSettlesOlderClosedQuartersFirst) {
  paiement->AncienneCreance = true;
  paiement->Individu = I::Dettes;
  paiement->ChargerBeneficiaire(I::Dettes);
  SqlConnection* c = GlobalSQLConnection();
  c->StartTransaction();
  paiement->Verser(8, 1, 1, M(GetParam().montant));
  c->Commit();
  EXPECT_EQ(recus(I::Dettes), U("8:%1:-:-:-:-:-:-").arg(QString::fromLatin1(GetParam().montant)));
  EXPECT_EQ(lignes(I::Dettes), U(GetParam().lignes));
}

INSTANTIATE_TEST_SUITE_P(Cas, DetteTest,
                         ::testing::Values(CasDette{"100.00", "1/1/2023T3:30.00:2:- | 1/1/2024T1:20.00:2:- | "
                                                              "1/1/2024T2:50.00:2:-"},
                                           CasDette{"25.00", "1/1/2023T3:25.00:2:-"}));

TEST_F(PaiementBourseTest, WithoutTheOldDebtSettingAllGoesOnTheQuarter) {
  paiement->AncienneCreance = false;
  paiement->Individu = I::Dettes;
  SqlConnection* c = GlobalSQLConnection();
  c->StartTransaction();
  paiement->Verser(8, 1, 1, M("100.00"));
  c->Commit();
  EXPECT_EQ(lignes(I::Dettes), U("1/1/2024T2:100.00:2:-"));
}

struct CasFrais {
  const char* montant;
  const char* lignes;
};

class FraisTest : public PaiementBourseTest, public ::testing::WithParamInterface<CasFrais> {};

TEST_P(FraisTest, FeesArePaidPerLineOnlyWhenAllAreCovered) {
  paiement->Individu = I::Dettes;
  SqlConnection* c = GlobalSQLConnection();
  c->StartTransaction();
  paiement->VerserFrais(M(GetParam().montant));
  c->Commit();
  EXPECT_EQ(lignes(I::Dettes), U(GetParam().lignes));
  // The line without a detail row got one.
  EXPECT_EQ(scalar(U("select count(*) from PM_FRAIS_DETAIL where FRAIS_LIEN = ?"), {P::FraisLien20}).toInt(),
            QString::fromLatin1(GetParam().montant) == U("40.00") ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Cas, FraisTest,
                         ::testing::Values(
                             // 40 over 30 + 20 owed: the fees wallet, no line.
                             CasFrais{"40.00", "2/0/2024T0:40.00:0:-"},
                             // 50 covers them: 30 and 20, each on its line.
                             CasFrais{"50.00", "2/0/2024T0:30.00:0:24000 | 2/0/2024T0:20.00:0:24001"},
                             // 60: the lines, then 10 without line.
                             CasFrais{"60.00", "2/0/2024T0:30.00:0:24000 | 2/0/2024T0:20.00:0:24001 | "
                                               "2/0/2024T0:10.00:0:-"}));

// Another workstation makes the line of the fee between the list's reading
// and its insert here (a trigger inserting it first in a transaction of its
// own): the payment goes on that line, the only one of the fee.
TEST_F(PaiementBourseTest, AFeeLineMadeMeanwhileByAnotherWorkstationTakesThePayment) {
  exec(U("create trigger AUTRE_POSTE for PM_FRAIS_DETAIL active before insert position 10 as "
         "begin "
         "  if (new.FRAIS_LIEN = %1 and rdb$get_context('USER_TRANSACTION', 'AUTRE_POSTE') is null) then "
         "    in autonomous transaction do "
         "    begin "
         "      rdb$set_context('USER_TRANSACTION', 'AUTRE_POSTE', '1'); "
         "      insert into PM_FRAIS_DETAIL (ID, PORTE_MONNAIE, FRAIS_LIEN, ACTIF) values (5000, new.PORTE_MONNAIE, %1, 1); "
         "    end "
         "end")
           .arg(P::FraisLien20));
  // The trip's 30.00 paid already: the 20.00 owed is the only fee due, its
  // line made before anything of the payment is written.
  exec(U("update PM_FRAIS_DETAIL set PAYE = 30 where ID = 24000"));
  paiement->Individu = I::Dettes;
  SqlConnection* c = GlobalSQLConnection();
  c->StartTransaction();
  paiement->VerserFrais(M("20.00"));
  c->Commit();
  EXPECT_EQ(lignes(I::Dettes), U("2/0/2024T0:20.00:0:%1").arg(P::FraisLien20));
  EXPECT_EQ(scalar(U("select list(PM_FRAIS_DETAIL) from VENTILATION v join FINANCES f on f.ID = v.ENCAISSEMENT "
                     "where f.INDIVIDU = ? and v.MONTANT = 20"),
                   {I::Dettes})
                .toString(),
            U("5000"));
  EXPECT_EQ(scalar(U("select count(*) from PM_FRAIS_DETAIL where FRAIS_LIEN = ?"), {P::FraisLien20}).toInt(), 1);
}

// A refused line: nothing of that individual is kept, the next is paid.
class PaiementRefuseTest : public PaiementBourseTest {
protected:
  void preparer() override {
    exec(U("create exception E_TEST_VENTILATION 'ventilation refusée'"));
    exec(U("create trigger T_TEST_VENTILATION for VENTILATION before insert as begin if (exists(select 1 from "
           "FINANCES f where f.ID = new.ENCAISSEMENT and f.INDIVIDU = 24000)) then exception E_TEST_VENTILATION; end"));
  }
};

TEST_F(PaiementRefuseTest, RefusedLineRollsBackTheIndividualOnly) {
  const QString avant = etat();
  EXPECT_ANY_THROW(paiement->Payer(I::Iban));
  EXPECT_EQ(anomalies(), QStringList{U("Erreur_Traitement")});
  EXPECT_TRUE(paiement->IdsTraites.isEmpty());
  EXPECT_EQ(traitee(P::Ligne::Iban), U("0:null"));
  EXPECT_EQ(recus(I::Iban), QString());
  ASSERT_NO_THROW(paiement->Payer(I::Especes));
  EXPECT_EQ(recus(I::Especes), U("5:30.00:2:PAYEUR ESPECES:-:-:-:-"));
  EXPECT_EQ(traitee(P::Ligne::Especes), U("1:date"));
  EXPECT_NE(etat(), avant);
}

// ---------------------------------------------------------------- the run

class PaiementBoursesRunTest : public PaiementBourseTest {
protected:
  void SetUp() override {
    PaiementBourseTest::SetUp();
    if (HasFatalFailure()) return;
    services.AfficherListe = [this](const QString& titre, const QString& message, const QStringList& l) {
      listes << titre + U(" | ") + message;
      lignesListe = l;
    };
    run = std::make_unique<TPaiementBoursesRun>(*paiement, services);
  }
  void TearDown() override {
    run.reset();
    PaiementBourseTest::TearDown();
  }
  static TChoixPaiementBourses choix(bool simulation) {
    TChoixPaiementBourses c;
    c.ConditionSelection = U("INDIVIDU.ID between 24000 and 24999");
    c.Types = {AutreBourse};
    c.Simulation = simulation;
    return c;
  }
  ServicesPaiementBourses services;
  QStringList listes, lignesListe;
  std::unique_ptr<TPaiementBoursesRun> run;
};

TEST_F(PaiementBoursesRunTest, SimulationListsTheAnomaliesAndWritesNothing) {
  const QString avant = etat();
  EXPECT_EQ(run->Executer(choix(true)), TPaiementBoursesRun::Issue::Simulation);
  EXPECT_EQ(etat(), avant);  // the empty payee name of PAIE Especes's guardian too
  EXPECT_EQ(run->Individus, (QList<int>{I::Centime, I::Deduite, I::Dettes, I::Especes, I::Iban, I::Rib, I::SansMode}));
  EXPECT_EQ(listes, QStringList{U("Liste des anomalies | Il y a 4 anomalies.")});
  // A RIB where an IBAN is expected: both of its faults.
  EXPECT_EQ(lignesListe, (QStringList{U("       PAIE Centime              :BIC_manquant"),
                                      U("       PAIE Rib                  :RIB_IBAN_Incorrect"),
                                      U("       PAIE Rib                  :BIC_manquant"),
                                      U("       PAIE Sansmode             :Mode_Manquant")}));
}

TEST_F(PaiementBoursesRunTest, SimulationWithoutAnomalySaysSo) {
  TChoixPaiementBourses c = choix(true);
  c.ConditionSelection = U("INDIVIDU.ID in (24000, 24004)");
  EXPECT_EQ(run->Executer(c), TPaiementBoursesRun::Issue::Simulation);
  EXPECT_TRUE(listes.isEmpty());
  EXPECT_EQ(ui.texts(), QStringList{U("Aucune anomalie détectée pour le traitement des bourses.")});
}

TEST_F(PaiementBoursesRunTest, NoMeansNobodyIsPaid) {
  const QString avant = etat();
  ui.answers.push_back(MsgButton::Non);
  EXPECT_EQ(run->Executer(choix(false)), TPaiementBoursesRun::Issue::Annule);
  EXPECT_EQ(etat(), avant);
  EXPECT_TRUE(run->Payes.isEmpty());
}

TEST_F(PaiementBoursesRunTest, YesPaysEveryIndividualWithoutAnomaly) {
  ui.answers.push_back(MsgButton::Oui);
  EXPECT_EQ(run->Executer(choix(false)), TPaiementBoursesRun::Issue::Termine);
  EXPECT_EQ(run->Payes, (QList<int>{I::Deduite, I::Dettes, I::Especes, I::Iban}));
  EXPECT_EQ(ui.texts().last(), U("Le traitement des bourses est terminé"));
  EXPECT_EQ(recus(I::Especes), U("5:30.00:2:PAYEUR ESPECES:-:-:-:-"));
  EXPECT_EQ(traitee(P::Ligne::Centime), U("0:null"));
  EXPECT_EQ(scalar(U("select count(*) from RESPONSABLE where TIRE_BENEFICIAIRE is null")).toInt(), 0);
}

// The window keeps its run: a payment after a simulation over other pupils
// (the window's usual second run) pays, lists and says what a payment alone
// would, none of the simulation's pupils nor anomalies among them.
TEST_F(PaiementBoursesRunTest, APaymentAfterASimulationInTheSameRunIsThePaymentsOwn) {
  EXPECT_EQ(run->Executer(choix(true)), TPaiementBoursesRun::Issue::Simulation);
  ASSERT_FALSE(run->Anomalies.isEmpty());
  listes.clear();
  lignesListe.clear();
  TChoixPaiementBourses c = choix(false);
  c.ConditionSelection = U("INDIVIDU.ID in (24000, 24004)");
  ui.answers.push_back(MsgButton::Oui);
  EXPECT_EQ(run->Executer(c), TPaiementBoursesRun::Issue::Termine);
  EXPECT_EQ(run->Individus, (QList<int>{I::Especes, I::Iban}));
  EXPECT_EQ(run->Payes, (QList<int>{I::Especes, I::Iban}));
  EXPECT_TRUE(run->Anomalies.isEmpty()) << run->Anomalies.join(U("\n")).toStdString();
  EXPECT_TRUE(listes.isEmpty()) << listes.join(U("\n")).toStdString();
  EXPECT_EQ(ui.texts().last(), U("Le traitement des bourses est terminé"));
  EXPECT_EQ(recus(I::Especes), U("5:30.00:2:PAYEUR ESPECES:-:-:-:-"));
}

// An older database may hold two scholarship records for one pupil: the run
// takes him by the record his file shows and the payment computes with (the
// first by ID), once. AIDE Toutes holds a scholarship only on his second
// record, which nothing computes with: he is no holder.
TEST_F(PaiementBoursesRunTest, AHolderIsChosenByHisFirstScholarshipRecordOnce) {
  namespace B = Ecole::Bourses::Boursier;
  for (const char* sql : {"insert into BOURSE_INDIV (ID, INDIVIDU, PART, TAUX, JOURS) values (24990, 23009, 0, 0, 90)",
                          "insert into BOURSE_INDIV (ID, INDIVIDU, PART, TAUX, JOURS) values (24991, 23009, 3, 0, 90)",
                          "insert into BOURSE_INDIV (ID, INDIVIDU, PART, TAUX, JOURS) values (24992, 23000, 4, 0, 90)"})
    exec(U(sql));
  TChoixPaiementBourses c = choix(true);
  c.ConditionSelection = U("INDIVIDU.ID in (%1, %2)").arg(B::Taux).arg(B::Aides);
  EXPECT_EQ(run->Executer(c), TPaiementBoursesRun::Issue::Simulation);
  EXPECT_EQ(run->Individus, QList<int>{B::Taux});
}

TEST_F(PaiementBoursesRunTest, NothingChosenIsRefused) {
  TChoixPaiementBourses c = choix(false);
  c.Types.clear();
  c.Deductions = false;
  EXPECT_EQ(run->Executer(c), TPaiementBoursesRun::Issue::Refus);
  EXPECT_EQ(ui.texts(), QStringList{U("Selectionner au moins une bourse à traiter")});
}

}  // namespace
