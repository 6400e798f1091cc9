#pragma once
// The individual search behind the two search dialogs: the state they keep
// between events (filters, last search, badge-reader buffer, the chosen
// individual) and what each event does to the list. The list is filtered in
// memory; the typed name or badge never becomes a WHERE condition.
//
//   RechercheIndividu r(GenreRecherche::Recherche);
//   r.SetListe(&cdm()->ListIndividuCDS);
//   r.AppliquerFiltre({division.GetSQLCondition(false), ...});
//   r.NomChange("DUP");            // list on the first DUPONT
//   if (r.Valider(choix) == RechercheIndividu::Validation::Acceptee) ...
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

class DataSet;
class ListBoxItems;
class TEtabSelected;
class TZylClientDataSet;

// A chosen individual; id and badge 0 when none.
struct TIndivInfo {
  qint32 id = 0;
  QString nom;
  QString prenom;
  qint32 badge = 0;
};
void ViderIndivInfo(TIndivInfo& info);

// Which dialog: the shared picker on the central list, or the second one
// with its own list and its side list.
enum class GenreRecherche { Recherche, RechercheIndiv };

// A filter combo at validation: its trimmed text and its identifier (0 when
// none or not greater than 0).
struct ChoixFiltre {
  QString texte;
  int id = 0;
};
struct ChoixFiltres {
  ChoixFiltre division, regime, statut, etablissement;
};

class RechercheIndividu {
public:
  static constexpr int TagBadge2 = 2;
  static constexpr int LongueurBadgeImprime = 12;
  static constexpr int LargeurMailNormale = 50;
  static constexpr int LargeurMailTrouve = 200;

  explicit RechercheIndividu(GenreRecherche genre);

  GenreRecherche Genre() const { return genre_; }
  void SetListe(DataSet* liste) { liste_ = liste; }
  DataSet* Liste() const { return liste_; }

  bool ModeFiche = false;
  bool RechargerListe = false;
  bool ConserverFiltre = true;
  bool AjoutDemande = false;
  int IdChoisi = 0;
  QString FiltreDivision, FiltreRegime, FiltreStatut, FiltreEtablissement;
  int IdDivision = 0, IdRegime = 0, IdStatut = 0, IdEtablissement = 0;
  QString ChampRecherche;
  bool BadgeTrouve = false;
  QString SaisieBadgeClavier;

  // The texts of the "Badge", "Badge 2" and "Nom" edits: an event may empty
  // the others, and the dialog shows these after each call.
  QString TexteBadge, TexteBadge2, TexteNom;
  // The "Mail" button.
  QString LegendeMail = QStringLiteral("Mail");
  int LargeurMail = LargeurMailNormale;

  // The combo conditions joined by " and ", empty ones left out; the caller
  // gives them in the order division, etablissement, statut, regime.
  static QString TexteFiltre(const QStringList& conditions);
  // The text becomes the list's filter, switched on only when not empty.
  void AppliquerFiltre(const QStringList& conditions);

  // Showing: opens a closed list (reopens it with RechargerListe), removes
  // its filter; the "Mail" button back to normal.
  void Montrer();
  void ReinitialiserMail();

  // A change of "Nom": partial case-insensitive locate; a single letter
  // toggles the sort on the column.
  void NomChange(const QString& texte);
  // A change of "Badge" (tag 0) or "Badge 2" (tag 2).
  void BadgeChange(int tag, const QString& texte);
  // The badge number of the text: a printed 12-character badge through the
  // badge parser (the picker only), else an integer. Raises on bad text.
  qint32 NumeroBadge(const QString& texte) const;

  // A key anywhere in the picker: digits collect a reader's number; at 12
  // the list goes to that badge. True when a number was read.
  bool ToucheClavier(QChar c);

  // The guardians' mail search.
  static QString RequeteMail(const QString& mail);
  static QString FiltreMail(const QList<int>& ids);
  // Runs the query; true when individuals were found (the list then shows
  // only them), false after the "no individual" message.
  bool RechercherMail(const QString& mail);

  // Validation needs a current row, except to return the side list.
  bool ValidationPossible(bool listeLaterale) const;
  enum class Validation { Acceptee, Refusee, SansLigne, BadgeInconnu, Badge2Inconnu };
  // `entreesListe`: the side list's size, -1 when the side list is hidden.
  Validation Valider(const ChoixFiltres& choix, int entreesListe = -1);
  void Ajouter() { AjoutDemande = true; }

  // A column title clicked: false when the column cannot be sorted (after the message).
  bool TrierColonne(const QString& champ);
  // F5: no sort, the list reopened.
  void EffacerTri();
  // Closing: the index definitions go, but for the one of a sort on a
  // column, which the list keeps; any other index name is reset.
  void Fermer();

  // The current row (id, nom, prenom, badge); cleared without a row.
  TIndivInfo InfoCourante() const;
  // "+": the current row into the side list; false (after the message)
  // when it is already there or there is no row.
  bool AjouterALaListe(ListBoxItems& liste) const;

private:
  void toggleTri(const QString& champ);
  GenreRecherche genre_;
  DataSet* liste_ = nullptr;
};

// The queries of the second dialog's own datasets; an establishment
// selection (active filter) narrows divisions, establishments and the list.
struct RequetesRechercheIndiv {
  QString divisions, regimes, statuts, etablissements, liste;
};
RequetesRechercheIndiv ConstruireRequetesRechercheIndiv(const TEtabSelected* etab, bool badgeTempo);
// PARAM_APPLI.BADGE_TEMPO_ACTIF is 1 (false when it cannot be read: an
// older database has no such column).
bool BadgeTempoActifParam();
// The statuses (id, designation, by designation) of the first dialog's
// combo, where the second central module is not there to hold them.
void OuvrirStatutsRecherche(TZylClientDataSet& ds);
