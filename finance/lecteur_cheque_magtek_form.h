#pragma once
// The dialog of the USB cheque reader. The reader is not supported on this
// platform yet: the dialog says so and offers only "Annuler".
#include "finance/cheque.h"
#include <QtWidgets/QDialog>

class QLabel;
class QPushButton;

class TFormLecteurChequeMagtek : public QDialog {
  Q_OBJECT
public:
  explicit TFormLecteurChequeMagtek(QWidget* parent = nullptr);
  // The cheque read when the dialog ends with OK (never, for now).
  TChequeLu Cheque;
  QLabel* LabelMessage;
  QPushButton* BoutonAnnuler;
};
