// Collective attributions and the products wallets' check, headless: the
// checks and questions, the rows (all or nothing), the result lists.
#include "finance/attribution_collective.h"
#include "finance/lots_test_lignes.h"
#include "finance/produits_maj_pm.h"
#include "individuals/selection/selection_individus.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include <gtest/gtest.h>

namespace {

// Keeps what one AfficherLignes call received, so a test can count the displays and compare their
// text. The third argument of the call is not kept.
struct Affichage {
  QStringList lignes;
  QString legende;
};

// Shared setup of the collective attribution tests: individuals numbered from 14000, a loaded
// selection, and a record of each result list shown. Derived fixtures add their own rows through
// preparer().
class AttributionTest : public LotsTest {
protected:
  // The order matters: individuals come first because preparer() refers to them, and the selection
  // is loaded last, once the data is in place.
  void SetUp() override {
    LotsTest::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so without this test
    // the setup would go on with an unusable database.
    if (HasFatalFailure()) return;
    for (int n = 0; n < 3; ++n) ajouterIndividu(n);
    preparer();
    avancerGenerateurs();
    creer();
    selection = std::make_unique<SelectionIndividus>();
    selection->Charger();
    selection->MasquerStatuts();
  }
  // The selection is a member and would otherwise outlive this call, being destroyed with the
  // fixture after the base has torn its part down.
  void TearDown() override {
    selection.reset();
    LotsTest::TearDown();
  }
  // Hook for rows, triggers or generators a derived fixture needs. It runs after the individuals
  // exist and before creer().
  virtual void preparer() {}
  // The selection restricted to the block's individuals (picked by hand).
  void choisirLots(int nombre = 3) {
    // Each item pairs the id as text with its label: n = 0 adds "14000" with "LOTS0". Calling
    // without an argument picks the three individuals of SetUp.
    for (int n = 0; n < nombre; ++n) selection->Individus.Items().Add(QString::number(individu(n)), U("LOTS%1").arg(n));
  }
  // A template because the product, scholarship and other runs are separate types that each have
  // an AfficherLignes member. The closure holds the fixture, so the run must not outlive it.
  template <class A>
  void ecouter(A& a) {
    a.AfficherLignes = [this](const QStringList& l, const QString& legende, const QString&) {
      affichages << Affichage{l, legende};
    };
  }
  // Counts links of the test's own individuals, whatever the product. A link written for another
  // VALEUR, such as 1, stays out of the count.
  int liens() { return scalar(U("select count(*) from FRAIS_LIEN where VALEUR between 14000 and 14099 and REGROUPEMENT = 5")).toInt(); }

