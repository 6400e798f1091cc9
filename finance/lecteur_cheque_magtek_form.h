#pragma once
// "Lire un chèque": the reading page of the cheque reader dialog. The USB
// reader types the cheque's line into the edit as a keyboard and ends it
// with "A"; the line is decoded, checked against the receipts, and the
// dialog ends with OK, the cheque and the individual of its latest receipt.
// In settings mode (TFormLecteurChequeMagtek::Reglages): the cheque readers
// connected to this workstation, written at once into the workstation INI.
#include "finance/cheque.h"
#include <QtWidgets/QDialog>
#include <memory>

class QCheckBox;
class QLabel;
class QSpinBox;
class QLineEdit;
class QPushButton;
class QTimer;
class TZylClientDataSet;

class TFormLecteurChequeMagtek : public QDialog {
  Q_OBJECT
public:
  static constexpr int DelaiLigne = 500;

  // `dataSet`: where the receipts are read (the program's connection when null).
  explicit TFormLecteurChequeMagtek(QWidget* parent = nullptr, TZylClientDataSet* dataSet = nullptr);
  // The settings page, filled from the INI object.
  struct Reglages {};
  explicit TFormLecteurChequeMagtek(Reglages, QWidget* parent = nullptr);
  ~TFormLecteurChequeMagtek() override;

  // The cheque read when the dialog ends with OK, and the individual of the
  // latest receipt with its zones (0: none).
  TChequeLu Cheque;
  int Individu = 0;

  QLabel* LabelPasser = nullptr;
  QLineEdit* EditCheque = nullptr;
  QPushButton *ButtonValider = nullptr, *ButtonEffacer = nullptr, *ButtonFermer = nullptr;
  QTimer* TimerNewCheque = nullptr;
  // The settings page: "Lecteur de chèques MAGTEK sur port com", its port,
  // "Lecteur de chèque MAGTEK USB".
  QCheckBox *CheckCom = nullptr, *CheckUSB = nullptr;
  QSpinBox* SpinCom = nullptr;
  QPushButton* ButtonValiderReglages = nullptr;
  // The three values into the INI object, and Options/LecteurChequeComNum,
  // LecteurChequeComConnected, LecteurChequeMagtekUSB written at once (even
  // unchanged); closes with OK.
  void ValiderReglages();

private:
  void lire();

  TZylClientDataSet* dataSet_;
  std::unique_ptr<TZylClientDataSet> propre_;
};
