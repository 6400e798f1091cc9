#pragma once
// What a payment of an individual needs to know of the guardian who pays:
// badge, payee, account, domiciliation, bank organisation and payment mode.
// A value the guardian lacks stays empty (written as null).
#include <QtCore/QString>
#include <optional>

class TIndividuReglementInfo {
public:
  QString Badge;             // the individual's badge number as text
  QString TireBeneficiaire;  // RESPONSABLE.TIRE_BENEFICIAIRE
  QString NomResponsable;    // RESPONSABLE.RESPONSABLE
  QString NumeroCompte;      // IBAN or RIB
  std::optional<int> Domiciliation;
  std::optional<int> Organisme;
  std::optional<int> ModeReglement;

  // The guardian's payee name, else his name.
  QString GetBeneficiaire() const {
    return TireBeneficiaire.trimmed().isEmpty() ? NomResponsable : TireBeneficiaire;
  }
};
