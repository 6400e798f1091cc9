#pragma once
// The quarter's scholarship payment of a selection of individuals: every
// individual is checked by the payment engine, the anomalies are listed,
// and, unless it is a simulation, the individuals without anomaly are paid,
// each in a transaction of his own. The messages, the question and the
// progress go to the user interaction; the anomaly list to the window the
// caller gives.
//
//   TPaiementBourse paiement(CalculSoldes());
//   TPaiementBoursesRun run(paiement, {afficherListe, jauge});
//   TChoixPaiementBourses choix;       // what the form's boxes say
//   run.Executer(choix);
#include "aids/paiement_bourse.h"
#include <QtCore/QList>
#include <QtCore/QStringList>
#include <functional>

// What the payment form collects.
struct TChoixPaiementBourses {
  // The selection frames' conditions joined with " AND " (they name the
  // tables INDIVIDU and BOURSE_INDIV).
  QString ConditionSelection;
  TArrayTypeBourse Types;
  bool Deductions = true;   // "Traitement des bourses déductibles"
  bool Simulation = true;   // "Simulation"
};

struct ServicesPaiementBourses {
  // The anomaly list (title, message, lines), modal.
  std::function<void(const QString& titre, const QString& message, const QStringList& lignes)> AfficherListe;
  // The form's gauge, 0 to 100; -1 hides it.
  std::function<void(int pourcent)> Jauge;
};

class TPaiementBoursesRun {
public:
  TPaiementBoursesRun(TPaiementBourse& paiement, ServicesPaiementBourses services = {});

  enum class Issue { Refus, Aucun, Simulation, Annule, Termine, Anomalies };
  // One run as the form's "OK". Termine: everybody paid (the form closes);
  // Anomalies: some payments failed, the list was shown.
  Issue Executer(const TChoixPaiementBourses& choix);

  // PARAM_BOURSES's flag `colonne` (USE_QUOTIENT_BOURSE, USE_REDUCTION) is
  // 1; false when it cannot be read.
  static bool OptionBourses(const char* colonne);

  // The holders and the individuals with an unprocessed other scholarship,
  // within the selection, by name.
  QString RequeteIndividus(const QString& condition);

  // Of the last run.
  QList<int> Individus;   // selected
  QList<int> APayer;      // passed the check
  QList<int> Payes;
  QStringList Anomalies;

private:
  void jauge(int pourcent);
  void afficherAnomalies();
  TPaiementBourse& paiement_;
  ServicesPaiementBourses services_;
};
