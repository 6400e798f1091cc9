// The quarterly closing, headless, on the school's quarter 2 of 2024 with
// the closings' cases: the wallets closed and opened, the carried balances,
// settings and aids, the scholarship transfers, the resets, the refusals,
// the rollback, the archive copy and the carry of late movements.
#include "admin/save_restore.h"
#include "aids/bourse_dm.h"
#include "aids/data_module_ogil.h"
#include "app/data/cdm_test_support.h"
#include "banking/cloture.h"
#include "finance/calcul_soldes.h"
#include "finance/cdm_monnaie.h"
#include "finance/porte_monnaie.h"
#include "foundation/common/text_files.h"
#include "foundation/data/sans_triggers.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/data/field.h"
#include "platform/db/statement.h"
#include "platform/testing/school_bourses.h"
#include "platform/testing/mode_fichier.h"
#include "platform/testing/processus_enfant.h"
#include "platform/testing/school_cloture.h"
#include "platform/testing/test_support.h"
#include <QtCore/QDate>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <gtest/gtest.h>

namespace {
namespace C = Ecole::Cloture;

Money M(const char* m) { return Money::fromString(QString::fromLatin1(m)); }

// What the balances engine makes of an individual's wallets before closing.
struct Attendu {
  Money MontantForfait, AidesForfait, AidesTicket, BoursesForfait, BoursesTicket;
  Money SoldeForfait, SoldeTicket;  // the balances shown before the closing
};

class ClotureTest : public CdmTest {
protected:
  void SetUp() override {
    CdmTest::SetUp();
    if (HasFatalFailure()) return;
    C::Ajouter(*db);
    if (avecBoursiers) Ecole::Bourses::Ajouter(*db);
    preparer();
    demarrer();
    calcul = std::make_unique<TCalculSoldes>();
    calcul->SetCDMMonnaie(monnaie.get());
    calcul->SetBourseDM(bourses.get());
    cloture = std::make_unique<TClotureTrimestrielle>();
    cloture->SetCalculSoldes(calcul.get());
    // The program's attachments and the test's own.
    cloture->ConnexionsAutorisees = TsaveRestore::NombreAutresConnexions();
  }
  void TearDown() override {
    cloture.reset();
    calcul.reset();
    CdmTest::TearDown();
  }
  virtual void preparer() {}

  Attendu attendu(int individu) {
    calcul->CalculSoldeIndividu(individu, false);
    const TPorteMonnaieForfait* f = calcul->GetPorteMonnaieForfait();
    const TPorteMonnaieTicket* t = calcul->GetPorteMonnaieTicket();
    return {f->GetMontant(), f->AidesCalcul, t->AidesCalcul, f->BoursesCalcul, t->BoursesCalcul, f->GetSolde(),
            t->GetSolde()};
  }
  QVariant pm(int individu, int sousService, int trimestre, const char* colonne, int annee = 2024) {
    return scalar(U("select %1 from PORTE_MONNAIE where INDIVIDU = ? and SERVICE = 1 and SOUS_SERVICE = ? and "
                    "TRIMESTRE = ? and ANNEE = ?")
                      .arg(QLatin1String(colonne)),
                  {individu, sousService, trimestre, annee});
  }
  Money pmMoney(int individu, int sousService, int trimestre, const char* colonne, int annee = 2024) {
    const QVariant v = pm(individu, sousService, trimestre, colonne, annee);
    return v.isNull() ? Money() : v.value<Money>();
  }
  // Every table a closing touches, counted, with the wallets' totals.
  QString etat() {
    QStringList s;
    for (const char* t : {"FINANCES", "VENTILATION", "PORTE_MONNAIE", "AIDE_INDIV", "BOURSES", "RECONSTATATION",
                          "INDIVIDU", "BASE_SAVED"})
      s << U("%1=%2").arg(QLatin1String(t)).arg(scalar(U("select count(*) from %1").arg(QLatin1String(t))).toInt());
    for (const char* c : {"PAYE", "SOLDE_ANTERIEUR", "SOLDECLOTURER", "AIDES", "BOURSES", "MONTANT_CLOTURE"})
      s << U("%1=%2").arg(QLatin1String(c)).arg(scalar(U("select sum(%1) from PORTE_MONNAIE").arg(QLatin1String(c))).toString());
    s << U("ISCLOTURER=") + scalar(U("select count(*) from PORTE_MONNAIE where ISCLOTURER = 1")).toString();
    s << U("PERIODE=") + scalar(U("select ANNEECOURANTE || '.' || TRIMESTRECOURANT from PARAMETRES_GENERAUX")).toString();
    s << U("REGIMES=") + scalar(U("select list(coalesce(REGIME, 0) || '/' || coalesce(REGIME_NEXT_TRIMESTRE, 0)) from "
                                  "(select REGIME, REGIME_NEXT_TRIMESTRE from INDIVIDU order by ID)")).toString();
    s << U("TRAITER=") + scalar(U("select sum(TRAITER) from BOURSES")).toString();
    return s.join(U(" "));
  }

