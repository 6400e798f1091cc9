#pragma once
// TFSelectOneValue: a compact borderless window that picks one value of a
// reference table (or one line of a list) in a combo.
//   if (auto id = TFSelectOneValue::SelectValueDataset(cdsRegimes, "Régime", "Régime de l'élève", idRegime)) ...
#include "foundation/ui/form_modale.h"
#include <QtCore/QStringList>
#include <optional>

class DataSet;
class QLabel;
class QPushButton;
class QWidget;
class TZylDatasetComboBox;

class TFSelectOneValue : public TFormModale {
  Q_OBJECT
public:
  explicit TFSelectOneValue(QWidget* parent = nullptr);
  ~TFSelectOneValue() override;

  // The items ("designation", "ID") of the dataset, `preselection` selected
  // unless 0. The identifier chosen with OK; nullopt when the window is
  // closed otherwise or nothing is selected.
  static std::optional<int> SelectValueDataset(DataSet& dataset, const QString& fieldLabel, const QString& message,
                                               int preselection);
  // The index chosen with OK; -1 otherwise.
  static int SelectValueList(const QStringList& items, const QString& fieldLabel, const QString& message,
                             int preselection);

  QWidget* Panel1;
  QLabel* LabelMsg;
  QLabel* LabelFieldLabel;
  TZylDatasetComboBox* combo;
  QPushButton* Valider;

private:
  void preparer(const QString& fieldLabel, const QString& message);
};
