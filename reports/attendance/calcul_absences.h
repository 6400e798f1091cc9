#pragma once
// The absence computation of "Absences" and "Absences longues": day by day,
// meal by meal and prestation by prestation, the individuals of the
// selection without a valid passage, each asked of the access decision
// engine unless ABSENCES already holds the decision, every new decision kept
// there (one transaction per day and prestation).
//
//   TCalculAbsences calcul(connexion);          // an SqlConnection of the main database
//   calcul.Etape = ...; calcul.Pas = ...;       // the progress window (optional)
//   calcul.Calculer(parametres);                // raises "Traitement annulé", no prestation...
//   calcul.RemplirAbsences(dataSet, ...);       // the report rows
//
// The decision is a replaceable function (tests count or fail it); by default
// a TClientAllowAcces made and freed for each decision.
#include "reports/attendance/absences.h"
#include <QtCore/QDate>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <functional>
#include <memory>

class ClientDataSet;
class SqlConnection;
class TZylClientDataSet;

class TCalculAbsences {
public:
  enum class Mode { Absences, Longues };
  struct Parametres {
    Mode mode = Mode::Absences;
    int service = 1;
    QDate debut, fin;
    // The meals: the chosen one, or 1 to 4 for "Tous".
    QList<int> repas{2};
    // The chosen prestation (0: every prestation of the service).
    int prestation = 0;
    Absences::Selection selection;
    // "Absences": one row per individual and meal (the cumulated-only flag).
    bool cumulSeul = false;
    // "Absences longues": the run length printed.
    int minimum = 14;
  };
  // One report row.
  struct Ligne {
    int individu = 0;
    Absences::Identite identite;
    int idRepas = 0;
    QString repas;
    QDate jour;  // "Absences": the day (cumulated: the first absence)
    int nombre = 0;
    QDate debut, fin;  // "Absences longues"
    bool terminee = false;
  };

  // True: the engine allows the individual the prestation that day; false:
  // refused (not expected). Any other failure is raised.
  using Decision = std::function<bool(int individu, int prestation, const QDate& jour)>;

  explicit TCalculAbsences(SqlConnection& connexion);
  ~TCalculAbsences();

  Decision Decider;
  // The progress window: a step's text and the rows it walks (0: no bar);
  // then each row's number, false when the user cancelled.
  std::function<void(const QString& texte, int maximum)> Etape;
  std::function<bool(int position)> Pas;

  // Raises "Traitement annulé" on cancel, the no-prestation error when no
  // day and meal had a prestation, and an insert's refusal.
  void Calculer(const Parametres& p);

  // The rows: "Absences" in detail or cumulated (every count: the minimum
  // is the dataset's filter); "Absences longues" every run that reached the
  // minimum (open or closed).
  const QList<Ligne>& Lignes() const { return lignes_; }
  // Engine calls, decisions that failed (not kept) and the first failure.
  int AppelsMoteur = 0;
  int Echecs = 0;
  QString PremierEchec;
  // The days, meals and prestations computed, in order.
  struct Calcul {
    QDate jour;
    int repas = 0;
    int prestation = 0;
    bool operator==(const Calcul& o) const { return jour == o.jour && repas == o.repas && prestation == o.prestation; }
  };
  QList<Calcul> Calcules;

  // The report datasets of the two forms, created empty.
  static void CreerDataSetAbsences(ClientDataSet& ds);
  static void CreerDataSetAbsencesLongues(ClientDataSet& ds);
  // The rows into the form's dataset (created again), indexed; with a
  // minimum above 0 (cumulated only) filtered on " nombre>=" it.
  void RemplirAbsences(ClientDataSet& ds, int minimum, const QString& index) const;
  void RemplirAbsencesLongues(ClientDataSet& ds, const QString& index) const;

  // The purge when "Absences" opens: under the lock `nomVerrou` with the row
  // "ABSENCES"/"0", the decisions never sent to Pronote. False, and nothing
  // deleted, when another workstation holds the lock.
  static bool PurgerDecisions(SqlConnection& connexion, const QString& nomVerrou);

private:
  struct Absent {
    int individu = 0;
    Absences::Identite identite;
  };
  QList<Absent> lire(const Absences::Requete& r) const;
  QHash<int, int> decisions(const QDate& jour, int prestation) const;
  QList<QPair<int, QString>> candidates(int service, int repas, int jourSemaine, int prestation) const;
  void enregistrer(const QDate& jour, int prestation, const QList<QPair<int, int>>& nouvelles);
  // The cached decision, or the engine's (kept in `nouvelles`); -1 when the
  // engine failed.
  int decision(int individu, int prestation, const QDate& jour, const QHash<int, int>& cache,
               QList<QPair<int, int>>& nouvelles);
  void ajouterAbsence(const Absent& a, int repas, const QDate& jour, bool cumulSeul);

  SqlConnection& connexion_;
  std::unique_ptr<TZylClientDataSet> q_, aux_, passages_;
  QHash<int, QString> nomsRepas_;
  QList<Ligne> lignes_;
  QHash<QPair<int, int>, int> cumul_;
};
