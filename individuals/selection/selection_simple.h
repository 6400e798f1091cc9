#pragma once
// The rules of the one-line selection frames: a check list kept in a
// dialog, the state the frame shows, and the frame fixed on establishments
// that knows the workstation's establishment selection.
//   SelectionSimple s(liste);      // the dialog's check list
//   s.Ouvrir(); ...user checks...; s.Fermer(ok);
//   label = s.EtatTous() ? "Tous    " : "Sélection >";
#include "foundation/ui/check_list_items.h"
#include <QtCore/QList>
#include <QtCore/QString>

class DatasetCheckList;

class SelectionSimple {
public:
  explicit SelectionSimple(DatasetCheckList& liste) : liste_(liste) {}

  // The dialog opens: its checks are remembered.
  void Ouvrir();
  // The dialog closes: "Annuler" puts back what it opened with; either way
  // nothing checked becomes everything checked (nothing checked means no
  // restriction, and the frame says so).
  void Fermer(bool valide);
  bool EtatTous() const;
  static QString LibelleEtat(bool tous) { return tous ? QStringLiteral("Tous    ") : QStringLiteral("Sélection >"); }
  // Joined by " AND " to a text that holds something.
  static void AjouterCondition(QString& where, const QString& condition);

private:
  DatasetCheckList& liste_;
  QList<CheckListItems::Item> aOuverture_;
};

// The establishment frame's condition: the list's own, else, when this
// workstation shows only some establishments, those (and the commensals
// when it shows them).
QString ConditionEtablissementsIndividu(const DatasetCheckList& liste);
// Its list: "Aucun" and the establishments this workstation shows, all checked.
QString RequeteEtablissementsIndividu();
