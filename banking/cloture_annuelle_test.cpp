// The annual closing, headless, run in quarter 2 of 2024: the remaining
// quarters closed, the new year's parameters, the options one by one, the
// deletion guard and backups, the products and the purges.
#include "admin/save_restore.h"
#include "app/data/cdm2.h"
#include "app/data/cdm_test_support.h"
#include "banking/cloture_annuelle.h"
#include "finance/calcul_soldes.h"
#include "finance/cdm_monnaie.h"
#include "platform/testing/school_cloture.h"
#include "platform/testing/test_support.h"
#include <functional>
#include <gtest/gtest.h>
#include <tuple>
#include <vector>

namespace {
namespace C = Ecole::Cloture;

Money M(const char* m) { return Money::fromString(QString::fromLatin1(m)); }

class ClotureAnnuelleTest : public CdmTest {
protected:
  void SetUp() override {
    CdmTest::SetUp();
    if (HasFatalFailure()) return;
    C::Ajouter(*db);
    demarrer();
    cdm2 = std::make_unique<TCDM2>();
    calcul = std::make_unique<TCalculSoldes>();
    calcul->SetCDMMonnaie(monnaie.get());
    calcul->SetBourseDM(bourses.get());
    cloture = std::make_unique<TClotureAnnuelle>();
    cloture->SetCalculSoldes(calcul.get());
    cloture->ConnexionsAutorisees = TsaveRestore::NombreAutresConnexions();
  }
  void TearDown() override {
    cloture.reset();
    calcul.reset();
    cdm2.reset();
    CdmTest::TearDown();
  }
  QString texte(const QString& sql, const QVariantList& p = {}) { return scalar(sql, p).toString(); }
  // The restaurant wallets' total of a column (the products wallets lose
  // their settled products).
  Money sommeResto(const char* colonne) {
    return scalar(U("select sum(%1) from PORTE_MONNAIE where SERVICE is distinct from 2").arg(QLatin1String(colonne)))
        .value<Money>();
  }

