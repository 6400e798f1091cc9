#pragma once
// TFrameChooseEtab: the establishment printed in the report header. The
// first item, "Etablissement principal : " and the main establishment's
// designation, stands for the main one; the others are the establishments
// eligible as header (TDM::CDSEtabHeader). A change loads the chosen one
// into TDM::CDSCoordEtab; an error is shown and the choice kept.
#include <QtWidgets/QFrame>

class QLabel;
class TZylDatasetComboBox;

class TFrameChooseEtab : public QFrame {
  Q_OBJECT
public:
  explicit TFrameChooseEtab(QWidget* parent = nullptr);
  ~TFrameChooseEtab() override;

  QLabel* Label1 = nullptr;
  TZylDatasetComboBox* ComboEtab = nullptr;

  void ComboEtabChange();
};
