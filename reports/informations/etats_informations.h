#pragma once
// The "Informations" reports (the reference tables printed so that the
// school checks its settings), the generic list of individuals and the
// drink-ticket and suspension lists: their statements, without widgets.
//
// An information report is one fixed SELECT, the condition of its check
// list behind the report's joiner ("where " or "and "), and the ORDER BY of
// the chosen sort; its description is in EtatsInformations().
#include "platform/base/date_time.h"
#include <QtCore/QList>
#include <QtCore/QString>

class TDM;
class TZylClientDataSet;

struct TTriEtat {
  QString libelle;  // the caption of the radio item ("Aide")
  QString orderBy;  // the column positions ("2,1")
};

struct TEtatInformation {
  QString classe;        // "TFEtatInformationsAides"
  QString caption;       // "Aides"
  QString champ;         // the check list's field: "AIDES.ID"
  QString libelleListe;  // the list's label: "Aides"
  TZylClientDataSet TDM::*liste = nullptr;  // the report module's list it shows
  QString select;        // the fixed SELECT
  QString joiner;        // "where " or "and "
  QList<TTriEtat> tris;  // empty: no "Tri d'impression"
  int triInitial = 0;    // -1: no sort chosen at first
  QString modele;        // "Informations\\Aides"
  bool titre = false;    // the variable "Title" is set
  bool countRegime = false;
};

namespace EtatsInformations {
// The ten reports of one list, in the order of the "Informations" menu.
const QList<TEtatInformation>& Liste();
// By class name; raises Error for an unknown one.
const TEtatInformation& Definition(const QString& classe);

// The WHERE text of a list condition (no leading " and "): empty stays
// empty, else the report's joiner followed by the condition.
QString Where(const TEtatInformation& etat, const QString& condition);
// The whole statement: SELECT, WHERE text, the sort's ORDER BY (tri -1 or
// out of range: none).
QString Requete(const TEtatInformation& etat, const QString& condition, int tri);
// The regimes' count before their report ("CountRegime").
QString RequeteCountRegime(const QString& where);

// ------------------------------------------------ divisions
// Establishment and division conditions (each without leading " and "):
// " where " and both joined by " and ", or no WHERE when both are empty.
QString RequeteDivisions(const QString& conditionEtablissements, const QString& conditionDivisions);

// ------------------------------------------------ the generic list of individuals
// Columns: 1 badge, 2 nom, 3 prenom, 4 division, 5 regime, 6 etablissement,
// 7 statut, then the extra fields.
QString GetSQLIndividus(const QString& extraFields);
// " where 1 = 1 ", the caller's condition, the selection frame's (given
// with its leading " and ").
QString GetWhereIndividus(const QString& condition, const QString& conditionSelection);
// "Nom/Prénom", "Badge", "Division", "Régime".
const QList<TTriEtat>& TrisIndividus();

// ------------------------------------------------ drink tickets ("Ticket boisson")
// Columns: 1 nomprenom, 2 badge, 3 division, 4 regime, 5 etablissement,
// 6 jour, 7 heure, 8 nombre. `cumul`: one line per individual with his count.
QString RequeteBoissons(bool cumul, const QString& conditionSelection, const QString& conditionDates,
                        const QString& orderBy);
// The five sorts; "Chronologique" is the last and is left out with the cumul.
QList<TTriEtat> TrisBoissons(bool cumul);

// ------------------------------------------------ suspensions
// The suspensions overlapping the period (an open bound counts as unbounded),
// dates bound as :DEBUT_PERIODE and :FIN_PERIODE; then the lists' conditions
// (with their leading " and "); then the services' condition (without
// " and "), suspensions of every service (6) always matching.
QString WhereSuspensions(const QString& conditionsListes, const QString& conditionServices);
QString RequeteSuspensions(const QString& where, const QString& orderBy);
const QList<TTriEtat>& TrisSuspensions();
// The services offered: every service but 0, 2 and 6.
QString RequeteServicesSuspensions();
}  // namespace EtatsInformations
