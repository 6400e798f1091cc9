#pragma once
// The checks of the access test window: the access decision engine run on
// typed values, nothing recorded (each engine is freed after its verdict),
// and the meal day a booking would take.
//
//   TTestAcces t{&cdm()->SelectCDS, &cdm()->SelectCDS2, CalculSoldes()};
//   QString verdict = t.ControleBadge(4, 1, DateTime::today(), DateTime::fromTime(12, 0), false);
#include "platform/base/date_time.h"
#include <QtCore/QList>
#include <QtCore/QString>
#include <utility>

class TAllowAcces;
class TCalculSoldes;
class TZylClientDataSet;

struct TTestAcces {
  TZylClientDataSet* DataSet = nullptr;     // the decision's main scratch dataset
  TZylClientDataSet* DataSetAux = nullptr;
  TCalculSoldes* CalculSoldes = nullptr;    // the balances engine of the badge and individual checks

  // "Acces autorisé", or "Acces non autorisé : " + the engine's message.
  static QString Verdict(const TAllowAcces& a);

  // The badge at the reader, on the date at the hour (date part of `date`,
  // time part of `heure`); a disposable badge (type 1) or a client's (0).
  QString ControleBadge(int badge, int lecteur, DateTime date, DateTime heure, bool jetable) const;
  // The individual for the prestation on the week day (0: today's), whole
  // days (no hours), for the prestation's service, now or on the next day
  // of that week day (the engine tests the rights on the moment's day).
  QString ControleIndividu(int individu, int jour, int prestation) const;
  // The badge check without the balances engine, client badge.
  QString ControleReservation(int badge, int lecteur, DateTime date, DateTime heure) const;
  // "Repas réservé pour le " + the meal day ("dd/MM/yyyy") of a booking of
  // the meal made at that moment by the badge's owner (his regime, 0 when
  // the badge is nobody's). A refusal of the reservation rules raises.
  QString JourReservation(int repas, int badge, DateTime date, DateTime heure) const;
  // The meals (ID, DESIGNATION) in id order.
  QList<std::pair<int, QString>> Repas() const;
};
