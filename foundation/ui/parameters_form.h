#pragma once
// "Paramètres": the rows of PARAMETERS in a grid, filtered by section,
// name, computer and type, edited in place and written on "Valider".
// "Defaut" gives this computer the template values of the rows shown.
//
//   TFParameters::OpenParameters("Caisse", "encaissement", 3, "Réglages du poste", true);
#include "foundation/ui/form_modale.h"
#include <QtCore/QHash>
#include <memory>

class QLabel;
class QPushButton;
class QWidget;
class TZylClientDataSet;
class TZylDatasetComboBox;
class TZyldbGrid;

class TFParameters : public TFormModale {
  Q_OBJECT
public:
  explicit TFParameters(QWidget* parent = nullptr);
  ~TFParameters() override;

  // Opens the window on a section (and a computer: kind as GetComputer),
  // modally, and frees it. With fallBack, a section without a row for that
  // computer shows the "<GLOBAL>" rows, else the "<MODEL>" rows.
  static int OpenParameters(const QString& caption, const QString& section, int computerKind,
                            const QString& message, bool fallBack);
  // 1 "<MODEL>", 2 "<GLOBAL>", 3 this computer's name; else empty.
  static QString GetComputer(int kind);
  static QString GetModelstring();
  static QString GetGlobalstring();

  // What OpenParameters does before showing the window.
  void PrepareOpen(const QString& caption, const QString& section, int computerKind, const QString& message,
                   bool fallBack);
  // Reads the rows again with the conditions of the combo boxes.
  void Refresh();
  void ValiderClick();
  void AnnulerClick();
  void ButtonDefautClick();

  TZylClientDataSet& DataSDS() { return *dataSDS_; }

  TZyldbGrid* DBGrid = nullptr;
  QWidget* PanelFilter = nullptr;
  TZylDatasetComboBox* ComboBoxSection = nullptr;
  TZylDatasetComboBox* ComboBoxName = nullptr;
  TZylDatasetComboBox* ComboBoxComputer = nullptr;
  TZylDatasetComboBox* ComboBoxType = nullptr;
  QLabel* LabelMessage = nullptr;
  QPushButton* Valider = nullptr;
  QPushButton* Annuler = nullptr;
  QPushButton* ButtonDefaut = nullptr;

private:
  void loadCombos();
  void setColumns(bool designationReadOnly);
  void showColumns();
  static void choose(TZylDatasetComboBox& combo, const QString& id);
  // Before the rows are read again: false when the edits typed are to be
  // kept on screen (their save was refused).
  bool keepPendingEdits();
  void filterChanged(TZylDatasetComboBox& combo);

  std::unique_ptr<TZylClientDataSet> dataSDS_;
  std::unique_ptr<TZylClientDataSet> scratch_;
  bool nameAndTypeHidden_ = false;
  // The index each combo had when the rows shown were read.
  QHash<const TZylDatasetComboBox*, int> shownIndex_;
};
