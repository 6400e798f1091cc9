// Remittance orders on a copy of the school (2024, quarter 2) with the
// REMISE pupils: the individual's orders (days or amount, the regime that
// values them, JOURS_THEO, the earlier year frozen, the refusals, one
// transaction with its history) and the collective run (weekday filter,
// next-quarter regime, checks, the second run's question, one transaction).
#include "banking/remise_ordre.h"
#include "banking/remise_ordre_collective.h"
#include "aids/quotient_familial_params.h"
#include "app/data/cdm2_test_support.h"
#include "app/data/finances_selection.h"
#include "finance/cdm_monnaie.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/messages.h"
#include "platform/data/field.h"
#include "platform/testing/school_remises_ordre.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {

namespace R = Ecole::RemisesOrdre;
Money M(const char* t) { return Money::fromString(QString::fromLatin1(t)); }
constexpr int RichardLouis = 8;  // INTERNE: two flat rates (70 and 56 days in T2)
constexpr int Annee = 2024, Trimestre = 2;

class RemiseOrdreTest : public Cdm2Test {
protected:
  void prepare() override {
    R::Ajouter(*db);
    prepareCas();
  }
  virtual void prepareCas() {}
  void SetUp() override {
    Cdm2Test::SetUp();
    if (HasFatalFailure()) return;
    module();
    centraux = creerModulesCentraux();
    cdm2->Selection->SetTypeEnreg(2);
    c = std::make_unique<TRemiseOrdreControleur>(*cdm2, *CDMMonnaie(), Annee, Trimestre);
  }
  void TearDown() override {
    c.reset();
    Cdm2Test::TearDown();
  }
  QVariant colonne(int finance, const char* nom) {
    return scalar(U("select ") + QString::fromLatin1(nom) + U(" from FINANCES where ID = ?"), {finance});
  }
  int nombre(const QString& sql, const QVariantList& p = {}) { return scalar(sql, p).toInt(); }
  int nouvelle(int individu, const char* jours, const char* montant, int trimestre = Trimestre) {
    c->Ajouter();
    const int id = c->Finances().FieldByName(U("ID")).AsInteger();
    if (individu > 0) EXPECT_TRUE(c->ChoisirIndividu(individu));
    c->Trimestre = trimestre;
    c->NbJoursTexte = QString::fromLatin1(jours);
    c->MontantTexte = QString::fromLatin1(montant);
    return id;
  }
  void ouvrir(int finance) { ASSERT_TRUE(cdm2->Selection->LocaliserId(finance)); c->Afficher(); }
  std::unique_ptr<TRemiseOrdreControleur> c;
};

// ------------------------------------------------------------------ the individual's orders

struct CasRemise {
  const char* nom;
  int individu;
  const char* jours;
  const char* montant;
  int trimestre;
  const char* attendu;      // MONTANT written
  QVariant nbJours;         // NB_JOURS written
  int regime;               // REGIME written
  QVariant joursTheo;       // JOURS_THEO written
  const char* montantTheo;  // MONTANT_THEO written
};
class CasRemiseTest : public RemiseOrdreTest, public ::testing::WithParamInterface<CasRemise> {};

