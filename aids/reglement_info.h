#pragma once
// What a payment of an individual needs to know of the guardian who pays:
// badge, payee, account, domiciliation, bank organisation and payment mode,
// and the check that says what is missing before any money is written.
// A value the guardian lacks stays empty (written as null).
//
//   TIndividuReglementInfo info;   // filled by the caller's load
//   try { info.Verifier(false, false); }
//   catch (const EPaiementBourse& e) { ... info.Anomalies ... }
#include "platform/base/date_time.h"
#include "platform/base/errors.h"
#include <QtCore/QList>
#include <QtCore/QString>
#include <optional>

// What stops a payment; the names are shown to the user as they stand.
enum class TAnomaliePaiement {
  Anomalie_Inconnue,
  Individu_Manquant,
  Responsable_Beneficiaire_Manquant,
  Beneficiaire_Bourse_Manquant,
  Domiciliation_Manquant,
  Organisme_Manquant,
  Mode_Manquant,
  RIB_IBAN_Manquant,
  RIB_IBAN_Incorrect,
  BIC_manquant,
  BIC_Incorrect,
  RUM_manquant,
  DATE_RUM_manquant,
  Erreur_Traitement,
};
using ArrayAnomaliePaiement = QList<TAnomaliePaiement>;

QString NomAnomaliePaiement(TAnomaliePaiement anomalie);
void AjouterAnomaliePaiement(ArrayAnomaliePaiement& anomalies, TAnomaliePaiement anomalie);

// Raised by the payee check, named after its first anomaly (or without a
// name when raised with none).
class EPaiementBourse : public Error {
public:
  explicit EPaiementBourse(const QString& message = QString()) : Error(message) {}
  static EPaiementBourse Premiere(const ArrayAnomaliePaiement& anomalies) {
    return EPaiementBourse(anomalies.isEmpty() ? QString() : NomAnomaliePaiement(anomalies.first()));
  }
};

class TIndividuReglementInfo {
public:
  virtual ~TIndividuReglementInfo() = default;

  QString TireBeneficiaire;  // RESPONSABLE.TIRE_BENEFICIAIRE
  int Individu = 0;          // 0: the individual could not be read
  QString Nom, Prenom;
  QString Badge;             // the individual's badge number as text
  QString NomResponsable;    // RESPONSABLE.RESPONSABLE
  // MODE_REGLEMENT.TYPE_REGT of the payee's mode: 0 a bank mode, 3 no mode.
  int TypeRegt = 3;
  QString NumeroCompte;      // IBAN or RIB, letters and digits only
  QString BIC;
  QString DesignationDomiciliation;
  std::optional<int> Domiciliation;  // VILLE id
  QString DesignationOrganisme;
  std::optional<int> Organisme;
  std::optional<int> ModeReglement;
  int Statut = 0;
  QString RUM, RUM2;
  DateTime DateRUM, DateRUM2;
  DateTime DateDernierPrelevement;
  ArrayAnomaliePaiement Anomalies;

  // The guardian's payee name, else his name.
  QString GetBeneficiaire() const {
    return TireBeneficiaire.trimmed().isEmpty() ? NomResponsable : TireBeneficiaire;
  }
  QString GetNomPrenom() const { return Nom + QLatin1Char(' ') + Prenom; }

  // Fills Anomalies afresh: no individual; no payee; no mode; for a bank
  // mode the account (IBAN and BIC in IBAN mode, RIB, domiciliation and
  // organisation in RIB mode) and, for a direct debit, the mandate. Raises
  // EPaiementBourse named after the first anomaly when there is one.
  virtual void Verifier(bool boursier, bool prelevement);

protected:
  // The account checks of one bank identifier with this record's BIC,
  // domiciliation and organisation.
  void verifierBanque(const QString& compte);
};