  QString texte(const QString& sql, const QVariantList& p = {}) { return scalar(sql, p).toString(); }

  bool avecBoursiers = false;
  LocaleScope francais;
  ClockScope horloge{DateTime::fromDateTime(2025, 3, 28, 17, 45)};
  std::unique_ptr<TCalculSoldes> calcul;
  std::unique_ptr<TClotureTrimestrielle> cloture;
};

// ------------------------------------------------------------------ refusals

TEST_F(ClotureTest, Quarter3IsRefusedBeforeAnyChange) {
  exec(U("update PARAMETRES_GENERAUX set TRIMESTRECOURANT = 3"));
  const QString avant = etat();
  EXPECT_EQ(MessageErreur([&] { cloture->Execute(); }),
            U("Le trimestre en cours est le dernier trimestre. \rEffectuer une clôture annuelle."));
  EXPECT_EQ(etat(), avant);
}

TEST_F(ClotureTest, AnotherAttachmentIsRefusedBeforeAnyChange) {
  auto autre = attachAgain();
  const QString avant = etat();
  EXPECT_EQ(MessageErreur([&] { cloture->Execute(); }),
            U("Il y a 1 autre(s) connection(s) active(s) sur la base de données"));
  EXPECT_EQ(etat(), avant);
  autre->detach();
}

// A failure in the middle of the individuals (here a wallet the database
// refuses to close) leaves the database as it was: the wallets already
// closed and created, the transfers and the aids carried go with it.
TEST_F(ClotureTest, AFailureMidLoopRollsEverythingBack) {
  exec(U("create exception CLOTURE_TEST 'porte monnaie refusé'"));
  exec(U("create trigger CLOTURE_TEST_REFUS for PORTE_MONNAIE active before update position 99 as begin "
         "if (new.INDIVIDU = 17003 and new.ISCLOTURER = 1 and old.ISCLOTURER = 0) then exception CLOTURE_TEST; end"));
  const QString avant = etat();
  const QString message = MessageErreur([&] { cloture->Execute(); });
  EXPECT_TRUE(message.contains(U("porte monnaie refusé"))) << message.toStdString();
  EXPECT_EQ(etat(), avant);
  EXPECT_EQ(scalar(U("select count(*) from PORTE_MONNAIE where TRIMESTRE = 3 and ANNEE = 2024")).toInt(), 0);
}

// A step of the closing the database refuses (a full disk stands as a
// refusal): the next quarter's regimes, the missing reconstatations. The
// closing is undone and says why, never committed without the step.
class ClotureEtapeRefuseeTest : public ClotureTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ClotureEtapeRefuseeTest, ARefusedStepRollsEverythingBack) {
  exec(U("update MODULE_OPTIONS set REGIMESRECONSTATEAFFICHER = 1"));
  exec(U("create exception CLOTURE_TEST 'étape refusée'"));
  exec(U(GetParam()));
  const QString avant = etat();
  const QString message = MessageErreur([&] { cloture->Execute(); });
  EXPECT_TRUE(message.contains(U("étape refusée"))) << message.toStdString();
  EXPECT_EQ(etat(), avant);
}

INSTANTIATE_TEST_SUITE_P(
    Etapes, ClotureEtapeRefuseeTest,
    ::testing::Values("create trigger CLOTURE_TEST_REFUS for INDIVIDU active before update position 99 as begin "
                      "if (old.REGIME_NEXT_TRIMESTRE is not null and new.REGIME_NEXT_TRIMESTRE is null) then "
                      "exception CLOTURE_TEST; end",
                      "create trigger CLOTURE_TEST_REFUS for RECONSTATATION active before insert position 99 as begin "
                      "exception CLOTURE_TEST; end"),
    [](const auto& info) { return std::string(info.index == 0 ? "RegimeSuivant" : "Reconstatation"); });

// ------------------------------------------------------------------ the closing

