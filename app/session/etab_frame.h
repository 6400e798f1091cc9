#pragma once
// The settings frame of the establishment selection: which establishments'
// individuals this workstation shows, and whether the commensals of every
// establishment are shown as well. The dialog around it tells the user that
// the program must be restarted: data modules build their conditions when
// they are created.
#include <QtWidgets/QWidget>

class QCheckBox;
class QGroupBox;
class TEtabSelected;
class TZylClientDataSet;
class TZylDatasetCheckListBox;

class TFrameSelectEtab : public QWidget {
  Q_OBJECT
public:
  // Fills the list from the selection's database ("Aucun" first, for the
  // individuals without an establishment) and ticks what is shown.
  TFrameSelectEtab(TEtabSelected& etab, QWidget* parent = nullptr);
  ~TFrameSelectEtab() override;

  TZylDatasetCheckListBox* ListBoxEtablissements = nullptr;
  QCheckBox* CheckBoxCommensaux = nullptr;

  // The unticked entries become the excluded ones, the check box the
  // commensals option, and both are written to the settings.
  void Valider();

private:
  TEtabSelected& etab_;
  QGroupBox* group_ = nullptr;
  TZylClientDataSet* reference_ = nullptr;
};
