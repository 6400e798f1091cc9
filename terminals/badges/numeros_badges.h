#pragma once
// The badge numbers of a selection of individuals: the free numbers of a
// range, the renumbering of a selection from a start number, the typed and
// the automatic attribution, and the temporary badges given in a range.
// Every run that writes several rows is one transaction: a refused row
// leaves the school as it was.
//
//   TRenumerotationBadges r;                                    // program's connection
//   r.Renumeroter(1000, ConditionSelection(1, {cadreDivisions}), true);
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <memory>
#include <optional>

class QObject;
class TZylClientDataSet;

// The numbers from `premier` to `dernier` (inclusive) that no one uses, in
// increasing order.
QList<int> BadgesLibres(int premier, int dernier, const QSet<int>& utilises);

// The status of the radio group "Statut": 0 "Tous", 1 "Elève", 2 "Commensal".
// The status condition and the frames' conditions joined with " AND " (the
// empty ones left out).
QString ConditionSelection(int statut, const QStringList& conditionsCadres);
// The list a selection frame offers: the ids and designations of one of
// ETABLISSEMENT, DIVISION, REGIME or GROUPE, by designation.
QString RequeteListeSelection(const QString& table);

// The free numbers of "Badges disponibles".
class TBadgesLibres {
public:
  explicit TBadgesLibres(QObject* connection = nullptr);
  ~TBadgesLibres();
  // The next badge number of the numbered badges (the largest plus one).
  int ProchainBadge();
  // "Plus grand badge Zyl = " and the number below the next one.
  static QString LibellePlusGrand(int prochainBadge);
  // The free numbers of the range; nothing when `de` is not below `a`.
  QList<int> Lister(int de, int a);

private:
  std::unique_ptr<TZylClientDataSet> ds_;
};

struct BadgeAttribue {
  int Id = 0;
  int Badge = 0;
  QString Nom;
  QString Prenom;
};

// "Renumérotation badges".
// A badge or temporary badge of 0 stands for none: every run that gives
// numbers starts at 1 or above, else "Le premier numéro de badge doit être
// supérieur à 0" is thrown before anything is asked or written.
void VerifierPremierBadge(qint64 premier);

class TRenumerotationBadges {
public:
  explicit TRenumerotationBadges(QObject* connection = nullptr);
  ~TRenumerotationBadges();
  // The numbers at or above `debut` that the run must not give: those of
  // the individuals outside the selection, every one without a condition.
  QSet<int> NumerosReserves(int debut, const QString& condition);
  // The selected individuals that have a badge, in the order of the run,
  // each with his new number.
  QList<BadgeAttribue> Calculer(int debut, const QString& condition, bool trierParDivision);
  // Calculer, then every new number written in one transaction; says
  // "Traitement terminé", or "Impossible d'enregistrer les nouveaux
  // badges" with nothing changed. True when written.
  bool Renumeroter(int debut, const QString& condition, bool trierParDivision);

private:
  std::unique_ptr<TZylClientDataSet> ds_, ecriture_;
};

// "Attribution des badges": badges typed individual by individual.
class TAttributionBadges {
public:
  explicit TAttributionBadges(QObject* connection = nullptr);
  ~TAttributionBadges();
  static QString RequeteGrille();
  // The numbers in use (read again by each call).
  void ChargerUtilises();
  bool EstUtilise(int badge) const { return utilises_.contains(badge); }
  // A number the individual's file would refuse him (another individual's
  // barcode badge, or temporary badge: TUniciteBadges) raises its message,
  // naming who holds it; a number already in use otherwise (a badge of
  // another model; the numbers in use read again first) asks whether to give it all the same; "Non" raises
  // "Supprimer le numéro attribué". Nothing written either way.
  void VerifierSaisie(int individu, int badge);
  // Writes the individual's badge at once (none: null) and counts it as used.
  void Enregistrer(int individu, std::optional<int> badge);
  // The individual's badge as the database holds it (0: none).
  int BadgeIndividu(int individu);

private:
  std::unique_ptr<TZylClientDataSet> ds_;
  QSet<int> utilises_;
};

// "Attribuer des badges": consecutive free numbers for the individuals of
// a selection who have none.
class TAttributionAutomatique {
public:
  explicit TAttributionAutomatique(QObject* connection = nullptr);
  ~TAttributionAutomatique();
  // `conditionAvecAnd`: the selection frame's condition with its leading
  // " and " (empty: everyone). The numbers in use are read as the run
  // starts. Returns the log lines; every number is
  // written in one transaction, then "Traitement terminé" (or "Impossible
  // d'enregistrer les nouveaux badges", nothing written).
  QStringList Executer(int premier, const QString& conditionAvecAnd);

private:
  std::unique_ptr<TZylClientDataSet> ds_;
};

struct ParametresBadgesTempo {
  int Debut = 1;
  int Fin = 4000;
  // The status and frames' condition on INDIVIDU aliased "i" (empty: everyone).
  QString Condition;
  // "Attribuer un badge tempo aux individus qui ont un badge dans la plage, même si pas ds la sélection"
  bool CopierPlage = true;
  bool TrierParDivision = true;
};

// "Renumérotation badges CIV": the temporary badges of a range.
class TRenumerotationBadgesTempo {
public:
  explicit TRenumerotationBadgesTempo(QObject* connection = nullptr);
  ~TRenumerotationBadgesTempo();
  static QString RequeteListe();
  // The grid: every temporary badge.
  TZylClientDataSet& Liste() const { return *liste_; }
  void ChargerListe();
  // Asks "confirmer la numérotation de badge_tempo", then clears every
  // temporary badge, copies the range, and numbers the selection, all in
  // one transaction. Returns the log; an error rolls everything back.
  QStringList Executer(const ParametresBadgesTempo& p);
  // Asks first; true when the temporary badges were cleared.
  bool SupprimerTout();

private:
  std::unique_ptr<TZylClientDataSet> liste_, ds_, ecriture_;
};