TEST_F(ClotureTest, ClosesQuarter2AndOpensQuarter3) {
  std::map<int, Attendu> avant;
  for (int i : {C::Individu::SansRegime, C::Individu::NonConstate, C::Individu::Constate, C::Individu::DcNul})
    avant[i] = attendu(i);
  // The dialog's list of what is left to process.
  EXPECT_FALSE(cloture->BoursesToutesTraitees());
  TZylClientDataSet& restantes = cloture->GetBoursesNonTraitees();
  ASSERT_TRUE(restantes.Locate(U("BADGE"), 17002));
  EXPECT_EQ(restantes.FieldByName(U("DESIGNATION_BOURSE")).AsString(), U("AIDE REGIONALE CLOTURE"));
  QList<QString> textes;
  cloture->OnProgression = [&](QObject*, const QString& t, double) { textes << t; };

  cloture->Execute();

  EXPECT_EQ(scalar(U("select ANNEECOURANTE || '.' || TRIMESTRECOURANT from PARAMETRES_GENERAUX")).toString(),
            U("2024.3"));
  EXPECT_EQ(texte(U("select CLOTURET2 || '' from PARAMETRES_GENERAUX")), U("2025-03-28 00:00:00.0000"));
  // Fewer than 100 individuals: each one moves the gauge.
  EXPECT_EQ(textes.size(), cloture->Total);
  EXPECT_EQ(textes.count(QString()), textes.size());

  struct Cas {
    int individu;
    int noDroitConstate;
    bool forfaitReporte;
  };
  for (const Cas& c : {Cas{C::Individu::SansRegime, 0, true}, Cas{C::Individu::NonConstate, 1, false},
                       Cas{C::Individu::Constate, 0, true}, Cas{C::Individu::DcNul, 0, true}}) {
    SCOPED_TRACE(c.individu);
    const Attendu& a = avant[c.individu];
    EXPECT_EQ(pm(c.individu, 1, 2, "ISCLOTURER").toInt(), 1);
    EXPECT_EQ(pm(c.individu, 2, 2, "ISCLOTURER").toInt(), 1);
    EXPECT_EQ(pmMoney(c.individu, 1, 2, "MONTANT_CLOTURE"), a.MontantForfait);
    EXPECT_EQ(pmMoney(c.individu, 1, 2, "AIDES"), a.AidesForfait);
    EXPECT_EQ(pmMoney(c.individu, 2, 2, "AIDES"), a.AidesTicket);
    EXPECT_EQ(pm(c.individu, 1, 2, "NO_DROITCONSTATE").toInt(), c.noDroitConstate);
    EXPECT_EQ(pm(c.individu, 1, 2, "NO_REPORT_SOLDE_CLOTURE").toInt(), 0);
    EXPECT_EQ(pm(c.individu, 1, 3, "ISCLOTURER").toInt(), 0);
    EXPECT_EQ(pm(c.individu, 2, 3, "ISCLOTURER").toInt(), 0);
    // The ticket balance is always carried; the flat rate's by the droits-constatés rule.
    EXPECT_EQ(pmMoney(c.individu, 2, 3, "SOLDE_ANTERIEUR"), pmMoney(c.individu, 2, 2, "SOLDECLOTURER"));
    EXPECT_EQ(pmMoney(c.individu, 1, 3, "SOLDE_ANTERIEUR"),
              c.forfaitReporte ? pmMoney(c.individu, 1, 2, "SOLDECLOTURER") : Money());
  }
  EXPECT_EQ(pmMoney(C::Individu::SansRegime, 1, 3, "SOLDE_ANTERIEUR"), M("50.00"));
  EXPECT_EQ(pmMoney(C::Individu::SansRegime, 2, 3, "SOLDE_ANTERIEUR"), M("15.00"));
  EXPECT_EQ(pmMoney(C::Individu::NonConstate, 2, 3, "SOLDE_ANTERIEUR"), M("20.00"));

  // The five settings follow each wallet.
  EXPECT_EQ(scalar(U("select DECOUVERT || '/' || RESPECT_REGIME || '/' || PREPAIEMENT || '/' || PRELEVEMENT || '/' || "
                     "PRELEV_MT_FIXE from PORTE_MONNAIE where INDIVIDU = 17001 and SERVICE = 1 and SOUS_SERVICE = 1 "
                     "and TRIMESTRE = 3 and ANNEE = 2024")).toString(),
            U("10.00/0/0/1/1"));
  EXPECT_EQ(scalar(U("select DECOUVERT || '/' || RESPECT_REGIME || '/' || PREPAIEMENT || '/' || PRELEVEMENT || '/' || "
                     "PRELEV_MT_FIXE from PORTE_MONNAIE where INDIVIDU = 17001 and SERVICE = 1 and SOUS_SERVICE = 2 "
                     "and TRIMESTRE = 3 and ANNEE = 2024")).toString(),
            U("3.50/1/1/0/2"));

  // Aids carried (the meal-ticket aids are off here: the amount follows).
  EXPECT_EQ(scalar(U("select list(AIDE || ':' || MONTANT) from (select AIDE, MONTANT from AIDE_INDIV where INDIVIDU = "
                     "17003 and TRIMESTRE = 3 and ANNEE = 2024 order by AIDE)")).toString(),
            U("17000:15.00,17001:8.00"));
  EXPECT_EQ(texte(U("select cast(DATE_ATTRIBUTION as date) || '' from AIDE_INDIV where INDIVIDU = 17003 and "
                    "TRIMESTRE = 3 and AIDE = 17000")),
            U("2025-03-28"));

  // The next quarter's regime applied and cleared.
  EXPECT_EQ(scalar(U("select REGIME || '/' || coalesce(REGIME_NEXT_TRIMESTRE, 0) from INDIVIDU where ID = 17003"))
                .toString(),
            U("2/0"));

  // Scholarship lines: the reminder and the unkept other scholarship are
  // gone, the kept one waits for the next quarter; the unprocessed line was
  // listed before it went.
  EXPECT_EQ(scalar(U("select list(ID || ':' || TRAITER) from BOURSES where ID between 17000 and 17999")).toString(),
            U("17001:0"));
  EXPECT_TRUE(cloture->Infos.contains(U("Bourse non traitée à la clôture : CLOT Nonconstate - AIDE REGIONALE "
                                        "CLOTURE : 12.00")))
      << cloture->Infos.join(U("\n")).toStdString();
}