TEST_P(CasRemiseTest, OneRowAndOneLineOnTheFlatRateWallet) {
  const CasRemise& k = GetParam();
  const int id = nouvelle(k.individu, k.jours, k.montant, k.trimestre);
  ASSERT_TRUE(c->Valider()) << prompts.lastText().toStdString();
  EXPECT_EQ(colonne(id, "MONTANT").value<Money>(), M(k.attendu));
  EXPECT_EQ(colonne(id, "NB_JOURS"), k.nbJours);
  EXPECT_EQ(colonne(id, "REGIME").toInt(), k.regime);
  EXPECT_EQ(colonne(id, "JOURS_THEO"), k.joursTheo);
  EXPECT_EQ(colonne(id, "MONTANT_THEO").value<Money>(), M(k.montantTheo));
  EXPECT_EQ(colonne(id, "TYPE_ENREG").toInt(), 2);
  EXPECT_EQ(colonne(id, "TRIMESTRE").toInt(), k.trimestre);
  EXPECT_EQ(colonne(id, "ANNEE").toInt(), Annee);
  // One line of the same amount, VENTIL_ON 1, on the wallet of that quarter.
  EXPECT_EQ(nombre(U("select count(*) from VENTILATION where ENCAISSEMENT = ?"), {id}), 1);
  EXPECT_EQ(scalar(U("select v.MONTANT from VENTILATION v join PORTE_MONNAIE pm on pm.ID = v.PORTE_MONNAIE where "
                     "v.ENCAISSEMENT = ? and v.VENTIL_ON = 1 and v.PRELEVEMENT = 0 and pm.INDIVIDU = ? and "
                     "pm.SERVICE = 1 and pm.SOUS_SERVICE = 1 and pm.TRIMESTRE = ? and pm.ANNEE = ?"),
                   {id, k.individu, k.trimestre, Annee})
                .value<Money>(),
            M(k.attendu));
}
INSTANTIATE_TEST_SUITE_P(
    Cas, CasRemiseTest,
    ::testing::Values(
        // 3 days of 170.40 / 56, cut to the cent by the installation's rule.
        CasRemise{"Jours", R::Anne, "3", "", 2, "9.12", 3, 1, 56, "170.40"},
        // Days 0 with an amount: an amount order.
        CasRemise{"JoursZeroMontant", R::Anne, "0", "12,50", 2, "12.50", 0, 1, 56, "170.40"},
        CasRemise{"MontantSeul", R::Anne, "", "7.25", 2, "7.25", QVariant(), 1, 56, "170.40"},
        // Both typed: the days win.
        CasRemise{"LesJoursGagnent", R::Anne, "3", "50,00", 2, "9.12", 3, 1, 56, "170.40"},
        // Next quarter: the next-quarter regime (five days, 150.00 / 50).
        CasRemise{"TrimestreSuivant", R::Anne, "5", "", 3, "15.00", 5, 2, 50, "150.00"},
        // Two flat rates of different days: no JOURS_THEO.
        CasRemise{"DeuxForfaits", RichardLouis, "", "10", 2, "10.00", QVariant(), 4, QVariant(), "430.00"}),
    [](const auto& i) { return std::string(i.param.nom); });

TEST_F(RemiseOrdreTest, TheRegimeOfTheQuartersPeriodsIsOffered) {
  c->Ajouter();
  ASSERT_TRUE(c->ChoisirIndividu(R::Denis));
  // Four days for 20 days, then boarder: the last period's regime selected.
  ASSERT_EQ(c->RegimesPeriodes.size(), 2);
  EXPECT_EQ(c->RegimesPeriodes[0].first, 1);
  EXPECT_EQ(c->RegimesPeriodes[1].second, U("INTERNE"));
  EXPECT_EQ(c->RegimeChoisi, 4);
  EXPECT_TRUE(c->ComboRegimeVisible());
  EXPECT_EQ(c->GetRegimeRemise(2), 4);
  c->RegimeChoisi = 1;
  EXPECT_EQ(c->GetRegimeRemise(2), 1);
  EXPECT_EQ(c->CalculerMontantRemise(4, 2), M("12.17"));  // 4 x 170.40 / 56
  EXPECT_EQ(c->JoursTrimestre(), 56);
  // Another quarter: no combo, his own regime.
  c->Trimestre = 3;
  EXPECT_FALSE(c->ComboRegimeVisible());
  EXPECT_EQ(c->GetRegimeRemise(3), 4);
  // An individual without periods never has the combo.
  ASSERT_TRUE(c->ChoisirIndividu(R::Anne));
  c->Trimestre = 2;
  EXPECT_FALSE(c->ComboRegimeVisible());
}

TEST_F(RemiseOrdreTest, RefusalsWriteNothing) {
  const int avant = nombre(U("select count(*) from FINANCES"));
  // No flat-rate prestation: refused, the quarter back to the current one.
  nouvelle(R::Carla, "2", "", 3);
  EXPECT_FALSE(c->Valider());
  EXPECT_EQ(prompts.lastText(), U("Aucune prestation au forfait n'est affectée à cet individu.\rVous ne pouvez pas "
                                  "lui faire une remise d'ordre."));
  EXPECT_EQ(c->Trimestre, Trimestre);
  c->Annuler();
  nouvelle(0, "2", "");
  EXPECT_FALSE(c->Valider());
  EXPECT_EQ(prompts.lastText(), U("Individu non renseigné"));
  c->Annuler();
  nouvelle(R::Anne, "", "");
  EXPECT_FALSE(c->Valider());
  EXPECT_EQ(prompts.lastText(), U("nombre de jours ou montant non renseignés"));
  c->Annuler();
  EXPECT_EQ(nombre(U("select count(*) from FINANCES")), avant);
}

