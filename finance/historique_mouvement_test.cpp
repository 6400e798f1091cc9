// The lines of an individual's movement history, read from the school.
#include "finance/historique_mouvement.h"
#include "app/data/cdm.h"
#include "app/data/cdm_test_support.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {

namespace H = Ecole::Historique;
// Each history loaded in these tests is asked for this individual.
constexpr int Yves = Ecole::Planning::Yves;

// Common base of the plain and the parameterised tests. Its two helpers work on a list already
// loaded, so a test can load once and look up several lines in it.
class HistoriqueMouvementTest : public CdmTest {
protected:
  void SetUp() override {
    CdmTest::SetUp();
    // A fatal failure in the base SetUp leaves that function but not this one. Without this check
    // creer() would go on with a set-up that did not finish.
    if (HasFatalFailure()) return;
    creer();
  }
  // The line of a movement on one wallet's service (the first, for several).
  static const LigneHistoriqueMouvement* ligne(const QList<LigneHistoriqueMouvement>& lignes, int piece,
                                               const QString& serviceDebut) {
    // One movement can have several lines, so its number alone does not pick one: the start of the
    // service label tells them apart. The first match in list order wins, and the result points
    // into the list passed in.
    for (const LigneHistoriqueMouvement& l : lignes)
      if (l.Piece == piece && l.Service.startsWith(serviceDebut)) return &l;
    // Null means that no line matched; the tests that assert on it first stop with a clear
    // failure.
    return nullptr;
  }
  // Keeps the order of the list and its repeats: a settlement split over three lines gives its
  // number three times.
  static QList<int> pieces(const QList<LigneHistoriqueMouvement>& lignes) {
    QList<int> out;
    for (const LigneHistoriqueMouvement& l : lignes) out << l.Piece;
    return out;
  }
};

// One request and the movement number of each line expected back, repeated when a movement has
// several lines.
struct ServiceCas {
  int service;
  QList<int> pieces;  // newest movement first
};

class HistoriqueParService : public HistoriqueMouvementTest, public ::testing::WithParamInterface<ServiceCas> {};

TEST_P(HistoriqueParService, ListsTheLinesOfTheServiceNewestFirst) {
  const ServiceCas& c = GetParam();
  const QList<LigneHistoriqueMouvement> lignes = ChargerHistoriqueMouvement(Yves, c.service);
  QList<int> obtenues = pieces(lignes);
  // List equality compares the size and each position, so a missing line, an extra one and a wrong
  // order all fail here.
  EXPECT_EQ(obtenues, c.pieces);
}

// Services 1, 2 and 5 share out the full list: 5 + 2 + 2 lines make the 9 of service 6. The
// transfer has one line in 1 and one in 5; the settlement has one in 1 and two in 2. Service 9
// shows that a service without lines gives an empty list and no error. A line added to the test
// data changes its own service's case and both full lists.
INSTANTIATE_TEST_SUITE_P(
    Services, HistoriqueParService,
    ::testing::Values(
        // Every wallet with service 6; the file's "Tous services " gives 0.
        ServiceCas{6, {H::VirementBourse, H::PaiementBourse, H::Virement, H::Virement, H::Remboursement,
                       H::RemiseOrdre, H::Reglement, H::Reglement, H::Reglement}},
        ServiceCas{0, {H::VirementBourse, H::PaiementBourse, H::Virement, H::Virement, H::Remboursement,
                       H::RemiseOrdre, H::Reglement, H::Reglement, H::Reglement}},
        ServiceCas{1, {H::VirementBourse, H::PaiementBourse, H::Virement, H::RemiseOrdre, H::Reglement}},
        ServiceCas{2, {H::Reglement, H::Reglement}},
        ServiceCas{5, {H::Virement, H::Remboursement}},
        ServiceCas{9, {}}));

// The texts are plain literals here and become QString through U() in the test body.
struct NatureCas {
  int piece;
  const char* service;  // the start of the line's service label
  const char* nature;
};

class HistoriqueNature : public HistoriqueMouvementTest, public ::testing::WithParamInterface<NatureCas> {};

TEST_P(HistoriqueNature, NamesTheKindAndTheDirectionOfTheLine) {
  const NatureCas& c = GetParam();
  const QList<LigneHistoriqueMouvement> lignes = ChargerHistoriqueMouvement(Yves, 6);
  const LigneHistoriqueMouvement* l = ligne(lignes, c.piece, U(c.service));
  // The next line dereferences the result, so a missing line must end the test here.
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->Nature, U(c.nature));
}

