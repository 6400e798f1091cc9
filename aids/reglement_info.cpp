/*
 * Decides whether a payment record holds what its payment mode needs. Verifier goes from the most
 * basic requirement to the most detailed and hands the bank account to verifierBanque; both append
 * to the record's own Anomalies. When the list is not empty an exception leaves with the first
 * name only, while the record keeps the whole list for whoever catches it.
 */
#include "aids/reglement_info.h"
#include "foundation/common/bank_settings.h"
#include "foundation/common/bic.h"
#include "foundation/common/iban.h"
#include "foundation/common/rib.h"

QString NomAnomaliePaiement(TAnomaliePaiement anomalie) {
  switch (anomalie) {
    case TAnomaliePaiement::Anomalie_Inconnue: return QStringLiteral("Anomalie_Inconnue");
    case TAnomaliePaiement::Individu_Manquant: return QStringLiteral("Individu_Manquant");
    case TAnomaliePaiement::Responsable_Beneficiaire_Manquant: return QStringLiteral("Responsable_Beneficiaire_Manquant");
    case TAnomaliePaiement::Beneficiaire_Bourse_Manquant: return QStringLiteral("Beneficiaire_Bourse_Manquant");
    case TAnomaliePaiement::Domiciliation_Manquant: return QStringLiteral("Domiciliation_Manquant");
    case TAnomaliePaiement::Organisme_Manquant: return QStringLiteral("Organisme_Manquant");
    case TAnomaliePaiement::Mode_Manquant: return QStringLiteral("Mode_Manquant");
    case TAnomaliePaiement::RIB_IBAN_Manquant: return QStringLiteral("RIB_IBAN_Manquant");
    case TAnomaliePaiement::RIB_IBAN_Incorrect: return QStringLiteral("RIB_IBAN_Incorrect");
    case TAnomaliePaiement::BIC_manquant: return QStringLiteral("BIC_manquant");
    case TAnomaliePaiement::BIC_Incorrect: return QStringLiteral("BIC_Incorrect");
    case TAnomaliePaiement::RUM_manquant: return QStringLiteral("RUM_manquant");
    case TAnomaliePaiement::DATE_RUM_manquant: return QStringLiteral("DATE_RUM_manquant");
    case TAnomaliePaiement::Erreur_Traitement: return QStringLiteral("Erreur_Traitement");
  }
  // With no default in the switch, a value outside the enumeration, such as a cast 14, ends here.
  return QStringLiteral("Anomalie_Inconnue");
}

void AjouterAnomaliePaiement(ArrayAnomaliePaiement& anomalies, TAnomaliePaiement anomalie) { anomalies.append(anomalie); }

void TIndividuReglementInfo::verifierBanque(const QString& compte) {
  using A = TAnomaliePaiement;
  // The mode is asked at each check and not kept in the record, so the same NumeroCompte can pass
  // in one mode and fail in the other.
  if (ModeIBAN()) {
    if (compte.isEmpty()) AjouterAnomaliePaiement(Anomalies, A::RIB_IBAN_Manquant);
    else if (!TIBAN::IsIBANValide(compte)) AjouterAnomaliePaiement(Anomalies, A::RIB_IBAN_Incorrect);
    // Tested apart from the account, so one pass can report both; each of the two gives either
    // missing or incorrect, not both.
    if (BIC.trimmed().isEmpty()) AjouterAnomaliePaiement(Anomalies, A::BIC_manquant);
    else if (!TBIC::IsBICValide(BIC.trimmed())) AjouterAnomaliePaiement(Anomalies, A::BIC_Incorrect);
  } else {
    if (compte.isEmpty()) AjouterAnomaliePaiement(Anomalies, A::RIB_IBAN_Manquant);
    else if (!TRIB::IsRIBValide(compte)) AjouterAnomaliePaiement(Anomalies, A::RIB_IBAN_Incorrect);
    if (DesignationDomiciliation.trimmed().isEmpty()) AjouterAnomaliePaiement(Anomalies, A::Domiciliation_Manquant);
    if (DesignationOrganisme.trimmed().isEmpty()) AjouterAnomaliePaiement(Anomalies, A::Organisme_Manquant);
  }
}

void TIndividuReglementInfo::Verifier(bool boursier, bool prelevement) {
  using A = TAnomaliePaiement;
  // A record can be checked again after a correction: without this, the former anomalies would
  // raise the exception once more.
  Anomalies.clear();
  // The chain stops at the first basic gap: without a payee, for instance, neither the mode nor
  // the account is looked at.
  if (Individu == 0) {
    AjouterAnomaliePaiement(Anomalies, A::Individu_Manquant);
  } else if (GetBeneficiaire().trimmed().isEmpty()) {
    AjouterAnomaliePaiement(Anomalies, boursier ? A::Beneficiaire_Bourse_Manquant : A::Responsable_Beneficiaire_Manquant);
  } else if (TypeRegt == 3) {
    AjouterAnomaliePaiement(Anomalies, A::Mode_Manquant);
  } else if (TypeRegt == 0) {
    // Type 0 alone gets here; a type 1 passes without account or mandate, even with prelevement
    // true. The account goes first, so its anomaly names the exception before a missing RUM does.
    verifierBanque(NumeroCompte);
    if (prelevement) {
      if (RUM.trimmed().isEmpty()) AjouterAnomaliePaiement(Anomalies, A::RUM_manquant);
      if (DateRUM.isNull()) AjouterAnomaliePaiement(Anomalies, A::DATE_RUM_manquant);
    }
  }
  if (!Anomalies.isEmpty()) throw EPaiementBourse::Premiere(Anomalies);
}
