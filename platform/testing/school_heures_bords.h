#pragma once
// Times at their edges, added by a test to its copy of the school (ids
// 961 000 to 961 099): the dinner's opening row with four slots (the
// prestation editor shows three), starts and ends with seconds, a slot and
// a boarders' rule ending at 00:00 after a later start (the end of the
// day), a reservation day whose window starts and ends on seconds, and a
// scholarship reduction of 100 %. The
// school itself already has an end at 00:00 (ACCES 5, the boarders' lunch)
// and whole-day rules (ACCES 9 of TERM C). With the longest values
// (school_valeurs_longues.h) it makes the records a save must keep as
// stored when the user changes nothing.
//
//   Ecole::HeuresBords::Ajouter(*db);
#include "platform/db/attachment.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <map>

namespace Ecole::HeuresBords {
constexpr int OuvertureDiner = 961000;  // ACCES, regroupement 1 of the dinner (prestation 2): four slots
constexpr int InternesDiner = 961001;   // ACCES of the boarders (régime 4) at dinner, 19:15:30 to 00:00

inline QStringList Lignes() {
  return {
      QStringLiteral("insert into ACCES (ID, TYPE_ACCES, PRESTATION, REGROUPEMENT, VALEUR, LUNDI, MARDI, MERCREDI, "
                     "JEUDI, VENDREDI, SAMEDI, DIMANCHE) values (961000, 1, 2, 1, 2, 1, 1, 1, 1, 0, 0, null)"),
      QStringLiteral("insert into HEURE_ACCES (ID, ACCES, HEURE_DEBUT, HEURE_FIN) "
                     "values (961000, 961000, '1899-12-30 06:45:15', '1899-12-30 07:30:45')"),
      QStringLiteral("insert into HEURE_ACCES (ID, ACCES, HEURE_DEBUT, HEURE_FIN) "
                     "values (961001, 961000, '1899-12-30 18:30:00', '1899-12-30 19:59:59')"),
      QStringLiteral("insert into HEURE_ACCES (ID, ACCES, HEURE_DEBUT, HEURE_FIN) "
                     "values (961002, 961000, '1899-12-30 21:00:00', '1899-12-30 00:00:00')"),
      QStringLiteral("insert into HEURE_ACCES (ID, ACCES, HEURE_DEBUT, HEURE_FIN) "
                     "values (961003, 961000, '1899-12-30 22:30:30', '1899-12-30 23:59:59')"),
      QStringLiteral("insert into ACCES (ID, TYPE_ACCES, PRESTATION, REGROUPEMENT, VALEUR, LUNDI, MARDI, MERCREDI, "
                     "JEUDI, VENDREDI, SAMEDI, DIMANCHE, DEBUT, FIN, TARIF) values (961001, 1, 2, 3, 4, 0, 0, 0, 0, "
                     "1, 0, 0, '1899-12-30 19:15:30', '1899-12-30 00:00:00', 5)"),
      QStringLiteral("insert into RESA_JOURS (JOUR_RESERVER, PRESTATION, LECTEUR, DEBUT, FIN) "
                     "values (5, null, null, '1900-01-03 11:00:30', '1900-01-04 10:30:45')"),
      // A reduction at its bound, 100 %: the school has none, and the
      // reductions' editor lists only the rows that carry one.
      QStringLiteral("insert into BOURSES_DEF (ID, DESIGNATION, MONTANT, PAYE, REAFFECT_AUTO, TRIMESTRIELLE, AUTRE_BOURSE, "
                     "REDUCTION) values (961000, 'REDUCTION ENTIERE', 0, 0, 0, 0, 0, 100.00)"),
  };
}

inline void Ajouter(Attachment& att) {
  Transaction tr(att);
  for (const QString& ligne : Lignes()) executeSql(tr, ligne);
  tr.commit();
}

// The records a check opens beside each table's first: the edge rows above
// and the school's own (the boarders' régime, TERM C, BLEU Yanis and his
// whole Sunday, the dinner, the cafeteria without opening row), by table.
inline const std::map<QString, QList<int>>& Enregistrements() {
  static const std::map<QString, QList<int>> ids = {
      {QStringLiteral("REGIME"), {4}},
      {QStringLiteral("INDIVIDU"), {1051}},
      {QStringLiteral("DIVISION"), {3}},
      {QStringLiteral("PRESTATION"), {2, 3}},
  };
  return ids;
}
}  // namespace Ecole::HeuresBords
