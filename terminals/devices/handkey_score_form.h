/*
 * Declares the window that turns its public fields into a TFiltreScore and keeps the resulting
 * passages in one dataset, shared by the grid and the printing.
 */
#pragma once
// "handKey Score": the recognition scores of the hand readers' passages.
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/form_modale.h"
#include "terminals/devices/handkey.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TGrilleDevices;

class ThandKeyScoreForm : public TFormModale {
  Q_OBJECT
public:
  explicit ThandKeyScoreForm(QWidget* parent = nullptr);
  ~ThandKeyScoreForm() override;

  QDateEdit *EditDebut, *EditFin;
  QComboBox* ComboAcces;
  QSpinBox* EditScore;
  QLineEdit* EditNumero;
  QPushButton *ButtonExecuter, *ButtonEditer, *ButtonFermer;
  TGrilleDevices* Grille;
  TZylClientDataSet& Scores() { return scores_; }

  TFiltreScore Filtre() const;
  void Executer();
  void Editer();

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  // Replaced by each Executer. The grid is handed a pointer to it, not a copy of the rows.
  TZylClientDataSet scores_;
};
