#pragma once
// The passages of one individual over one week, counted per day and meal
// (morning, midday, evening, other), with the week's totals in record 8.
// With expected presence on, a morning, midday or evening of days 1 to 7
// without passage, to which the individual was entitled, reads -1.
//
//   TPassSemaine s;
//   s.SetIndividu(id, 1, DateTime::now());    // this week, counted
//   s.Jour(3).Midi;  s.GetEntete(3);          // "Mer 15"
#include "platform/base/date_time.h"
#include <QtCore/QObject>
#include <QtCore/QString>
#include <array>
#include <functional>
#include <memory>

class TZylClientDataSet;

struct TJourPassages {
  DateTime Date;
  int Matin = 0;
  int Midi = 0;
  int Soir = 0;
  int Autre = 0;
  // Counter of the meal kind (1 morning, 2 midday, 4 evening, any other: other).
  int& Repas(int idRepas);
};

class TPassSemaine : public QObject {
public:
  // Whether the individual was entitled to a meal kind at that moment.
  using TestRepas = std::function<bool(int individu, int repas, DateTime moment)>;

  explicit TPassSemaine(QObject* owner = nullptr);
  ~TPassSemaine() override;

  int Individu() const { return individu_; }
  // 0 or 6: every service.
  int Service() const { return service_; }
  int NumeroSemaine() const { return numeroSemaine_; }
  // Monday of the week, at the time of day of the date that set it.
  DateTime Lundi() const { return lundi_; }
  bool PresencePrevue = false;

  void SetIndividu(int individu, int service, DateTime date);
  void SetSemaine(DateTime date);
  void Calculer();
  DateTime GetFin() const { return lundi_.addDays(6); }
  // 1 to 7: "Lun 13" ... "Dim 19"; 8: "Cumul"; else empty.
  QString GetEntete(int colonne) const;
  // Days 1 to 7, 8 the totals.
  const TJourPassages& Jour(int jour) const;

  // The entitlement test of expected presence: one access decision engine
  // per test. Tests may put another in its place.
  TestRepas Test;

private:
  std::unique_ptr<TZylClientDataSet> q_, aux_, passages_;
  int individu_ = 0;
  int service_ = 0;
  int numeroSemaine_ = 0;
  DateTime lundi_;
  std::array<TJourPassages, 9> jours_{};
};
