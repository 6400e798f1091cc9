#pragma once
// The lighter wallets of the general balances report. Running the balances
// engine for each of hundreds of rows would be slow and would move the
// wallets the shared modules show, so the report keeps one
// TPorteMonnaieDM (the current quarter and the settings, read once) and
// computes each individual's flat-rate, ticket and, when products exist,
// fees wallets through the database's procedures, with a simplified
// remise de principe, scholarship quotient and distribution of its own.
// Nothing is written back but the wallet rows found missing.
//
//   TPorteMonnaieDM module(nullptr, connection);
//   TZylClientDataSet travail;
//   travail.SetConnection(connection);
//   TPorteMonnaiesIndiv pm(nullptr, &module, &travail);
//   pm.Calculer(individu, false);
//   pm.GetPorteMonnaieTicket()->GetSolde();
#include "finance/param_finance.h"
#include "finance/porte_monnaie.h"
#include "finance/trimestre_info.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/money.h"
#include <QtCore/QObject>
#include <memory>

class TPorteMonnaieDM : public QObject {
public:
  // `connection`: an SqlConnection or IBDatabase; nullptr the program's.
  // Reads the current quarter and both settings objects.
  explicit TPorteMonnaieDM(QObject* owner = nullptr, QObject* connection = nullptr);
  ~TPorteMonnaieDM() override;

  // The ID of the individual's wallet row of that service, year and quarter
  // (the sub-service for service 1 and 4), opened on CDS. A missing row is
  // inserted when an individual is given (0 otherwise); a row another
  // workstation inserted meanwhile is taken. Services other than 0, 1, 2,
  // 4, 5, 7 and 8 raise "Service n non traité"; a refused insert raises
  // "Impossible de créer le porte monnaie".
  // Without `CreerManquants` (a read-only workstation) a missing row stays
  // missing: 0, and the wallet is computed empty.
  int TrouverOuCreerPorteMonnaie(int individu, int service, int annee, int trimestre, int sousService = 0);
  bool CreerManquants = true;
  // The next id of a generator or table, as the wallet module gives them.
  int GetID(const QString& nom);

  TZylClientDataSet CDS;
  TZylClientDataSet CDSGetID;
  TTrimestreInfo TrimestreInfo;
  TParamBourses ParamBourses;
  TParamCalculPM ParamCalculPM;

private:
  bool trouver(int individu, int service, int annee, int trimestre, int sousService);
  bool inserer(int individu, int service, int annee, int trimestre, int sousService);
};

class TPorteMonnaiesIndiv : public QObject {
public:
  // `travail` runs every query of the computation; neither is owned.
  TPorteMonnaiesIndiv(QObject* owner, TPorteMonnaieDM* module, TZylClientDataSet* travail);
  ~TPorteMonnaiesIndiv() override;

  // The individual's wallets of the module's quarter, the fees wallet with
  // `avecFrais` or whenever products exist. The wallet rows are created
  // when missing.
  void Calculer(int individu, bool avecFrais);
  // The flat-rate tariff of the individual's regime wants prepayment.
  bool PrepaiementRegimeForfait();

  TPorteMonnaieForfait* GetPorteMonnaieForfait() const { return forfait_.get(); }
  TPorteMonnaieTicket* GetPorteMonnaieTicket() const { return ticket_.get(); }
  // nullptr when the last computation had no fees wallet.
  TPorteMonnaieFrais* GetPorteMonnaieFrais() const { return frais_.get(); }
  int Individu() const { return individu_; }

  // Paid out to the family by the last computation: the paid scholarships
  // and whatever the distribution could not place.
  Money BoursesVersees;

private:
  void chargerForfait();
  void chargerTicket();
  void chargerFrais();

  TPorteMonnaieDM* module_;
  TZylClientDataSet* travail_;
  int individu_ = 0;
  std::unique_ptr<TPorteMonnaieForfait> forfait_;
  std::unique_ptr<TPorteMonnaieTicket> ticket_;
  std::unique_ptr<TPorteMonnaieFrais> frais_;
};
