#pragma once
// The individuals' selection pages the report forms share:
// "Etablissements" (TabSheet1), "Divisions", "Régimes", "Statuts", each with
// "Tout sélectionner" and "Ne rien sélectionner"; their conditions (each
// with its leading " and ") and their criteria texts. Without a status
// field there is no page "Statuts" (ListBox4 stays null).
#include <QtCore/QString>

class QTabWidget;
class QWidget;
class TFModelEtat;
class TFrameListBox_Division;
class TZylDatasetCheckListBox;

struct TOngletsIndividus {
  // `champEtab`, `champRegime`, `champStatut` (or null): the fields of the conditions.
  TOngletsIndividus(QWidget* parent, const char* champEtab = "INDIVIDU.ETABLISSEMENT",
                    const char* champRegime = "INDIVIDU.REGIME", const char* champStatut = "INDIVIDU.STATUT");
  QTabWidget* PageControl;
  TZylDatasetCheckListBox* ListBox1;
  TFrameListBox_Division* listbox2;
  TZylDatasetCheckListBox* ListBox3;
  TZylDatasetCheckListBox* ListBox4 = nullptr;
  // The lists filled at show time (the report data module's datasets).
  void Remplir(TFModelEtat& form);
  QString Conditions() const;
  // The four criteria texts, each followed by `fin`.
  QString Libelles(const QString& fin) const;
  // "Sélections", then the texts of the first three pages (not "Statuts"),
  // each line ended by CR LF.
  QString SelectionsSansStatuts() const;
};
