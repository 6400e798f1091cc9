#pragma once
// The rows the suspension grids edit: those of one owner (a division or a
// regime), or everything that applies to one individual - his division's
// and his regime's suspensions first, then his own. The grids show and
// change these rows; nothing reaches SUSPENSION or SUSPENSION_INACTIF before
// the host's "Valider" calls one of the saves, inside the host's
// transaction.
//   TLignesSuspension lignes;
//   lignes.Charger(ds, inactifs);         // the owner's or the individual's rows
//   lignes.Ligne(3).Cause = "Voyage";     // through the grid's controls
//   WriteGuard g(connexion);  lignes.Enregistrer(g.transaction(), 2, division, nouvelId);  g.commit();
//
// A row without service is an empty grid row. A row emptied by the user
// keeps its id so that the save deletes that suspension, and only that one:
// rows of the owner that were never loaded are left alone. "Tous services"
// is service 6, and a stored null service is read as 6.
#include "platform/base/date_time.h"
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <functional>

class DataSet;
class SqlConnection;
class Transaction;
class TZylClientDataSet;

struct TLigneSuspension {
  int Service = 0;  // 0: an empty row; 6: every service
  QString Cause;
  DateTime Debut, Fin;             // the empty date: no bound
  DateTime HeureDebut, HeureFin;   // the empty time: the whole day
  int Id = 0;                      // 0: not stored yet
  int Regroupement = 0;            // 2 division, 3 regime, 5 individual
  int Valeur = 0;
  bool Actif = true;               // not switched off for the individual

  bool Vide() const { return Service == 0; }
};

class TLignesSuspension {
public:
  static constexpr int TousServices = 6;
  // The table's generator name as the id source is asked for it.
  using NouvelId = std::function<int(const QString& table)>;

  // "dd/mm/yyyy" and "hh:mm"; "" for the empty value.
  static QString TexteDate(DateTime date);
  static QString TexteHeure(DateTime heure);
  // The text of a date or hour mask: blank (mask blanks, spaces and
  // separators only) gives the empty value; a complete valid date or time
  // gives it; anything else (a mask half typed) is false and `valeur` unchanged.
  static bool LireDate(const QString& texte, DateTime* valeur);
  static bool LireHeure(const QString& texte, DateTime* valeur);

  void Vider();
  // One row per dataset row, in its order; `inactifs` are the suspension
  // ids switched off for the individual. The rows of a division (2) or a
  // regime (3) before the first other row are inherited.
  void Charger(DataSet& suspensions, const QSet<int>& inactifs = {});

  int Count() const { return lignes_.size(); }
  const TLigneSuspension& Ligne(int i) const { return lignes_.at(i); }
  // The row to write into; rows past the end are added, empty.
  TLigneSuspension& Ligne(int i);
  const QList<TLigneSuspension>& Lignes() const { return lignes_; }
  // The first row that is not inherited (Count() when all are).
  int PremiereLignePropre() const { return premierePropre_; }
  bool Heritee(int i) const { return i < premierePropre_; }
  // Empties an own row (an inherited one is refused: false); its id stays
  // for the save to delete it.
  bool ViderLigne(int i);

  // The rows of an owner (regroupement 2 or 3, or 5 from the individual's
  // file): emptied stored rows are deleted with the members' switch-offs of
  // them, rows with a service are updated (a stored row gone meanwhile is
  // inserted again) or inserted with a new id, which the row then keeps.
  // Every column is written: a cleared date or hour becomes null. Raises
  // the database's error on the first refused row.
  void Enregistrer(Transaction& tr, int regroupement, int valeur, const NouvelId& nouvelId);
  // Raises for the first row from `premiere` (an owner's grid: 0; the
  // individual's file: his first own row) with a service whose end comes
  // before its start, a period that would never suspend anything; the saves
  // ask it before any write. The row's index in `ligne` when given.
  void Verifier(int premiere = 0, int* ligne = nullptr) const;
  // The individual's file: his own rows as above (owner 5), then his
  // switched-off list rewritten from the "Actif" marks of every row shown.
  void EnregistrerIndividu(Transaction& tr, int individu, const NouvelId& nouvelId);

private:
  void ecrire(Transaction& tr, int premiere, int regroupement, int valeur, const NouvelId& nouvelId);

  QList<TLigneSuspension> lignes_;
  int premierePropre_ = 0;
};

// The reads and the deletion around the grids, for their hosts:
//   OuvrirSuspensions(CDM2()->SuspensionCDS, 2, division);   lignes.Charger(CDM2()->SuspensionCDS);
//   const QSet<int> inactifs = OuvrirSuspensionsIndividu(connexion, CDM2()->SuspensionIndivCDS, individu);
//   SupprimerSuspensions(guard.transaction(), 3, regime);
// The owner's suspensions (2 a division, 3 a regime) into `ds`, by id.
void OuvrirSuspensions(TZylClientDataSet& ds, int regroupement, int valeur);
// The individual's own suspensions and his division's and regime's into
// `ds`, by owner then id; returns the ids switched off for him.
QSet<int> OuvrirSuspensionsIndividu(SqlConnection& connexion, TZylClientDataSet& ds, int individu);
// The owner is deleted: its suspensions go, with their switch-offs for the
// members (inside the caller's transaction).
void SupprimerSuspensions(Transaction& tr, int regroupement, int valeur);