// An order reduces what the family owes: a negative amount would add to the
// flat rate (the wallet's REMISE_ORDRE counts every line) while the wallet's
// list of orders, which takes the positive lines alone, would not show it.
TEST_F(RemiseOrdreTest, ANegativeAmountIsRefusedAndWritesNothing) {
  const QString avant = scalar(U("select count(*) || '/' || coalesce(sum(MONTANT), 0) from FINANCES")).toString();
  const QString pm = scalar(U("select coalesce(sum(REMISE_ORDRE), 0) from PORTE_MONNAIE")).toString();
  int refuses = 0;
  for (const char* montant : {"-5,00", "-0,01", "-1234,5"}) {
    SCOPED_TRACE(montant);
    nouvelle(R::Anne, "", montant);
    EXPECT_FALSE(c->Valider());
    EXPECT_EQ(prompts.lastText(), U("Le montant d'une remise d'ordre doit être positif"));
    c->Annuler();
    ++refuses;
  }
  EXPECT_EQ(refuses, 3);
  EXPECT_EQ(scalar(U("select count(*) || '/' || coalesce(sum(MONTANT), 0) from FINANCES")).toString(), avant);
  EXPECT_EQ(scalar(U("select coalesce(sum(REMISE_ORDRE), 0) from PORTE_MONNAIE")).toString(), pm);
  // The control: a positive amount is an order.
  const int id = nouvelle(R::Anne, "", "5,00");
  ASSERT_TRUE(c->Valider()) << prompts.lastText().toStdString();
  EXPECT_EQ(colonne(id, "MONTANT").value<Money>(), M("5.00"));
}

TEST_F(RemiseOrdreTest, AmountEntryFollowsTheFamilyQuotientFlatRate) {
  c->Ajouter();
  ASSERT_TRUE(c->ChoisirIndividu(R::Anne));
  EXPECT_TRUE(c->SaisieMontantAutorisee());
}

class QuotientTest : public RemiseOrdreTest {
protected:
  void prepareCas() override {
    exec(U("update PARAMETRES_GENERAUX set USE_QUOTIENT_FAMILIAL = 1"));
    exec(U("update TARIF set USE_QUOTIENT_FAMILIAL = 1, TARIF2 = 56 where ID = 1"));
  }
};
TEST_F(QuotientTest, AFamilyQuotientRegimeHidesTheAmountEntry) {
  c->Ajouter();
  ASSERT_TRUE(c->ChoisirIndividu(R::Eva));
  EXPECT_FALSE(c->SaisieMontantAutorisee()) << "regime 1 is priced by the family quotient";
  ASSERT_TRUE(c->ChoisirIndividu(R::Bruno));
  EXPECT_TRUE(c->SaisieMontantAutorisee()) << "regime 2 is not";
  TRemiseOrdreCollective r(*CDMMonnaie());
  EXPECT_FALSE(r.SaisieMontantAutorisee());
  // Days of a family-quotient order: the tranche's 3.10 a day.
  ASSERT_TRUE(c->ChoisirIndividu(R::Eva));
  EXPECT_EQ(c->CalculerMontantRemise(3, 2), M("9.30"));
}

