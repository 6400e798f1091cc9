#pragma once
// The same remittance order given to every flat-rate individual of a
// selection ("Remise collective"): a number of days valued at each one's own
// flat-rate tariff, or one fixed amount, for a quarter, optionally only for
// those with restaurant access on a chosen weekday. Each order is the row and
// line of banking/remise_ordre.h.
//
//   TRemiseOrdreCollective r(*CDMMonnaie());
//   r.Trimestre = 2; r.NbJoursTexte = "3"; r.Motif = "GREVE";
//   r.Condition = " and INDIVIDU.DIVISION in (1,2)";   // from the selection frames
//   r.Executer();       // checks, question, selection, one transaction, result lines
//
// The whole run is one transaction: the wallets met, the orders and their
// lines are all written or none is (the server's text is shown then).
#include "platform/base/date_time.h"
#include "platform/base/money.h"
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>

class TCDMMonnaie;
class TZylClientDataSet;

class TRemiseOrdreCollective {
public:
  explicit TRemiseOrdreCollective(TCDMMonnaie& monnaie);

  int AnneeCourante() const { return annee_; }
  int TrimestreCourant() const { return trimestre_; }

  // ------------------------------------------------------------ inputs
  DateTime Date;
  int Trimestre = 0;
  QString NbJoursTexte;
  Money Montant;
  QString Motif;
  // 1 = Monday ... 7 = Sunday; 0 none.
  int Jour = 0;
  // The page "individu": the picked individuals (and their label).
  bool PageIndividus = false;
  QList<int> IndividusChoisis;
  QString LibelleIndividus;
  // The page "select": the frames' condition (" and …" on INDIVIDU, or
  // empty) and their labels in order (establishments, divisions, regimes).
  QString Condition;
  QStringList Libelles;

  // Amount entry allowed (no family-quotient flat rate in the year).
  bool SaisieMontantAutorisee();
  static QString NomJour(int jour);

  // Step 2: false with its message shown; a reason too long is cut to 30
  // characters in Motif (`motifCoupe` tells the form to show and focus it).
  bool Verifier(bool* motifCoupe = nullptr);
  // " and INDIVIDU.id in (…)" or the frames' condition.
  QString ConditionSelection() const;
  QString TexteConfirmation() const;
  // The flat-rate individuals of the selection, the weekday filter applied.
  struct TIndividuRO {
    int Id = 0;
    int Badge = 0;
    QString Nom, Prenom;
    int Regime = 0;
  };
  QList<TIndividuRO> Selectionner();
  // The chosen weekday of the current week at the time of `maintenant`.
  static DateTime DateDuJour(int jour, DateTime maintenant);

  // The run: checks, confirmation, selection, the question on individuals
  // who already have this order, the writes in one transaction. False when
  // nothing was written (refused, declined, nobody, or the server refused:
  // its message shown).
  bool Executer();
  // "- Remise d'ordre de … euros, effectuée pour "NOM Prénom" (Badge : …)", one per order.
  QStringList Resultat;
  // Told once the individuals are selected (fait 0, ligne empty), then after
  // each individual treated (his result line, empty when he got no order);
  // the lines are written only when the whole run commits.
  std::function<void(int fait, int total, const QString& ligne)> Progression;

private:
  QList<int> dejaTraites(const QList<TIndividuRO>& individus);
  void ecrire(const QList<TIndividuRO>& individus);

  TCDMMonnaie& monnaie_;
  int annee_ = 0;
  int trimestre_ = 0;
};
