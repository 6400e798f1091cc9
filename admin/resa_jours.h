#pragma once
// The day-correspondence planning of meal reservations (table RESA_JOURS):
// for each reserved weekday, the window from a weekday and hour to a
// weekday and hour during which that day can be reserved, optionally for
// one restaurant prestation and one reservation reader. DEBUT and FIN are
// week positions: the whole part is the weekday (1 Monday, on 31/12/1899,
// ... 7 Sunday), the fraction the time of day.
//
//   TResaJoursDM planning;
//   QList<TLignePlanning> lignes = planning.Charger();
//   lignes << TLignePlanning{"Jeudi", "Mercredi", "11:00", "Jeudi", "10:30"};
//   planning.Enregistrer(lignes);   // all or nothing
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QVariant>

class QObject;

// One row of the planning grid, as texts: day names (any case), hours
// "HH:mm", the prestation's and the reader's designations (empty: none).
struct TLignePlanning {
  QString Jour, DebutJour, DebutHeure, FinJour, FinHeure, Prestation, Lecteur;
  // A row without reserved day is never stored.
  bool Vide() const { return Jour.trimmed().isEmpty(); }
  bool operator==(const TLignePlanning&) const = default;
};

class TResaJoursDM {
public:
  // `connection`: an SqlConnection; nullptr uses the program's.
  explicit TResaJoursDM(QObject* connection = nullptr);

  // "select * from RESA_JOURS order by JOUR_RESERVER", one row per record:
  // day names in lower case, hours "HH:mm", the prestation's designation and
  // the reader's when its id is above 0.
  QList<TLignePlanning> Charger();
  // The restaurant prestations (service 1) and the reservation readers
  // (service 4), id and designation.
  QList<QPair<int, QString>> Prestations();
  QList<QPair<int, QString>> Lecteurs();

  // Replaces the stored planning by the rows that have a reserved day, in
  // one transaction. A row showing what the last Charger read for a record
  // writes that record back exactly as stored (its seconds, its dates, its
  // reader 0); a record Charger could not show (no day, no window) is kept
  // as stored. A prestation or reader is found by its designation in
  // the lists above, else among all (a loaded row keeps its own). A row without start or end day raises its message
  // before anything is written; a row the database refuses rolls the whole
  // save back (the previous planning stays) and raises
  // "Erreur : Plusieurs enregistrements sont identiques, la configuration
  // n'a pas été enregistrée (" + the server's message + ")".
  void Enregistrer(const QList<TLignePlanning>& lignes);

  // The default planning: each school day reserved from the day before at
  // 11:00 (Monday from Friday) to the day itself at 10:30; Wednesday only
  // when asked.
  static QList<TLignePlanning> ConfigurationParDefaut(bool avecMercredi);

private:
  QList<QPair<int, QString>> liste(const QString& sql);
  QObject* connection_;
  // The records the last Charger read: the row shown, the stored values
  // (JOUR_RESERVER, DEBUT, FIN, PRESTATION, LECTEUR).
  QList<QPair<TLignePlanning, QVariantList>> lus_;
};

extern const QString MessageJourDebutManquant;  // "Vous devez renseigner le jour de dédut"
extern const QString MessageJourFinManquant;    // "Vous devez renseigner le jour de fin"
