#pragma once
// The division list of report forms and selection frames: the check list
// with "Aucun", "Tout sélectionner", "Ne rien sélectionner", the box
// "Afficher les divisions TEMPO" and the button "..." that sets the TEMPO
// rule of every report. The rules are ListeDivisionsTempo's; the frame loads
// its own list when created.
#include "reports/liste_divisions.h"
#include <QtWidgets/QWidget>

class DataSet;
class QCheckBox;
class QPushButton;
class TZylCheckListBoxTreeView;

class TFrameListBox_Division : public QWidget {
  Q_OBJECT
public:
  explicit TFrameListBox_Division(QWidget* parent = nullptr);
  ~TFrameListBox_Division() override;

  TZylCheckListBoxTreeView* ListBox;
  QPushButton* Button1;
  QPushButton* Button4;
  QCheckBox* Checkbox_displayTempo;
  QPushButton* ButtonETAT_NO_DISPLAY_TEMPO;

  ListeDivisionsTempo& Regles() { return regles_; }
  const ListeDivisionsTempo& Regles() const { return regles_; }

  void GetWhere(bool withAnd, QString& condition) const { regles_.GetWhere(withAnd, condition); }
  QString GetWhere(bool withAnd) const { return regles_.GetWhere(withAnd); }
  void AjouterWhere(QString& where) const { regles_.AjouterWhere(where); }
  QString GetSelectionLabel(const QString& suffix) const { return regles_.GetSelectionLabel(suffix); }
  QString GetSelectionLabelLignes(const QString& suffix) const { return regles_.GetSelectionLabelLignes(suffix); }
  // The frame fills its list itself: the dataset given is not used.
  void SetDataSet(DataSet&, bool) {}
  void CheckAll();
  void UnCheckAll();
  bool EstToutOuRien() const { return regles_.EstToutOuRien(); }
  QStringList GetIDsCoches() const { return regles_.GetIDsCoches(); }
  void SetIDsCoches(const QString& commaText) { regles_.SetIDsCoches(commaText); }
  // "...".
  void ChoisirAffichageTempo();

private:
  void montrer();
  void recharger();
  ListeDivisionsTempo regles_;
};
