#pragma once
// The remittance orders of the current quarter re-priced by the family
// quotient: an order of n days (FINANCES.TYPE_ENREG 2, NB_JOURS > 0) is
// worth n times the individual's daily tranche amount. After a change of
// tranches, tariffs or an individual's tranche, the orders whose amount no
// longer matches are rewritten, FINANCES and its lines.
//
//   TQuotientFamilialRO ro;
//   ro.TraiterTous();                       // the tools window: every individual
//   ro.Modifiees; ro.Erreurs;               // its two lists
//   TQuotientFamilialRO::MajRemisesOrdreIndividu(individu);   // the individual's file
//
// Each order is re-priced in a transaction of its own with its history
// copies: a run stopped half-way keeps the orders already done. An order
// on a validated daily sheet or marked non-modifiable, and an individual
// without tranche outside aid mode, are left alone and listed as errors.
#include "platform/base/money.h"
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <memory>

class TCDM2;
class TQuotientFamilialAide;
class TZylClientDataSet;

class TQuotientFamilialRO : public QObject {
public:
  // `cdm2`: the central module whose history copies are made (nullptr: the program's).
  explicit TQuotientFamilialRO(QObject* owner = nullptr, TCDM2* cdm2 = nullptr);
  ~TQuotientFamilialRO() override;

  // The daily amount of the individual, also kept as the current one.
  Money GetMontantJour(int individu);
  void TraiterTous();
  void TraiterIndividu(int individu);
  // "id:… -nomprenom:… -badge:… -date:… -NJours:… -ancien montant: … -nouveau montant: …"
  QString GetLigneInfo() const;
  // True when at least one order of the individual changed.
  static bool MajRemisesOrdreIndividu(int individu, TCDM2* cdm2 = nullptr);

  static QString EnteteErreurs() {
    return QStringLiteral("*********** Erreur de modifications des RO **************** ");
  }
  static QString EnteteModifiees() { return QStringLiteral("*********** RO modifiées **************** "); }

  QStringList Modifiees;
  QStringList Erreurs;
  Money MontantJour;
  Money NouveauMontant;
  Money AncienMontant;

private:
  void traiter(const QString& sql, int individu);
  void traiterLigne();
  void reprixer(int finance);

  TCDM2* cdm2_;
  std::unique_ptr<TQuotientFamilialAide> aide_;
  std::unique_ptr<TZylClientDataSet> remises_;
  std::unique_ptr<TZylClientDataSet> maj_;
};
