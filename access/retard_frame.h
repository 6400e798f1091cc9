#pragma once
// The late arrivals of the individual's file: one quarter of one school
// year, edited while the file is, saved with the file's validation. Nothing
// is read or written while lateness management is off.
#include <QtWidgets/QFrame>

class DataSetModel;
class QComboBox;
class QLabel;
class QTableView;
class QToolButton;
class TRetards;
class TZylComboBox;

class TFrameRetard : public QFrame {
  Q_OBJECT
public:
  explicit TFrameRetard(QWidget* parent = nullptr);
  ~TFrameRetard() override;

  QComboBox* ComboTrimestre;
  TZylComboBox* ComboAnnee;
  QTableView* DBCtrlGrid;
  QToolButton* BtnInserer;
  QToolButton* BtnSupprimer;
  QToolButton* BtnPrecedent;
  QToolButton* BtnSuivant;
  QLabel* LabelNombre;
  TRetards* Retards;

  // PARAMETERS general/retard is "1".
  bool Actif() const;
  void Charger(int individu);
  void Enregistrer();
  void SetEdition(bool edition);
  void Reload();
  bool Edition() const { return edition_; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void majNombre();
  DataSetModel* modele_;
  bool edition_ = false;
};
