#pragma once
// Meal reservations: whether a meal may be booked at a moment and for which
// meal day (the booking window of the meal, the reservable week-day windows,
// the days the prestation is open for the regime, the individual's and the
// prestation's limits, public holidays). The decision engine runs them at a
// reservation reader; a screen computes the meal day with TTestReservation.
//
//   TTestReservation r(nullptr, individu);
//   int prestation = 0;
//   DateTime repas = r.CalculJourRepas(2, regime, 0, prestation, aux, q, DateTime::now());
//
// Refusals are EAccesException (27 and 33: EDateTimeAcces); the datasets
// only give the connection: the statements run on its running transaction.
#include "platform/base/date_time.h"
#include "platform/base/money.h"
#include <QtCore/QObject>

class TZylClientDataSet;

// The reservation settings, read once for the process (a start-up state:
// ResetProgramState forgets them).
class TReservationGeneralProperties {
public:
  static const TReservationGeneralProperties& Instance(TZylClientDataSet& dataSet);
  static void Oublier();

  bool ResaCheckFinance = false;  // PARAM_APPLI.RESA_CHECK_FINANCE = 1
  bool ResaJoursActif = false;    // PARAM_APPLI.USE_RESA_JOURS = 1
  bool ResaActive = false;        // SERVICE 4 ACTIF = 1
};

// The reservation passage a restaurant passage consumes.
class TResaDone : public QObject {
public:
  explicit TResaDone(QObject* owner = nullptr) : QObject(owner) {}
  int ID = 0;
  Money MONTANT;
  int PORTE_MONNAIE = 0;
  Money AIDE;
};

class TReservation : public QObject {
public:
  TReservation(QObject* owner, int individu);

  // The meal date of a booking of meal `repas` made at `moment`; may set the
  // prestation. Regime 0: no regime rule is looked at.
  virtual DateTime CalculJourRepas(int repas, int regime, int lecteur, int& prestation, TZylClientDataSet& aux,
                                   TZylClientDataSet& q, DateTime moment);
  // The engine's computation: the meal date, then the meal kind of the
  // prestation's slots and the two limits. On any refusal `repas` keeps the
  // kind found so far.
  DateTime CalculerReservation(int& repas, int regime, int lecteur, int& prestation, TZylClientDataSet& aux,
                               TZylClientDataSet& q, DateTime moment);
  // A booking typed by hand (or at a terminal when `manuel` is false) of
  // meal `repas` for `dateRepas`.
  void VerifierReservation(int repas, TZylClientDataSet& q, bool manuel, int prestation, DateTime moment,
                           DateTime dateRepas);

  static bool ReservationActive(TZylClientDataSet& q);
  static bool ResaJoursActif(TZylClientDataSet& q);

  int Individu = 0;
  DateTime DateHeure;   // the moment of booking
  DateTime DateRepas;   // the meal date
  int Repas = 0;
  int Prestation = 0;
  int ServicePrestation = 1;
  // The bookings the caller is about to write at once: the limits count
  // them with those already stored.
  int NbReservations = 1;

protected:
  void ControlerLimites(TZylClientDataSet& q, int repas, int prestation, DateTime dateRepas);
};

class TTestReservation : public TReservation {
public:
  using TReservation::TReservation;
  // The meal-day computation alone, for a screen that shows the day a
  // booking would take.
  DateTime CalculJourRepas(int repas, int regime, int lecteur, int& prestation, TZylClientDataSet& aux,
                           TZylClientDataSet& q, DateTime moment) override {
    return TReservation::CalculJourRepas(repas, regime, lecteur, prestation, aux, q, moment);
  }
};

class TResaJourList : public QObject {
public:
  using QObject::QObject;
  // The meal date of a booking at `moment` in the reservation-days mode,
  // with the prestation of its window; a null date when no window holds.
  // A window of another reader than `lecteur` refuses with 15.
  static DateTime JourResaJours(TZylClientDataSet& q, int& prestation, int lecteur, DateTime moment);
};

class TConge : public QObject {
public:
  using QObject::QObject;
  // A CONGE row covers the day; one without end is the single day it starts.
  static bool EstConge(TZylClientDataSet& q, DateTime jour);
};
