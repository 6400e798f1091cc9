#pragma once
// The access, presence and meal reports' rules, without any window: the
// time between access passages ("Temps de présences"), the meal access
// hours of the divisions for one day ("Accès division"), the late tickets
// with their minutes ("Retards"), the consumed meals ("Consommations
// restauration"), the presence at the "<PRESENCE>" prestation and the
// passages authorised by the weekly access plans ("Passages autorisés").
//
// The lists' conditions (establishments, divisions, regimes, statuses) are
// handed over as the forms' check lists give them, each without a leading
// " and "; INDIVIDU is always named without alias, as those conditions name it.
#include "foundation/data/listes_annee.h"
#include "reports/attendance/etats_passages.h"
#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <optional>

class ClientDataSet;

namespace EtatsAcces {
using EtatsPassages::Heures;
using EtatsPassages::Periode;
using EtatsPassages::Requete;
using EtatsPassages::Tri;

// ------------------------------------------------ "Temps de présences"
inline const QString kPrestationsAcces = QStringLiteral("select id, designation from prestation where service=3");
// The note of the page "Prestation".
QString NoteAppariement();
inline const QString kRefusIndividuChoisi =
    QStringLiteral("Vous avez choisi un individu, vous ne pouvez acceder aux autres choix");
struct ChoixTemps {
  int prestation = 0;  // 0: none chosen
  int individu = 0;    // picked on the page "Individu": the lists and the hours are ignored
  QStringList conditionsListes;
  Periode periode;     // both bounds are needed by the procedure (today when unset)
  Heures heures;
  int tri = 0;
};
// "Nom/Prénom", "Badge", "Division", "Régime", "Date".
const QList<Tri>& TrisTemps();
Requete RequeteTemps(const ChoixTemps& choix);

// ------------------------------------------------ "Accès division"
inline const QString kRepasAccesDivision = RequeteListeRepas(QStringLiteral("ID > 0"));
// The default hours of the prestation: its own opening rule's first window.
Requete RequeteHeuresParDefaut(int prestation);
// One row per division, with its access row for the prestation when it has one.
Requete RequeteDivisionsAcces(int prestation);
// The day column of a weekday (1 "lundi" … 7 "dimanche").
QString ColonneJour(int jour);

struct AccesDivision {
  QString division;
  int id = 0;  // the division's access row, 0 when none
  bool ouvertCeJour = true;  // the weekday's column of that row
  std::optional<QDateTime> debut, fin;
};
struct LigneAccesDivision {
  QString heures;     // "hh:mm à hh:mm" or "Pas d'accès ce jour"
  QString divisions;  // joined by "  -  "
  QDateTime debut, fin;
  int noAcces = 0;
  int debutFin = 0;  // the key: start minutes × 1441 + end minutes (0 to 1440 each)
};
inline const QString kPasAccesCeJour = QStringLiteral("Pas d'accès ce jour");
// The lines of the report, ordered by `heures`: divisions keyed by the pair
// of start and end times they show (a division without a row of its own, or whose row
// starts at 00:00, shows the default hours), the divisions closed that day
// under "Pas d'accès ce jour" when `sansAcces`, else left out.
QList<LigneAccesDivision> LignesAccesDivision(const QList<AccesDivision>& lignes, const QDateTime& debutDefaut,
                                              const QDateTime& finDefaut, bool sansAcces);
// The rows of RequeteDivisionsAcces for a weekday.
QList<AccesDivision> LireAccesDivisions(ClientDataSet& ds, int jour);
// "lundi 12 mai", quoted by the form.
QString TexteJour(const QDate& jour);

// ------------------------------------------------ "Retards"
struct ChoixRetards {
  QStringList conditionsListes;
  QList<int> individus;  // picked: the lists are ignored
  Periode periode;       // on JOURHEURE
  bool cumul = true;     // "Données cumulées"
  int tri = 0;
};
// Cumulated: "Nom/Prénom", "Badge", "Division", "Régime", "Nombre";
// detailed: "Nom/Prénom", "Badge", "Division", "Régime", "Date".
const QList<Tri>& TrisRetardsCumul();
const QList<Tri>& TrisRetardsDetail();
Requete RequeteRetards(const ChoixRetards& choix);
// The dataset filter of the cumulated list: " countRetard>" + the minimum,
// none for an empty text.
QString FiltreRetards(const QString& minimum);
inline const QString kModeleRetardCumul = QStringLiteral("General\\RetardCumul");
inline const QString kModeleRetardDetail = QStringLiteral("General\\RetardDetail");

// ------------------------------------------------ "Consommations restauration"
inline const QString kLecteursConsomme =
    QStringLiteral("select ID,DESIGNATION from LECTEUR where id <> 0 order by DESIGNATION");
struct ChoixConsomme {
  int service = 1;
  int individu = 0;
  QStringList conditionsListes;
  QString conditionLecteurs;  // without " and "; empty: every reader
  int repas = -1;             // -1 "Tous", 0 "Aucun", else the meal
  Periode periode;
  bool detail = true;
  int tri = 0;
};
// "Nom/prénom", "Badge", "Division", "Régime", "Repas", "Chronologique".
const QList<Tri>& TrisConsomme();
Requete RequeteConsomme(const ChoixConsomme& choix);

// ------------------------------------------------ "Prestation <PRESENCE>"
inline const QString kPrestationPresence = QStringLiteral("<PRESENCE>");
Requete RequetePrestationPresence();
struct ChoixPresence {
  int prestation = 0;
  bool presents = true;        // "Elèves présents"
  bool tousLesPassages = false;  // "Afficher tous les passages pour un jour"
  int individu = 0;
  QStringList conditionsListes;  // establishments, divisions, regimes
  QString conditionSupplementaire;
  Heures heures;
  int tri = 4;
};
// "Nom/Prénom", "Badge", "Division", "Régime", "Date" (index fields).
const QList<Tri>& TrisPresence();
// The statement of one day.
Requete RequetePresenceJour(const ChoixPresence& choix, const QDate& jour);
// The presence dataset (regime, division, nom, prenom, ETABLISSEMENT, jour1,
// badge, individu, heure, jour), created empty.
void CreerDataSetPresence(ClientDataSet& ds);
// The rows of one day's statement appended to the presence dataset: every
// row, or only the first of each individual; each with `jour` = the day.
void AjouterPresences(ClientDataSet& source, ClientDataSet& cible, const QDate& jour, bool tousLesPassages);
// "Individus présents" / "Individus non présents".
QString TitrePresence(bool presents);

// ------------------------------------------------ "Passages autorisés"
inline const QString kNotaDimanche = QStringLiteral(
    "NOTA : Le dimanche ne sera pas calculé, il y a un problème pour l'instant non résolu avec ce jour");
struct ChoixAutorises {
  int service = 1;
  int prestation = 0;  // chosen in the prestation combo (not service 1)
  int repas = -1;      // service 1: -1 "Tous", else the meal
  QStringList conditionsListes;
  int tri = 0;
};
// "Nom/Prénom", "Badge", "Division", "Régime", "Statut".
const QList<Tri>& TrisAutorises();
// With a prestation: Monday to Saturday of R_ACCES_TABLEAU_PRESTATION;
// otherwise the seven days of R_ACCES_TABLEAU (with the meal's hours for
// service 1).
Requete RequeteAutorises(const ChoixAutorises& choix);
// "PRESTATION : " + the caption in capitals, "\r\n", 32 "=", "\r\n".
QString EnTetePrestation(const QString& prestation);

}  // namespace EtatsAcces