// With the OGIL link on, the registrations of the closed quarter move to the
// new one, in the closing's transaction.
TEST_F(ClotureTest, OgilRegistrationsMoveToTheNewQuarter) {
  exec(U("update PARAMETRES_GENERAUX set USE_QUOTIENT_FAMILIAL_OGIL = 1"));
  exec(U("insert into OGIL_INDIVIDU (ID, INDIVIDU, ANNEE, TRIMESTRE) values (17000, 17001, 2024, 2)"));
  exec(U("insert into OGIL_INDIVIDU (ID, INDIVIDU, ANNEE, TRIMESTRE) values (17001, 17003, 2023, 2)"));
  cloture->Execute();
  EXPECT_EQ(texte(U("select list(ID || ':' || TRIMESTRE) from (select ID, TRIMESTRE from OGIL_INDIVIDU where ID >= "
                    "17000 order by ID)")),
            U("17000:3,17001:2"));
  if (TDataModuleOGIL::Existe()) TDataModuleOGIL::Liberer();
}

// Meal-ticket aids on: a carried meal-ticket aid starts the quarter at 0.
TEST_F(ClotureTest, ACarriedMealTicketAidStartsAtZero) {
  exec(U("update PARAM_BOURSES set USE_AIDE_TICKET_REPAS = 1"));
  bourses = std::make_unique<TBourseDM>();
  calcul->SetBourseDM(bourses.get());
  cloture->Execute();
  EXPECT_EQ(scalar(U("select list(AIDE || ':' || MONTANT) from (select AIDE, MONTANT from AIDE_INDIV where INDIVIDU = "
                     "17003 and TRIMESTRE = 3 and ANNEE = 2024 order by AIDE)")).toString(),
            U("17000:15.00,17001:0.00"));
}

// A wallet whose stored aids differ from what the engine computes is
// pointed out in the information list; the others are not.
TEST_F(ClotureTest, StoredAidsThatDifferFromTheComputedOnesAreListed) {
  exec(U("update PORTE_MONNAIE set AIDES = 5 where ID in (?, ?)"),
       {C::PorteMonnaie::ForfaitSansRegime, C::PorteMonnaie::TicketNonConstate});
  cloture->Execute();
  // The closings' individuals (the school has a wallet of its own in that
  // case already).
  QStringList attention;
  for (const QString& l : cloture->Infos)
    if (l.startsWith(U("Attention")) && l.contains(U(" CLOT "))) attention << l;
  EXPECT_EQ(attention, QStringList({U("Attention vérifier les aides de l'individu CLOT Sansregime"),
                                    U("Attention vérifier Aides de l'individu CLOT Nonconstate")}));
}

// With percentage aids, the amounts the engine computes are written back
// to AIDE_INDIV; a write the database refuses is an information line
// ("Montant Aides % : ") and the closing goes on.
class ClotureAidesPourcentTest : public ClotureTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ClotureAidesPourcentTest, AidsAreWrittenBackOrTheRefusalListed) {
  const bool refus = GetParam();
  exec(U("update PARAM_BOURSES set USE_AIDES_POURCENT = 1"));
  exec(U("insert into AIDES (ID, DESIGNATION, REPORTAUTOMATIQUE, POURCENT, TICKET_REPAS) values "
         "(710000, 'AIDE POURCENT CLOTURE', 0, 10, 0)"));
  exec(U("insert into AIDE_INDIV (ID, AIDE, INDIVIDU, MONTANT, TRIMESTRE, ANNEE, DATE_ATTRIBUTION) values "
         "(710000, 710000, 17003, 0, 2, 2024, '2024-12-02 00:00:00')"));
  if (refus) {
    exec(U("create exception CLOTURE_AIDE 'aide refusée'"));
    exec(U("create trigger CLOTURE_AIDE_REFUS for AIDE_INDIV active before update position 99 as begin "
           "if (new.ID = 710000 and new.MONTANT <> old.MONTANT) then exception CLOTURE_AIDE; end"));
  }
  bourses = std::make_unique<TBourseDM>();
  calcul->SetBourseDM(bourses.get());
  calcul->CalculSoldeIndividu(C::Individu::Constate, false);
  ASSERT_TRUE(bourses->AidesIndivCDS().Locate(U("ID"), 710000));
  const Money calculee = bourses->AidesIndivCDS().FieldByName(U("MONTANT")).AsMoney();
  ASSERT_GT(calculee, Money());

  cloture->Execute();

