#pragma once
// "Prélèvements": the window of the automatic direct debits. It collects the
// services, the flat-rate instalment, the ticket period, limit and target,
// the fixed fee and the individuals (by establishment, division and regime,
// or picked one by one), and hands them to TPrelevementAuto, whose progress
// its gauge and label follow. It closes after a run that wrote receipts.
#include "banking/prelevement_auto.h"
#include "foundation/ui/form_modale.h"
#include <memory>

class DatasetListBox;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class TFrameSelect;
class TFrameSelectIndivEtab;
class TSelectMultipleIndividuFrame;
class TZylDateBetweenPanel;

class TFPrelevementAuto : public TFormModale {
  Q_OBJECT
public:
  explicit TFPrelevementAuto(QWidget* parent = nullptr);
  ~TFPrelevementAuto() override;

  QCheckBox* CheckBoxForfait;
  QCheckBox* CheckBoxTicket;
  QCheckBox* CheckBoxProduit;
  QCheckBox* CheckBoxCafeteria;
  QCheckBox* CheckBoxPhotocopie;
  QCheckBox* CheckBoxSimul;
  QGroupBox* PanelForfait;
  QRadioButton* RadioNumPrelev[3];
  QGroupBox* PanelTicket;
  QLabel* LabelDate;
  TZylDateBetweenPanel* datePanel;
  QCheckBox* CheckBoxSoldeLimite;
  QComboBox* ComboSigne;
  QLineEdit* EditSoldeLimite;
  QCheckBox* CheckBoxSoldeTicketEgal;
  QLineEdit* EditSoldeTicketEgal;
  QLineEdit* EditFraisFixe;
  QStackedWidget* Notebook1;
  TFrameSelectIndivEtab* FSelectEtablissement;
  TFrameSelect* FSelectDivision;
  TFrameSelect* FSelectRegime;
  QPushButton* ButtonDivisionsTempo;
  QPushButton* ButtonIndividus;
  QPushButton* ButtonCloseIndividus;
  TSelectMultipleIndividuFrame* SelectMultipleIndividuFrame1;
  QProgressBar* Gauge1;
  QLabel* labelInfo;
  QPushButton* Valider;
  QPushButton* Annuler;

  // The selection's condition: the picked individuals while their page is
  // shown, else the establishment, division and regime frames.
  QString GetConditionSelection() const;
  TChoixPrelevement Choix() const;
  void ValiderClick();
  // The visibility and enabled rules of the ticket options.
  void MettreAJour();
  // The run's engine: its fee lists live as long as the window.
  TPrelevementAuto& Run() { return *run_; }
  // The picked individuals' list.
  DatasetListBox& Individus() { return *individus_; }

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  void chargerDivisions();
  static void afficherLignes(const QString& caption, const QString& message, const QStringList& lignes);
  std::unique_ptr<DatasetListBox> individus_;
  std::unique_ptr<TPrelevementAuto> run_;
};

// The window in the window-class registry, in place of its placeholder.
void EnregistrerFenetresPrelevements();