TEST_F(RemiseOrdreTest, ChangingAnOrderKeepsItsHistoryAndAnEarlierYearsAmounts) {
  ouvrir(R::ROEvaFausse);
  EXPECT_EQ(c->Individu, R::Eva);
  EXPECT_EQ(c->NbJoursTexte, U("3"));
  ASSERT_TRUE(c->Modifier());
  c->NbJoursTexte = U("4");
  ASSERT_TRUE(c->Valider());
  EXPECT_EQ(colonne(R::ROEvaFausse, "MONTANT").value<Money>(), M("12.17"));
  EXPECT_EQ(scalar(U("select MONTANT from VENTILATION where ID = ?"), {R::ROEvaFausse}).value<Money>(), M("12.17"));
  EXPECT_EQ(nombre(U("select count(*) from VENTILATION where ENCAISSEMENT = ?"), {R::ROEvaFausse}), 1);
  EXPECT_EQ(nombre(U("select count(*) from H_FINANCE where ID = ?"), {R::ROEvaFausse}), 2);

  // The order of 2023: days and amount frozen, its reason saved.
  ouvrir(R::ROAnne2023);
  EXPECT_TRUE(c->AnneeAnterieure());
  ASSERT_TRUE(c->Modifier());
  c->NbJoursTexte = U("9");
  c->Finances().FieldByName(U("REFERENCE")).SetAsString(U("corrigée"));
  ASSERT_TRUE(c->Valider());
  EXPECT_EQ(colonne(R::ROAnne2023, "MONTANT").value<Money>(), M("8.00"));
  EXPECT_EQ(colonne(R::ROAnne2023, "NB_JOURS").toInt(), 3);
  EXPECT_EQ(colonne(R::ROAnne2023, "ANNEE").toInt(), 2023);
  EXPECT_EQ(colonne(R::ROAnne2023, "REFERENCE").toString(), U("CORRIGÉE"));
  EXPECT_EQ(scalar(U("select PORTE_MONNAIE from VENTILATION where ID = 750008")).toInt(), R::PMAnne2023);
}

// An order is valued at the regime it was made for: changing its reason
// recomputes it from its days at that regime, not at the one the individual
// has since (his last reconstatation period, or a regime changed meanwhile).
TEST_F(RemiseOrdreTest, ChangingAStoredOrderKeepsTheRegimeItWasMadeFor) {
  // Denis: four days then boarder this quarter; an order on the four days' regime.
  const int id = nouvelle(R::Denis, "2", "");
  c->RegimeChoisi = 1;
  ASSERT_TRUE(c->Valider()) << prompts.lastText().toStdString();
  ASSERT_EQ(colonne(id, "MONTANT").value<Money>(), M("6.08"));
  ASSERT_TRUE(c->Modifier());
  EXPECT_TRUE(c->ComboRegimeVisible()) << "the quarter's periods are offered again";
  EXPECT_EQ(c->RegimesPeriodes.size(), 2);
  EXPECT_EQ(c->RegimeChoisi, 1) << "on the order's regime";
  c->Finances().FieldByName(U("REFERENCE")).SetAsString(U("stage en entreprise"));
  ASSERT_TRUE(c->Valider()) << prompts.lastText().toStdString();
  EXPECT_EQ(colonne(id, "REGIME").toInt(), 1);
  EXPECT_EQ(colonne(id, "MONTANT").value<Money>(), M("6.08"));
  EXPECT_EQ(scalar(U("select MONTANT from VENTILATION where ENCAISSEMENT = ?"), {id}).value<Money>(), M("6.08"));

  // Anne's order of 2 days on regime 1; she has been on regime 2 since.
  exec(U("update INDIVIDU set REGIME = 2 where ID = ") + QString::number(R::Anne));
  ouvrir(R::ROAnne);
  ASSERT_TRUE(c->Modifier());
  c->Finances().FieldByName(U("REFERENCE")).SetAsString(U("grève des transports"));
  ASSERT_TRUE(c->Valider()) << prompts.lastText().toStdString();
  EXPECT_EQ(colonne(R::ROAnne, "REGIME").toInt(), 1);
  EXPECT_EQ(colonne(R::ROAnne, "MONTANT").value<Money>(), M("6.08"));  // 2 x 170.40 / 56
  EXPECT_EQ(colonne(R::ROAnne, "MONTANT_THEO").value<Money>(), M("170.40"));
}

