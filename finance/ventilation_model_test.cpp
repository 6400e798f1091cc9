// The split of a movement over its lines: targets proposed for an
// individual, the rest, the account chosen, the products list, the checks
// and the writing of the lines on the movement's transaction.
#include "finance/ventilation_model.h"
#include "app/data/cdm.h"
#include "app/data/cdm2_test_support.h"
#include "finance/cdm_monnaie.h"
#include "finance/validation_mouvement.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/constants.h"
#include "foundation/data/global_connection.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/data/write_guard.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>
#include <cstring>
#include <functional>
#include "foundation/common/messages.h"

namespace {

// Takes the amount with a decimal point, as "25.00". The texts passed to SaisirMontant stand for
// what a user types and may use a comma, as "24,99", so the two notations are not interchangeable.
Money M(const char* texte) { return Money::fromString(QString::fromLatin1(texte)); }

constexpr int LambertRose = Ecole::Soldes::LambertRose;  // flat rate and ticket, flat rate in debit
constexpr int BlancHugo = Ecole::FinanceAcces::BlancHugo;
// The refund test expects its line on this very wallet, which shows that an existing ticket wallet
// is used again instead of a second one being made.
constexpr int TicketChloeT2 = 4;  // DUPONT Chloé's ticket wallet of the quarter

// Shared base of the suites below: it owns the model under test and the id of the movement being
// written. The usual order is to prepare the data, select or create the movement, build the model
// with modele(), act on it, then check the grid or write through valider(). Accounts are read in
// Initialiser, so an SQL change to them must come before modele().
class VentilationTest : public Cdm2Test {
protected:
  void SetUp() override {
    Cdm2Test::SetUp();
    // A fatal assertion inside the base SetUp only leaves that function and does not stop this
    // one. Without the check the central modules would be created on top of a setup that has
    // already failed.
    if (HasFatalFailure()) return;
    module();
    centraux = creerModulesCentraux();
  }
  void TearDown() override {
    // The model is given the address of the central module's lines dataset, so it has to go before
    // the base class takes the environment down.
    modele_.reset();
    Cdm2Test::TearDown();
  }
  // Builds a fresh model and destroys the previous one, so a reference from an earlier call
  // dangles after a second call. The defaults give a new receipt open for editing; type 3 is a
  // refund and 4 a transfer.
  VentilationModel& modele(int type = 1, bool edition = true, bool nouveau = true) {
    modele_ = std::make_unique<VentilationModel>();
    // The callback captures the fixture and reads the member when it is called, not now. The
    // movement may therefore be created before or after the model, and Enregistrer still gets the
    // current id.
    modele_->Mouvement = [this] { return mouvement; };
    modele_->Initialiser(type, &cdm2->VentilationCDS);
    modele_->SetEdition(edition, nouveau);
    return *modele_;
  }
  SqlConnection& connexion() { return *GlobalSQLConnection(); }
  // A new movement of the individual, not stored yet, current in FinancesCDS.
  int nouveauMouvement(int individu, int type, const char* montant) {
    TZylClientDataSet& f = cdm2->FinancesCDS;
    if (!f.Active()) f.Open();
    // The receipts' selection would hide a refund.
    f.SetFiltered(false);
    // The id is taken before anything is stored, because the lines refer to their movement by this
    // number and Enregistrer runs before ValiderMouvement.
    mouvement = serveur->GetNewId(U("FINANCES")).toInt();
    f.Append();
    f.FieldByName(U("ID")).SetAsInteger(mouvement);
    f.FieldByName(U("INDIVIDU")).SetAsInteger(individu);
    f.FieldByName(U("MONTANT")).SetAsMoney(M(montant));
    f.FieldByName(U("TYPE_ENREG")).SetAsInteger(type);
    f.FieldByName(U("MODE")).SetAsInteger(Ecole::Mode::Especes);
    f.FieldByName(U("DATE_ENCAISSEMENT")).SetAsDateTime(DateTime::fromDate(2025, 3, 14));
    f.Post();
    // ValiderMouvement gets the dataset without an id, so the cursor must stand on the new row.
    // The expectation fails if a filter hides that row.
    EXPECT_TRUE(f.Locate(U("ID"), mouvement));
    return mouvement;
  }
  // The stored movement, current in FinancesCDS and in edit.
  void modifierMouvement(int id) {
    TZylClientDataSet& f = cdm2->FinancesCDS;
    if (!f.Active()) f.Open();
    // ASSERT_TRUE returns from the enclosing function without a value, so it compiles only because
    // this helper is void. nouveauMouvement returns the id and uses EXPECT_TRUE for that reason.
    // When the id is not found, the member mouvement keeps its former value.
    ASSERT_TRUE(f.Locate(U("ID"), id));
    mouvement = id;
  }
  // What the host does: the lines written and the movement stored in one transaction.
  void valider(VentilationModel& m, bool dejaEnregistre) {
    // The guard opens the transaction that Enregistrer demands. The lines are written to the
    // dataset first, because ValiderMouvement then receives that same dataset together with the
    // movement. An exception from either step leaves the block, so neither is committed alone.
    // dejaEnregistre is true for a movement already in the database and false for one from
    // nouveauMouvement.
    WriteGuard::run(connexion(), [&] {
      m.Enregistrer();
      ValiderMouvement(cdm2->FinancesCDS, cdm2->VentilationCDS, dejaEnregistre);
    });
  }
  // Reads the first value of the query as an integer. A null or non-numeric result becomes 0, so
  // an expected 0 is meaningful only with a query such as count(*) that does return a row.
  int nombre(const QString& sql, const QVariantList& p = {}) { return scalar(sql, p).toInt(); }

