// The payee check: which anomalies, in which order, and the exception's name.
#include "aids/reglement_info.h"
#include "foundation/common/bank_settings.h"
#include <gtest/gtest.h>

namespace {

using A = TAnomaliePaiement;

// A valid French account in either form, with its BIC.
const QString kIban = QStringLiteral("FR7630006000011234567890189");
const QString kRib = QStringLiteral("30006000011234567890189");
const QString kBic = QStringLiteral("AGRIFRPP");

// A record that passes Verifier(false, false) when the bank mode matches the argument.
// TireBeneficiaire and the mandate stay empty, so the payee comes from NomResponsable and a direct
// debit check fails.
TIndividuReglementInfo complet(bool iban) {
  TIndividuReglementInfo r;
  r.Individu = 7;
  r.Nom = QStringLiteral("ROBERT");
  r.Prenom = QStringLiteral("Jade");
  r.NomResponsable = QStringLiteral("ROBERT Alain");
  r.TypeRegt = 0;
  r.NumeroCompte = iban ? kIban : kRib;
  r.BIC = kBic;
  r.DesignationDomiciliation = QStringLiteral("LYON");
  r.Domiciliation = 3;
  r.DesignationOrganisme = QStringLiteral("CREDIT AGRICOLE");
  r.Organisme = 2;
  r.ModeReglement = 4;
  return r;
}

// One change to a complete record and the anomalies it must give, in order; an empty list means no
// exception. The change is a plain function pointer, so its lambda can capture nothing.
struct CasVerifier {
  const char* nom;
  bool iban;
  void (*changer)(TIndividuReglementInfo&);
  ArrayAnomaliePaiement attendues;
};

class VerifierTest : public ::testing::TestWithParam<CasVerifier> {};

TEST_P(VerifierTest, AnomaliesInOrderAndTheFirstNamesTheException) {
  const CasVerifier& c = GetParam();
  // Set to the mode the account was built for, since Verifier reads the mode when it is called.
  ScopedBankSettings banque(c.iban);
  TIndividuReglementInfo r = complet(c.iban);
  r.Anomalies << A::Erreur_Traitement;  // a former check's: never kept
  c.changer(r);
  if (c.attendues.isEmpty()) {
    EXPECT_NO_THROW(r.Verifier(false, false));
    EXPECT_TRUE(r.Anomalies.isEmpty());
    return;
  }
  try {
    r.Verifier(false, false);
    // Returns from the test at once, so the list below is compared only after the exception was
    // caught.
    FAIL() << "no exception";
  } catch (const EPaiementBourse& e) {
    EXPECT_EQ(e.message(), NomAnomaliePaiement(c.attendues.first()));
  }
  // The record still holds the full list after the throw, while the message gave its first name
  // only.
  EXPECT_EQ(r.Anomalies, c.attendues);
}

// The cases follow the order of the checks. NoIndividual and NoPayee each carry a second gap, an
// empty name and a type 3, which must go unreported because the chain stops at the first.
INSTANTIATE_TEST_SUITE_P(
    Refunds, VerifierTest,
    ::testing::Values(
        CasVerifier{"IbanComplete", true, [](TIndividuReglementInfo&) {}, {}},
        CasVerifier{"RibComplete", false, [](TIndividuReglementInfo&) {}, {}},
        CasVerifier{"NoIndividual", true, [](TIndividuReglementInfo& r) { r.Individu = 0; r.NomResponsable.clear(); },
                    {A::Individu_Manquant}},
        CasVerifier{"NoPayee", true, [](TIndividuReglementInfo& r) { r.NomResponsable = QStringLiteral("  "); r.TypeRegt = 3; },
                    {A::Responsable_Beneficiaire_Manquant}},
        CasVerifier{"PayeeNameEnough", true, [](TIndividuReglementInfo& r) {
                      // With the guardian's name gone, GetBeneficiaire still returns TUTELLE, as
                      // TireBeneficiaire is preferred whenever it is not blank.
                      r.NomResponsable.clear();
                      r.TireBeneficiaire = QStringLiteral("TUTELLE");
                    }, {}},
        CasVerifier{"NoMode", true, [](TIndividuReglementInfo& r) { r.TypeRegt = 3; r.NumeroCompte.clear(); },
                    {A::Mode_Manquant}},
        // A mode that is no bank transfer needs no account at all.
        CasVerifier{"ChequeModeNoAccount", true, [](TIndividuReglementInfo& r) {
                      // Type 1 is neither 3 nor 0, so no branch of the chain applies and the list
                      // stays empty.
                      r.TypeRegt = 1;
                      r.NumeroCompte.clear();
                      r.BIC.clear();
                    }, {}},
        CasVerifier{"IbanMissingBicMissing", true, [](TIndividuReglementInfo& r) { r.NumeroCompte.clear(); r.BIC.clear(); },
                    {A::RIB_IBAN_Manquant, A::BIC_manquant}},
        CasVerifier{"IbanInvalidBicInvalid", true, [](TIndividuReglementInfo& r) {
                      // The last digit goes from 9 to 8, which breaks the check digits while the
                      // length stays right; AG1 is too short for a BIC, which has 8 or 11
                      // characters.
                      r.NumeroCompte = QStringLiteral("FR7630006000011234567890188");
                      r.BIC = QStringLiteral("AG1");
                    }, {A::RIB_IBAN_Incorrect, A::BIC_Incorrect}},
        // In IBAN mode the domiciliation and organisation are not asked.
        CasVerifier{"IbanWithoutDomiciliation", true, [](TIndividuReglementInfo& r) {
                      r.DesignationDomiciliation.clear();
                      r.DesignationOrganisme.clear();
                    }, {}},
        CasVerifier{"RibMissingAndBankUnknown", false, [](TIndividuReglementInfo& r) {
                      // All three gaps are independent tests in RIB mode, so they are reported
                      // together, the account first.
                      r.NumeroCompte.clear();
                      r.DesignationDomiciliation.clear();
                      r.DesignationOrganisme.clear();
                    }, {A::RIB_IBAN_Manquant, A::Domiciliation_Manquant, A::Organisme_Manquant}},
        CasVerifier{"RibInvalidNoOrganisation", false, [](TIndividuReglementInfo& r) {
                      // The closing key 89 becomes 88 and no longer matches the account. The
                      // domiciliation is still LYON, so only the organisation follows in the list.
                      r.NumeroCompte = QStringLiteral("30006000011234567890188");
                      r.DesignationOrganisme.clear();
                    }, {A::RIB_IBAN_Incorrect, A::Organisme_Manquant}},
        // The BIC is no RIB-mode matter.
        CasVerifier{"RibWithoutBic", false, [](TIndividuReglementInfo& r) { r.BIC.clear(); }, {}}),
    [](const auto& info) { return std::string(info.param.nom); });

// The same record is checked twice. The first call, as a direct debit, finds a good account but no
// mandate. The second, for a scholarship holder, has no payee: its list holds that one anomaly,
// which also shows that the two mandate anomalies were cleared.
TEST(ReglementInfoTest, DirectDebitAlsoWantsTheMandateAndTheScholarshipPayeeHasItsOwnName) {
  ScopedBankSettings banque(true);
  TIndividuReglementInfo r = complet(true);
  EXPECT_THROW(r.Verifier(false, true), EPaiementBourse);
  EXPECT_EQ(r.Anomalies, (ArrayAnomaliePaiement{A::RUM_manquant, A::DATE_RUM_manquant}));
  // TireBeneficiaire was never filled, so clearing this name leaves no payee at all.
  r.NomResponsable.clear();
  EXPECT_THROW(r.Verifier(true, false), EPaiementBourse);
  EXPECT_EQ(r.Anomalies, ArrayAnomaliePaiement{A::Beneficiaire_Bourse_Manquant});
}

TEST(ReglementInfoTest, NamesInTheEnumerationsOrder) {
  EXPECT_EQ(NomAnomaliePaiement(A::Anomalie_Inconnue), QStringLiteral("Anomalie_Inconnue"));
  EXPECT_EQ(NomAnomaliePaiement(A::BIC_manquant), QStringLiteral("BIC_manquant"));
  // Counted from 0, the fourteen values end at 13; a value inserted before the last would shift
  // the numbers and fail here.
  EXPECT_EQ(static_cast<int>(A::Erreur_Traitement), 13);
  EXPECT_EQ(static_cast<int>(A::Mode_Manquant), 6);
  ArrayAnomaliePaiement a;
  AjouterAnomaliePaiement(a, A::Mode_Manquant);
  AjouterAnomaliePaiement(a, A::Individu_Manquant);
  // Values 6 then 1 stay as appended: the list is not sorted, which matters because its first
  // element names the exception.
  EXPECT_EQ(a, (ArrayAnomaliePaiement{A::Mode_Manquant, A::Individu_Manquant}));
  // An empty list must give an empty message, without reading a first element that does not exist.
  EXPECT_EQ(EPaiementBourse::Premiere({}).message(), QString());
}

}  // namespace
