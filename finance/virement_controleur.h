#pragma once
// The rules of the transfers window ("Virement"): a transfer (FINANCES.TYPE_ENREG
// 4) takes money out of wallets of its individual (the debit lines,
// TPrelevementsVirement) and puts the same total on wallets of anyone (the
// credit lines, the ventilation frame). Validated, everything it implies is
// written in one transaction; nothing here needs a screen.
//
//   TVirementControleur c(*CDM2(), credits);
//   c.Ajouter();
//   c.ChargerIndividu(individu);      // his guardian's data, row 1 proposed
//   c.SetMontant(Money::fromString("20.00"));
//   ...the lines typed...
//   c.Valider();                      // checks, one transaction
#include "finance/virement_prelevements.h"
#include "platform/base/money.h"
#include <QtCore/QString>
#include <optional>

class TCDM2;
class TZylClientDataSet;

// What the transfer asks of its credit lines (the ventilation frame).
class IVentilationVirement {
public:
  virtual ~IVentilationVirement() = default;
  virtual void Vider() = 0;
  virtual void SetIndividu(int individu) = 0;
  virtual void SetMontant(Money montant) = 0;
  virtual Money TotalVentile() const = 0;
  // Raises an input error on the first fault of the credit lines.
  virtual void Verifier() = 0;
  // Writes the credit lines into TCDM2::VentilationCDS, in the transfer's transaction.
  virtual void Enregistrer() = 0;
  virtual void AfficheDetail(int finance) = 0;
};

class TVirementControleur {
public:
  TVirementControleur(TCDM2& cdm2, IVentilationVirement& credits, int anneeCourante, int trimestreCourant);
  ~TVirementControleur();

  TZylClientDataSet& Finances() const;
  TPrelevementsVirement& Prelevements() { return prelevements_; }

  // 0 none, 1 a new transfer, 2 a stored one being changed.
  int Saisie = 0;

  // The transfer's amount as typed (empty field: none).
  std::optional<Money> Montant() const { return montant_; }
  // The amount typed: the row, the credit lines' amount to distribute and
  // debit row 1 take it.
  void SetMontant(std::optional<Money> montant);

  // A new transfer: its id, its two line datasets reopened on it.
  void Ajouter();
  // The current transfer edited (AutoriserModifFinance first).
  bool Modifier();
  // The individual by id, or by the badge typed (a text that is no number
  // finds nobody). False when nobody is found.
  bool ChargerIndividu(int individu);
  bool ChargerIndividuBadge(const QString& badge);
  // The checks in their order, then the credit lines' own.
  void Verifier();
  // Checks, then the lines, the row and the history copies in one
  // transaction. On an error nothing is written and the entry stays as typed.
  void Valider();
  void Annuler();
  // The current transfer deleted (its lines follow it); true once applied.
  bool Supprimer();
  // The stored transfer current in FinancesCDS shown: its credit and debit lines.
  void Afficher();

private:
  bool charger(const QString& colonne, const QVariant& valeur);
  void ouvrirLignes(int finance);

  TCDM2& cdm2_;
  IVentilationVirement& credits_;
  TPrelevementsVirement prelevements_;
  std::optional<Money> montant_;
};