// The transfer appears twice under one number, with opposite directions, which is why a case also
// carries the service. The scholarship payment is the case here whose text has no direction part.
INSTANTIATE_TEST_SUITE_P(
    Natures, HistoriqueNature,
    ::testing::Values(NatureCas{H::Reglement, "Restauration", "Règlement : Ventilation reçue"},
                      NatureCas{H::RemiseOrdre, "Restauration", "Remise d'ordre : Ventilation reçue"},
                      NatureCas{H::Remboursement, "Cafétéria", "Remboursement : Ventilation émise"},
                      // The debit side of the transfer gives, its credit side receives.
                      NatureCas{H::Virement, "Cafétéria", "Virement : Ventilation émise"},
                      NatureCas{H::Virement, "Restauration", "Virement : Ventilation reçue"},
                      NatureCas{H::PaiementBourse, "Restauration", "Paiement bourse"},
                      NatureCas{H::VirementBourse, "Restauration", "Virement bourse : Ventilation reçue"}));

// Calls the naming function directly, without loading lines. Type 7 is tried with 0 and type 9
// with 1, and neither text gets a direction; type 4 with 0 is the contrast, where "Ventilation
// reçue" is added.
TEST_F(HistoriqueMouvementTest, AnAidPaymentAndAnUnassignedProductTransferHaveNoDirection) {
  EXPECT_EQ(NatureHistoriqueMouvement(7, 0), U("Paiement aides"));
  EXPECT_EQ(NatureHistoriqueMouvement(9, 1), U("Virement produit non affecté"));
  EXPECT_EQ(NatureHistoriqueMouvement(4, 0), U("Virement : Ventilation reçue"));
}

TEST_F(HistoriqueMouvementTest, ShowsTheWalletOrTheProductTheAccountAndTheAmountOfEachLine) {
  const QList<LigneHistoriqueMouvement> lignes = ChargerHistoriqueMouvement(Yves, 6);
  // A wrong total stops the test before single lines are looked up in an incomplete list.
  ASSERT_EQ(lignes.size(), H::NombreLignes);
  const LigneHistoriqueMouvement* ticket = ligne(lignes, H::Reglement, U("Restauration"));
  ASSERT_NE(ticket, nullptr);
  EXPECT_EQ(ticket->Service, U("Restauration - Ticket - T1 2023-2024"));
  EXPECT_EQ(ticket->Compte, U("7067"));
  // The expected amount is built from text, so no floating-point value enters the comparison.
  EXPECT_EQ(ticket->Montant, Money::fromString(u"40.00"));
  EXPECT_EQ(ticket->Date.toString(U("dd/MM/yyyy")), U("02/10/2023"));
  EXPECT_EQ(ticket->TypeEnreg, 1);
  // The settlement has two product lines, and their relative order is not what is tested. They are
  // collected and sorted as text, where "<" comes before "C", so "<Non ventilé>" is expected
  // first.
  QStringList produits;
  for (const LigneHistoriqueMouvement& l : lignes)
    if (l.Piece == H::Reglement && l.Service.startsWith(U("Produits"))) produits << l.Service;
  produits.sort();
  // The unassigned line reads "<Non ventilé>" after the service name.
  EXPECT_EQ(produits, (QStringList{U("Produits - <Non ventilé>"), U("Produits - Carte de self")}));
  const LigneHistoriqueMouvement* bourse = ligne(lignes, H::PaiementBourse, U("Restauration"));
  ASSERT_NE(bourse, nullptr);
  EXPECT_TRUE(bourse->Compte.isEmpty()) << "a scholarship line has no account";
  EXPECT_EQ(ligne(lignes, H::Remboursement, U("Caf"))->Service, U("Cafétéria"));
}

TEST_F(HistoriqueMouvementTest, SingleServiceFinanceShowsTheStoredLabelOfTheLine) {
  // Gives the line a stored label unlike the usual service text, so the result tells which of the
  // two was shown. Both this update and the option below must come before the load.
  exec(U("update VENTILATION set SERVICE_VENTILE = 'Service unique - T2 24/25' where ID = 13307"));
  module->FinanceServiceUnique = true;
  const QList<LigneHistoriqueMouvement> lignes = ChargerHistoriqueMouvement(Yves, 6);
  ASSERT_EQ(lignes.size(), H::NombreLignes);
  QStringList bourse, produits;
  for (const LigneHistoriqueMouvement& l : lignes) {
    if (l.Piece == H::PaiementBourse) bourse << l.Service;
    if (l.Piece == H::Reglement && l.Service.contains(U("Carte"))) produits << l.Service;
  }
  // Comparing whole lists also checks that there is exactly one such line, not merely one with the
  // right label.
  EXPECT_EQ(bourse, QStringList{U("Service unique - T2 24/25")});
  EXPECT_EQ(produits, QStringList{U("Produits - Carte de self")}) << "products keep their product";
}

