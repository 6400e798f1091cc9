#pragma once
// "Remboursements": the dialog of the automatic refunds. It collects the
// choice (individuals, statuses, scholarship holders, the "Autre sélection"
// clause behind the administrator's password, the wallets, the reason, the
// payment kind, the simulation) and hands it to TRemboursementAuto, whose
// progress its gauge and label follow.
#include "finance/remboursement_auto.h"
#include "foundation/ui/form_modale.h"
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class TFrameSelectIndivListBoxEtabDivisionRegime;

class TFRemboursementAuto : public TFormModale {
  Q_OBJECT
public:
  explicit TFRemboursementAuto(QWidget* parent = nullptr);
  ~TFRemboursementAuto() override;

  // The administrator's password before the free clause (the program's
  // prompt by default; tests give their own).
  static std::function<bool()> DemanderMotPasse;
  // The clause editor: the clause given, the one typed back; false when
  // the user leaves it (tests give their own).
  static std::function<bool(QString& clause)> EditerClause;

  TFrameSelectIndivListBoxEtabDivisionRegime* FrameSelectIndiv;
  QCheckBox* CBEleve;
  QCheckBox* CBCommensal;
  QCheckBox* CheckBoxBoursier;
  QCheckBox* CheckBoxAutreSelect;
  QPushButton* ButtonAutreSelect;
  QListWidget* ServicesListBox;
  QLineEdit* EditMotif;
  QGroupBox* PanelMode;
  QRadioButton* RadioResponsable;
  QRadioButton* RadioModeDefini;
  QComboBox* ComboMode;
  QCheckBox* CheckBoxSimul;
  QProgressBar* Gauge1;
  QLabel* labelInfo;
  QPushButton* BtnOK;
  QPushButton* BtnAnnuler;

  // The choice as the controls hold it.
  TChoixRemboursement Choix() const;
  void ValiderClick();
  void ButtonAutreSelectClick();
  void RadioGroupModeClick();
  // The clause the box stands for.
  const QString& ClauseAutreSelection() const { return clause_; }

private:
  void autreSelectionBasculee(bool coche);
  // The "Résultat" window of the anomalies and of the refunds.
  static void afficherListe(const QString& titre, const QString& message, const QStringList& lignes);
  QString clause_;
  bool basculeInterne_ = false;
};

// The dialog in the window-class registry, in place of its placeholder.
void EnregistrerFenetresRemboursements();