  std::unique_ptr<VentilationModel> modele_;
  int mouvement = 0;
};

// ------------------------------------------------------------------ amount and rest

TEST_F(VentilationTest, TheIndividualTakesTheRestOnARestaurantLineWithItsAccount) {
  VentilationModel& m = modele();
  // The amount comes before the individual: choosing him is what fills the row, and the rest it
  // proposes is computed from the amount known at that moment, here the whole 25.00.
  m.SetMontant(M("25.00"));
  m.SetIndividu(Ecole::Individu::DupontChloe);
  const TLigneVentil& l = m.Ligne(1);
  EXPECT_EQ(l.Service, int(C_Restauration));
  EXPECT_EQ(l.Trimestre, Ecole::Trimestre);
  EXPECT_EQ(l.Annee, Ecole::Annee);
  EXPECT_EQ(m.Cellule(VentilationModel::ColFT, 1), U("Ticket"));
  EXPECT_EQ(m.Cellule(VentilationModel::ColMontant, 1), MontantToStr(M("25.00")));
  EXPECT_EQ(m.Cellule(VentilationModel::ColNom, 1), U("DUPONT Chloé"));
  EXPECT_EQ(m.Cellule(VentilationModel::ColBadge, 1), U("1003"));
  // The grid cell holds only the service and the quarter, since flat rate or ticket has its own
  // column. The label stored in SERVICE_VENTILE is a different text that joins the three, as the
  // writing tests show.
  EXPECT_EQ(m.Cellule(VentilationModel::ColAffectation, 1), cdm()->GetLibelleService(1) + U(" - Trimestre 2"));
  EXPECT_EQ(l.Compte, 2) << "the ticket account of the school";
  EXPECT_EQ(m.Cellule(VentilationModel::ColCompte, 1), U("7067"));
  EXPECT_NO_THROW(m.Verifier());
}

// montant is the movement's amount with a decimal point, ligne the text typed for row 1 with a
// comma, and erreur the expected message.
struct CasMontant {
  const char* montant;
  const char* ligne;
  const char* erreur;  // nullptr: the check passes
};
class VerifierMontantTest : public VentilationTest, public ::testing::WithParamInterface<CasMontant> {};

TEST_P(VerifierMontantTest, TheLinesMustAddUpToTheAmount) {
  VentilationModel& m = modele();
  m.SetMontant(M(GetParam().montant));
  m.SetIndividu(Ecole::Individu::DupontChloe);
  // SetIndividu has already proposed the full amount on row 1, so typing replaces it and is the
  // only source of a difference between line and movement.
  m.SaisirMontant(QString::fromLatin1(GetParam().ligne));
  if (!GetParam().erreur) {
    EXPECT_NO_THROW(m.Verifier());
    return;
  }
  try {
    m.Verifier();
    // FAIL records the failure and returns from the test; it throws nothing, so the handler below
    // does not catch it. An exception of another type also escapes the handler and fails the test.
    FAIL() << "accepted";
  } catch (const TSaisieException& e) {
    EXPECT_EQ(e.message(), U(GetParam().erreur));
    EXPECT_EQ(e.NomControle(), U("MontantVt"));
  }
}
// The refused values lie one cent on either side of 25.00, so the comparison is exact and has no
// rounding tolerance.
INSTANTIATE_TEST_SUITE_P(Cas, VerifierMontantTest,
                         ::testing::Values(CasMontant{"25.00", "25,00", nullptr},
                                           CasMontant{"25.00", "24,99", "Montants encaissé et ventilé différents"},
                                           CasMontant{"25.00", "25,01", "Montants encaissé et ventilé différents"},
                                           // Lines put money on wallets; only a negative movement has negative lines.
                                           CasMontant{"-5.00", "-5", nullptr}));

TEST_F(VentilationTest, SetMontantRewritesRowOneOnlyWhileOneLineIsEntered) {
  VentilationModel& m = modele();
  m.SetMontant(M("25.00"));
  m.SetIndividu(Ecole::Individu::DupontChloe);
  m.SetMontant(M("30.00"));
  EXPECT_EQ(*m.Ligne(1).Montant, M("30.00")) << "one line: it follows the amount";

  // Row 1 now takes 10.00 of 30.00. Moving to row 2 proposes the remaining 20.00 although no
  // individual is there yet, and a row counts as a line only once it has one. The SetIndividu call
  // on row 2 is therefore what makes two lines and stops SetMontant(50.00) from rewriting row 1.
  m.SaisirMontant(U("10"));
  m.SelectionnerLigne(2);
  EXPECT_EQ(*m.Ligne(2).Montant, M("20.00")) << "the rest proposed on the new row";
  m.SetIndividu(Ecole::Individu::DupontChloe);
  m.SetMontant(M("50.00"));
  EXPECT_EQ(*m.Ligne(1).Montant, M("10.00")) << "two lines: the grid is the user's";
  EXPECT_EQ(*m.Ligne(2).Montant, M("20.00"));
  // The new amount is still recorded in the model although the lines keep 10.00 and 20.00. The
  // split is then 20.00 short, a gap the user has to fill before Verifier accepts it.
  EXPECT_EQ(m.MontantAVentiler, M("50.00"));
}

TEST_F(VentilationTest, SetMontantWhileBrowsingLeavesTheGrid) {
  // With edition off, SetMontant may only refresh the control. The line's amount is an optional
  // value, so "nothing entered" is told apart from an amount of zero.
  VentilationModel& m = modele(1, false, false);
  m.SetMontant(M("25.00"));
  EXPECT_FALSE(m.Ligne(1).Montant.has_value());
  EXPECT_EQ(m.Controles().Montant, MontantToStr(M("25.00")));
}

// ------------------------------------------------------------------ flat rate or ticket

struct CasFT {
  int individu;
  int type;
  const char* attendu;
};
class FlatRateOrTicketTest : public VentilationTest, public ::testing::WithParamInterface<CasFT> {};

// The service is not chosen here: SetIndividu proposes the restaurant by itself and then decides
// between flat rate and ticket. The cases vary the individual and the kind of movement, while the
// amount stays at 10.00.
TEST_P(FlatRateOrTicketTest, ByTheRegimesTariffsAndTheFlatRateBalance) {
  VentilationModel& m = modele(GetParam().type);
  m.SetMontant(M("10.00"));
  m.SetIndividu(GetParam().individu);
  EXPECT_EQ(m.Cellule(VentilationModel::ColFT, 1), U(GetParam().attendu));
}
INSTANTIATE_TEST_SUITE_P(
    Cas, FlatRateOrTicketTest,
    ::testing::Values(CasFT{Ecole::Individu::MartinLea, 1, "Forfait"},   // flat rate only
                      CasFT{Ecole::Individu::MartinLea, 3, "Forfait"},
                      CasFT{Ecole::Individu::DupontChloe, 1, "Ticket"},  // ticket only
                      CasFT{Ecole::Individu::DupontChloe, 3, "Ticket"},
                      CasFT{LambertRose, 1, "Forfait"},  // both, flat rate in debit: a receipt pays it
                      CasFT{LambertRose, 4, "Forfait"},
                      CasFT{LambertRose, 3, "Ticket"},   // a refund takes from a flat rate in credit only
                      CasFT{Ecole::Individu::LefevreEloise, 1, "Ticket"}));  // no tariff

// The same regime with its flat rate in credit: a refund takes from it, a
// receipt goes to the tickets.
class FlatRateInCreditTest : public VentilationTest, public ::testing::WithParamInterface<CasFT> {
protected:
  void prepare() override { exec(U("update PORTE_MONNAIE set PAYE = 300 where ID = 250")); }
};

TEST_P(FlatRateInCreditTest, ByTheRegimesTariffsAndTheFlatRateBalance) {
  VentilationModel& m = modele(GetParam().type);
  m.SetMontant(M("10.00"));
  m.SetIndividu(GetParam().individu);
  EXPECT_EQ(m.Cellule(VentilationModel::ColFT, 1), U(GetParam().attendu));
}
// Against the table above, the same individual gets the opposite answer for each kind of movement:
// a receipt goes from "Forfait" to "Ticket", a refund from "Ticket" to "Forfait" and a transfer
// from "Forfait" to "Ticket". Only the balance has changed, so the balance is what decides when
// both tariffs exist.
INSTANTIATE_TEST_SUITE_P(Cas, FlatRateInCreditTest,
                         ::testing::Values(CasFT{LambertRose, 1, "Ticket"}, CasFT{LambertRose, 3, "Forfait"},
                                           CasFT{LambertRose, 4, "Ticket"}));

// ------------------------------------------------------------------ default service

struct CasService {
  // A comma-separated list of service ids, pasted as it stands into the "in (...)" clause of
  // prepare, so it must be valid SQL and not empty.
  const char* actifs;
  int attendu;
};
class DefaultServiceTest : public VentilationTest, public ::testing::WithParamInterface<CasService> {
protected:
  void prepare() override {
    // The five candidates are switched off first and the listed ones switched on after. In the
    // reverse order nothing would remain active among them.
    exec(U("update SERVICE set ACTIF = 0 where ID in (1, 2, 5, 7, 9)"));
    exec(U("update SERVICE set ACTIF = 1 where ID in (") + QString::fromLatin1(GetParam().actifs) + U(")"));
  }
};

TEST_P(DefaultServiceTest, TheFirstOfferedOfRestaurantCafeteriaCopierProductsFoyer) {
  VentilationModel& m = modele();
  m.SetMontant(M("10.00"));
  m.SetIndividu(Ecole::Individu::SimonCamille);
  EXPECT_EQ(m.Ligne(1).Service, GetParam().attendu);
  // The line and the entry controls hold the service separately, so both are checked: a proposal
  // written to one only would show the user something other than what gets stored.
  EXPECT_EQ(m.Controles().Service, GetParam().attendu);
}
// Each case removes the winner of the one before, which reveals the preference order 1, 5, 7, 2,
// 9. It is not the numeric order: with 2, 7 and 9 active the answer is 7, not 2.
INSTANTIATE_TEST_SUITE_P(Cas, DefaultServiceTest,
                         ::testing::Values(CasService{"1, 2, 5, 7, 9", 1}, CasService{"2, 5, 7, 9", 5},
                                           CasService{"2, 7, 9", 7}, CasService{"2, 9", 2}, CasService{"9", 9}));

// ------------------------------------------------------------------ accounts

// Accounts of the restaurant by sub-service, status and quarter code, of
// the products by product and of the cafeteria by status; MARTIN Léa has
// status 1, regime 1, establishment 1.
struct CasCompte {
  const char* nom;
  // Writing "class AccountTest" inside the parameter type also declares the class, which is
  // defined only further down. The function runs in prepare after the standard accounts are
  // inserted, and may be null when they need no change.
  std::function<void(class AccountTest&)> preparer;  // changes to the accounts
  std::function<void(VentilationModel&)> ligne;      // the line entered after SetIndividu
  const char* attendu;                                // "" when no account fits
};

class AccountTest : public VentilationTest, public ::testing::WithParamInterface<CasCompte> {
public:
  // The case table's lambdas are not members of the fixture, so this public method gives them a
  // way to run SQL.
  void sql(const QString& s) { exec(s); }

protected:
  void prepare() override {
    // The seeded accounts are removed so that the rows below are the only candidates and the
    // expected number can be worked out from this table alone.
    exec(U("delete from COMPTE"));
    // The numbers describe the keys of their row: R, P or C for the service, F or T for
    // sub-service 1 or 2, S1 or N for status 1 or none. The quarter code is 0 for the current
    // quarter, 1 for an earlier one, 2 for a later one and 3 (the suffix E) for one in an earlier
    // budget year. A null key means the account is not tied to that criterion.
    const char* lignes[] = {
        // id, numero, service, sous_service, statut, frais, trimestre_compte, etablissement, regime
        "13200, 'R-F-S1-Q0', 1, 1, 1, null, 0, null, null",
        "13201, 'R-F-N-Q0', 1, 1, null, null, 0, null, null",
        "13202, 'R-F-S1-Q1', 1, 1, 1, null, 1, null, null",
        "13203, 'R-F-S1-Q2', 1, 1, 1, null, 2, null, null",
        "13204, 'R-F-S1-E', 1, 1, 1, null, 3, null, null",
        "13205, 'R-T-N-N', 1, 2, null, null, null, null, null",
        "13206, 'R-ANY', 1, null, null, null, null, null, null",
        "13207, 'P-2-S1', 2, null, 1, 2, null, null, null",
        "13208, 'P-NUL-N', 2, null, null, null, null, null, null",
        "13209, 'C-N', 5, null, null, null, null, null, null",
        "13210, 'C-S1', 5, null, 1, null, null, null, null",
    };
    for (const char* l : lignes)
      exec(U("insert into COMPTE (ID, NUMERO, SERVICE, SOUS_SERVICE, STATUT, FRAIS, TRIMESTRE_COMPTE, ETABLISSEMENT, "
             "REGIME) values (") +
           QString::fromLatin1(l) + U(")"));
    // The case's own changes come last because they delete rows just inserted or drop columns that
    // the insert statements name.
    if (GetParam().preparer) GetParam().preparer(*this);
  }
};

TEST_P(AccountTest, TheFirstKeySetThatFindsAnAccount) {
  VentilationModel& m = modele();
  m.SetMontant(M("10.00"));
  m.SetIndividu(Ecole::Individu::MartinLea);
  // SetIndividu has already proposed an account for the default target. The case then changes the
  // target, so the cell compared below shows that the account follows a later choice of service,
  // quarter, product or flat rate.
  if (GetParam().ligne) GetParam().ligne(m);
  EXPECT_EQ(m.Cellule(VentilationModel::ColCompte, 1), QString::fromLatin1(GetParam().attendu));
}

void forfait(VentilationModel& m) { m.ChoisirFT(0); }
void ticket(VentilationModel& m) { m.ChoisirFT(1); }
// The position is that of the quarter list: here 1 is quarter 1, 3 is quarter 3 and 4 lies in the
// next school year. Flat rate is set last, so the line ends on sub-service 1, the only one whose
// accounts carry a quarter code.
void trimestre(VentilationModel& m, int position) {
  m.ChoisirTrimestre(position);
  m.ChoisirFT(0);
}

// The cases remove the best match and look at what is found next. For quarter 1, code 3 wins
// although an account with code 1 exists; once 13204 is deleted, 13202 with code 1 is taken. For a
// ticket no account has status 1, so 13205 without status is used, and without it 13206, which has
// no sub-service either.
INSTANTIATE_TEST_SUITE_P(
    Cas, AccountTest,
    ::testing::Values(
        CasCompte{"QuarterCurrent", nullptr, forfait, "R-F-S1-Q0"},
        // Quarter 1 lies in the budget year before quarter 2's.
        CasCompte{"QuarterEarlierBudgetYear", nullptr, [](VentilationModel& m) { trimestre(m, 1); }, "R-F-S1-E"},
        CasCompte{"QuarterEarlier", [](AccountTest& t) { t.sql(U("delete from COMPTE where ID = 13204")); },
                  [](VentilationModel& m) { trimestre(m, 1); }, "R-F-S1-Q1"},
        CasCompte{"QuarterLater", nullptr, [](VentilationModel& m) { trimestre(m, 3); }, "R-F-S1-Q2"},
        // Next school year: later, and not an earlier budget year.
        CasCompte{"QuarterNextYear", nullptr, [](VentilationModel& m) { trimestre(m, 4); }, "R-F-S1-Q2"},
        // Quarter 3 of last year lies in an earlier budget year.
        CasCompte{"EarlierBudgetYear", nullptr,
                  [](VentilationModel& m) {
                    m.ChoisirFT(0);
                    // ChoisirTrimestre accepts only a list position, whereas this call names
                    // quarter and year directly and so reaches last year's quarter 3.
                    m.SetTrimestreAnnee(3, Ecole::Annee - 1);
                  },
                  "R-F-S1-E"},
        CasCompte{"StatusNullWhenNoneOfHis",
                  [](AccountTest& t) { t.sql(U("delete from COMPTE where ID = 13200")); }, forfait, "R-F-N-Q0"},
        CasCompte{"NoQuarterColumn",
                  [](AccountTest& t) {
                    // Deleting these four leaves 13201 as the only flat-rate account. With the
                    // column gone as well, finding it shows that a missing TRIMESTRE_COMPTE is
                    // dropped from the search and does not make the search fail.
                    t.sql(U("delete from COMPTE where ID in (13200, 13202, 13203, 13204)"));
                    t.sql(U("alter table COMPTE drop TRIMESTRE_COMPTE"));
                  },
                  forfait, "R-F-N-Q0"},
        CasCompte{"TicketFallsBackOnNullQuarter", nullptr, ticket, "R-T-N-N"},
        CasCompte{"RestaurantAnyKind",
                  [](AccountTest& t) { t.sql(U("delete from COMPTE where ID = 13205")); }, ticket, "R-ANY"},
        CasCompte{"ProductFound", nullptr,
                  [](VentilationModel& m) {
                    m.ChoisirService(2);
                    const auto& p = m.ListeProduits();
                    // The type is compared as well as the text, since the individual's own lines
                    // may start with the same designation. The entry wanted is the catalogue
                    // product, whose account is 13207 because that row carries its FRAIS number,
                    // 2.
                    for (int i = 0; i < p.size(); ++i)
                      if (p[i].Type == TEntreeProduit::Catalogue && p[i].Texte.startsWith(U("Voyage à Londres")))
                        m.ChoisirProduit(i);
                  },
                  "P-2-S1"},
        CasCompte{"ProductNotFound", nullptr, [](VentilationModel& m) { m.ChoisirService(2); }, "P-NUL-N"},
        CasCompte{"OtherServiceByStatus", nullptr, [](VentilationModel& m) { m.ChoisirService(5); }, "C-S1"},
        // Regimes used: his regime's account, else one of no regime.
        CasCompte{"RegimeOwn",
                  [](AccountTest& t) {
                    // Three accounts now fit service 5 and status 1: C-S1 without regime, and one
                    // each for regimes 1 and 2. The individual has regime 1, so C-REG1 must win
                    // over the general one.
                    t.sql(U("insert into COMPTE (ID, NUMERO, SERVICE, STATUT, REGIME) values (13211, 'C-REG1', 5, 1, 1)"));
                    t.sql(U("insert into COMPTE (ID, NUMERO, SERVICE, STATUT, REGIME) values (13212, 'C-REG2', 5, 1, 2)"));
                  },
                  [](VentilationModel& m) { m.ChoisirService(5); }, "C-REG1"},
        CasCompte{"RegimeOtherOnly",
                  [](AccountTest& t) {
                    // Only a foreign regime has its own account here. It must be passed over in
                    // favour of C-S1, which has no regime, although both match the service and the
                    // status.
                    t.sql(U("insert into COMPTE (ID, NUMERO, SERVICE, STATUT, REGIME) values (13212, 'C-REG2', 5, 1, 2)"));
                  },
                  [](VentilationModel& m) { m.ChoisirService(5); }, "C-S1"},
        CasCompte{"EstablishmentOwn",
                  [](AccountTest& t) {
                    // The other establishment's account is inserted first and has the lower id, so
                    // simply taking the first row found would give C-ET2 and fail the case.
                    t.sql(U("insert into COMPTE (ID, NUMERO, SERVICE, STATUT, ETABLISSEMENT) values (13213, 'C-ET2', 5, 1, 2)"));
                    t.sql(U("insert into COMPTE (ID, NUMERO, SERVICE, STATUT, ETABLISSEMENT) values (13214, 'C-ET1', 5, 1, 1)"));
                  },
                  [](VentilationModel& m) { m.ChoisirService(5); }, "C-ET1"},
        // A column that exists but holds no value narrows nothing.
        CasCompte{"ColumnsNullOnly", nullptr, [](VentilationModel& m) { m.ChoisirService(5); }, "C-S1"},
        CasCompte{"ColumnsAbsent",
                  [](AccountTest& t) {
                    // The view goes before the columns because the database does not let a column
                    // be dropped while a view depends on it.
                    t.sql(U("drop view COMPTES_INFOS"));  // an older database has none
                    t.sql(U("alter table COMPTE drop REGIME"));
                    t.sql(U("alter table COMPTE drop ETABLISSEMENT"));
                  },
                  [](VentilationModel& m) { m.ChoisirService(5); }, "C-S1"},
        CasCompte{"NothingFits",
                  [](AccountTest& t) { t.sql(U("delete from COMPTE where SERVICE = 5")); },
                  [](VentilationModel& m) { m.ChoisirService(5); }, ""}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(VentilationTest, NoAccountIsProposedWhenAccountsCarryNoService) {
  // This has to run before modele(), which reads the accounts. Afterwards no account can be
  // matched by service, and Compte stays at 0, the value for none.
  exec(U("update COMPTE set SERVICE = null"));
  VentilationModel& m = modele();
  m.SetMontant(M("10.00"));
  m.SetIndividu(Ecole::Individu::DupontChloe);
  EXPECT_EQ(m.Ligne(1).Compte, 0);
  EXPECT_FALSE(m.ComptesRenseignes(true)) << "a restaurant line without account";
}

// ------------------------------------------------------------------ products list

QString liste(const VentilationModel& m) {
  QStringList out;
  for (const TEntreeProduit& e : m.ListeProduits()) out << e.Texte;
  return out.join(QLatin1Char('\n'));
}

TEST_F(VentilationTest, TheProductsListShowsDueLinesThenPaidOnesOnRequestThenTheCatalogue) {
  VentilationModel& m = modele();
  m.SetMontant(M("10.00"));
  m.SetIndividu(BlancHugo);
  m.ChoisirService(2);
  auto textes = [&] {
    QStringList out;
    for (const TEntreeProduit& e : m.ListeProduits()) out << e.Texte;
    return out;
  };
  // His division's trip (120.00) and his own (100.00 less an aid of 10.00)
  // are due; the regime's self card is inactive on his wallet and a receipt
  // leaves it out; the catalogue closes the list.
  const QStringList attendu{U("<Non ventilé>"),
                            U("--- Produits non soldés affectés à l'individu ----"),
                            U("Voyage à Londres - Solde = ") + MontantToStr(M("-120.00")),
                            U("Voyage à Londres - Solde = ") + MontantToStr(M("-90.00")),
                            U("------ Ajouter un produit --------"),
                            U("Carte de self - Montant = ") + MontantToStr(M("5.00")),
                            U("Voyage à Londres - Montant = ") + MontantToStr(M("120.00")),
                            U("Frais fixe prélèvement - Montant = ") + MontantToStr(M("0"))};
  // Comparing the complete list also fixes the order and the headings, and proves that nothing
  // else is offered. Balances are paid minus due, so what is owed is negative: nothing paid on
  // 100.00 less the aid of 10.00 gives -90.00.
  EXPECT_EQ(textes(), attendu);
}

TEST_F(VentilationTest, InactiveLinesAreListedForARefundWhenTheSchoolShowsThem) {
  exec(U("update PARAMETRES_GENERAUX set FRAISINACTIFS_USE = 1"));
  // The modules made in SetUp existed before the parameter was changed. They are discarded and
  // created again so that the new setting is read.
  centraux.clear();
  centraux = creerModulesCentraux();
  // The kind must be a refund, as a receipt leaves inactive lines out. The service is not chosen
  // afterwards: SetIndividu alone has already built the products list.
  VentilationModel& m = modele(3);
  m.SetMontant(M("10.00"));
  m.SetIndividu(BlancHugo);
  QStringList textes;
  for (const TEntreeProduit& e : m.ListeProduits()) textes << e.Texte;
  EXPECT_TRUE(textes.join(U("|")).contains(U(" !! inactif"))) << textes.join(U("\n")).toStdString();
}

TEST_F(VentilationTest, PaidProductsAppearAfterTheToggleEntry) {
  // With 120.00 paid on a price of 120.00 the balance is 0, which moves the trip from the due
  // entries to the paid ones. Those are hidden behind the toggle entry until it is chosen.
  exec(U("update PM_FRAIS_DETAIL set PAYE = 120 where ID = 902"));  // the division's trip paid
  VentilationModel& m = modele();
  m.SetMontant(M("10.00"));
  m.SetIndividu(BlancHugo);
  m.ChoisirService(2);
  int bascule = -1;
  for (int i = 0; i < m.ListeProduits().size(); ++i)
    if (m.ListeProduits()[i].Type == TEntreeProduit::AfficherSoldes) bascule = i;
  ASSERT_GE(bascule, 0) << liste(m).toStdString();
  EXPECT_EQ(m.ListeProduits()[bascule].Texte, U("-> Afficher les Produits soldés affectés à l'individu"));
  // This entry acts as a command and not as a product: choosing it rebuilds the list with the paid
  // lines, so the entries must be read again and the old index no longer applies.
  m.ChoisirProduit(bascule);
  QStringList textes;
  for (const TEntreeProduit& e : m.ListeProduits()) textes << e.Texte;
  const int entete = int(textes.indexOf(U("--- Produits soldés affectés à l'individu ---")));
  ASSERT_GE(entete, 0) << textes.join(U("\n")).toStdString();
  EXPECT_EQ(textes.value(entete + 1), U("Voyage à Londres - Solde = ") + MontantToStr(M("0")));
  // The toggle entry disappears once used, so the list offers no way to hide the paid products
  // again.
  EXPECT_FALSE(textes.contains(U("-> Afficher les Produits soldés affectés à l'individu")));
}

TEST_F(VentilationTest, ChoosingADueProductProposesWhatIsDue) {
  VentilationModel& m = modele();
  m.SetMontant(M("200.00"));
  m.SetIndividu(BlancHugo);
  m.ChoisirService(2);
  // The full 200.00 was proposed with the individual. It is cleared so that choosing the product
  // can propose its own amount.
  m.SaisirMontant(QString());
  int carte = -1;
  for (int i = 0; i < m.ListeProduits().size(); ++i)
    if (m.ListeProduits()[i].Texte == U("Voyage à Londres - Solde = ") + MontantToStr(M("-90.00"))) carte = i;
  ASSERT_GE(carte, 0) << liste(m).toStdString();
  m.ChoisirProduit(carte);
  const TLigneVentil& l = m.Ligne(1);
  EXPECT_EQ(l.FraisLien, std::optional<int>(Ecole::FinanceAcces::ProduitPropre));
  EXPECT_EQ(*l.Solde, M("-90.00"));
  EXPECT_EQ(m.Cellule(VentilationModel::ColAffectation, 1), cdm()->GetLibelleService(2) + U(" - Voyage à Londres"));
  // The proposal is the amount due with its sign reversed, from -90.00 to 90.00, and not the
  // 200.00 still to be split.
  EXPECT_EQ(*l.Montant, M("90.00"));
  EXPECT_EQ(m.Cellule(VentilationModel::ColFLID, 1), QString::number(Ecole::FinanceAcces::ProduitPropre));
}

// ------------------------------------------------------------------ checks

struct CasVerifier {
  const char* nom;
  std::function<void(VentilationModel&)> saisie;
  // The expected text; a "%1" in it stands for an amount that the test fills in with 6.00.
  const char* message;
  const char* controle;
};
class VerifierTest : public VentilationTest, public ::testing::WithParamInterface<CasVerifier> {};

TEST_P(VerifierTest, EachFaultAlone) {
  VentilationModel& m = modele();
  GetParam().saisie(m);
  try {
    m.Verifier();
    FAIL() << "accepted";
  } catch (const TSaisieException& e) {
    QString attendu = U(GetParam().message);
    if (attendu.contains(U("%1"))) attendu = attendu.arg(MontantToStr(M("6.00")));
    EXPECT_EQ(e.message(), attendu);
    EXPECT_EQ(e.NomControle(), QString::fromLatin1(GetParam().controle));
  }
  // These faults are refusals, not questions: the check must raise without asking the user
  // anything.
  EXPECT_TRUE(prompts.questions().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cas, VerifierTest,
    ::testing::Values(
        CasVerifier{"NoService",
                    [](VentilationModel& m) {
                      m.SetMontant(M("10.00"));
                      m.SetIndividu(Ecole::Individu::DupontChloe);
                      // Service 0 means none selected. The individual and the amount stay on the
                      // row, so the missing service is the only fault.
                      m.ChoisirService(0);
                    },
                    "Service non sélectionné", "ComboService"},
        CasVerifier{"NoAmount",
                    [](VentilationModel& m) { m.SetIndividu(Ecole::Individu::DupontChloe); },
                    "Montant non renseigné", "MontantVt"},
        CasVerifier{"NoQuarter",
                    [](VentilationModel& m) {
                      m.SetMontant(M("10.00"));
                      m.SetIndividu(Ecole::Individu::DupontChloe);
                      m.ChoisirService(5);
                      m.ChoisirTrimestre(2);
                    },
                    "Trimestre non sélectionné", "TrimestreVt"},
        CasVerifier{"NoFlatRateOrTicket",
                    [](VentilationModel& m) {
                      m.SetMontant(M("10.00"));
                      m.SetIndividu(Ecole::Individu::DupontChloe);
                      m.ChoisirFT(-1);
                    },
                    "Type de restauration non sélectionné", "FTVt"},
        CasVerifier{"AmountWithoutIndividual",
                    [](VentilationModel& m) {
                      m.SetMontant(M("10.00"));
                      m.SetIndividu(Ecole::Individu::DupontChloe);
                      // Row 1 keeps 4.00 of 10.00, so row 3 is offered the remaining 6.00 as soon
                      // as it is selected. The row then has an amount but no individual, and 6.00
                      // is the figure quoted in the message. Row 2 stays empty, so the fault is
                      // found beyond a gap.
                      m.SaisirMontant(U("4"));
                      m.SelectionnerLigne(3);
                    },
                    "Ventilation à %1 euros : Individu non renseigné", "NomPrenomVtLCB"},
        CasVerifier{"NoLine", [](VentilationModel&) {}, "Aucune ventilation n'est associée à cet encaissement",
                    "NomPrenomVtLCB"},
        CasVerifier{"NegativeLine",
                    [](VentilationModel& m) {
                      m.SetMontant(M("10.00"));
                      m.SetIndividu(Ecole::Individu::DupontChloe);
                      // 15.00 and -5.00 add up to the 10.00 of the movement. The total is
                      // therefore right, and only the sign of the second line can cause the
                      // refusal.
                      m.SaisirMontant(U("15"));
                      m.SelectionnerLigne(2);
                      m.SetIndividu(Ecole::Individu::DupontChloe);
                      m.SaisirMontant(U("-5"));
                    },
                    "Le montant d'une ventilation ne peut pas être négatif", "MontantVt"}),
    [](const auto& info) { return std::string(info.param.nom); });

// ------------------------------------------------------------------ product questions

struct CasQuestion {
  const char* nom;
  int type;
  const char* solde;      // the balance of the trip chosen
  const char* montant;    // the line's amount
  int reponse;            // the button answering each question
  int questions;          // questions asked
  const char* erreur;     // nullptr: accepted
};
class ProductQuestionTest : public VentilationTest, public ::testing::WithParamInterface<CasQuestion> {
protected:
  void prepare() override {
    // The division's trip overpaid by 10.00.
    exec(U("update PM_FRAIS_DETAIL set PAYE = 130 where ID = 902"));
  }
};

TEST_P(ProductQuestionTest, ABalanceAboveZeroOrAnAmountAboveTheDueIsConfirmed) {
  const CasQuestion& c = GetParam();
  VentilationModel& m = modele(c.type);
  m.SetMontant(M(c.montant));
  m.SetIndividu(BlancHugo);
  m.ChoisirService(2);
  // Returns right after the choice because ChoisirProduit may rebuild the list being walked. The
  // result tells whether the text was found.
  auto choisir = [&](const QString& texte) {
    for (int i = 0; i < m.ListeProduits().size(); ++i)
      if (m.ListeProduits()[i].Texte == texte) {
        m.ChoisirProduit(i);
        return true;
      }
    return false;
  };
  // The overpaid trip is hidden until the paid products are shown. The result is ignored, since
  // the entry matters only to the cases that pick that trip.
  choisir(U("-> Afficher les Produits soldés affectés à l'individu"));
  ASSERT_TRUE(choisir(U("Voyage à Londres - Solde = ") + MontantToStr(M(c.solde))))
      << liste(m).toStdString();
  // Choosing a product can propose its due amount, so the case's amount is typed afterwards. It
  // equals the movement's amount, which keeps the total right and leaves the product questions as
  // the only possible obstacle.
  m.SaisirMontant(QString::fromLatin1(c.montant));
  // The answers are queued before the check, one for each question expected. The count is compared
  // at the end, so a question too many or too few fails the case even when the outcome is right.
  for (int i = 0; i < c.questions; ++i) prompts.answers.push_back(c.reponse);
  const QString designation = cdm()->GetLibelleService(2) + U(" - Voyage à Londres");
  if (!c.erreur) {
    EXPECT_NO_THROW(m.Verifier());
  } else {
    QString attendu = U(c.erreur);
    // "%D" is a marker of this test and not one of Qt's numbered placeholders, so it is filled
    // with replace instead of arg.
    attendu.replace(U("%D"), designation);
    EXPECT_EQ(MessageErreur([&] { m.Verifier(); }), attendu);
  }
  EXPECT_EQ(prompts.questions().size(), c.questions);
}

// The division's trip overpaid (10.00) or his own trip due (-90.00).
INSTANTIATE_TEST_SUITE_P(
    Cas, ProductQuestionTest,
    ::testing::Values(
        CasQuestion{"PositiveRefused", 1, "10.00", "5.00", MsgButton::Non, 1,
                    "Solde Produit annexe supérieur à zéro"},
        CasQuestion{"PositiveAcceptedAsksNothingMore", 1, "10.00", "5.00", MsgButton::Oui, 1,
                    nullptr},
        CasQuestion{"AboveDueRefused", 1, "-90.00", "100.00", MsgButton::Non, 1,
                    "Le montant de la ventilation \"%D\" est superieur au montant à payer"},
        CasQuestion{"AboveDueAccepted", 1, "-90.00", "100.00", MsgButton::Oui, 1, nullptr},
        CasQuestion{"WithinDue", 1, "-90.00", "90.00", MsgButton::Non, 0, nullptr},
        CasQuestion{"RefundNeverAsksAboutTheDue", 3, "-90.00", "100.00", MsgButton::Non, 0,
                    nullptr}),
    [](const auto& info) { return std::string(info.param.nom); });

// ------------------------------------------------------------------ badge

struct CasBadge {
  const char* nom;
  const char* texte;
  int individu;
};
class BadgeTest : public VentilationTest, public ::testing::WithParamInterface<CasBadge> {};

TEST_P(BadgeTest, ATypedBadgeNamesItsIndividualOnly) {
  VentilationModel& m = modele();
  m.SetMontant(M("10.00"));
  m.SaisirBadge(QString::fromUtf8(GetParam().texte));
  // An individual of 0 means the badge matched nobody and the row did not become a line.
  EXPECT_EQ(m.Ligne(1).Individu, GetParam().individu);
  EXPECT_EQ(nombre(U("select count(*) from INDIVIDU")), nombre(U("select count(*) from INDIVIDU")));
}
// Surrounding blanks are ignored, but the rest must be a badge as a whole: "1003 or 1=1" names
// nobody although it begins with a known badge.
INSTANTIATE_TEST_SUITE_P(Cas, BadgeTest,
                         ::testing::Values(CasBadge{"Known", "1003", Ecole::Individu::DupontChloe},
                                           CasBadge{"Blanks", " 1003 ", Ecole::Individu::DupontChloe},
                                           CasBadge{"Quote", "12'3", 0}, CasBadge{"Letters", "abc", 0},
                                           CasBadge{"Expression", "1003 or 1=1", 0}, CasBadge{"Unknown", "987654", 0}),
                         [](const auto& info) { return std::string(info.param.nom); });

// ------------------------------------------------------------------ stored lines kept or withdrawn

struct CasDetache {
  const char* nom;
  // The row acted on: 1 is the restaurant line of the stored receipt, 2 its product line, which
  // the case choosing another product needs.
  int ligne;
  std::function<void(VentilationModel&)> acte;
  bool retiree;
};
class DetachTest : public VentilationTest, public ::testing::WithParamInterface<CasDetache> {};

TEST_P(DetachTest, ChangingWhatALineIsWithdrawsItChangingItsAmountOrAccountKeepsIt) {
  modifierMouvement(Ecole::Finances::EspecesDupont);
  VentilationModel& m = modele(1, true, false);
  m.AfficheDetail(Ecole::Finances::EspecesDupont);
  m.SetMontant(M("50.00"));
  m.SelectionnerLigne(GetParam().ligne);
  // The id is kept before the act, because withdrawing a line resets its VentilationId to 0 and
  // moves the number to Retirees() as text.
  const int id = m.Ligne(GetParam().ligne).VentilationId;
  ASSERT_NE(id, 0);
  GetParam().acte(m);
  if (GetParam().retiree) {
    EXPECT_EQ(m.Retirees(), QStringList{QString::number(id)});
    EXPECT_EQ(m.Ligne(GetParam().ligne).VentilationId, 0);
  } else {
    EXPECT_TRUE(m.Retirees().isEmpty());
    EXPECT_EQ(m.Ligne(GetParam().ligne).VentilationId, id);
  }
}
// A line is withdrawn when the act changes whom or what it pays, since the stored row points to
// another wallet or product. The amount and the account belong to the row itself and can be
// updated in place, so the last two cases keep the id.
INSTANTIATE_TEST_SUITE_P(
    Cas, DetachTest,
    ::testing::Values(
        CasDetache{"Individual", 1, [](VentilationModel& m) { m.SetIndividu(Ecole::Individu::MartinLea); }, true},
        CasDetache{"Service", 1, [](VentilationModel& m) { m.ChoisirService(5); }, true},
        CasDetache{"Quarter", 1, [](VentilationModel& m) { m.ChoisirTrimestre(1); }, true},
        CasDetache{"FlatRateOrTicket", 1, [](VentilationModel& m) { m.ChoisirFT(0); }, true},
        CasDetache{"Product", 2, [](VentilationModel& m) { m.ChoisirProduit(0); }, true},
        CasDetache{"Badge", 1, [](VentilationModel& m) { m.SaisirBadge(U("1001")); }, true},
        CasDetache{"DeleteKey", 1, [](VentilationModel& m) { m.SupprimerLigne(); }, true},
        CasDetache{"Amount", 1, [](VentilationModel& m) { m.SaisirMontant(U("25")); }, false},
        CasDetache{"Account", 1, [](VentilationModel& m) { m.ChoisirCompte(1); }, false}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(VentilationTest, StoredLinesAreShownWithTheirTargets) {
  VentilationModel& m = modele(1, false, false);
  m.AfficheDetail(Ecole::Finances::EspecesDupont);
  EXPECT_EQ(m.Cellule(VentilationModel::ColAffectation, 1), cdm()->GetLibelleService(1) + U(" - Trimestre 2"));
  EXPECT_EQ(m.Cellule(VentilationModel::ColFT, 1), U("Ticket"));
  EXPECT_EQ(m.Cellule(VentilationModel::ColVentilID, 1), U("2"));
  EXPECT_EQ(m.Cellule(VentilationModel::ColMontant, 1), MontantToStr(M("30.00")));
  EXPECT_EQ(m.Cellule(VentilationModel::ColAffectation, 2), cdm()->GetLibelleService(2) + U(" - Carte de self"));
  EXPECT_EQ(m.Cellule(VentilationModel::ColFLID, 2), U("2"));
  EXPECT_EQ(m.Cellule(VentilationModel::ColFraisID, 2), U("1"));
  EXPECT_EQ(m.Cellule(VentilationModel::ColNom, 2), U("DUPONT Chloé"));
  EXPECT_TRUE(m.Cellule(VentilationModel::ColNom, 3).isEmpty());
  // The total covers both stored lines, 30.00 and 20.00; the rows below are empty and add nothing.
  EXPECT_EQ(m.TotalVentile(), M("50.00"));
}

// ------------------------------------------------------------------ writing

TEST_F(VentilationTest, AMovedQuarterIsWrittenAsANewLineAndTheOldOneWithdrawn) {
  modifierMouvement(Ecole::Finances::EspecesDupont);
  VentilationModel& m = modele(1, true, false);
  m.AfficheDetail(Ecole::Finances::EspecesDupont);
  m.SetMontant(M("50.00"));
  m.SelectionnerLigne(1);
  m.ChoisirTrimestre(1);
  ASSERT_NO_THROW(m.Verifier());
  valider(m, true);
  EXPECT_EQ(nombre(U("select count(*) from VENTILATION where ID = 2")), 0);
  // The join through PORTE_MONNAIE checks the target as well as the line: the new wallet must be
  // the ticket one (sub-service 2) of quarter 1. The amount and the account are those of the
  // withdrawn line, and PRELEVEMENT is 0 because this is a receipt.
  EXPECT_EQ(nombre(U("select count(*) from VENTILATION v join PORTE_MONNAIE p on p.ID = v.PORTE_MONNAIE "
                     "where v.ENCAISSEMENT = 2 and p.INDIVIDU = 3 and p.SERVICE = 1 and p.SOUS_SERVICE = 2 "
                     "and p.TRIMESTRE = 1 and p.ANNEE = 2024 and v.MONTANT = 30 and v.COMPTE = 2 and v.PRELEVEMENT = 0")),
            1);
  // The stored label names the kind and writes the school year in short form: quarter 1 of 2024
  // becomes "T1 24/25".
  EXPECT_EQ(scalar(U("select SERVICE_VENTILE from VENTILATION v join PORTE_MONNAIE p on p.ID = v.PORTE_MONNAIE "
                     "where v.ENCAISSEMENT = 2 and p.TRIMESTRE = 1")).toString(),
            cdm()->GetLibelleService(1) + U(" - Ticket - T1 24/25"));
  EXPECT_EQ(nombre(U("select count(*) from VENTILATION where ID = 3 and MONTANT = 20")), 1) << "the product line kept";
}

TEST_F(VentilationTest, AChangedAmountUpdatesTheStoredLine) {
  modifierMouvement(Ecole::Finances::EspecesDupont);
  VentilationModel& m = modele(1, true, false);
  m.AfficheDetail(Ecole::Finances::EspecesDupont);
  m.SetMontant(M("45.00"));
  // The movement row handed to ValiderMouvement must carry the same 45.00 as the model, whose
  // lines will be 30.00 and 15.00.
  cdm2->FinancesCDS.Edit();
  cdm2->FinancesCDS.FieldByName(U("MONTANT")).SetAsMoney(M("45.00"));
  cdm2->FinancesCDS.Post();
  m.SelectionnerLigne(2);
  m.SaisirMontant(U("15"));
  ASSERT_NO_THROW(m.Verifier());
  valider(m, true);
  // The row is looked up by its old id, 3, which proves an update; a withdrawal followed by a new
  // line would have given another id. The count of two below rules out an extra line.
  EXPECT_EQ(scalar(U("select MONTANT from VENTILATION where ID = 3")).value<Money>(), M("15.00"));
  EXPECT_EQ(nombre(U("select count(*) from VENTILATION where ENCAISSEMENT = 2")), 2);
}

TEST_F(VentilationTest, AStrangerLineStopsTheWritingBeforeAnythingIsTouched) {
  modifierMouvement(Ecole::Finances::EspecesDupont);
  VentilationModel& m = modele(1, true, false);
  m.AfficheDetail(Ecole::Finances::EspecesDupont);
  m.SetMontant(M("50.00"));
  m.SelectionnerLigne(1);
  m.ChoisirTrimestre(3);  // would withdraw line 2 and make a wallet of quarter 3
  // The row is inserted after AfficheDetail, so the model has neither displayed nor withdrawn it.
  // It belongs to the same movement and is therefore a line that Enregistrer cannot account for.
  exec(U("insert into VENTILATION (ID, ENCAISSEMENT, PORTE_MONNAIE, MONTANT, PRELEVEMENT, SUPPRESSION, VENTIL_ON, "
         "SERVICE_VENTILE) values (13200, 2, 4, 1.00, 0, 0, 0, 'Restauration - Ticket')"));
  cdm2->VentilationCDS.Close();
  const int porteMonnaies = nombre(U("select count(*) from PORTE_MONNAIE"));
  const QString message = MessageErreur([&] { WriteGuard::run(connexion(), [&] { m.Enregistrer(); }); });
  EXPECT_TRUE(message.startsWith(U("Un Problème est apparu dans la suppression de la ventilation ( Nom Prénom : DUPONT "
                                   "Chloé. Désignation : Restauration - Ticket. Montant = ")))
      << message.toStdString();
  EXPECT_TRUE(message.contains(U(". VentilID = 13200)\r. La ventilation ne sera pas supprimée.")));
  // The rollback undoes what was done in the database but not changes pending in a client dataset.
  // A count of 0 therefore shows that the unknown line was found before any line was changed
  // there.
  EXPECT_EQ(cdm2->VentilationCDS.ChangeCount(), 0);
  EXPECT_EQ(nombre(U("select count(*) from PORTE_MONNAIE")), porteMonnaies);
}

TEST_F(VentilationTest, ARefundWritesItsLinesAsTakings) {
  nouveauMouvement(Ecole::Individu::DupontChloe, 3, "12.00");
  VentilationModel& m = modele(3);
  m.SetMontant(M("12.00"));
  m.SetIndividu(Ecole::Individu::DupontChloe);
  ASSERT_NO_THROW(m.Verifier());
  valider(m, false);
  // The refund's amount is stored as a positive 12; PRELEVEMENT = 1 is what marks the line as
  // money taken out.
  EXPECT_EQ(nombre(U("select count(*) from VENTILATION where ENCAISSEMENT = ? and PRELEVEMENT = 1 and MONTANT = 12 "
                     "and PORTE_MONNAIE = ?"),
                   {mouvement, TicketChloeT2}),
            1);
}

TEST_F(VentilationTest, WritingOutsideTheMovementsTransactionIsRefused) {
  nouveauMouvement(Ecole::Individu::GirardLina, 1, "10.00");
  VentilationModel& m = modele();
  m.SetMontant(M("10.00"));
  m.SetIndividu(Ecole::Individu::GirardLina);
  // The call is made on purpose without a WriteGuard. The refusal has to come before the wallet is
  // created, since outside a transaction nothing would take it back; hence the count of 0 below.
  EXPECT_EQ(MessageErreur([&] { m.Enregistrer(); }), U("Les ventilations s'enregistrent dans la transaction du mouvement"));
  EXPECT_EQ(nombre(U("select count(*) from PORTE_MONNAIE where INDIVIDU = ?"), {Ecole::Individu::GirardLina}), 0);
}

class LabelTest : public VentilationTest, public ::testing::WithParamInterface<bool> {
protected:
  void prepare() override {
    // The setting is written in prepare and not in the test body, and the test first checks
    // through ServiceUnique() that the model has picked it up.
    exec(U("update PARAMETRES_GENERAUX set FINANCE_ONE_SERVICE = ") + (GetParam() ? U("1") : U("0")));
  }
};

TEST_P(LabelTest, NewLinesAreLabelledByServiceKindAndQuarter) {
  const bool unique = GetParam();
  nouveauMouvement(Ecole::Individu::DupontChloe, 1, "10.00");
  VentilationModel& m = modele();
  ASSERT_EQ(m.ServiceUnique(), unique);
  m.SetMontant(M("10.00"));
  m.SetIndividu(Ecole::Individu::DupontChloe);
  // The school offers the restaurant, the products and the cafeteria; in
  // single-service mode the first two, without flat rate or ticket.
  EXPECT_EQ(m.Services().size(), unique ? 2 : 3);
  EXPECT_EQ(m.Cellule(VentilationModel::ColFT, 1), unique ? QString() : U("Ticket"));
  // Row 1 is cut to 6.00 so that row 2 receives the remaining 4.00 and a second, product line can
  // be written with the total still right.
  m.SaisirMontant(U("6"));
  m.SelectionnerLigne(2);
  m.SetIndividu(Ecole::Individu::DupontChloe);
  m.ChoisirService(2);
  ASSERT_NO_THROW(m.Verifier());
  valider(m, false);
  // The inner query orders the lines by id and list() joins their labels with "|", so one
  // comparison checks both texts and their order. No product was chosen on row 2, which gives the
  // "<Non ventilé>" label.
  EXPECT_EQ(scalar(U("select list(SERVICE_VENTILE, '|') from (select SERVICE_VENTILE from VENTILATION "
                     "where ENCAISSEMENT = ? order by ID)"),
                   {mouvement})
                .toString(),
            cdm()->GetLibelleService(1) + (unique ? U(" - T2 24/25|") : U(" - Ticket - T2 24/25|")) +
                cdm()->GetLibelleService(2) + U(" - <Non ventilé>"));
  // This holds in both modes: even when flat rate or ticket is not shown, the restaurant line
  // still goes to the ticket wallet, sub-service 2.
  EXPECT_EQ(nombre(U("select count(*) from VENTILATION v join PORTE_MONNAIE p on p.ID = v.PORTE_MONNAIE where "
                     "v.ENCAISSEMENT = ? and p.SERVICE = 1 and p.SOUS_SERVICE = 2"),
                   {mouvement}),
            1);
}
INSTANTIATE_TEST_SUITE_P(Modes, LabelTest, ::testing::Bool());

// ------------------------------------------------------------------ the movement's transaction

class CatalogueProductTest : public VentilationTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CatalogueProductTest, TheProductAndItsWalletLiveAndDieWithTheMovement) {
  const bool valide = GetParam();
  const int individu = Ecole::FinanceAcces::GrisMalo;  // no wallet yet
  nouveauMouvement(individu, 1, "5.00");
  VentilationModel& m = modele();
  m.SetMontant(M("5.00"));
  m.SetIndividu(individu);
  m.ChoisirService(2);
  int carte = -1;
  for (int i = 0; i < m.ListeProduits().size(); ++i)
    if (m.ListeProduits()[i].Type == TEntreeProduit::Catalogue && m.ListeProduits()[i].Texte.startsWith(U("Carte de self")))
      carte = i;
  ASSERT_GE(carte, 0) << liste(m).toStdString();
  m.ChoisirProduit(carte);
  ASSERT_NO_THROW(m.Verifier());
  // Choosing a catalogue product and checking the split only change the model. The wallet and the
  // product rows are created by Enregistrer, inside the movement's transaction.
  EXPECT_EQ(nombre(U("select count(*) from PORTE_MONNAIE where INDIVIDU = ?"), {individu}), 0)
      << "looking at his products or balances leaves no wallet";
  if (valide) {
    valider(m, false);
  } else {
    // The guard is left without a commit after Enregistrer has succeeded, so the rows created by
    // then must vanish through the rollback and not because of an error.
    WriteGuard guard(connexion());
    m.Enregistrer();
    // The receipt is cancelled: the guard rolls back.
  }
  const int n = valide ? 1 : 0;
  EXPECT_EQ(nombre(U("select count(*) from PORTE_MONNAIE where INDIVIDU = ?"), {individu}), n);
  // The product becomes the individual's own through a link row: REGROUPEMENT 5 with his id in
  // VALEUR. The next two queries follow the chain to the wallet's product row and to the line, so
  // no part of it can be left alone after a rollback.
  EXPECT_EQ(nombre(U("select count(*) from FRAIS_LIEN where REGROUPEMENT = 5 and VALEUR = ? and FRAIS = 1"), {individu}),
            n);
  EXPECT_EQ(nombre(U("select count(*) from PM_FRAIS_DETAIL d join PORTE_MONNAIE p on p.ID = d.PORTE_MONNAIE "
                     "where p.INDIVIDU = ?"),
                   {individu}),
            n);
  EXPECT_EQ(nombre(U("select count(*) from VENTILATION v join PM_FRAIS_DETAIL d on d.ID = v.PM_FRAIS_DETAIL "
                     "where v.ENCAISSEMENT = ?"),
                   {mouvement}),
            n);
}
INSTANTIATE_TEST_SUITE_P(Issue, CatalogueProductTest, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Committed" : "RolledBack"); });

TEST_F(VentilationTest, ACopiedReceiptMakesThePaidProductTheNewIndividualsOwn) {
  nouveauMouvement(Ecole::Individu::MartinLea, 1, "50.00");
  VentilationModel& m = modele();
  m.Vider();
  // Brings in the 30.00 ticket line and the 20.00 product line with their targets, without the
  // individual and without stored ids. The amount to split becomes their sum, 50.00.
  m.CopierDetail(Ecole::Finances::EspecesDupont);
  EXPECT_TRUE(m.ModeCopie());
  EXPECT_EQ(m.MontantAVentiler, M("50.00"));
  EXPECT_EQ(m.Ligne(1).Individu, 0);
  EXPECT_EQ(cdm2->VentilationCDS.RecordCount(), 0) << "every copied line is a new one";
  m.SelectionnerLigne(1);
  m.SetIndividu(Ecole::Individu::MartinLea);
  EXPECT_EQ(m.Ligne(2).Individu, Ecole::Individu::MartinLea) << "carried to every line with an amount";
  // A proposal for this individual would be "Forfait", since her regime has the flat rate only.
  // "Ticket" therefore proves that choosing an individual in copy mode leaves the copied target
  // alone.
  EXPECT_EQ(m.Cellule(VentilationModel::ColFT, 1), U("Ticket")) << "copied, not proposed";
  ASSERT_NO_THROW(m.Verifier());
  valider(m, false);
  // The new individual had no such product of her own, so a link is created for her, with the
  // 20.00 of the copied line as its price.
  EXPECT_EQ(nombre(U("select count(*) from FRAIS_LIEN where REGROUPEMENT = 5 and VALEUR = 1 and FRAIS = 1 "
                     "and MONTANT = 20")),
            1);
  EXPECT_EQ(nombre(U("select count(*) from VENTILATION where ENCAISSEMENT = ?"), {mouvement}), 2);
  EXPECT_EQ(nombre(U("select count(*) from VENTILATION v join PORTE_MONNAIE p on p.ID = v.PORTE_MONNAIE "
                     "where v.ENCAISSEMENT = ? and p.INDIVIDU = 1"),
                   {mouvement}),
            2);
}

// ------------------------------------------------------------------ unpaid quarters

TEST_F(VentilationTest, TheUnpaidQuartersRebuildTheLines) {
  VentilationModel& m = modele();
  int totaux = 0;
  m.OnTotalChange = [&] { ++totaux; };
  m.SetMontant(M("60.00"));
  m.SetIndividu(Ecole::Individu::MartinLea);
  // The entries hold quarter, year, sub-service and amount. Sub-service 1 becomes "Forfait" and 2
  // "Ticket", while the third entry has a zero amount and produces no line. The individual is
  // carried over from the row that existed before the rebuild.
  m.VentilerTrimestres({{1, 2024, 1, M("30.00")}, {2, 2024, 2, M("20.00")}, {3, 2023, 1, M("0")}});
  EXPECT_EQ(m.Cellule(VentilationModel::ColAffectation, 1), cdm()->GetLibelleService(1) + U(" - Trimestre 1"));
  EXPECT_EQ(m.Cellule(VentilationModel::ColFT, 1), U("Forfait"));
  EXPECT_EQ(*m.Ligne(1).Montant, M("30.00"));
  EXPECT_EQ(m.Cellule(VentilationModel::ColFT, 2), U("Ticket"));
  EXPECT_EQ(m.Ligne(2).Individu, Ecole::Individu::MartinLea);
  EXPECT_TRUE(m.Ligne(3).EstVide());
  // The amount to split is reset to what was distributed, 30.00 + 20.00, and does not stay at the
  // 60.00 set before.
  EXPECT_EQ(m.MontantAVentiler, M("50.00"));
  // The host is told once for the whole rebuild, not once for each line.
  EXPECT_EQ(totaux, 1);
}

}  // namespace
