#pragma once
// Passages recorded for many individuals at once through the access
// decision engine: "Création de passages" (a prestation, a date and an hour
// for a selection of individuals) and "Ajouter des repas" (the individuals
// whose theoretical access of a day includes a meal but who have no valid
// restaurant passage: the missing meals, listed, printed and added).
//
//   TPassagesMultiples p{&cdm()->SelectCDS, &cdm()->SelectCDS2, &passages};
//   TPassagesMultiples::Lignes l = p.CreerPassages(condition, true, prestation, date, QTime(12, 0));
//   TFRichEditInfo::AfficherLignes(TPassagesMultiples::TexteCreation(l), ...);
//
// A bad row is a line of the result, never a stop. Each recorded passage is
// decided and written in one transaction. Progress and messages go through
// the user interaction.
#include "platform/base/date_time.h"
#include <QtCore/QDate>
#include <QtCore/QStringList>
#include <QtCore/QTime>
#include <utility>

class ClientDataSet;
class Report;
class DataSet;
class TAllowAcces;
class TCalculSoldes;
class TZylClientDataSet;

class TPassagesMultiples {
public:
  TZylClientDataSet* DataSet = nullptr;         // the decision's scratch datasets, on one connection
  TZylClientDataSet* DataSetAux = nullptr;
  TZylClientDataSet* PassageDataSet = nullptr;  // the form's PASSAGE dataset
  // The balances engine of the missing meals (the program's shared one);
  // "Création de passages" makes its own.
  TCalculSoldes* CalculSoldes = nullptr;

  struct Lignes {
    QStringList Enregistres, Refuses;
  };

  // ------------------------------------------------------------ "Création de passages"
  // The individuals of the selection (the selection frame's condition, on
  // INDIVIDU and its joined lists), with `pasDejaPasses` only those without
  // a valid (accepted or forced) passage of :PRESTATION on :JOUR.
  static QString RequeteIndividus(bool pasDejaPasses, const QString& conditionSelection);
  // One manual passage of the prestation at the date and hour for each
  // individual, no rights, money nor reservation check; a refusal the
  // engine lets record is recorded forced. Raises "Renseigner une
  // prestation" without prestation.
  Lignes CreerPassages(const QString& conditionSelection, bool pasDejaPasses, int prestation, QDate date,
                       QTime heure) const;
  // The result window's lines: the counts, the recorded then the refused lines.
  static QStringList TexteCreation(const Lignes& l);

  // ------------------------------------------------------------ "Ajouter des repas"
  // The missing meals of the day: `repas` 0 for no meal; `ordre` the sort's
  // column list ("3,4,8"); `condition` the lists' WHERE text (" 1 = 1 ...").
  static QString RequeteRepasManquants(int repas, const QString& condition, const QString& ordre);
  // Opens the list into `liste` (bound by the caller).
  static void OuvrirRepasManquants(TZylClientDataSet& liste, QDate date, int repas, const QString& condition,
                                   const QString& ordre);
  // The restaurant prestation of the meal on the date's week day; raises
  // "Aucune prestation ne correspond au repas" or "Plusieurs prestations
  // correspondent au repas".
  int PrestationRepas(int repas, QDate date) const;
  // The middle of the prestation's first opening slot (00:00 when its start
  // is not before its end); raises "Pas d'heure de début de prestation".
  QTime HeureRepas(int prestation) const;
  // A passage of the meal for each listed individual (field "individu",
  // NOM, PRENOM), the rights tested, no money nor reservation check.
  Lignes AjouterRepas(::DataSet& liste, QDate date, int repas) const;
  // The result window's text, each part when asked.
  static QStringList TexteAjout(const Lignes& l, bool enregistres, bool nonEnregistres);

  // The restaurant prestations (id, designation) the form offers.
  QList<std::pair<int, QString>> PrestationsRestaurant() const;
  // The selection lists of "Ajouter des repas" (id, designation).
  void OuvrirListes(TZylClientDataSet& etablissements, TZylClientDataSet& regimes, TZylClientDataSet& statuts) const;
  // The meals (ID, DESIGNATION) in id order.
  QList<std::pair<int, QString>> Repas() const;

  // The report's variables: "Tri", "Title", "Selections".
  static QString TexteSelections(const QStringList& selections, const QString& repas, QDate date);
  // The template "Passages\\ListeTheorique" bound to the list with its variables.
  static void LierEtat(Report& etat, ::DataSet& liste, const QString& tri, const QString& titre,
                       const QString& selections);

private:
  void preparer(TAllowAcces& a, TCalculSoldes* calcul) const;
};
