#pragma once
// The late arrivals of an individual (TICKET_RETARD, service 10 "Retard"):
// read, added now or at a given day and hour, deleted one by one, for the
// individual or for everybody, and the late ticket asked of the scanning
// program. TICKET_RETARD has no key: a row is found by all its columns.
//
// Inactive (service 10 not in use), nothing is read, written or sent.
#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QTime>
#include <memory>
#include <optional>

class TZylClientDataSet;

class TTicketsRetard {
public:
  struct Retard {
    QDate Jour;
    QTime Heure;
    bool operator==(const Retard&) const = default;
  };

  explicit TTicketsRetard(bool actif, QObject* connection = nullptr);
  ~TTicketsRetard();

  bool Actif() const { return actif_; }
  int Individu() const { return individu_; }
  // The individual's rows, latest first ("order by jour desc, heure desc").
  const QList<Retard>& Retards() const { return retards_; }
  // "Nombre".
  int Nombre() const { return int(retards_.size()); }

  void ChargerIndividu(int individu);
  // "ajouter maitenant": today and the time of now; the row added.
  Retard AjouterMaintenant(const QDateTime& maintenant = QDateTime::currentDateTime());
  // "ajouter à :": raises "Veuillez renseigner l'heure" without an hour
  // (an invalid or 00:00 one).
  Retard AjouterA(QDate jour, QTime heure);
  // "Supprimer": that one row (one of identical rows).
  void Supprimer(const Retard& retard);
  // The individual's rows, before `avant` when given.
  void SupprimerPourIndividu(std::optional<QDate> avant);
  // Everybody's rows, before `avant` when given.
  void SupprimerPourTous(std::optional<QDate> avant);

  // The second parameter of "WM_PRINT_TICKET_RETARD": the day and hour as
  // a currency value (days × 10,000), its low 32 bits.
  static qint32 ParametreDateHeure(QDate jour, QTime heure);
  // Sends "WM_PRINT_TICKET_RETARD" (individual, day and hour) to the
  // scanning program; raises "Scanning est inactif" when none answers.
  void ImprimerTicket(const Retard& retard) const;

private:
  void ajouter(const Retard& r);
  bool actif_;
  int individu_ = 0;
  QList<Retard> retards_;
  std::unique_ptr<TZylClientDataSet> ds_;
};