// An order spread over two wallets (as the family-quotient re-pricing keeps
// it) is changed in place: its two lines keep their wallets and their shares
// of the new amount, and still add up to it.
TEST_F(RemiseOrdreTest, AnOrderSpreadOverTwoWalletsKeepsItsLinesWhenChanged) {
  ouvrir(R::ROEvaPartagee);
  ASSERT_TRUE(c->Modifier());
  c->NbJoursTexte = U("5");
  c->Finances().FieldByName(U("REFERENCE")).SetAsString(U("voyage scolaire"));
  try {
    ASSERT_TRUE(c->Valider()) << prompts.lastText().toStdString();
  } catch (const Error& e) {
    FAIL() << e.message().toStdString();
  }
  // 5 x 170.40 / 56 = 15.21, shared 6 : 4 as before.
  EXPECT_EQ(colonne(R::ROEvaPartagee, "MONTANT").value<Money>(), M("15.21"));
  EXPECT_EQ(colonne(R::ROEvaPartagee, "REFERENCE").toString(), U("VOYAGE SCOLAIRE"));
  EXPECT_EQ(nombre(U("select count(*) from VENTILATION where ENCAISSEMENT = ?"), {R::ROEvaPartagee}), 2);
  EXPECT_EQ(scalar(U("select MONTANT from VENTILATION where ID = 750005 and PORTE_MONNAIE = ?"), {R::PMEvaT2})
                .value<Money>(),
            M("9.12"));
  EXPECT_EQ(scalar(U("select MONTANT from VENTILATION where ID = 750006 and PORTE_MONNAIE = ?"), {R::PMEvaT3})
                .value<Money>(),
            M("6.09"));
  EXPECT_EQ(nombre(U("select count(*) from H_FINANCE where ID = ?"), {R::ROEvaPartagee}), 2);
  // Its reason alone changed again: nothing moves.
  ASSERT_TRUE(c->Modifier());
  c->Finances().FieldByName(U("REFERENCE")).SetAsString(U("voyage"));
  ASSERT_TRUE(c->Valider()) << prompts.lastText().toStdString();
  EXPECT_EQ(scalar(U("select sum(MONTANT) from VENTILATION where ENCAISSEMENT = ?"), {R::ROEvaPartagee}).value<Money>(),
            M("15.21"));
  EXPECT_EQ(scalar(U("select MONTANT from VENTILATION where ID = 750005")).value<Money>(), M("9.12"));
}

TEST_F(RemiseOrdreTest, ALockedOrderIsChangedOnlyWhenAllowed) {
  ouvrir(R::ROEvaBloquee);
  prompts.answers.push_back(MsgButton::Non);
  EXPECT_FALSE(c->Modifier());
  EXPECT_TRUE(c->Navigation());
  EXPECT_TRUE(prompts.questions().last().startsWith(U("Cet encaissement est non modifiable")));
}

class RefusLigneTest : public RemiseOrdreTest {
protected:
  void prepareCas() override {
    exec(U("create exception RO_REFUS 'ligne refusée'"));
    exec(U("create trigger RO_REFUS_T for VENTILATION active before insert position 0 as begin "
           "if (new.MONTANT = 7.77) then exception RO_REFUS; end"));
  }
};
TEST_F(RefusLigneTest, ARefusedLineWritesNothingAndKeepsTheEntry) {
  const int avant = nombre(U("select count(*) from FINANCES"));
  const int pm = nombre(U("select count(*) from PORTE_MONNAIE"));
  const int id = nouvelle(R::Fanny, "", "7,77");
  try {
    c->Valider();
    FAIL() << "the line was refused";
  } catch (const Error& e) {
    EXPECT_TRUE(e.message().contains(U("ligne refusée"))) << e.message().toStdString();
  }
  EXPECT_EQ(nombre(U("select count(*) from FINANCES")), avant);
  EXPECT_EQ(nombre(U("select count(*) from PORTE_MONNAIE")), pm) << "Fanny's wallet made in the same transaction";
  // The entry stays: another amount goes through.
  EXPECT_EQ(c->Saisie, 1);
  EXPECT_EQ(c->Individu, R::Fanny);
  c->MontantTexte = U("7,50");
  ASSERT_TRUE(c->Valider());
  EXPECT_EQ(colonne(id, "MONTANT").value<Money>(), M("7.50"));
  EXPECT_EQ(nombre(U("select count(*) from VENTILATION where ENCAISSEMENT = ?"), {id}), 1);
}

