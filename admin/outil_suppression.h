#pragma once
// The rules of the deletion tool ("Suppression"): the kinds of record it
// deletes, their lists, the buttons the profile may see, and the deletion
// of each kind. The window (TFormSuppression, admin_ui) shows the lists and
// asks through these.
//
//   TOutilSuppression outil(connexion);
//   outil.SupprimerIndividu(id, nom);                      // backup, then one transaction
//   outil.SupprimerRegimeDivision(TTypeItem::division, id, designation,
//                                 TChoixIndividus::Supprimer, TChoixSolde::Crediteur, listes);
//   outil.SupprimerItem(TTypeItem::ville, id, designation); // refused while still named
//
// An individual goes with his wallets, passages and row in one transaction
// after his backup; only the receipts his deletion leaves without owner
// nor line go with him. Regimes and divisions without individuals are
// found by NOT EXISTS, so that one individual without either does not hide
// them all.
#include "platform/base/money.h"
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <memory>

class SqlConnection;
class TZylClientDataSet;

// The value names give the tables of the generic kinds.
enum class TTypeItem {
  noType = 0,
  mouvement = 1,
  individu = 2,
  regime = 3,
  division = 4,
  etablissement = 5,
  prestation = 6,
  aides = 7,
  frais = 8,
  BOURSES_DEF = 9,
  compte = 10,
  ORGANISME_BANCAIRE = 11,
  ville = 12,
  mode_reglement = 13,
  lettres = 14,
  BOURSES_DEF_REDUC = 15,
  BADGE_JETABLE = 16,
  LECTEUR = 17,
};

struct TGenreItem {
  TTypeItem Type = TTypeItem::noType;
  QString Nom;        // the value name ("ville")
  QString Affichage;  // "Ville": after "Suppression de : " and in the questions
  QString Bouton;     // the button's component ("ButtonVille")
  QString Libelle;    // its caption ("Ville")
};
// The seventeen kinds, in the order of their values (noType left out).
const QList<TGenreItem>& GenresItems();
const TGenreItem& GenreItem(TTypeItem type);
// The table a kind's rows live in (BOURSES_DEF for both scholarship kinds).
QString TableItem(TTypeItem type);
// The item list of kinds 3 to 17.
QString SQLListeItems(TTypeItem type);
// The individuals' list: id, badge, nomprenom, dldivision, dlregime, with
// `condition` (" where regime =12", " where 1 = 2", or nothing).
QString SQLListeIndividus(const QString& condition);
// " where regime =" / " where division =" + id.
QString ConditionIndividusItem(TTypeItem type, int item);

// ------------------------------------------------------------ rights
struct TDroitsSuppression {
  bool LoginActif = false;
  // The delete right of a domain (0 tout, 1 encaissement, 3 fiche_indiv,
  // 4 division, 5 regime, 6 bourses, 7 badges_jetables).
  std::function<bool(int domaine)> Supprimer;
  // The right to a function (4 param_generaux).
  std::function<bool(int fonction)> Fonction;
};
// The kinds whose buttons show: every kind with logins off or the delete
// right of "tout"; otherwise by the domain or function of each.
QSet<TTypeItem> GenresVisibles(const TDroitsSuppression& droits);

// ------------------------------------------------------------ regimes, divisions
enum class TChoixIndividus { Aucun = -1, Supprimer = 0, NePasSupprimer = 1 };
enum class TChoixSolde { Aucun = -1, Tous = 0, Zero = 1, Crediteur = 2, Debiteur = 3 };
// Whether an individual of balance `solde` stays in the list for the choice.
bool SoldeRetenu(TChoixSolde choix, Money solde);
// The typed-"OUI" question of a regime or division deleted with its individuals.
QString TexteConfirmationOUI(TTypeItem type, TChoixSolde choix, const QString& designation);

struct TIndividuListe {
  int Id = 0;
  QString Nom;
  Money Solde;
};

class TOutilSuppression {
public:
  // nullptr: the program's connection.
  explicit TOutilSuppression(SqlConnection* connection = nullptr);
  ~TOutilSuppression();

  // General/debug: the backup's errors are listed before the question.
  bool Debug = false;
  // The result window of the backup's errors (lines, caption, title).
  std::function<void(const QStringList&, const QString&, const QString&)> AfficherErreurs;
  // The individual leaves the central individuals list (when open).
  std::function<void(int individu)> RetirerListeCentrale;
  // The balance of one individual (the balances engine by default).
  std::function<Money(int individu)> Solde;
  // Called inside the individual's transaction once his passages are gone
  // (a test raises there).
  std::function<void(int individu)> ApresPassages;

  // 2. True when he is deleted.
  bool SupprimerIndividu(int id, const QString& nom);

  // The individuals of a regime or division with their balances (computed
  // once, under "Calcul des soldes en cours ....", when `avecSoldes`).
  QList<TIndividuListe> IndividusItem(TTypeItem type, int item, bool avecSoldes);
  static QList<TIndividuListe> Filtrer(const QList<TIndividuListe>& individus, TChoixSolde choix);

  // 3. `liste`: the listed (filtered) individuals; those deleted leave it.
  // Raises the refusals; true when the item is deleted.
  bool SupprimerRegimeDivision(TTypeItem type, int item, const QString& designation, TChoixIndividus individus,
                               TChoixSolde solde, QList<TIndividuListe>& liste);
  // 3.7. The designations of the regimes (divisions) without individuals,
  // and their deletion with its message.
  QStringList ItemsSansIndividus(TTypeItem type);
  void SupprimerItemsSansIndividus(TTypeItem type);
  // 4. A cash-in of disposable badges.
  bool SupprimerBadgesJetables(int id, const QString& designation);
  // 5. Any other kind: refused (with the message) while other rows name it.
  bool SupprimerItem(TTypeItem type, int id, const QString& designation);

private:
  // Deletes the division (with its rules, suspensions and fees) or the regime.
  void supprimerItem(TTypeItem type, int item);
  bool sauvegarder(int id);
  void supprimerUnIndividu(int id);
  int compterIndividus(TTypeItem type, int item);

  SqlConnection* connection_;
  std::unique_ptr<TZylClientDataSet> requete_;
  std::unique_ptr<class TCalculSoldes> soldes_;
};