// A line taken off the settlement in the movement's editor stays in
// VENTILATION marked SUPPRESSION 1: it moved nothing and is no line of the
// history; a line whose mark is empty is a line like the others.
TEST_F(HistoriqueMouvementTest, ALineTakenOffItsMovementIsNotListed) {
  // Both added lines go to the same settlement and wallet. Their amounts, 7.00 and 1.50, differ
  // from each other and from the 40.00 already there, so the amounts listed show which lines
  // passed.
  exec(U("insert into VENTILATION (ID, ENCAISSEMENT, PORTE_MONNAIE, MONTANT, COMPTE, PRELEVEMENT, SUPPRESSION, "
         "VENTIL_ON, DATE_DELETE) values (13390, ?, ?, 7.00, 2, 0, 1, 0, '2023-10-03')"),
       {H::Reglement, H::TicketYves});
  // The empty mark needs its own case: in SQL a comparison with null is not true, so a plain test
  // for 0, or for not 1, would drop this line.
  exec(U("insert into VENTILATION (ID, ENCAISSEMENT, PORTE_MONNAIE, MONTANT, COMPTE, PRELEVEMENT, SUPPRESSION, "
         "VENTIL_ON) values (13391, ?, ?, 1.50, 2, 0, null, 0)"),
       {H::Reglement, H::TicketYves});
  // The mark must count the same way for all the wallets (6) and for a single service (1).
  for (int service : {6, 1}) {
    QStringList montants;
    for (const LigneHistoriqueMouvement& l : ChargerHistoriqueMouvement(Yves, service))
      if (l.Piece == H::Reglement && l.Service.startsWith(U("Restauration"))) montants << l.Montant.toFixed(2);
    // Sorted as text, "1.50" comes before "40.00", whatever order the lines were read in.
    montants.sort();
    EXPECT_EQ(montants, (QStringList{U("1.50"), U("40.00")})) << service;
  }
}

struct InfoCas {
  int piece;
  const char* service;
  const char* information;
};

class HistoriqueInformation : public HistoriqueMouvementTest, public ::testing::WithParamInterface<InfoCas> {};

TEST_P(HistoriqueInformation, JoinsTheReasonThePaymentModeAndTheDrawer) {
  const InfoCas& c = GetParam();
  const LigneHistoriqueMouvement* l = ligne(ChargerHistoriqueMouvement(Yves, 6), c.piece, U(c.service));
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->Information, U(c.information));
}

// The blanks are part of the expected text. Without a reason the text still begins with " - Mode",
// and two blanks stand before "- Tiré". A line with none of the three parts gives an empty text.
INSTANTIATE_TEST_SUITE_P(
    Informations, HistoriqueInformation,
    ::testing::Values(
        // A receipt's reference is no reason.
        InfoCas{H::Reglement, "Restauration", " - Mode : Chèque  - Tiré : PLANNING MARIE"},
        InfoCas{H::RemiseOrdre, "Restauration", "Motif : Absence maladie"},
        InfoCas{H::Remboursement, "Caf", "Motif : Départ - Mode : Espèces  - Tiré : PLANNING MARIE"},
        InfoCas{H::PaiementBourse, "Restauration", ""}));

// The option is changed before each reading, so a value kept from the first call would fail the
// second. An empty option counts as off, like 0.
TEST_F(HistoriqueMouvementTest, TheInformationPanelFollowsTheModuleOption) {
  exec(U("update MODULE_OPTIONS set HISTOMOUVEMENTINFOCOMP = 0"));
  EXPECT_FALSE(HistoriqueInformationsComplementaires());
  exec(U("update MODULE_OPTIONS set HISTOMOUVEMENTINFOCOMP = 1"));
  EXPECT_TRUE(HistoriqueInformationsComplementaires());
  exec(U("update MODULE_OPTIONS set HISTOMOUVEMENTINFOCOMP = null"));
  EXPECT_FALSE(HistoriqueInformationsComplementaires());
}

}  // namespace
