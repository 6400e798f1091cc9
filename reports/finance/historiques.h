#pragma once
// The history reports' rules, without widgets: "Modifications FQE" (the
// amount per account of the validated daily sheets' receipts at validation
// and today, and the changes in between), "Modification mouvements" /
// "Suppression mouvements" (the saved versions of receipts), and "Historique
// fiche" (each individual's passages and money movements over a period).
//
// The history (H_FINANCE, H_VENTILATION, H_INDIVIDU) is written by the
// database; these rules only read it. A version of type 2 is a deletion.
//
// `periode(champ)` gives the period's condition on a field, without "and"
// (TZylDateBetweenPanel::GetSQLConditionForField).
#include "platform/base/money.h"
#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <functional>

class Attachment;

namespace Historiques {

using Periode = std::function<QString(const QString& champ)>;

// ------------------------------------------------ "Modifications FQE"
struct CompteFQE {
  QVariant compteID;  // null: "Aucun"
  QString numero, designation;
  int service = 0, sousService = 0;
  Money montant;       // today
  Money deltaMontant;  // the change since validation
  Money montantOld;    // at validation
};
struct LigneModif {
  QVariant compte;
  int typeModif = 0, hfid = 0, idModif = 0;
  Money hfmontant, hvmontant;
  QDateTime dateModif;
  QString nom, prenom, badge, service;
  QVariant numFqe;
};
struct ModificationsFQE {
  QList<CompteFQE> comptes;  // "Aucun" first, then the accounts by number
  QList<LigneModif> modifications;
};
// The sheet filter on `champ`: "= n" for a sheet number, "is not null" when
// validation is in use, nothing otherwise (with its leading " and ").
QString FiltreFQE(const QString& champ, int numero, bool validationActive);
// Reads the accounts and every receipt of the period (or changed in it) on
// the sheets chosen: current lines to `montant`, the versions before the
// last to the changes.
ModificationsFQE CalculerComptes(Attachment& att, const Periode& periode, int numero, bool validationActive);
// The history lines of the changes saved in the period (`frDBDatasetModif2`).
QString RequeteDetailModifications(const Periode& periode, int numero, bool validationActive);

// ------------------------------------------------ "Modification mouvements"
// The WHERE text: deletions (type 2) or the other versions, the lists'
// conditions (each with its leading " and "), and the lines saved in the
// period or the last version saved before it of a receipt changed in it.
QString WhereModificationMouvements(bool suppression, const QString& conditions, QDate debut, QDate fin);
QString RequeteModificationMouvements(bool afficherLogin, const QString& where, const QString& orderBy);
// The lists of the form: "select distinct <col> ID, <col> DESIGNATION from <table> where <col> is not null".
QString RequeteValeursHistorique(const QString& table, const QString& colonne);

// ------------------------------------------------ "Historique fiche"
QString WhereHistoriqueFiche(int individu, bool prelevementSeulement, const QString& conditions);
QString RequeteIndividusHistorique(bool ogil, bool prelevementSeulement, const QString& where, const QString& orderBy);
// One individual's passages (refused ones only when forced), or none when
// `avecPresences` is false; `services`: the services' condition on
// PASSAGE.service, with its leading " and " (may be empty).
QString RequetePassages(int individu, bool avecPresences, bool ogil, bool avecAide, const QString& periode,
                        const QString& services);
// One individual's receipts and their ventilation lines, or none.
QString RequeteMouvements(int individu, bool avecMouvements, const QString& periodeFinances,
                          const QString& services);
// The passage's calculated texts and amount.
QString LibellePrestation(int service, const QString& prestation);
QString LibelleLecteur(int typePassage, const QString& lecteur);
Money MontantPassage(const Money& montant, const Money& aide);
// "Vous devez séléctionner "Présences" ou/et "Mouvements"".
QString MessageSansPartie();

}  // namespace Historiques
