#pragma once
// A badge number turned into the text a proximity reader or the Dialog 900
// controller reads.
#include <QtWidgets/QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;

class TFrameBadgeProxCodage : public QWidget {
  Q_OBJECT
public:
  explicit TFrameBadgeProxCodage(QWidget* parent = nullptr);
  // The identifier in decimal with "Dialog900", else the proximity coding;
  // empty when the badge is not a number.
  void Calculer();

  QLineEdit* editBadge = nullptr;
  QPushButton* ButtonIdentifiant = nullptr;
  QLineEdit* Editbadgelu = nullptr;
  QCheckBox* CheckDialog900 = nullptr;
};