  LocaleScope francais;
  ClockScope horloge{DateTime::fromDateTime(2025, 6, 30, 18, 0)};
  std::unique_ptr<TCDM2> cdm2;
  std::unique_ptr<TCalculSoldes> calcul;
  std::unique_ptr<TClotureAnnuelle> cloture;
};

TEST_F(ClotureAnnuelleTest, RunInQuarter2ItClosesTheYearAndOpensQuarter1) {
  exec(U("update PARAMETRES_GENERAUX set FINT1 = '2024-02-29'"));
  QStringList textes;
  cloture->OnProgression = [&](QObject*, const QString& t, double) {
    if (!t.isEmpty()) textes << t;
  };
  cloture->Execute();

  EXPECT_EQ(texte(U("select ANNEECOURANTE || '.' || TRIMESTRECOURANT || '.' || MOIS_COURANT from PARAMETRES_GENERAUX")),
            U("2025.1.9"));
  // One year later; 29 February becomes 28 February.
  EXPECT_EQ(texte(U("select DEBUTT1 || ' ' || FINT1 || ' ' || DEBUTT2 || ' ' || FINT2 from PARAMETRES_GENERAUX")),
            U("2025-09-02 2025-02-28 2026-01-06 2026-04-11"));
  EXPECT_EQ(texte(U("select CLOTURET2 || '' from PARAMETRES_GENERAUX")), U("2025-06-30 00:00:00.0000"));
  EXPECT_EQ(textes.first(), U("Initialisation en cours ..."));
  EXPECT_EQ(textes.last(), U("La clôture est terminée"));

  // Quarters 2 and 3 closed (3 created), quarter 1 of 2025 opened.
  for (int ss : {1, 2})
    for (int t : {2, 3})
      EXPECT_EQ(scalar(U("select ISCLOTURER from PORTE_MONNAIE where INDIVIDU = 17001 and SERVICE = 1 and "
                         "SOUS_SERVICE = ? and TRIMESTRE = ? and ANNEE = 2024"),
                       {ss, t})
                    .toInt(),
                1)
          << ss << "/" << t;
  EXPECT_EQ(scalar(U("select count(*) from PORTE_MONNAIE where INDIVIDU = 17001 and SERVICE = 1 and TRIMESTRE = 1 and "
                     "ANNEE = 2025 and ISCLOTURER = 0")).toInt(),
            2);
  // Year-long wallets and tariffs move on; the year's aids go.
  EXPECT_EQ(scalar(U("select count(*) from PORTE_MONNAIE where SERVICE in (2, 5, 7, 8, 9) and ANNEE = 2024")).toInt(), 0);
  EXPECT_EQ(scalar(U("select ANNEE from PORTE_MONNAIE where ID = 17110")).toInt(), 2025);
  EXPECT_EQ(scalar(U("select count(*) from TARIF where ANNEE = 2024")).toInt(), 0);
  EXPECT_EQ(scalar(U("select count(*) from AIDE_INDIV where ANNEE <= 2024")).toInt(), 0);
  EXPECT_EQ(scalar(U("select count(*) from RECONSTATATION")).toInt(), 0);
  // No option: nobody deleted, moved nor stripped of a regime.
  EXPECT_EQ(scalar(U("select count(*) from INDIVIDU where ID between 17001 and 17006")).toInt(), 6);
  EXPECT_EQ(scalar(U("select count(*) from DIVISION where DESIGNATION = 'TEMPO_2024'")).toInt(), 1);
  EXPECT_EQ(scalar(U("select DIVISION from INDIVIDU where ID = 17005")).toInt(), 4);
  EXPECT_EQ(scalar(U("select REGIME from INDIVIDU where ID = 17003")).toInt(), 2);  // next quarter's regime
  EXPECT_EQ(texte(U("select DIVISION_LAST_YEAR from INDIVIDU where ID = 17001")), U("1ERE B"));
  // A division product with an open balance became the pupil's own before
  // the division's links went.
  EXPECT_EQ(scalar(U("select count(*) from FRAIS_LIEN where REGROUPEMENT in (2, 3)")).toInt(), 0);
  EXPECT_EQ(texte(U("select fl.REGROUPEMENT || '/' || fl.VALEUR || '/' || fl.FRAIS || '/' || fl.MONTANT_REEL from "
                    "PM_FRAIS_DETAIL d join FRAIS_LIEN fl on fl.ID = d.FRAIS_LIEN where d.ID = 3")),
            U("5/1/2/120.00"));
}


// The quarters move on by a year with no day between them left out: a
// second quarter ending on the last day of February ends on 29 February
// of a leap year, and the third one still starts the day after.
TEST_F(ClotureAnnuelleTest, TheQuartersOfALeapYearLeaveNoDayOut) {
  exec(U("update PARAMETRES_GENERAUX set DEBUTT1 = '2026-09-01', FINT1 = '2026-12-18', DEBUTT2 = '2027-01-04', "
         "FINT2 = '2027-02-28', DEBUTT3 = '2027-03-01', FINT3 = '2027-07-03'"));
  cloture->Execute();
  EXPECT_EQ(texte(U("select DEBUTT1 || ' ' || FINT1 || ' ' || DEBUTT2 || ' ' || FINT2 || ' ' || DEBUTT3 || ' ' || FINT3 "
                    "from PARAMETRES_GENERAUX")),
            U("2027-09-01 2027-12-18 2028-01-04 2028-02-29 2028-03-01 2028-07-03"));
}
// Flat-rate balances carried or not (ticket balances always are); a late
// receipt on an uncarried flat rate moves nothing forward.
class ClotureAnnuelleReportTest : public ClotureAnnuelleTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ClotureAnnuelleReportTest, TheCarryOptionDecidesForTheFlatRate) {
  const bool reporter = GetParam();
  // A quarter 3 balance to carry: 12 and 7 paid on the quarter 3 wallets.
  exec(U("insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, SOUS_SERVICE, TRIMESTRE, ANNEE, SOLDE_ANTERIEUR, PAYE, "
         "RESPECT_REGIME, PREPAIEMENT) values (17120, 17001, 1, 1, 3, 2024, 0, 12.00, 1, 1)"));
  exec(U("insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, SOUS_SERVICE, TRIMESTRE, ANNEE, SOLDE_ANTERIEUR, PAYE, "
         "RESPECT_REGIME, PREPAIEMENT) values (17121, 17001, 1, 2, 3, 2024, 0, 7.00, 1, 1)"));
  cloture->ReporterSoldesForfait = reporter;
  cloture->Execute();
  const auto anterieur = [&](int ss) {
    const QVariant v = scalar(U("select SOLDE_ANTERIEUR from PORTE_MONNAIE where INDIVIDU = 17001 and SERVICE = 1 "
                                "and SOUS_SERVICE = ? and TRIMESTRE = 1 and ANNEE = 2025"),
                              {ss});
    return v.isNull() ? Money() : v.value<Money>();
  };
  EXPECT_EQ(anterieur(1), reporter ? M("12.00") : Money());
  EXPECT_EQ(anterieur(2), M("7.00"));
  EXPECT_EQ(scalar(U("select NO_REPORT_SOLDE_CLOTURE from PORTE_MONNAIE where ID = 17120")).toInt(), reporter ? 0 : 1);
  exec(U("update PORTE_MONNAIE set PAYE = PAYE + 5 where ID = 17120"));
  exec(U("update PORTE_MONNAIE set PAYE = PAYE + 1 where ID = 17121"));
  EXPECT_EQ(anterieur(1), reporter ? M("17.00") : Money());
  EXPECT_EQ(anterieur(2), M("8.00"));
}