TEST_F(RemiseOrdreTest, DeletingAnOrderTakesItsLine) {
  ouvrir(R::ROEvaJuste);
  prompts.answers.push_back(MsgButton::Oui);
  ASSERT_TRUE(c->Supprimer());
  EXPECT_EQ(nombre(U("select count(*) from FINANCES where ID = ?"), {R::ROEvaJuste}), 0);
  EXPECT_EQ(nombre(U("select count(*) from VENTILATION where ENCAISSEMENT = ?"), {R::ROEvaJuste}), 0);
}

// ------------------------------------------------------------------ the collective run

class CollectiveTest : public RemiseOrdreTest {
protected:
  std::unique_ptr<TRemiseOrdreCollective> run() {
    auto r = std::make_unique<TRemiseOrdreCollective>(*CDMMonnaie());
    r->PageIndividus = true;
    r->IndividusChoisis = {R::Anne, R::Bruno, R::Carla, R::Fanny};
    r->LibelleIndividus = U("4 individus");
    r->Motif = U("grève");
    r->NbJoursTexte = U("2");
    return r;
  }
  int ordres(int individu) {
    return nombre(U("select count(*) from FINANCES where TYPE_ENREG = 2 and INDIVIDU = ? and REFERENCE = 'GRÈVE'"),
                  {individu});
  }
};

// A whole school picked: more values than the engine takes in one list.
TEST_F(CollectiveTest, AWholeSchoolPickedIsOneRun) {
  auto r = run();
  for (int i = 1; i < 1600; ++i) r->IndividusChoisis << 900000 + i;
  prompts.answers.push_back(MsgButton::Oui);
  ASSERT_TRUE(r->Executer()) << prompts.lastText().toStdString();
  EXPECT_EQ(ordres(R::Anne), 1);
  EXPECT_EQ(ordres(R::Fanny), 1);
  EXPECT_EQ(ordres(R::Carla), 0) << "tickets: never selected";
}

TEST_F(CollectiveTest, FlatRateIndividualsOnlyValuedAtTheirOwnTariff) {
  auto r = run();
  prompts.answers.push_back(MsgButton::Oui);
  ASSERT_TRUE(r->Executer()) << prompts.lastText().toStdString();
  EXPECT_EQ(prompts.questions().first(), U("Confirmation pour une remise d'ordre collective sur : \r4 individus\r"
                                            "et un nombre de jours de 2"));
  EXPECT_EQ(ordres(R::Carla), 0) << "tickets: never selected";
  EXPECT_EQ(scalar(U("select MONTANT from FINANCES where INDIVIDU = ? and REFERENCE = 'GRÈVE'"), {R::Anne})
                .value<Money>(),
            M("6.08"));
  EXPECT_EQ(scalar(U("select MONTANT from FINANCES where INDIVIDU = ? and REFERENCE = 'GRÈVE'"), {R::Fanny})
                .value<Money>(),
            M("6.00"));
  ASSERT_EQ(r->Resultat.size(), 3);
  EXPECT_EQ(r->Resultat[0], U("- Remise d'ordre de ") + MontantToStr(M("6.08")) +
                                U(" euros, effectuée pour \"REMISE Anne\" (Badge : 750001)"));
  // Each order has its one line on the flat-rate wallet of the quarter.
  EXPECT_EQ(nombre(U("select count(*) from FINANCES f join VENTILATION v on v.ENCAISSEMENT = f.ID join PORTE_MONNAIE "
                     "pm on pm.ID = v.PORTE_MONNAIE where f.REFERENCE = 'GRÈVE' and v.MONTANT = f.MONTANT and "
                     "v.VENTIL_ON = 1 and pm.SERVICE = 1 and pm.SOUS_SERVICE = 1 and pm.TRIMESTRE = 2 and "
                     "pm.INDIVIDU = f.INDIVIDU")),
            3);
}

