#pragma once
// The product records the central data module fills and the receipt,
// direct-debit and closing code reads: a fee (FRAIS), one product line of an
// individual with what is paid on it (FRAIS_LIEN and PM_FRAIS_DETAIL), and
// one amount placed on a product line by a payment. Plain values: the lists
// that hold them belong to whoever asked for them.
#include "platform/base/date_time.h"
#include "platform/base/money.h"
#include <QtCore/QString>
#include <QtCore/QtGlobal>
#include <memory>

class TFrais {
public:
  QString Designation;
  int Id = 0;
  Money Montant;
  // DEDUCTION_BOURSE = 1: scholarships may pay the fee.
  bool DeductionBourse = false;
  DateTime DateFrais;
};

// Where a product line comes from (FRAIS_LIEN.REGROUPEMENT 5, 2, 3).
enum class OrigineFrais : quint8 { Individu = 0, Division = 1, Regime = 2 };

class TPMFraisDetail {
public:
  TPMFraisDetail();

  QString Designation;
  int Individu = 0;
  int FraisLien = 0;
  int Frais = 0;
  int PorteMonnaie = 0;
  int PMFraisDetail = 0;
  Money MontantDu;  // FRAIS_LIEN.MONTANT_REEL
  Money Paye;       // PM_FRAIS_DETAIL.PAYE
  Money Aides;      // PM_FRAIS_DETAIL.AIDES
  bool Actif = true;
  OrigineFrais Origine = OrigineFrais::Individu;
  // A payment linked to no product.
  bool NonAffecte = false;
  DateTime Date;  // FRAIS_LIEN.DATE_FRAIS; now at creation

  // "<Non ventilé>" for a payment linked to no product.
  QString DesignationAffichee() const;
  // Paid + aids - due: negative while something is still due.
  Money Solde() const { return Paye + Aides - MontantDu; }
};

// One amount placed on one product line (FRAIS 0: the line of payments
// linked to no product).
class TMouvementProduit {
public:
  int Frais = 0;
  int PMFraisDetail = 0;
  int PorteMonnaie = 0;
  QString Texte;
  Money Montant;
  quint8 TypeEnreg = 0;  // FINANCES.TYPE_ENREG

  static std::unique_ptr<TMouvementProduit> CloneMouvement(const TMouvementProduit& mouvement);
};