INSTANTIATE_TEST_SUITE_P(Report, ClotureAnnuelleReportTest, ::testing::Bool());

// Students deleted: those holding money stay and are listed, the others are
// saved with their balances first.
TEST_F(ClotureAnnuelleTest, DeletedStudentsAreSavedFirstAndThoseWithMoneyStay) {
  cloture->SupprimerEleves = 1;
  cloture->Execute();
  EXPECT_EQ(scalar(U("select count(*) from INDIVIDU where ID in (17005, 17006)")).toInt(), 0);
  EXPECT_EQ(scalar(U("select count(*) from SUP_INDIVIDU where ID in (17005, 17006)")).toInt(), 2);
  EXPECT_EQ(scalar(U("select count(*) from INDIVIDU where ID = 17002")).toInt(), 1);  // a commensal
  EXPECT_TRUE(cloture->Infos.contains(U("Non supprimé, solde non nul : CLOT Sansregime")))
      << cloture->Infos.join(U("\n")).toStdString();
  EXPECT_FALSE(cloture->Infos.contains(U("Non supprimé, solde non nul : CLOT Vide")));
}

// Each option on and off: what it removes, and nothing when off.
struct CasOption {
  const char* nom;
  std::function<void(TClotureAnnuelle&)> activer;
  const char* requete;
  const char* sans;  // the result with the option off
  const char* avec;  // with it on
};

class ClotureAnnuelleOptionTest : public ClotureAnnuelleTest, public ::testing::WithParamInterface<std::tuple<int, bool>> {};

