#pragma once
// "Photos": photo labels, class photo boards, cards with photo and the list
// of individuals with or without photo. The statements, the cards' rows, the
// label geometry kept in PARAMETERS and the cards' colours, without widgets.
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QImage>
#include <functional>
#include <optional>

class ClientDataSet;
class DataSet;
class TParameters;

namespace EtatPhotos {

enum TType { EtatDesPhotos = 0, ListeAvecSansPhoto = 1, Carte3Colonnes = 2, Carte2Colonnes = 3 };
enum TTypeCouleur { CouleurStatut = 0, CouleurRegime = 1, SansCouleur = 2 };

// "Etiquettes photos paysage" / "Etiquettes photos portrait".
QString Section(bool paysage);
struct TParametreGeometrie {
  const char* Nom;
  const char* Designation;
  int Portrait, Paysage;
};
const QList<TParametreGeometrie>& ParametresGeometrie();
// The eight default rows of the orientation for "<GLOBAL>", the section's
// rows replaced in one transaction.
void RetablirParametresDefaut(TParameters& p, bool paysage);
// Both orientations, when the landscape section has no row.
void CreerParametresDefaut(TParameters& p);
// The eight values of the orientation for "<GLOBAL>" (rows made empty when missing).
QHash<QString, QString> LireGeometrie(TParameters& p, bool paysage);

// The card settings, "<GLOBAL>" rows of "etat_cartePhotos".
inline QString SectionCartes() { return QStringLiteral("etat_cartePhotos"); }
inline const QStringList& Couleurs() {
  static const QStringList c = {QStringLiteral("Aucune"), QStringLiteral("bleu"), QStringLiteral("vert"),
                                QStringLiteral("rouge"), QStringLiteral("jaune"), QStringLiteral("gris")};
  return c;
}

struct TFiltres {
  QList<int> Individus;      // picked: every other filter is left
  QStringList Conditions;    // establishments, divisions, regimes, statuses
  bool AvecBadge = true;     // "Seulement les individus qui ont un badge"
};
QString Where(const TFiltres& f);
// With null QF and GROUPE and 0 HK, the columns the list's template reads.
QString Requete(const QString& where, const QString& orderBy);
inline QString RequeteIndividusAvecPhoto() { return QStringLiteral("select individu from PHOTO where PHOTO is not null"); }
QList<QPair<QString, QString>> Tris();

// The background colour of a card.
struct TCouleurs {
  int Type = CouleurStatut;
  QString Eleves, Commensaux;
  QHash<int, QString> Regimes;
};
QString CouleurFond(const TCouleurs& c, int regime, int statut);

// The regime colours (regimeid, couleur, regimedes): every regime gets a row,
// a renamed one keeps its colour under its new name.
void CreerCouleursRegime(ClientDataSet& couleurs);
void FusionnerCouleursRegime(ClientDataSet& couleurs, DataSet& regimes);
QHash<int, QString> CouleursParRegime(ClientDataSet& couleurs);

// The individuals' list of kind 1: have_photo 1 and " #" after the badge
// for those in `avecPhoto`.
QString BadgeListe(const QString& badge, bool aPhoto);

// The cards' dataset and its rows.
void CreerCartes(ClientDataSet& cartes);
struct TOptionsCartes {
  bool SeulementAvecPhoto = true;
  bool ImprimerNom = true;
  bool ImprimerBadge = false;
  int Premiere = 1;
  TCouleurs Couleurs;
};
// One card per individual of `individus` (the statement's columns), in
// order, after Premiere - 1 empty cards; `photo` gives an individual's
// picture data, or nothing without a photo row. `avancer` after each one.
int RemplirCartes(ClientDataSet& cartes, DataSet& individus, const TOptionsCartes& o,
                  const std::function<std::optional<QByteArray>(int)>& photo, const std::function<void()>& avancer = {});

// The template of the kind and options.
QString Modele(int type, bool trombinoscope, bool full, bool paysage, bool division);
// The photo frame widened by p % (rounded half to even) and kept centred.
QRect AjusterLargeur(const QRect& cadre, int pourcent);
// A logo no side of which is above 200 pixels.
QImage PreparerLogo(const QImage& image);

}  // namespace EtatPhotos
