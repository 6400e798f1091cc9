#pragma once
// The regularisation of unused reservations: each reservation passage of
// the list ("Réservations non utilisées", one day) becomes one manual
// restaurant passage pointing to it, charged by the amount rule:
//   - aids stored on each passage: a reservation above 0 gives its amount
//     plus its aid (the aid kept on the new passage) and is itself set to 0
//     and 0; otherwise 0;
//   - otherwise a reservation of exactly 0 on a ticket wallet is charged the
//     individual's ticket price (the balances engine, then the family
//     quotient's GetPrixTicket); anything else 0.
// The passage is dated on the reserved meal's day at the middle of its
// prestation's opening slot (12:00 without prestation).
//
// Each reservation is one transaction (the new passage and the zeroing of
// the reservation together), committed before the next: a reservation that
// fails (read, missing wallet row, id, hours, price, write) leaves nothing
// behind and is listed with its reason; the others are written.
//
//   TRegularisationResa reg(ds);                     // ds bound to the connection
//   reg.AideParPassage = TQuotientfamilialParams::UseAideParPassage();
//   TRegularisationResa::Resultat r = reg.Executer(ids);
//   AfficheMessage(r.Message());
#include "platform/base/money.h"
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <memory>

class TCalculSoldes;
class TZylClientDataSet;

class TRegularisationResa {
public:
  explicit TRegularisationResa(TZylClientDataSet& ds);
  ~TRegularisationResa();

  // TQuotientfamilialParams::UseAideParPassage, read by the caller.
  bool AideParPassage = false;
  // The ticket price of an individual; by default the balances engine's
  // (Soldes()), computed for him, then its family quotient's GetPrixTicket.
  std::function<Money(int individu)> PrixTicket;
  // Called after each reservation with the count done and the total.
  std::function<void(int fait, int total)> Progression;

  struct Resultat {
    int ecrits = 0;
    QStringList echecs;  // "Réservation <id> non régularisée : <error>"
    // n + " passages ont été enregistrés", then each failure on its line.
    QString Message() const;
  };
  Resultat Executer(const QList<int>& reservations);

  // The middle of the prestation's first opening slot (owner code 1), as a
  // time on 30 December 1899; 12:00 for no prestation; HEURE_DEBUT when the
  // slot does not end after it starts. Raises "Pas d'heure de début de
  // prestation" without slot. The last prestation asked is remembered.
  QDateTime GetHeurePrestation(int prestation);
  // The engine of the default ticket price, made on first need and kept.
  TCalculSoldes& Soldes();

  static inline const QString kSansHeure = QStringLiteral("Pas d'heure de début de prestation");
  static inline const QString kSansPorteMonnaie = QStringLiteral("réservation ou porte-monnaie introuvable");
  static inline const QString kPatienter = QStringLiteral("Veuillez patienter...");
  static inline const QString kQuestion = QStringLiteral("Ajouter les passages de restauration associés ?");

private:
  void regulariser(int reservation);

  TZylClientDataSet& ds_;
  std::unique_ptr<TCalculSoldes> soldes_;
  int prestationMemorisee_ = -1;
  QDateTime heureMemorisee_;
};