// The run tells its progress: the count once selected, then each individual
// with his result line (none for one who got no order).
TEST_F(CollectiveTest, TheRunTellsItsProgressOncePerIndividual) {
  auto r = run();
  r->IndividusChoisis = {R::Anne, R::Bruno, R::Carla, R::Fanny};
  exec(U("update TARIF set TARIF2 = 0 where REGIME = 750000"));  // Fanny's flat rate: 0 days of it is nothing
  struct Etape {
    int fait, total;
    QString ligne;
  };
  QList<Etape> etapes;
  r->Progression = [&etapes](int fait, int total, const QString& ligne) { etapes << Etape{fait, total, ligne}; };
  prompts.answers.push_back(MsgButton::Oui);
  ASSERT_TRUE(r->Executer()) << prompts.lastText().toStdString();
  // Carla (tickets) is never selected: three individuals, four steps.
  ASSERT_EQ(etapes.size(), 4);
  for (int k = 0; k < etapes.size(); ++k) {
    EXPECT_EQ(etapes[k].fait, k);
    EXPECT_EQ(etapes[k].total, 3);
  }
  EXPECT_TRUE(etapes[0].ligne.isEmpty());
  ASSERT_EQ(r->Resultat.size(), 2);
  EXPECT_EQ(etapes[1].ligne, r->Resultat[0]);
  EXPECT_EQ(etapes[2].ligne, r->Resultat[1]);
  EXPECT_TRUE(etapes[3].ligne.isEmpty()) << "Fanny got no order";
  EXPECT_EQ(ordres(R::Fanny), 0);
}

TEST_F(CollectiveTest, WednesdayKeepsOnlyThoseWithWednesdayAccess) {
  auto r = run();
  r->Jour = 3;
  prompts.answers.push_back(MsgButton::Oui);
  ASSERT_TRUE(r->Executer()) << prompts.lastText().toStdString();
  EXPECT_TRUE(prompts.questions().first().contains(U("le jour : Mercredi,\r")));
  EXPECT_EQ(ordres(R::Anne), 0) << "four days: no Wednesday";
  EXPECT_EQ(ordres(R::Bruno), 1);
  EXPECT_EQ(ordres(R::Fanny), 1);
  EXPECT_EQ(TRemiseOrdreCollective::DateDuJour(3, DateTime::fromQDateTime(QDateTime(QDate(2025, 1, 17), QTime(9, 30)))),
            DateTime::fromQDateTime(QDateTime(QDate(2025, 1, 15), QTime(9, 30))));
}

TEST_F(CollectiveTest, NextQuarterUsesTheNextQuartersRegime) {
  auto r = run();
  r->IndividusChoisis = {R::Anne};
  r->Trimestre = 3;
  prompts.answers.push_back(MsgButton::Oui);
  ASSERT_TRUE(r->Executer()) << prompts.lastText().toStdString();
  EXPECT_EQ(scalar(U("select REGIME from FINANCES where INDIVIDU = ? and REFERENCE = 'GRÈVE'"), {R::Anne}).toInt(), 2);
  EXPECT_EQ(scalar(U("select MONTANT_THEO from FINANCES where INDIVIDU = ? and REFERENCE = 'GRÈVE'"), {R::Anne})
                .value<Money>(),
            M("150.00"));
}

TEST_F(CollectiveTest, ChecksAndTheReasonCut) {
  auto r = run();
  r->IndividusChoisis.clear();
  EXPECT_FALSE(r->Executer());
  EXPECT_EQ(prompts.lastText(), U("Vous devez sélectionner des individus"));
  r = run();
  r->Motif = QString(31, QLatin1Char('A'));
  bool coupe = false;
  EXPECT_FALSE(r->Verifier(&coupe));
  EXPECT_TRUE(coupe);
  EXPECT_EQ(prompts.lastText(), U("Le motif ne doit faire plus de 30 caractères"));
  EXPECT_EQ(r->Motif.size(), 30);
  EXPECT_TRUE(r->Verifier(&coupe)) << "the second OK runs with the cut reason";
  r->NbJoursTexte.clear();
  EXPECT_FALSE(r->Executer());
  EXPECT_EQ(prompts.lastText(), U("Montant ou nombre de jours non renseignés"));
  // Nothing selected on the page "select": every flat-rate individual.
  r = run();
  r->PageIndividus = false;
  r->NbJoursTexte.clear();
  r->Montant = M("1234.5");
  EXPECT_EQ(r->TexteConfirmation(), U("Confirmation pour une remise d'ordre collective sur : \rTous les individus au "
                                      "forfait \ret un montant de ") +
                                        MontantToStr(M("1234.50")) + U(" €"));
  // A declined confirmation writes nothing.
  prompts.answers.push_back(MsgButton::Non);
  EXPECT_FALSE(r->Executer());
  EXPECT_EQ(ordres(R::Anne), 0);
}

