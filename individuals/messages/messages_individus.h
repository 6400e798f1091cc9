#pragma once
// The personal messages of many individuals at once: the list of a
// selection, its in-memory filters (with money filters computed only when
// asked), and the addition and removal of the message of the listed rows.
//
//   TMessagesIndividus m;                    // on the program's connection
//   m.AfficherSelection(" 1=1 " + frame conditions, filtres);
//   m.Ajouter(texte, filtres);               // questions through the user interaction
#include <QtCore/QList>
#include <QtCore/QString>
#include <memory>

class ISoldesResto;
class QObject;
struct CacheSoldes;
class TZylClientDataSet;

// The check boxes of step 3, in the order their texts are joined.
struct FiltresMessages {
  bool AvecMessage = false;
  bool SansMessage = false;
  bool Debiteurs = false;
  bool Preleves = false;
  bool Prepaiement = false;
  bool NonPreleves = false;
  // One of the four boxes that need the balances.
  bool Financiers() const { return Debiteurs || Preleves || Prepaiement || NonPreleves; }
};

class TMessagesIndividus {
public:
  static constexpr int LongueurMax = 254;
  static const QString AucuneSelection;  // " 1=2 "
  static const QString TouteSelection;   // " 1=1 "

  // `soldes`: the window's own balances engine, for the computed fields only
  // (CreerSoldesResto() with its own modules). `connection`: nullptr for
  // the program's.
  explicit TMessagesIndividus(std::unique_ptr<ISoldesResto> soldes, QObject* connection = nullptr);
  ~TMessagesIndividus();

  // The list: id, nomprenom, badge, messages, dlregime, dldivision, dlEtab,
  // and the computed solde, prepaiement, prelever.
  TZylClientDataSet& Liste() const { return *liste_; }
  const QString& Condition() const { return condition_; }
  void SetCondition(const QString& condition) { condition_ = condition; }
  bool SoldesCalcules() const { return soldesCalcules_; }

  // The filter text of the checked boxes, joined by " and ".
  static QString TexteFiltre(const FiltresMessages& f);
  // The 254 rule: a text of 255 characters or more shows "Le message ne
  // contient 254 caractères maximum " and is cut; true when it was.
  static bool LimiterLongueur(QString& texte);

  // Reads the list on the condition; the computed fields are filled when `calculer`.
  void Charger(bool calculer);
  // Balances computed first when a money box needs them, then the list's filter.
  void AppliquerFiltre(const FiltresMessages& f);
  // "2/  > Afficher la sélection": unchecks "avec" and "sans message", takes
  // the condition (" 1=1 " and the frame's), warns when it selects nothing,
  // loads under the progress window and filters.
  void AfficherSelection(const QString& condition, FiltresMessages& f);
  // "Supprimer les sélections": unchecks "avec" and "sans message", the
  // condition " 1=2 ", the list reloaded (empty).
  void ViderSelection(FiltresMessages& f);
  // "Ajouter": the checks and questions, then the message on every listed
  // row (as typed in the list, trimmed in the database). `texte` comes back
  // cut when it broke the 254 rule (nothing added then). True when written.
  bool Ajouter(QString& texte, const FiltresMessages& f);
  // "Supprimer": after the question, "avec message" unchecked and the
  // filter applied, the message of every listed row removed.
  bool Supprimer(FiltresMessages& f);

private:
  QList<int> idsListes();
  void calculerLigne();

  std::unique_ptr<ISoldesResto> soldes_;
  // The balances of each individual of the loaded list, computed once.
  std::unique_ptr<CacheSoldes> cache_;
  std::unique_ptr<TZylClientDataSet> liste_, exec_;
  QString condition_;
  bool soldesCalcules_ = false;
  bool calculer_ = false;
};