  EXPECT_EQ(scalar(U("select ANNEECOURANTE || '.' || TRIMESTRECOURANT from PARAMETRES_GENERAUX")).toString(),
            U("2024.3"));
  QStringList lignes;
  for (const QString& l : cloture->Infos)
    if (l.startsWith(U("Montant Aides % : "))) lignes << l;
  const Money ecrit = scalar(U("select MONTANT from AIDE_INDIV where ID = 710000")).value<Money>();
  if (refus) {
    EXPECT_EQ(ecrit, Money());
    ASSERT_EQ(lignes.size(), 1) << cloture->Infos.join(U("\n")).toStdString();
    EXPECT_TRUE(lignes[0].contains(U("aide refusée"))) << lignes[0].toStdString();
  } else {
    EXPECT_EQ(ecrit, calculee);
    EXPECT_TRUE(lignes.isEmpty()) << lignes.join(U("\n")).toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(EcritureOuRefus, ClotureAidesPourcentTest, ::testing::Bool());

class ClotureBoursesTest : public ClotureTest {
protected:
  ClotureBoursesTest() { avecBoursiers = true; }
};

// A wallet's scholarship share becomes one transfer (type 8) whose line
// (VENTIL_ON 2) lands in the closed quarter's wallet it was computed for,
// which the triggers move; the next quarter's wallets get none; a share of
// 0 gives none.
TEST_F(ClotureBoursesTest, ScholarshipSharesBecomeTransfersIntoTheClosedQuarter) {
  namespace B = Ecole::Bourses::Boursier;
  std::map<int, Attendu> avant;
  std::map<int, Money> boursesStockees[3];
  int avecPart = 0, sansPart = 0;
  for (int i : {B::Taux, B::Parts, B::Echelon, B::SansDivision, B::SansCycle, B::Traite, B::Quotient, B::Reduction,
                B::Exoneration, B::Aides, C::Individu::SansRegime}) {
    avant[i] = attendu(i);
    for (int ss : {1, 2}) boursesStockees[ss][i] = pmMoney(i, ss, 2, "BOURSES");
    (avant[i].BoursesForfait > Money() || avant[i].BoursesTicket > Money() ? avecPart : sansPart)++;
  }
  ASSERT_GT(avecPart, 0);
  ASSERT_GT(sansPart, 0);

  cloture->Execute();

  const QString transfert =
      U("select v.MONTANT || '/' || f.TYPE_ENREG || '/' || cast(f.DATE_ENCAISSEMENT as date) from VENTILATION v "
        "join FINANCES f on f.ID = v.ENCAISSEMENT where v.PORTE_MONNAIE = ? and v.VENTIL_ON = 2");
  for (const auto& [i, a] : avant) {
    SCOPED_TRACE(i);
    int attendus = 0;
    for (int ss : {1, 2}) {
      const Money part = ss == 1 ? a.BoursesForfait : a.BoursesTicket;
      const QVariant ligne = scalar(transfert, {pm(i, ss, 2, "ID")});
      if (part > Money()) {
        ++attendus;
        // On the server's day (CURRENT_DATE), not the program's clock.
        EXPECT_EQ(ligne.toString(), part.toFixed(2) + U("/8/") + QDate::currentDate().toString(U("yyyy-MM-dd")));
        EXPECT_EQ(pmMoney(i, ss, 2, "BOURSES"), boursesStockees[ss][i] + part);
      } else {
        EXPECT_TRUE(ligne.isNull()) << ligne.toString().toStdString();
      }
      // Nothing in the next quarter.
      EXPECT_TRUE(scalar(transfert, {pm(i, ss, 3, "ID")}).isNull());
      EXPECT_EQ(pmMoney(i, ss, 3, "BOURSES"), Money());
    }
    EXPECT_EQ(scalar(U("select count(*) from FINANCES where INDIVIDU = ? and TYPE_ENREG = 8"), {i}).toInt(), attendus);
  }
}

// A holder whose name and first names pass the receipt's 60 characters is
// transferred all the same, under his name cut to them.
TEST_F(ClotureBoursesTest, AHolderWithALongNameIsTransferredUnderItsFirstSixtyCharacters) {
  namespace B = Ecole::Bourses::Boursier;
  const Attendu a = attendu(B::Taux);
  ASSERT_GT(a.BoursesForfait + a.BoursesTicket, Money());
  exec(U("update INDIVIDU set NOM = 'VAN DER MEULEN-SAINT-EXUPÉRY', PRENOM = 'Jean-Baptiste-Émile-Anatole d''Artagnan' "
         "where ID = ?"), {B::Taux});
  cloture->Execute();
  EXPECT_EQ(scalar(U("select list(distinct NOM_PRENOM) from FINANCES where INDIVIDU = ? and TYPE_ENREG = 8"), {B::Taux})
                .toString(),
            U("VAN DER MEULEN-SAINT-EXUPÉRY Jean-Baptiste-Émile-Anatole d'A"));
}

// The closing recounted, with the holders' regimes under droits constatés
// or not: each closed wallet's balance is the one the balances engine
// showed before the closing, its scholarships are its transfers' lines, the
// next quarter starts from the closed balances by the droits-constatés rule
// and holds no scholarship of the closed quarter.
class ClotureBoursesRecompteTest : public ClotureBoursesTest, public ::testing::WithParamInterface<int> {};

TEST_P(ClotureBoursesRecompteTest, ClosedBalancesAreTheEnginesAndTheNextQuarterStartsFromThem) {
  namespace B = Ecole::Bourses::Boursier;
  const int droitConstate = GetParam();
  const QList<int> boursiers{B::Taux,        B::Parts,    B::Echelon,   B::SansDivision, B::SansCycle,
                             B::Traite,      B::Quotient, B::Reduction, B::Exoneration,  B::Aides};
  exec(U("update REGIME set DROITCONSTATE = ? where ID in (select REGIME from INDIVIDU where ID between ? and ?)"),
       {droitConstate, B::Taux, B::Aides});
  std::map<int, Attendu> avant;
  Money parts;
  for (int i : boursiers) {
    avant[i] = attendu(i);
    parts += avant[i].BoursesForfait + avant[i].BoursesTicket;
  }
  ASSERT_GT(parts, Money());

  cloture->Execute();

  Money virees;
  for (int i : boursiers) {
    SCOPED_TRACE(i);
    const Attendu& a = avant[i];
    for (int ss : {1, 2}) {
      SCOPED_TRACE(ss);
      EXPECT_EQ(pmMoney(i, ss, 2, "SOLDECLOTURER"), ss == 1 ? a.SoldeForfait : a.SoldeTicket);
      // A wallet's scholarships are its transfers' lines.
      const QVariant lignes = scalar(U("select sum(MONTANT) from VENTILATION where PORTE_MONNAIE = ? and VENTIL_ON = 2 "
                                       "and SUPPRESSION is distinct from 1"),
                                     {pm(i, ss, 2, "ID")});
      EXPECT_EQ(pmMoney(i, ss, 2, "BOURSES"), lignes.isNull() ? Money() : lignes.value<Money>());
      EXPECT_EQ(pmMoney(i, ss, 3, "BOURSES"), Money());
      EXPECT_EQ(pmMoney(i, ss, 3, "PAYE"), Money());
      const bool reporte = ss == 2 || droitConstate == 1;
      EXPECT_EQ(pmMoney(i, ss, 3, "SOLDE_ANTERIEUR"), reporte ? pmMoney(i, ss, 2, "SOLDECLOTURER") : Money());
    }
    const QVariant v = scalar(U("select sum(MONTANT) from FINANCES where INDIVIDU = ? and TYPE_ENREG = 8"), {i});
    virees += v.isNull() ? Money() : v.value<Money>();
  }
  EXPECT_EQ(virees, parts);
}

INSTANTIATE_TEST_SUITE_P(DroitConstate, ClotureBoursesRecompteTest, ::testing::Values(0, 1));

// ------------------------------------------------------------------ log and copy

TEST_F(ClotureTest, TheInformationListGoesToTheClosingLog) {
  cloture->Execute();
  ASSERT_FALSE(cloture->Infos.isEmpty());
  cloture->EnregistrerInfos();
  const QString chemin = QDir(ini->GetClosingFolder()).filePath(U("CLOTURE.TRIM.2024.3.log"));
  ASSERT_TRUE(QFileInfo::exists(chemin)) << chemin.toStdString();
  QString texte = LireFichierTexte(chemin).texte;
  texte.remove(QLatin1Char('\r'));
  EXPECT_EQ(texte.split(QLatin1Char('\n'), Qt::SkipEmptyParts), cloture->Infos);
}

TEST_F(ClotureTest, TheArchiveCopyIsRegisteredOnceAndOpensWithTheData) {
  cloture->Sauvegarder(false);
  const QString dossier = QDir(QFileInfo(dbPath).absolutePath()).filePath(U("cloture"));
  const QString gdb = QDir(dossier).filePath(U("Cloture.Trim.2024.T2.gdb"));
  EXPECT_TRUE(QFileInfo::exists(gdb));
  EXPECT_FALSE(QFileInfo::exists(QDir(dossier).filePath(U("Cloture.Trim.2024.T2.gbk"))));
  const auto ligne = [&] {
    return scalar(U("select count(*) || '/' || max(FILENAME) from BASE_SAVED where AN = 2024 and TRIMESTRE = 2 and "
                    "BASE_SAVED_TYPE = 1")).toString();
  };
  EXPECT_EQ(ligne(), U("1/") + gdb);
  const DateTime premiere = scalar(U("select DATE_SAVE from BASE_SAVED where AN = 2024 and TRIMESTRE = 2 and "
                                     "BASE_SAVED_TYPE = 1")).value<DateTime>();
  exec(U("update BASE_SAVED set DATE_SAVE = '2001-01-01' where AN = 2024 and TRIMESTRE = 2"));
  cloture->Sauvegarder(false);
  EXPECT_EQ(ligne(), U("1/") + gdb);
  EXPECT_GT(scalar(U("select DATE_SAVE from BASE_SAVED where AN = 2024 and TRIMESTRE = 2")).value<DateTime>(),
            DateTime::fromDate(2001, 1, 2));
  (void)premiere;
  auto copie = Attachment::attach(TestDb::optionsFor(gdb));
  {
    Transaction tr(*copie, Isolation::ReadOnly);
    EXPECT_EQ(selectValue(tr, U("select PAYE from PORTE_MONNAIE where ID = 17101")).value<Money>(), M("50.00"));
  }
  copie->detach();
}

// The child of the case below: the archive's step stopped midway through
// writing the file whose name holds VARNOKE_ARCHIVE_TUEE (".gbk": the
// backup, ".gdb": the copy restored from it), until it is killed.
TEST_F(ClotureTest, DISABLED_AClosingKilledWhileItWritesItsArchive) {
  const QString tuee = qEnvironmentVariable("VARNOKE_ARCHIVE_TUEE");
  ASSERT_FALSE(tuee.isEmpty());
  int lignes = 0;
  TsaveRestore::SuiviLignes() = [&](const QString& fichier, const QString&) {
    // Once the engine has written some of it (it writes by blocks).
    if (fichier.contains(tuee) && QFileInfo(fichier).size() > 0 && ++lignes == 10)
      AttendreDEtreTue(U("ARCHIVE"), QDir(QFileInfo(dbPath).absolutePath()).filePath(U("cloture")));
  };
  cloture->Sauvegarder(false);
  ADD_FAILURE() << "the archive was not stopped";
}

// A closing killed (SIGKILL) while it writes its archive leaves no partial
// file under the archive's names: the backup and the restored copy are
// written as "….gbk.part" and "….gdb.part", each renamed once whole (a
// backup whole before the kill may stay, and restores). The next closing
// removes what a killed one left; its archive is its owner's alone.
TEST_F(ClotureTest, AClosingKilledWhileWritingItsArchiveLeavesNoPartialArchive) {
  const UmaskUsuel umask;
  for (const char* tuee : {".gbk", ".gdb"}) {
    SCOPED_TRACE(tuee);
    QProcessEnvironment env;
    env.insert(U("VARNOKE_ARCHIVE_TUEE"), U(tuee));
    auto enfant = DemarrerCas(U("ClotureTest.DISABLED_AClosingKilledWhileItWritesItsArchive"), env);
    QString sortie;
    const QString dossier = AttendreMarque(*enfant, U("ARCHIVE"), &sortie);
    ASSERT_FALSE(dossier.isEmpty()) << sortie.toStdString();
    Tuer(*enfant);
    struct Nettoyer {
      QString dossier;
      ~Nettoyer() { QDir(dossier).removeRecursively(); }
    } nettoyer{QFileInfo(dossier).absolutePath()};
    const QString archive = QDir(dossier).filePath(U("Cloture.Trim.2024.T2"));
    EXPECT_FALSE(QFileInfo::exists(archive + U(".gdb")));
    EXPECT_GT(QFileInfo(archive + U(tuee) + U(".part")).size(), 0) << "killed before the engine wrote";
    if (QString::fromLatin1(tuee) == U(".gbk")) {
      EXPECT_FALSE(QFileInfo::exists(archive + U(".gbk")));
      // The engine writes the backup over an owner-only file: so from its first byte.
      EXPECT_EQ(ModeFichier(archive + U(".gbk.part")), mode_t(0600));
      continue;
    }
    // Killed while restoring: the backup had been renamed whole; it restores.
    TsaveRestore s;
    s.BackupFile = archive + U(".gbk");
    s.DatabaseName = tmp.path() + U("/verification.gdb");
    ASSERT_NO_THROW(s.Restaurer());
    auto copie = Attachment::attach(TestDb::optionsFor(s.DatabaseName));
    {
      Transaction tr(*copie, Isolation::ReadOnly);
      EXPECT_EQ(selectValue(tr, U("select PAYE from PORTE_MONNAIE where ID = 17101")).value<Money>(), M("50.00"));
    }
    copie->detach();
  }

  // The next closing, here, with what a killed one left beside its archive.
  const QString dossier = QDir(QFileInfo(dbPath).absolutePath()).filePath(U("cloture"));
  QDir().mkpath(dossier);
  const QString archive = QDir(dossier).filePath(U("Cloture.Trim.2024.T2"));
  for (const char* reste : {".gbk.part", ".gdb.part"}) EcrireFichierOctets(archive + U(reste), "moitié d'archive");
  cloture->Sauvegarder(false);
  EXPECT_EQ(QDir(dossier).entryList(QDir::Files), QStringList{U("Cloture.Trim.2024.T2.gdb")});
  EXPECT_EQ(ModeFichier(archive + U(".gdb")), mode_t(0600));
}

// ------------------------------------------------------------------ late movements

// A closed wallet whose closed balance changes moves the balance carried
// into the next quarter, and so on to the open one.
class ReportTardifTest : public ClotureTest {
protected:
  // A closed quarter 1 wallet of 2024 and its carried successors.
  void wallet(int id, int sousService, int trimestre, const char* anterieur, const char* paye, bool cloture,
              int noDc = 0, int noReport = 0) {
    exec(U("insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, SOUS_SERVICE, TRIMESTRE, ANNEE, SOLDE_ANTERIEUR, PAYE, "
           "CONSOMME, MONTANT_CLOTURE, RESPECT_REGIME, PREPAIEMENT) values (?, 17001, 1, ?, ?, 2025, ?, ?, 0, ?, 1, 1)"),
         {id, sousService, trimestre, QVariant::fromValue(M(anterieur)), QVariant::fromValue(M(paye)),
          QVariant::fromValue(M(sousService == 1 ? "30.00" : "0"))});
    if (cloture)
      exec(U("update PORTE_MONNAIE set ISCLOTURER = 1, NO_DROITCONSTATE = ?, NO_REPORT_SOLDE_CLOTURE = ? where ID = ?"),
           {noDc, noReport, id});
  }
  void recevoir(int porteMonnaie, const char* montant) {
    exec(U("insert into FINANCES (ID, INDIVIDU, DATE_ENCAISSEMENT, TYPE_ENREG, MONTANT) values "
           "(gen_id(FINANCES, 1), 17001, '2025-04-01', 1, ?)"),
         {QVariant::fromValue(M(montant))});
    exec(U("insert into VENTILATION (ID, ENCAISSEMENT, PORTE_MONNAIE, MONTANT, PRELEVEMENT, VENTIL_ON) values "
           "(gen_id(VENTILATION, 1), gen_id(FINANCES, 0), ?, ?, 0, 0)"),
         {porteMonnaie, QVariant::fromValue(M(montant))});
  }
  Money champ(int id, const char* colonne) {
    return scalar(U("select %1 from PORTE_MONNAIE where ID = ?").arg(QLatin1String(colonne)), {id}).value<Money>();
  }
};

TEST_F(ReportTardifTest, ALateReceiptFollowsTheCarriedBalances) {
  // Ticket: T1 closed at -30, carried into T2 (closed, nothing else) and T3 (open).
  wallet(17201, 2, 1, "-30.00", "0", true);
  wallet(17202, 2, 2, "-30.00", "0", true);
  wallet(17203, 2, 3, "-30.00", "0", false);
  ASSERT_EQ(champ(17201, "SOLDECLOTURER"), M("-30.00"));
  recevoir(17201, "30.00");
  EXPECT_EQ(champ(17201, "SOLDECLOTURER"), Money());
  EXPECT_EQ(champ(17202, "SOLDE_ANTERIEUR"), Money());
  EXPECT_EQ(champ(17202, "SOLDECLOTURER"), Money());
  EXPECT_EQ(champ(17203, "SOLDE_ANTERIEUR"), Money());
}

TEST_F(ReportTardifTest, UncarriedFlatRatesAndBypassedWritesMoveNothing) {
  struct Cas {
    const char* nom;
    int noDc, noReport;
    bool sansTriggers;
  };
  int id = 17300;
  for (const Cas& c : {Cas{"droits non constatés", 1, 0, false}, Cas{"solde non reporté", 0, 1, false},
                       Cas{"purge sans triggers", 0, 0, true}}) {
    SCOPED_TRACE(c.nom);
    exec(U("delete from PORTE_MONNAIE where INDIVIDU = 17001 and ANNEE = 2025"));
    wallet(++id, 1, 1, "0", "0", true, c.noDc, c.noReport);
    const int t1 = id;
    wallet(++id, 1, 2, "-30.00", "0", false);
    const int t2 = id;
    if (c.sansTriggers) {
      Transaction tr(*db);
      SansTriggers sans(tr);
      executeSql(tr, U("update PORTE_MONNAIE set PAYE = 30, SOLDECLOTURER = 0 where ID = ?"), {t1});
      tr.commit();
    } else {
      exec(U("update PORTE_MONNAIE set PAYE = 30 where ID = ?"), {t1});
      EXPECT_EQ(champ(t1, "SOLDECLOTURER"), Money());
    }
    EXPECT_EQ(champ(t2, "SOLDE_ANTERIEUR"), M("-30.00"));
  }
}

// After a real closing: a receipt on the closed quarter reaches the new one.
TEST_F(ClotureTest, AReceiptOnTheClosedQuarterReachesTheNextOne) {
  cloture->Execute();
  const Money avant = pmMoney(C::Individu::SansRegime, 2, 3, "SOLDE_ANTERIEUR");
  const int t2 = pm(C::Individu::SansRegime, 2, 2, "ID").toInt();
  exec(U("insert into FINANCES (ID, INDIVIDU, DATE_ENCAISSEMENT, TYPE_ENREG, MONTANT) values (17900, 17001, "
         "'2025-04-01', 1, 12.50)"));
  exec(U("insert into VENTILATION (ID, ENCAISSEMENT, PORTE_MONNAIE, MONTANT, PRELEVEMENT, VENTIL_ON) values (17900, "
         "17900, ?, 12.50, 0, 0)"),
       {t2});
  EXPECT_EQ(pmMoney(C::Individu::SansRegime, 2, 3, "SOLDE_ANTERIEUR"), avant + M("12.50"));
}
}  // namespace
