#pragma once
// "Etiquettes": sheets of labels of individuals, of their guardians, of the
// scholarship holders' guardians and of the portal logins. Each label is a
// text built here; the sheet's geometry is read per workstation from
// PARAMETERS and handed to the template as eleven variables.
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

class ClientDataSet;
class DataSet;
class TParameters;

enum TTypeEtatEtiquettes {
  EtiquettesBadges = 0,
  EtiquettesResponsables = 1,
  EtiquettesResponsablesBourses = 2,
  EtiquettesLogin = 3,
};

namespace Etiquettes {

// The kind's PARAMETERS section and caption.
QString Section(int type);
QString Titre(int type);

// The eleven layout names, in order, with their designation, type and the
// logins' model value.
struct TParametreMiseEnPage {
  const char* Nom;
  const char* Designation;
  const char* Type;
  const char* ModeleLogins;
};
const QList<TParametreMiseEnPage>& ParametresMiseEnPage();

// The logins' "<MODEL>" rows, installed (one transaction) when the section
// has none.
void CreerModeleLogins(TParameters& p);
// This computer's value (copied from "<MODEL>" when missing); an empty one
// raises "Le champ <nom> n'est pas défini dans les paramètres de mise en page".
QString LireParametreMiseEnPage(TParameters& p, int type, const QString& nom);
// The eleven variables, as text.
QVariantMap VariablesMiseEnPage(TParameters& p, int type);

// How a label is written.
struct TOptions {
  int Type = EtiquettesBadges;
  bool SansBadge = false;          // "Ne pas afficher le badge"
  bool PrenomDessous = false;      // "Prénom en dessous du nom"
  bool AfficherDivision = true;    // "Afficher la division"
  int PlacementDivision = 0;       // 0 first line / beside the name, 1 third line / below
  bool AvecURL = false;            // "Ajouter l'adresse du site WEB"
  QString URL;
  bool AvecLigneLibre = false;     // "Ajouter une ligne personnalisée"
  QString LigneLibre;
};
// A line break and the free line, when ticked and not empty.
QString LigneLibre(const TOptions& o);
// The label of one row (NOM, PRENOM, BADGE, DIVISION; ADRESSE1, ADRESSE2,
// CODE_POSTAL, VILLE for guardians; SESSION, MOT_PASSE for logins); empty
// when the row has no NOM.
QString Texte(const TOptions& o, const DataSet& ligne);

// The filters of the form, by the kind.
struct TFiltres {
  int Type = EtiquettesBadges;
  bool AvecBadgeSeulement = true;  // "Imprimer uniquement les fiches qui ont un badge" (kind 0)
  QList<int> Individus;            // picked on "Individus": every other filter is left
  QStringList Conditions;          // the lists, the creation date, the tranches
  QString BadgeDebut, BadgeFin;    // whole numbers, both or none
  QString ConditionBoursier;       // the scholarship module's holder condition (kind 2)
};
QString Where(const TFiltres& f);
// The rows of the kind, in the sort's order.
QString Requete(int type, const QString& where, const QString& orderBy);
// "Tri d'impression": caption and ORDER BY list.
QList<QPair<QString, QString>> Tris();

// The labels' dataset: TextToprint (300) and division (50), empty.
void CreerEtiquettes(ClientDataSet& etiquettes);
// One label per row of `lignes` with a name, in their order, after
// premiere - 1 blank labels.
int RemplirEtiquettes(ClientDataSet& etiquettes, DataSet& lignes, const TOptions& o, int premiere);
// "Badges seuls": "Badge n°" and each number from `de` to `a`, the highest
// first, after the blank labels; none when a < de. A range of more than
// kBadgesSeulsMax numbers stops with MessageTropDeBadges().
constexpr int kBadgesSeulsMax = 10000;
int RemplirBadgesSeuls(ClientDataSet& etiquettes, int de, int a, int premiere);

inline QString ModeleEtiquettes() { return QStringLiteral("Communs\\Etiquettes"); }
inline QString ModeleBadgesSeuls() { return QStringLiteral("Communs\\Etiquettes.Badges.seul"); }
inline QString MessageTriDivision() {
  return QStringLiteral("Cette option n'est possible que si le tri est fait par division. Le tri va être donc fait "
                        "par division");
}
inline QString MessageTropDeBadges() {
  return QStringLiteral("Au plus 10 000 badges à la fois : réduisez l'intervalle des numéros.");
}
inline QString MessageValeurIncorrecte() { return QStringLiteral("Valeur incorrecte, veuillez saisir un nombre entier"); }

}  // namespace Etiquettes
