#pragma once
// TArchiveEtatForm "Etats archivés": the archived copies of printed reports,
// by period or for one designation; a double click previews a copy, the
// delete buttons (administrator password) remove copies, "Sélectionner
// l'état sélectionné" closes with OK on the chosen row (other windows pick a
// copy with it). Descendants narrow the list with GetArchiveWhere.
//
//   TArchiveEtatForm f(this);
//   f.AfficherArchivesEtat(windowTitle(), QString());
//   if (f.exec() == ModalResult::mrOk) int id = f.CDS.FieldByName("ID").AsInteger();
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/form_modale.h"
#include <QtCore/QVariantList>

class QComboBox;
class QLabel;
class QPushButton;
class TZylDateBetweenPanel;
class TZyldbGrid;

class TArchiveEtatForm : public TFormModale {
  Q_OBJECT
public:
  explicit TArchiveEtatForm(QWidget* parent = nullptr);
  ~TArchiveEtatForm() override;

  TZyldbGrid* DBGrid1 = nullptr;
  TZylDateBetweenPanel* DateBetweenPanel = nullptr;
  QComboBox* ComboBoxDesignation = nullptr;  // "Tous" first, then the designations
  QPushButton* ButtonDeleteAll = nullptr;
  QPushButton* ButtondeleteSelected = nullptr;
  QPushButton* ButtonSelect = nullptr;
  QPushButton* ButtonFermer = nullptr;
  // The labels of the delete buttons.
  QLabel* LabelDeleteAll = nullptr;
  QLabel* LabelDeleteSelected = nullptr;

  // The list (ID, DESIGNATION, NUM, JOUR) on the reports database.
  TZylClientDataSet CDS;
  TZylClientDataSet CDS2;

  // Deleting allowed (true by default); the buttons follow it at each listing.
  bool DroitSuppression = true;

  // The copies of the period, and of the designation chosen in the combo box
  // when it is enabled.
  void Display();
  // Every copy of one designation whatever its date (and of the extra
  // condition, a trusted text of the caller's), oldest first; the combo box
  // shows it and is locked.
  void AfficherArchivesEtat(const QString& designation, const QString& condition);
  // Hides both delete buttons; their labels keep their texts or are emptied.
  void MasquerSuppression(bool garderLibelles);

  // Double click: the current copy in the preview.
  void VoirEtat();
  void ButtondeleteSelectedClick();
  void ButtonDeleteAllClick();

  static const QString MessageBaseInaccessible;
  static const QString MessageSuppressionImpossible;
  static const QString MessageFQEValidee;

protected:
  // The window's own condition on ARCHIVE_ETATS (" 1 = 1 " here).
  virtual QString GetArchiveWhere();
  // The combo box's condition (" and designation = ?" with its value), or
  // nothing for "Tous" or while the combo box is locked.
  virtual void GetDesignationCondition(bool withAnd, QString& condition, QVariantList& valeurs);
  void showEvent(QShowEvent* event) override;

private:
  void ouvrir(const QString& sql, const QVariantList& valeurs);
  void montrerSuppression();
  void chargerDesignations();
  bool estFQE() const;

  QString dernierSQL_;
  QVariantList dernieresValeurs_;
  bool chargement_ = false;
};

// Registers the window class the menu entry opens.
void EnregistrerArchiveEtatForm();