const std::vector<CasOption>& casOptions() {
  static const std::vector<CasOption> cas{
      {"régimes des élèves", [](TClotureAnnuelle& c) { c.SupprimerRegimesEleves = true; },
       "select coalesce(REGIME, 0) || '/' || (select coalesce(REGIME, 0) from INDIVIDU where ID = 17002) from INDIVIDU "
       "where ID = 17004",
       "17000/5", "0/5"},
      {"accès individu", [](TClotureAnnuelle& c) { c.SupprimerAccesIndividu = true; },
       "select count(*) from ACCES where TYPE_ACCES = 2", nullptr, "0"},
      {"accès exclusifs", [](TClotureAnnuelle& c) { c.SupprimerAccesExclusifs = true; },
       "select count(*) from ACCES where TYPE_ACCES = 3", nullptr, "0"},
      {"commensaux", [](TClotureAnnuelle& c) { c.SupprimerCommensaux = true; },
       "select count(*) from INDIVIDU where ID in (17002, 17007)", "2", "1"},
      {"sauf boursiers", [](TClotureAnnuelle& c) { c.SupprimerEleves = 2; },
       "select list(ID) from (select ID from INDIVIDU where ID in (17005, 17008) order by ID)", "17005,17008", "17008"},
  };
  return cas;
}

TEST_P(ClotureAnnuelleOptionTest, OnAndOff) {
  const auto [n, active] = GetParam();
  const CasOption& c = casOptions().at(size_t(n));
  SCOPED_TRACE(c.nom);
  const QString avant = texte(U(c.requete));
  if (active) c.activer(*cloture);
  cloture->Execute();
  if (active) EXPECT_EQ(texte(U(c.requete)), U(c.avec));
  else EXPECT_EQ(texte(U(c.requete)), c.sans ? U(c.sans) : avant);
}

INSTANTIATE_TEST_SUITE_P(Options, ClotureAnnuelleOptionTest,
                         ::testing::Combine(::testing::Range(0, 5), ::testing::Bool()));

// "Recopier les calendriers": each calendar goes on into the next year; an
// individual whose calendar has no day in the year's first week (none at
// all, as most have) has nothing to copy and is no error, while a calendar
// the database refuses is named.
TEST_F(ClotureAnnuelleTest, CalendarsAreCopiedAndOnlyARefusedOneIsAnError) {
  auto jours = [this](int individu) {
    return scalar(U("select count(*) from CALENDRIER_ACCES where INDIVIDU = ?"), {individu}).toInt();
  };
  const int garcia = jours(16), roux = jours(18);
  ASSERT_GT(garcia, 0);
  ASSERT_GT(roux, 0);
  ASSERT_GT(scalar(U("select count(*) from INDIVIDU i where not exists (select 1 from CALENDRIER_ACCES c where "
                     "c.INDIVIDU = i.ID)")).toInt(), 10);
  exec(U("create exception E_CALENDRIER_REFUSE 'calendrier refusé'"));
  exec(U("create trigger T_CALENDRIER_REFUSE for CALENDRIER_ACCES before insert as begin "
         "if (new.INDIVIDU = 18) then exception E_CALENDRIER_REFUSE; end"));
  cloture->CopierCalendriers = true;
  cloture->Execute();
  EXPECT_GT(jours(16), garcia);
  EXPECT_EQ(jours(18), roux);
  EXPECT_EQ(cloture->Infos.filter(U("Erreur dans la copie du calendrier")),
            QStringList{U("Erreur dans la copie du calendrier de ROUX Alice")});
}

TEST_F(ClotureAnnuelleTest, TemporaryDivisionsPerEstablishment) {
  cloture->TempoEleves = true;
  cloture->Execute();
  // Lycée: the existing TEMPO_2024; collège: a new one.
  const int tempoCollege = scalar(U("select ID from DIVISION where DESIGNATION = 'TEMPO_2024' and ETABLISSEMENT = 2")).toInt();
  ASSERT_GT(tempoCollege, 0);
  EXPECT_EQ(scalar(U("select DIVISION from INDIVIDU where ID = 17005")).toInt(), tempoCollege);
  EXPECT_EQ(scalar(U("select DIVISION from INDIVIDU where ID = 17001")).toInt(), Ecole::Division::Tempo);
  // Commensals stay; a pupil in last year's TEMPO is not moved again.
  EXPECT_EQ(scalar(U("select DIVISION from INDIVIDU where ID = 17002")).toInt(), 2);
  EXPECT_EQ(scalar(U("select DIVISION from INDIVIDU where ID = 17006")).toInt(), 17000);
}

