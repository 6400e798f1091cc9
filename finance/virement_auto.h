#pragma once
// The automatic transfers between an individual's restaurant wallets: for
// every individual of a selection, the negative balance of the destination
// wallet is covered by the positive balance of the origin wallet, up to that
// balance, by a transfer (FINANCES TYPE_ENREG 4, a debit line on the origin
// and a credit line on the destination).
//
//   TVirementAuto v;                        // on the program's modules
//   v.ChoixParDefaut();                     // "Forfait" -> "Ticket", current quarter
//   v.Choix.Simulation = false;
//   v.AfficherLignes = ...;                 // the result window
//   v.Executer(frame.GetSQLCondition(false), frame.IsAllSelected());
//
// Each individual is one transaction, committed only when his transfer is
// written: a simulation, an individual with nothing to transfer and a
// refused transfer leave the database as it was (the wallet rows the
// balances would make included). No transaction waits on a question.
#include "platform/base/money.h"
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <functional>
#include <memory>

class DataSet;
class TCalculSoldes;
class TCDMMonnaie;
class TZylClientDataSet;

// One restaurant wallet of the individual being processed.
class TCompte : public QObject {
public:
  explicit TCompte(QObject* owner = nullptr) : QObject(owner) {}
  int Trimestre = 0;
  int Annee = 0;
  // True: the flat-rate wallet (sub-service 1); false: the ticket wallet (2).
  bool Forfait = true;
  Money Solde;
  int PorteMonnaie = 0;

  int GetSousService() const { return Forfait ? 1 : 2; }
  // "Restauration - Forfait - T2 2024-2025" (the central module's label).
  QString GetLibelle() const;
  // The account of the individual's wallet among the central accounts; 0 when none.
  int GetCompte(TCDMMonnaie& monnaie, int individu) const;
};

// What the dialog's controls choose.
struct TChoixVirement {
  bool ForfaitFrom = true;
  int AnFrom = 0;
  int TrimFrom = 0;
  bool ForfaitTo = false;
  int AnTo = 0;
  int TrimTo = 0;
  QString Motif;
  bool Simulation = true;
};

class TVirementAuto {
public:
  // `calcul`: a balances engine of the caller's (nullptr: one of the run's
  // own, with modules of its own on the program's connection).
  explicit TVirementAuto(TCalculSoldes* calcul = nullptr);
  ~TVirementAuto();
  TVirementAuto(const TVirementAuto&) = delete;
  TVirementAuto& operator=(const TVirementAuto&) = delete;

  TChoixVirement Choix;
  // "Forfait" to "Ticket" in the current year and quarter, simulation on.
  void ChoixParDefaut();
  // The six lines the dialog explains itself with.
  static QStringList TexteExplicatif();

  // The run ("OK"): the question when the selection restricts nothing, each
  // individual of the condition on INDIVIDU in turn under the progress
  // window, then the result. An individual's error is shown, listed as
  // "ERREUR <name> : <text>" and followed by "Continuer"; "non" or a cancel
  // in the progress window raises "traitement annulé" (the transfers written
  // before stay, and their log is saved). False when the question ends it.
  bool Executer(const QString& condition, bool toutSelectionne);
  // One individual (row of the individuals' query: ID, NOM, PRENOM, BADGE).
  void TraiterIndividu(const DataSet& individu);
  // The result (">>", and at the end of a run with `finDeTraitement`, which
  // saves the log of a real run). After a simulation with transfers, "oui"
  // to the question runs again for real with the same choices.
  void AfficherResultat(bool finDeTraitement);

  const QStringList& Lignes() const { return lignes_; }
  int NombreVirements() const { return nombre_; }
  // The log of the last real run; "" when none was saved.
  const QString& CheminLog() const { return cheminLog_; }
  bool ResultatDisponible() const { return resultatDisponible_; }
  // The writing datasets of the run (the new rows only).
  TZylClientDataSet& FinancesCDS() const { return *finances_; }
  TZylClientDataSet& VentilationCDS() const { return *ventilation_; }

  // The result window (AfficherResultatLignes): lines, caption, message.
  std::function<void(const QStringList&, const QString&, const QString&)> AfficherLignes;
  // Told when "oui" after a simulation switches the simulation off.
  std::function<void(bool simulation)> SimulationChangee;

  static QString NomLog(const QString& horodatage);

private:
  void ouvrirJeux();
  Money solde(TCompte& compte, int individu, bool& calcule);
  void ajouterLigne(TZylClientDataSet& lignes, int finance, const TCompte& compte, int individu, Money montant,
                    bool prelevement);
  void sauverLog();

  TCalculSoldes* calcul_;
  std::unique_ptr<TCalculSoldes> calculPropre_;
  std::unique_ptr<TZylClientDataSet> individus_, finances_, ventilation_;
  std::unique_ptr<TCompte> origine_, destination_;
  QStringList lignes_;
  int nombre_ = 0;
  QString condition_;
  QString cheminLog_;
  bool resultatDisponible_ = false;
  bool simulationDuRun_ = true;
  int anneeCourante_ = 0, trimestreCourant_ = 0;
};
