#pragma once
// "Log": the rows of the LOGGER table between two dates (and times), and
// their purge. The period and the hours are the report forms' filter panels,
// with their order checks. Deleting the whole log asks for "OUI" typed by
// the user.
#include <QtWidgets/QDialog>
#include <memory>

class DataSetModel;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableView;
class TZylClientDataSet;
class TZylDateBetweenPanel;
class TZylTimeBetweenPanel;

class TdataModLogForm : public QDialog {
public:
  // The datasets are bound to the program's connection; tests give theirs.
  explicit TdataModLogForm(QWidget* parent = nullptr, QObject* connection = nullptr);
  ~TdataModLogForm() override;

  void Afficher();
  void SupprimerTout();
  void SupprimerAvant();
  TZylClientDataSet& DataSet() { return *cds_; }

  // On cast(date_heure as date), today to today at first.
  TZylDateBetweenPanel* PanelDates = nullptr;
  // On cast(date_heure as time), empty (every hour) at first.
  TZylTimeBetweenPanel* PanelHeures = nullptr;
  QLabel* LabelHint = nullptr;
  QTableView* Grid = nullptr;
  QPushButton* ButtonAfficher = nullptr;
  QPushButton* ButtonFichierLog = nullptr;
  QPushButton* ButtonSupprimerTout = nullptr;
  QPushButton* ButtonSupprimerAvant = nullptr;
  QDateEdit* DateSuppression = nullptr;

private:
  std::unique_ptr<TZylClientDataSet> cds_;
  std::unique_ptr<TZylClientDataSet> exec_;
  DataSetModel* model_ = nullptr;
};