TEST_F(CollectiveTest, ANegativeAmountIsRefusedAndWritesNothing) {
  const QString avant = scalar(U("select count(*) || '/' || coalesce(sum(MONTANT), 0) from FINANCES")).toString();
  auto r = run();
  r->NbJoursTexte.clear();
  r->Montant = M("-10.00");
  prompts.answers.push_back(MsgButton::Oui);
  EXPECT_FALSE(r->Executer());
  EXPECT_EQ(prompts.lastText(), U("Le montant d'une remise d'ordre doit être positif"));
  EXPECT_TRUE(prompts.questions().isEmpty()) << "refused before the confirmation";
  EXPECT_EQ(scalar(U("select count(*) || '/' || coalesce(sum(MONTANT), 0) from FINANCES")).toString(), avant);
  // Days given: the amount is computed from them, a negative one typed beside is not used.
  r = run();
  r->Montant = M("-10.00");
  prompts.answers.push_back(MsgButton::Oui);
  ASSERT_TRUE(r->Executer()) << prompts.lastText().toStdString();
  EXPECT_EQ(ordres(R::Anne), 1);
}

TEST_F(CollectiveTest, TheFramesConditionNamesTheTable) {
  auto r = run();
  r->PageIndividus = false;
  r->Condition = U(" and INDIVIDU.DIVISION in (2) and INDIVIDU.REGIME in (2)");
  r->Libelles = {U("Division : 1ERE B")};
  const auto individus = r->Selectionner();
  QList<int> ids;
  for (const auto& i : individus) ids << i.Id;
  EXPECT_TRUE(ids.contains(R::Bruno));
  EXPECT_FALSE(ids.contains(R::Anne));
}

struct CasDeuxiemeTour {
  const char* nom;
  int reponse;
  int ordresAnne;
};
class DeuxiemeTourTest : public CollectiveTest, public ::testing::WithParamInterface<CasDeuxiemeTour> {};
TEST_P(DeuxiemeTourTest, ASecondRunAsksWhetherToSkipThoseAlreadyDone) {
  auto r = run();
  r->IndividusChoisis = {R::Anne};
  prompts.answers.push_back(MsgButton::Oui);
  ASSERT_TRUE(r->Executer());
  r->IndividusChoisis = {R::Anne, R::Bruno};
  prompts.answers.push_back(MsgButton::Oui);
  prompts.answers.push_back(GetParam().reponse);
  r->Executer();
  EXPECT_EQ(prompts.questions().last(), U("1 individus ont déjà cette remise d'ordre. Les ignorer ?"));
  EXPECT_EQ(ordres(R::Anne), GetParam().ordresAnne);
  EXPECT_EQ(ordres(R::Bruno), 1);
}
INSTANTIATE_TEST_SUITE_P(Cas, DeuxiemeTourTest,
                         ::testing::Values(CasDeuxiemeTour{"Ignorer", MsgButton::Oui, 1},
                                           CasDeuxiemeTour{"Garder", MsgButton::Non, 2}),
                         [](const auto& i) { return std::string(i.param.nom); });

class CollectiveRefusTest : public CollectiveTest {
protected:
  void prepareCas() override {
    exec(U("create exception RO_REFUS 'ligne refusée'"));
    exec(U("create trigger RO_REFUS_T for VENTILATION active before insert position 0 as begin "
           "if (new.MONTANT = 6.00) then exception RO_REFUS; end"));
  }
};
TEST_F(CollectiveRefusTest, ARefusedLineRollsTheWholeRunBack) {
  const int finances = nombre(U("select count(*) from FINANCES"));
  const int pm = nombre(U("select count(*) from PORTE_MONNAIE"));
  auto r = run();
  prompts.answers.push_back(MsgButton::Oui);
  EXPECT_FALSE(r->Executer());
  EXPECT_TRUE(prompts.lastText().contains(U("ligne refusée"))) << prompts.lastText().toStdString();
  EXPECT_EQ(nombre(U("select count(*) from FINANCES")), finances);
  EXPECT_EQ(nombre(U("select count(*) from PORTE_MONNAIE")), pm);
  EXPECT_TRUE(r->Resultat.isEmpty());
}

}  // namespace