// Settled products before the date go, the one on the date stays; the
// purged movements and passages leave the wallets' totals as they were.
TEST_F(ClotureAnnuelleTest, PurgesKeepTheWalletTotals) {
  cloture->DateProduitsSoldes = DateTime::fromDate(2024, 10, 1);
  cloture->DateMouvements = DateTime::fromDate(2025, 12, 31);
  cloture->DatePassages = DateTime::fromDate(2025, 12, 31);
  const Money paye = sommeResto("PAYE"), consomme = sommeResto("CONSOMME");
  ASSERT_GT(scalar(U("select count(*) from FINANCES")).toInt(), 0);
  ASSERT_GT(scalar(U("select count(*) from PASSAGE")).toInt(), 0);
  cloture->Execute();
  EXPECT_EQ(texte(U("select list(ID) from PM_FRAIS_DETAIL where PORTE_MONNAIE = 17110")), U("17001"));
  EXPECT_EQ(scalar(U("select PAYE from PORTE_MONNAIE where ID = 17110")).value<Money>(), M("10.00"));
  EXPECT_EQ(scalar(U("select count(*) from FINANCES where DATE_ENCAISSEMENT <= '2025-12-31'")).toInt(), 0);
  EXPECT_EQ(scalar(U("select count(*) from VENTILATION v where not exists (select 1 from FINANCES f where f.ID = "
                     "v.ENCAISSEMENT)")).toInt(),
            0);
  EXPECT_EQ(scalar(U("select count(*) from PASSAGE where JOUR <= '2025-12-31'")).toInt(), 0);
  EXPECT_EQ(sommeResto("PAYE"), paye);
  EXPECT_EQ(sommeResto("CONSOMME"), consomme);
}
}  // namespace

namespace {
// With family-quotient pricing on, the new year starts with the tranches of
// the year closed, amounts included; without it nothing is copied.
class ClotureAnnuelleTranchesTest : public ClotureAnnuelleTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ClotureAnnuelleTranchesTest, TheFamilyQuotientTranchesFollowIntoTheNewYear) {
  const bool quotient = GetParam();
  const auto tranches = [&](int annee) {
    return texte(U("select list(ID || ':' || DESIGNATION || ':' || coalesce(TRANCHE, '') || ':' || MONTANT || ':' || "
                   "MONTANT_TICKET || ':' || coalesce(VALEUR_QF, 0), ' ') from (select * from QUOTIENT_FAMILIAL where "
                   "ANNEE = ? order by ID)"),
                 {annee});
  };
  if (quotient) {
    // The modules started again with the pricing on.
    cloture.reset();
    calcul.reset();
    cdm2.reset();
    arreter();
    exec(U("update PARAMETRES_GENERAUX set USE_QUOTIENT_FAMILIAL = 1"));
    demarrer();
    cdm2 = std::make_unique<TCDM2>();
    calcul = std::make_unique<TCalculSoldes>();
    calcul->SetCDMMonnaie(monnaie.get());
    calcul->SetBourseDM(bourses.get());
    cloture = std::make_unique<TClotureAnnuelle>();
    cloture->SetCalculSoldes(calcul.get());
    cloture->ConnexionsAutorisees = TsaveRestore::NombreAutresConnexions();
  }
  ASSERT_EQ(monnaie->UseQuotientFamilial(), quotient);
  const QString annee2024 = tranches(2024);
  ASSERT_FALSE(annee2024.isEmpty());
  ASSERT_TRUE(tranches(2025).isEmpty());
  cloture->Execute();
  EXPECT_EQ(tranches(2025), quotient ? annee2024 : QString());
  EXPECT_EQ(tranches(2024), annee2024);
}

INSTANTIATE_TEST_SUITE_P(AvecOuSansQuotient, ClotureAnnuelleTranchesTest, ::testing::Bool());
}  // namespace