  // Lives as long as the fixture because the expected lists are written the French way, with 7,50
  // for an amount and 20/01/2025 for a date.
  LocaleScope francais;
  std::unique_ptr<SelectionIndividus> selection;
  QList<Affichage> affichages;
};

// ------------------------------------------------------------------ checks

struct CasRefus {
  // One refused input and the single message expected for it. The amount is text so that M()
  // converts it exactly, and debut and fin count only when badges is true.
  const char* nom;
  int produit;
  const char* montant;
  bool badges;
  int debut, fin;
  const char* message;
};

// Parameterised so that each refusal runs as its own test on a fresh fixture and is reported under
// its own name.
class RefusProduit : public AttributionTest, public ::testing::WithParamInterface<CasRefus> {};

// No answer is queued. The text list must hold the refusal and nothing else, which shows that no
// confirmation came first, and etat() must be the same before and after.
TEST_P(RefusProduit, StopsBeforeAnythingIsAskedOrWritten) {
  const CasRefus& c = GetParam();
  TProduitCollectif p;
  p.Produit = c.produit;
  p.Designation = U("Carte de self");
  p.Montant = M(c.montant);
  p.ParBadges = c.badges;
  p.BadgeDebut = c.debut;
  p.BadgeFin = c.fin;
  const QString avant = etat();
  EXPECT_FALSE(p.Executer(selection.get()));
  EXPECT_EQ(ui.texts(), QStringList{U(c.message)});
  EXPECT_EQ(etat(), avant);
  EXPECT_FALSE(p.ResultatVisible());
}

// Each case has one thing wrong, so the message can come from one check only. With -0.01 the badge
// range 14000 to 14002 is valid, leaving the amount to refuse; 100 to 100 shows that the start
// must be strictly below the end.
INSTANTIATE_TEST_SUITE_P(
    Messages, RefusProduit,
    ::testing::Values(CasRefus{"SansProduit", 0, "5.00", false, 0, 0, "Vous devez choisir un produit"},
                      CasRefus{"SansMontant", 1, "0", false, 0, 0, "Vous devez renseigner un montant"},
                      CasRefus{"MontantNegatif", 1, "-5.00", false, 0, 0, "Le montant doit être positif !"},
                      CasRefus{"MontantNegatifParBadges", 1, "-0.01", true, 14000, 14002,
                               "Le montant doit être positif !"},
                      CasRefus{"BadgesEgaux", 1, "5.00", true, 100, 100, "Renseigner un badge de début et un badge de fin"},
                      CasRefus{"BadgesInverses", 1, "5.00", true, 14002, 14000,
                               "Renseigner un badge de début et un badge de fin"}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(AttributionTest, AScholarshipMustBeChosenAndExist) {
  // 0 stands for no choice and 9999 for an id without a definition; both must give the same
  // message.
  for (int bourse : {0, 9999}) {
    // The texts pile up during a test, so the second pass would otherwise also see the message of
    // the first.
    ui.shown.clear();
    TBoursesCollectives b;
    b.Bourse = bourse;
    b.Montant = M("10.00");
    EXPECT_FALSE(b.Executer(*selection));
    EXPECT_EQ(ui.texts(), QStringList{U("Vous devez choisir une bourse")});
  }
}

// A negative scholarship would take from the families what "Verser" pays and
// add to what "Déduire" deducts: refused before any question, as a product's.
TEST_F(AttributionTest, ANegativeScholarshipIsRefusedBeforeAnything) {
  // Individuals are picked and BoursiersSeulement is off below, so that the amount is what remains
  // to be refused.
  choisirLots();
  const QString avant = etat();
  for (bool verser : {true, false}) {
    ui.shown.clear();
    TBoursesCollectives b;
    b.Bourse = 13;
    b.Designation = U("Bourse départementale");
    b.Montant = M("-10.00");
    b.Verser = verser;
    b.BoursiersSeulement = false;
    EXPECT_FALSE(b.Executer(*selection));
    EXPECT_EQ(ui.texts(), QStringList{U("Le montant doit être positif !")});
    EXPECT_EQ(etat(), avant);
  }
}

// ------------------------------------------------------------------ product

TEST_F(AttributionTest, ABadgeRangeGetsProductLinksOnlyAndItsResult) {
  // In badge mode the individuals come from the range, so Executer accepts a null selection.
  TProduitCollectif p;
  ecouter(p);
  p.Produit = 1;
  p.Designation = U("Carte de self");
  p.Montant = M("7.50");
  p.Date = DateTime::fromDate(2025, 1, 20);
  p.ParBadges = true;
  // Both ends are included: 14000 to 14001 covers two of the three individuals, and 14002 must
  // receive nothing.
  p.BadgeDebut = individu(0);
  p.BadgeFin = individu(1);
  // Counted beforehand to show that the attribution adds links without creating a wallet or a
  // wallet detail row.
  const int porteMonnaies = scalar(U("select count(*) from PORTE_MONNAIE")).toInt();
  const int details = scalar(U("select count(*) from PM_FRAIS_DETAIL")).toInt();
  ui.answers = {MsgButton::Oui};
  ASSERT_TRUE(p.Executer(nullptr));
  EXPECT_EQ(ui.texts().first(),
            U("Confirmez l'attribution du produit \"Carte de self\", pour les individus du badge 14000 au badge 14001"));
  EXPECT_EQ(liens(), 2);
  EXPECT_EQ(scalar(U("select count(*) from FRAIS_LIEN where VALEUR between 14000 and 14099 and FRAIS = 1 and MONTANT = 7.50 and "
                     "MONTANT_REEL = 7.50 and DATE_FRAIS = '2025-01-20'")).toInt(),
            2);
  EXPECT_EQ(scalar(U("select count(*) from PORTE_MONNAIE")).toInt(), porteMonnaies);
  EXPECT_EQ(scalar(U("select count(*) from PM_FRAIS_DETAIL")).toInt(), details);
  EXPECT_TRUE(p.ResultatVisible());
  EXPECT_TRUE(p.Etat().isEmpty());
  // One progress step per individual, the window closed.
  EXPECT_EQ(ui.progressPosition, 2);
  EXPECT_EQ(ui.progressDepth, 0);
  ASSERT_EQ(affichages.size(), 1);
  EXPECT_EQ(affichages[0].legende, U("Produit attribué à 2 individus"));
  EXPECT_EQ(affichages[0].lignes,
            (QStringList{U("ATTRIBUTION DU PRODUIT \"Carte de self\""), U("  Date : 20/01/2025"),
                         U("  Montant : 7,50 euros "), QString(63, QLatin1Char('-')),
                         U("Aux individus du badge 14000 au badge 14001"), U(" - LOTS0 Élève0 - badge : 14000"),
                         U(" - LOTS1 Élève1 - badge : 14001")}));
  // Showing the result again sends the list a second time, now with a caption that has no count.
  p.AfficherResultat();
  EXPECT_EQ(affichages.last().legende, U("Produit attribué"));
}

// The same object runs twice. "Non" must leave no link behind and must not prevent a later "Oui"
// from writing the three links.
TEST_F(AttributionTest, ASelectionIsConfirmedWithItsLabelAndNonStops) {
  choisirLots();
  TProduitCollectif p;
  ecouter(p);
  p.Produit = 1;
  p.Designation = U("Carte de self");
  p.Montant = M("5.00");
  ui.answers = {MsgButton::Non};
  EXPECT_FALSE(p.Executer(selection.get()));
  EXPECT_EQ(ui.texts(), QStringList{U("Confirmez l'attribution du produit \"Carte de self\", pour la sélection : \r") +
                                    selection->GetSelectionLabel(QString())});
  EXPECT_EQ(liens(), 0);
  ui.answers = {MsgButton::Oui};
  ASSERT_TRUE(p.Executer(selection.get()));
  EXPECT_EQ(liens(), 3);
  // Index 4 is the first line after the header, which takes four lines: title, date, amount and
  // dashes.
  EXPECT_EQ(affichages.last().lignes[4], U("Aux individus sélectionnés  : ") + selection->GetSelectionLabel(QString()));
}

// With nothing restricted the run would reach everybody, so a first "Oui" is not enough. The "Non"
// to the second question must still stop it before any link is written.
TEST_F(AttributionTest, NothingSelectedAsksTwice) {
  TProduitCollectif p;
  ecouter(p);
  p.Produit = 1;
  p.Designation = U("Carte de self");
  p.Montant = M("5.00");
  ui.answers = {MsgButton::Oui, MsgButton::Non};
  // The statuses page hidden keeps status 1 only: restrict nothing else.
  selection->Statuts.Items().CheckAll();
  ASSERT_TRUE(selection->IsAllSelected());
  EXPECT_FALSE(p.Executer(selection.get()));
  // Fatal on purpose: the next check indexes the list and must not run if it is empty.
  ASSERT_EQ(ui.texts().size(), 2);
  EXPECT_EQ(ui.texts()[0],
            U("Vous n'avez rien sélectionné, le produit sera affecté à tous les individus. \r\r Confirmer ?"));
  EXPECT_EQ(liens(), 0);
}

// Firebird generators are shared by all connections and work outside transactions, so an id drawn
// elsewhere is never handed out again. Ids worked out from the highest stored row would not have
// that guarantee.
TEST_F(AttributionTest, IdsComeFromTheGeneratorThatAnotherWorkstationDraws) {
  // Another workstation takes the next id and writes its own link with it.
  std::unique_ptr<Attachment> autre = attachAgain();
  int pris = 0;
  {
    Transaction tr(*autre);
    Statement s(tr, U("select gen_id(FRAIS_LIEN, 1) from RDB$DATABASE"));
    ASSERT_EQ(s.execute(), 1);
    pris = s.value(0).toInt();
    // VALEUR is 1 here, which keeps this link out of liens() and of the id queries below.
    Statement i(tr, U("insert into FRAIS_LIEN (ID, REGROUPEMENT, VALEUR, FRAIS, MONTANT) values (?, 5, 1, 1, 1)"));
    i.setParam(0, pris);
    i.execute();
    tr.commit();
  }
  autre->detach();
  choisirLots();
  TProduitCollectif p;
  ecouter(p);
  p.Produit = 1;
  p.Designation = U("Carte de self");
  p.Montant = M("5.00");
  ui.answers = {MsgButton::Oui};
  ASSERT_TRUE(p.Executer(selection.get()));
  EXPECT_EQ(liens(), 3);
  // The run must continue right after the other workstation's draw: if pris were 500, its smallest
  // id would be 501. The next check makes sure the three ids differ.
  EXPECT_EQ(scalar(U("select min(ID) from FRAIS_LIEN where VALEUR between 14000 and 14099")).toInt(), pris + 1);
  EXPECT_EQ(scalar(U("select count(distinct ID) from FRAIS_LIEN where VALEUR between 14000 and 14099")).toInt(), 3);
}

// Makes the database itself refuse the third individual, 14002, in both tables. The other two pass
// the triggers, so an unchanged state proves that their rows were not kept either.
class RefusEcriture : public AttributionTest {
protected:
  void preparer() override {
    // Created before the triggers because their bodies name it.
    exec(U("create exception E_TEST_REFUS 'refusé par le test'"));
    exec(U("create trigger TEST_REFUS_FRAIS_LIEN for FRAIS_LIEN active before insert position 0 as begin "
           "if (new.VALEUR = 14002) then exception E_TEST_REFUS; end"));
    exec(U("create trigger TEST_REFUS_BOURSES for BOURSES active before insert position 0 as begin "
           "if (new.INDIVIDU = 14002) then exception E_TEST_REFUS; end"));
  }
};

// Both kinds of run are tried in turn against a single initial state. Each must report its own
// error text, and the final comparison covers the two together.
TEST_F(RefusEcriture, OneRefusedRowWritesNoneOfTheRun) {
  choisirLots();
  const QString avant = etat();
  TProduitCollectif p;
  ecouter(p);
  p.Produit = 1;
  p.Designation = U("Carte de self");
  p.Montant = M("5.00");
  ui.answers = {MsgButton::Oui};
  EXPECT_FALSE(p.Executer(selection.get()));
  EXPECT_EQ(ui.lastText(), U("une erreur est survenue dans l'enregistrement des produits"));
  EXPECT_FALSE(p.ResultatVisible());
  EXPECT_TRUE(affichages.isEmpty());

  TBoursesCollectives b;
  ecouter(b);
  b.Bourse = 13;
  b.Designation = U("Bourse");
  b.Montant = M("10.00");
  // Without this the individuals, who hold no scholarship here, could be filtered out before the
  // refused insert is tried.
  b.BoursiersSeulement = false;
  ui.answers = {MsgButton::Oui};
  EXPECT_FALSE(b.Executer(*selection));
  EXPECT_EQ(ui.lastText(), U("une erreur est survenue dans l'enregistrement des aides"));
  EXPECT_EQ(etat(), avant);
}

// ------------------------------------------------------------------ scholarship

struct CasVersement {
  // paye is the PAYE value expected in the written row: 1 when the scholarship is paid out, 0 when
  // it is deducted.
  const char* nom;
  bool verser;
  int paye;
};

class VersementBourse : public AttributionTest, public ::testing::WithParamInterface<CasVersement> {};

TEST_P(VersementBourse, EachSelectedIndividualGetsOneActiveOtherScholarship) {
  choisirLots();
  // Looked up rather than fixed, so the test uses a definition that really is marked AUTRE_BOURSE.
  const int bourse = scalar(U("select min(ID) from BOURSES_DEF where AUTRE_BOURSE = 1")).toInt();
  TBoursesCollectives b;
  ecouter(b);
  b.Bourse = bourse;
  b.Designation = U("Aide exceptionnelle");
  b.Montant = M("12.50");
  b.Verser = GetParam().verser;
  b.BoursiersSeulement = false;
  b.Date = DateTime::fromDate(2025, 2, 3);
  ui.answers = {MsgButton::Oui};
  ASSERT_TRUE(b.Executer(*selection));
  EXPECT_EQ(ui.texts(), QStringList{U("Confirmez l'attribution de la bourse \"Aide exceptionnelle\" de 12,50 euros , "
                                      "pour la sélection : \r") +
                                    selection->GetSelectionLabel(QString())});
  // One count checks the columns together: a row with a single wrong value is left out and the
  // total drops below 3. The parameters follow the order of the question marks, scholarship first.
  EXPECT_EQ(scalar(U("select count(*) from BOURSES where INDIVIDU between 14000 and 14099 and BOURSE = ? and MONTANT = 12.50 and "
                     "PAYE = ? and ACTIF = 1 and AUTRE_BOURSE = 1 and TRAITER = 0 and DATE_TRAITEMENT is null"),
                {bourse, GetParam().paye})
                .toInt(),
            3);
  ASSERT_EQ(affichages.size(), 1);
  EXPECT_EQ(affichages[0].legende, U("Bourse attribuée à 3 individus"));
  EXPECT_EQ(affichages[0].lignes.mid(0, 4),
            (QStringList{U("ATTRIBUTION DE la bourse \"Aide exceptionnelle\""), U("  Date : 03/02/2025"),
                         U("  Montant : 12,50 euros "), QString(63, QLatin1Char('-'))}));
  // Scholarship lines carry the name without a badge, unlike those of a product given by badge
  // range.
  EXPECT_EQ(affichages[0].lignes.last(), U("  - LOTS2 Élève2"));
}

INSTANTIATE_TEST_SUITE_P(Choix, VersementBourse,
                         ::testing::Values(CasVersement{"Verser", true, 1}, CasVersement{"Deduire", false, 0}),
                         [](const auto& info) { return std::string(info.param.nom); });

// Sets up the two ways of counting as a holder, plus one individual who has neither, to test the
// holders filter and its duplicates.
class BoursiersSeulement : public AttributionTest {
protected:
  void preparer() override {
    // 0: a holder twice over (two rows of BOURSE_INDIV with a part); 1: an
    // active scholarship line; 2: neither.
    exec(U("insert into BOURSE_INDIV (ID, INDIVIDU, PART) values (14096, ?, 2)"), {individu(0)});
    exec(U("insert into BOURSE_INDIV (ID, INDIVIDU, PART) values (14097, ?, 1)"), {individu(0)});
    exec(U("insert into BOURSES (ID, INDIVIDU, BOURSE, ACTIF, PAYE, MONTANT, TRAITER) values (14098, ?, 1, 1, 0, "
           "40.00, 0)"),
         {individu(1)});
    // Ids 14096 to 14098 were inserted by hand, so the generators are moved past them. The next
    // draw gives 14100 and cannot collide with these rows.
    exec(U("set generator BOURSE_INDIV to 14099"));
    exec(U("set generator BOURSES to 14099"));
  }
};

TEST_F(BoursiersSeulement, OnlyTheHoldersGetTheScholarshipEachOnce) {
  choisirLots();
  TBoursesCollectives b;
  ecouter(b);
  b.Bourse = 13;
  b.Designation = U("Aide");
  // A zero amount is accepted for a scholarship, whereas a product is refused with one.
  b.Montant = Money();
  ui.answers = {MsgButton::Oui};
  ASSERT_TRUE(b.Executer(*selection));
  // No amount: the amount text is empty.
  EXPECT_EQ(ui.texts(), QStringList{U("Confirmez l'attribution de la bourse \"Aide\" de , pour la sélection : \r") +
                                    selection->GetSelectionLabel(QString()) +
                                    U("\r pour : que les individus boursiers")});
  // Two BOURSE_INDIV rows must still give one scholarship row: the individual counts once, not
  // once per matching row.
  EXPECT_EQ(scalar(U("select count(*) from BOURSES where BOURSE = 13 and INDIVIDU = ?"), {individu(0)}).toInt(), 1);
  // The filter on 13 leaves out the line inserted by preparer(), which belongs to scholarship 1.
  EXPECT_EQ(scalar(U("select count(*) from BOURSES where BOURSE = 13 and INDIVIDU = ?"), {individu(1)}).toInt(), 1);
  EXPECT_EQ(scalar(U("select count(*) from BOURSES where INDIVIDU = ?"), {individu(2)}).toInt(), 0);
  ASSERT_EQ(affichages.size(), 1);
  EXPECT_EQ(affichages[0].legende, U("Bourse attribuée à 2 individus"));
  EXPECT_EQ(affichages[0].lignes[5], U(" pour : que les individus boursiers"));
}

// ------------------------------------------------------------------ the products wallets' check

class VerificationProduits : public AttributionTest {
protected:
  // The pair differs only by the product owed, so the presence of one and the absence of the other
  // in the list can come from nothing else.
  void preparer() override {
    // 0: paid 30.00, no product; 1: paid 30.00 and owes his own product of 20.00.
    ajouterProduits(0, 0, "30.00");
    ajouterProduits(1, 0, "30.00");
    exec(U("insert into FRAIS_LIEN (ID, REGROUPEMENT, VALEUR, FRAIS, MONTANT, MONTANT_REEL) values (14095, 5, ?, 1, "
           "20.00, 20.00)"),
         {individu(1)});
    exec(U("set generator FRAIS_LIEN to 14099"));
  }
};

TEST_F(VerificationProduits, ListsTheCreditsWithNothingDueAndWritesNothing) {
  const QString avant = etat();
  TProduitsMAJPorteMonnaie m;
  QStringList montres;
  // Captures the local list by reference, which is valid because the check runs within this
  // function.
  m.AfficherLignes = [&](const QStringList& l, const QString&, const QString&) { montres = l; };
  m.Executer();
  EXPECT_EQ(etat(), avant);
  EXPECT_EQ(scalar(U("select PAYE from PORTE_MONNAIE where ID = ?"), {porteMonnaie(0, 0)}).value<Money>(), M("30.00"));
  EXPECT_TRUE(m.Lignes().contains(U("LOTS0 Élève0 : 30,00")));
  // This individual paid 30.00 and owes 20.00. The 10.00 left over does not put him in the list,
  // since he has a product due.
  EXPECT_FALSE(m.Lignes().join(U("\n")).contains(U("LOTS1")));
  EXPECT_EQ(m.Lignes().first(), U("Crédits des porte-monnaie produits sans produit dû (aucune écriture) :"));
  EXPECT_EQ(m.Lignes().last(), U("Terminé"));
  EXPECT_EQ(montres, m.Lignes());
  // Progress counts individuals with something paid, including those the list leaves out, and
  // counts a person with several wallets once.
  EXPECT_EQ(ui.progressPosition,
            scalar(U("select count(distinct INDIVIDU) from PORTE_MONNAIE where SERVICE = 2 and ANNEE = 2024 and PAYE > 0"))
                .toInt());
}

}  // namespace
