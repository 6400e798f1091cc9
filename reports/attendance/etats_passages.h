#pragma once
// The passage reports' rules, without any window: the list of passages
// ("Passages"), the late tickets ("Retards"), the refusals, the consumption
// limits, the free meals, the monthly calendar and the disposable badges'
// passages. Each form hands its state to one function here and gets back
// its statement with the values to bind, its texts and, for the limits, its
// rows.
//
//   EtatsPassages::ChoixPassages choix; ...            // from the form's controls
//   EtatsPassages::RequetePassages r = EtatsPassages::ConstruireRequetePassages(choix);
//   r.requete.Appliquer(TDM::CDSPresenceResto);         // command text and values
#include "platform/base/money.h"
#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <optional>

class ClientDataSet;

namespace EtatsPassages {

// A statement and the values of its named parameters (":DEBUT"…).
struct Requete {
  QString sql;
  QList<QPair<QString, QVariant>> valeurs;
  // Closes the dataset, sets its command text and its parameters' values.
  void Appliquer(ClientDataSet& ds) const;
};

// A sort: its caption and its ORDER BY list (or index fields).
using Tri = QPair<QString, QString>;

// A period or a time range of a selection panel; an unset bound restricts nothing.
struct Periode {
  std::optional<QDate> debut, fin;
};
struct Heures {
  std::optional<QTime> debut, fin;
};

// The pieces of the selection panels' statements: each condition is added
// to `where` after " and ", its values bound in `r`.
// The period on a day column, bound as DEBUT and FIN.
void AjouterPeriode(QString& where, Requete& r, const QString& champ, const Periode& p);
// The period on an instant column: from the first day's start to before the
// day after the last.
void AjouterPeriodeInstant(QString& where, Requete& r, const QString& champ, const Periode& p);
// The hours on a time column (kept on 30/12/1899), bound as HEURE_DEBUT and HEURE_FIN.
void AjouterHeures(QString& where, Requete& r, const QString& champ, const Heures& h);
QDateTime Heure1899(const QTime& t);
// The meal: -1 every meal, 0 none ("Aucun"), else that meal, bound as `nom`.
void AjouterRepas(QString& where, Requete& r, const QString& champ, int repas,
                  const QString& nom = QStringLiteral("REPAS"));
// The lists' conditions, each after " and ".
QString ConditionsListes(const QStringList& conditions);
// The picked individual bound as INDIVIDU, or with none (0) the lists' conditions.
void AjouterIndividuOuListes(QString& where, Requete& r, int individu, const QStringList& conditionsListes);
// The individual's establishment, division, regime and status, joined to INDIVIDU.
inline const QString kJointuresIndividu = QStringLiteral(
    " left join ETABLISSEMENT on ETABLISSEMENT.id = INDIVIDU.etablissement "
    "left join DIVISION on DIVISION.id = INDIVIDU.division left join REGIME on REGIME.id = INDIVIDU.regime "
    "left join STATUT on STATUT.id = INDIVIDU.statut ");
// Conditions built after " and " made a where clause (empty: none).
QString Where(const QString& conditions);
// The sort `i` of `tris`, the first when out of range.
const Tri& TriA(const QList<Tri>& tris, int i);

// ---------------------------------------------------------------- "Passages"
// One item of a check list: its row's id (each row keeps its own, so two
// rows sharing a designation are two items) and its caption. The first item
// of each list is "<Aucun>" (rows without value), id 0.
struct ElementListe {
  int id = 0;
  QString libelle;
  bool coche = true;
};
inline const QString kAucunListe = QStringLiteral("<Aucun>");

// What a check list gives at a run: the criteria label, the ids of the
// checked rows and the null condition (empty when "<Aucun>" is not checked).
struct Critere {
  QString libelle;
  QStringList ids;
  QString conditionNulle;
};
// The label is the checked captions joined by ", " with a full stop, "Tous"
// when every item is checked; nothing checked checks every item again.
Critere CritereListe(QList<ElementListe>& liste, const QString& conditionNulle);
// The list's piece of the WHERE text: `ouverture` + ids + ")) ", with
// ") or " + the null condition + ") " when "<Aucun>" is checked too, or the
// null condition alone ("and " first when `apresAnd`) when no row is.
QString CritereIN(const QString& ouverture, const Critere& critere, bool apresAnd);

// A reader taken into account.
struct Lecteur {
  int id = 0;
  QString designation;
};

struct ChoixPassages {
  QList<ElementListe> etablissements, divisions, regimes, statuts;
  int serviceForme = 0;     // the service the form was opened for (0 from the menu)
  int service = 0;          // the chosen service, 0 for none
  int prestation = 0;       // 0 for none
  QString prestationTexte;  // the prestation combo's text
  int repas = 0;            // 0 for "Tous"
  QString repasTexte = QStringLiteral("Tous");
  QList<int> tousLesRepas;  // every meal id (for "Tous")
  bool jetable = true;      // "afficher les badges jetables"
  bool ouvre = true;        // the "Ouvre" badges
  bool refus = false;       // "afficher seulement les refus"
  bool regularises = false; // "afficher seulement les régularisations"
  int entreesSorties = 0;   // 0 "Tous", 1 "Entrées", 2 "Sorties"
  Periode periode;
  Heures heures;
  QString libellePeriode, libelleHeures;
  // The readers taken into account, and how many the chosen service has.
  QList<Lecteur> lecteurs;
  int lecteursDuService = 0;
  int tri = 0;
};

// The sorts: "Chronologique", "Nom/Prénom", "Badge", "Régime", "Division".
const QList<Tri>& TrisPassages();
// "Refus de passages  ", "Passages régularisés  ", else "Passages " and the
// service's name (none for 0).
QString TitrePassages(bool refus, bool regularises, int service);
// "Tous" for every reader of the service, the names joined by ", ", "Aucun" for none.
QString LibelleLecteurs(const QList<Lecteur>& lecteurs, int lecteursDuService);

struct RequetePassages {
  Requete requete;
  QString libelleEtablissements, libelleDivisions, libelleRegimes, libelleStatuts, libelleLecteurs;
  QString tri, titre;
};
// The statement of a run; the lists with nothing checked come back all checked.
RequetePassages ConstruireRequetePassages(ChoixPassages& choix);
// The fields of TDM::CDSParamReport this report fills, as one record.
void RemplirParamReport(ClientDataSet& param, const ChoixPassages& choix, const RequetePassages& r);

// A time text ("12:30", "12:30:15") on 30 December 1899; none when invalid
// (the form tells "Format de date incorrecte").
std::optional<QDateTime> RecupHeures(const QString& texte);

// Service 1 enables the meal combo and disables the entry/exit one, 3 the
// reverse, others change nothing: {meal, entry/exit}, nullopt for unchanged.
QPair<std::optional<bool>, std::optional<bool>> CombosDuService(int service);

// ---------------------------------------------------------------- "Retards"
struct ChoixTicketRetard {
  QStringList conditionsListes;  // establishments, divisions, regimes, statuses
  QList<int> individus;          // picked on "Individus": the lists are ignored
  Periode periode;
  bool cumul = false;
  int tri = 0;
};
// "Nom/Prénom", "Badge", "Division", "Régime", "Date".
const QList<Tri>& TrisTicketRetard();
// The sort kept when "Cumul par individu" is ticked: "Date" becomes "Nom/Prénom".
int TriTicketRetardCumul(int tri);
Requete RequeteTicketRetard(const ChoixTicketRetard& choix);

// ---------------------------------------------------------------- "Refus"
// "Refus" and the service's suffix: " au restaurant" (1), " au service
// accès" (3), " à la cafétéria" (5), " photocopieur" (7); 4 and others none.
QString CaptionRefus(int service);
// The meal combo shows except for the access (3) and photocopier (7) services.
bool RefusAvecRepas(int service);
const QList<Tri>& TrisRefus();
// `repas`: -1 "Tous", 0 "Aucun", else the meal's id; ignored without the combo.
Requete RequeteRefus(int service, const QStringList& conditionsListes, int repas, const Periode& periode, int tri);

// ---------------------------------------------------------------- "Limite consommation"
inline const QString kLimiteAtteinte = QStringLiteral("Limite atteinte");
inline const QString kLimiteNonAtteinte = QStringLiteral("Limite non atteinte");
struct Limite {
  Money limiteConso, reste;
  QString isLimite;
};
// The three limits summed (an empty one counts 0), the rest, the situation.
Limite CalculerLimite(std::optional<Money> individu, std::optional<Money> division, std::optional<Money> regime,
                      Money consomme);
Requete RequeteLimiteConso(int annee, const QStringList& conditionsListes);
// The rows of the report: the statement's columns, then LimiteConso, Reste, IsLimite.
void CreerLignesLimiteConso(ClientDataSet& lignes);
// Copies the source's rows into `lignes` (emptied first) with their
// computed fields; returns the number of rows.
int RemplirLignesLimiteConso(ClientDataSet& source, ClientDataSet& lignes);
// The page "Situation": 0 "Tous" (no filter), 1 "Limite atteinte", 2 "Limite non atteinte".
const QStringList& Situations();
void FiltrerSituation(ClientDataSet& lignes, int situation);
// The index sorts: "Nom/Prénom", "Badge", "Division", "Régime", "Situation".
const QList<Tri>& TrisLimiteConso();

// ---------------------------------------------------------------- "Repas gratuits"
const QList<Tri>& TrisRepasGratuit();
Requete RequeteRepasGratuit(const QDate& jour, const QStringList& conditionsListes, int tri);

// ---------------------------------------------------------------- "Calendrier des passages"
// "Janvier" … "Décembre" ("Aout" without accent).
const QStringList& MoisCalendrier();
const QList<Tri>& TrisCalendrier();
// The restaurant passages of the month (1 to 12), accepted or forced,
// counted per individual and day.
Requete RequeteCalendrier(int annee, int mois, const QStringList& conditionsListes, int tri);
// "Période: " + the month's name + " " + the year.
QString LibellePeriodeCalendrier(int annee, int mois);

// ---------------------------------------------------------------- "Présences badges jetables"
// `ReportType` 1: "Passages régularisés des badges jetables", else "Présences badges jetables".
QString CaptionBadgesJetables(int reportType);
const QList<Tri>& TrisBadgesJetables();
// `repas`: -1 "Tous", else the meal's id.
Requete RequeteBadgesJetables(int reportType, const Periode& periode, const Heures& heures, int repas, int tri);

}  // namespace EtatsPassages

namespace EtatsPassages {
// The lists the passage list's page "Divers" loads: the readers of a
// service (every reader for 0), the prestations of a service (all for 0).
QString RequeteLecteurs(int service);
QString RequetePrestations(int service);
// The services offered: every one but the products (2).
inline const QString kFiltreServices = QStringLiteral("ID<>2");
}  // namespace EtatsPassages
