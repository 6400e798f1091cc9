#pragma once
// Collective attributions: one product of the catalogue given to every
// individual of a selection or of a range of badges (FRAIS_LIEN rows of
// owner kind 5, no wallet line), and one line of an other-scholarship
// definition given to every individual of a selection, or to its
// scholarship holders only (BOURSES rows, paid out or deducted).
//
//   TProduitCollectif p;
//   p.Produit = 3; p.Designation = "Carte de self"; p.Montant = Money::fromInt(5);
//   p.Executer(&selection);          // checks, questions, rows, result
//
// The rows of a run are written together or not at all.
#include "platform/base/date_time.h"
#include "platform/base/money.h"
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <memory>

class DataSet;
class SelectionIndividus;
class TZylClientDataSet;

// A row of a combo: FRAIS or BOURSES_DEF.
struct TElementCatalogue {
  int Id = 0;
  QString Designation;
  Money Montant;
};

// What both forms share: the result list, its window, the writing of the
// new rows in one transaction.
class TAttributionCollective {
public:
  TAttributionCollective();
  virtual ~TAttributionCollective();
  TAttributionCollective(const TAttributionCollective&) = delete;
  TAttributionCollective& operator=(const TAttributionCollective&) = delete;

  DateTime Date = DateTime::today();
  Money Montant;

  const QStringList& Resultat() const { return resultat_; }
  // The last run wrote its rows ("Revoir résultat" is shown).
  bool ResultatVisible() const { return resultatVisible_; }
  // "Traitement en cours ....", "Enregistrement en cours ..." then "".
  QString Etat() const { return etat_; }
  // The rows of the last run (those written, or those refused).
  TZylClientDataSet& Lignes() const { return *lignes_; }

  // The result window (AfficherResultatLignes): lines, caption, message.
  std::function<void(const QStringList&, const QString&, const QString&)> AfficherLignes;
  // Told at each change of the state text (the form's label and hourglass).
  std::function<void(const QString&)> EtatChange;

protected:
  void setEtat(const QString& etat);
  void afficher(const QString& legende);
  // Opens the selection (or the badge range) in `individus` and adds one row
  // per individual through `ajouter`, under the progress window; then
  // applies them all at once. False, with `messageErreur` shown, when
  // anything is refused: nothing is written then.
  bool ecrire(DataSet& individus, const QString& tableVide, const std::function<void(const DataSet&)>& ajouter,
              const QString& messageErreur);

  // What sets one run apart from the other.
  struct TExecution {
    QStringList Entete;  // the result's first lines
    // Adds the lines that name the individuals to the result and opens them.
    std::function<DataSet&()> Individus;
    QString TableVide;  // the empty query the new rows are appended to
    QString Table;      // the table whose generator numbers them
    // The row's own fields, then the individual's line of the result.
    std::function<void(TZylClientDataSet& ligne, const DataSet& individu)> Remplir;
    std::function<QString(const DataSet& individu)> LigneResultat;
    QString MessageErreur;
    QString Attribue;  // "… attribué(e) à ": the count of individuals follows
  };
  // A run, once its checks and questions passed: the result started, one row
  // per individual written, the result shown; the state text cleared however
  // it ends.
  bool executer(const TExecution& execution);

  QStringList resultat_;
  bool resultatVisible_ = false;
  QString etat_;
  std::unique_ptr<TZylClientDataSet> lignes_, individus_;
};

class TProduitCollectif : public TAttributionCollective {
public:
  // "select id,designation,montant from FRAIS order by designation"
  static QList<TElementCatalogue> Produits();

  int Produit = 0;  // FRAIS.ID; 0: none chosen
  QString Designation;
  // The range of badges in place of the selection.
  bool ParBadges = false;
  qint64 BadgeDebut = 0, BadgeFin = 0;

  // "Executer": false when a check or a "non" stops it, or when the rows
  // were refused (nothing written). `selection` may be null with the range.
  bool Executer(SelectionIndividus* selection);
  // "Revoir résultat".
  void AfficherResultat();
};

class TBoursesCollectives : public TAttributionCollective {
public:
  // "select id, designation , montant from BOURSES_DEF where AUTRE_BOURSE = 1 order by designation "
  static QList<TElementCatalogue> Bourses();

  int Bourse = 0;  // BOURSES_DEF.ID; 0: none chosen
  QString Designation;
  bool BoursiersSeulement = true;
  // "Verser" (PAYE 1), else "Déduire" (PAYE 0).
  bool Verser = true;

  bool Executer(SelectionIndividus& selection);
  void AfficherResultat();
  // The holders' join and condition added to the selection's query.
  static QString JointureBoursiers();
  static QString ConditionBoursiers();
};
