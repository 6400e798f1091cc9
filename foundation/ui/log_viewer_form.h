#pragma once
// "Log": the rows of the LOGGER table between two dates (and times), and
// their purge. Deleting the whole log asks for "OUI" typed by the user.
#include <QtWidgets/QDialog>
#include <memory>

class DataSetModel;
class QCheckBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableView;
class QTimeEdit;
class TZylClientDataSet;

class TdataModLogForm : public QDialog {
public:
  // The datasets are bound to the program's connection; tests give theirs.
  explicit TdataModLogForm(QWidget* parent = nullptr, QObject* connection = nullptr);
  ~TdataModLogForm() override;

  void Afficher();
  void SupprimerTout();
  void SupprimerAvant();
  TZylClientDataSet& DataSet() { return *cds_; }

  QDateEdit* DateDebut = nullptr;
  QDateEdit* DateFin = nullptr;
  QCheckBox* CheckHeure = nullptr;
  QTimeEdit* HeureDebut = nullptr;
  QTimeEdit* HeureFin = nullptr;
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
