#pragma once
// TFRemiseOrdreCollective ("Remise collective"): the same remittance order
// for every flat-rate individual of a selection (establishments, divisions
// and regimes, or picked individuals), run by TRemiseOrdreCollective
// (banking/remise_ordre_collective.h); TFRemiseCollectiveShow ("Résultat")
// lists the orders written.
#include "banking/remise_ordre_collective.h"
#include "foundation/ui/form_modale.h"
#include <array>
#include <memory>

class DatasetListBox;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTextEdit;
class TFrameSelect;
class TFrameSelectIndivEtab;
class TSelectMultipleIndividuFrame;
class TZyldateEdit;

class TFRemiseCollectiveShow : public TFormModale {
  Q_OBJECT
public:
  explicit TFRemiseCollectiveShow(const QStringList& lignes, QWidget* parent = nullptr);
  QTextEdit* Memo;
  QPushButton* Fermer;
};

class TFRemiseOrdreCollective : public TFormModale {
  Q_OBJECT
public:
  explicit TFRemiseOrdreCollective(QWidget* parent = nullptr);
  ~TFRemiseOrdreCollective() override;

  TZyldateEdit* Date;
  QComboBox* ComboTrimestre;
  QLineEdit* NbJours;
  QLineEdit* MontantRemise;
  QLabel* LabelMontant;
  QLineEdit* EditMotif;
  std::array<QCheckBox*, 7> Jours{};  // Lu … Di
  QStackedWidget* Notebook1;
  TFrameSelectIndivEtab* FSelectEtablissement;
  TFrameSelect* FSelectDivision;
  TFrameSelect* FSelectRegime;
  QPushButton* ButtonDivisionsTempo;
  QPushButton* ButtonIndividus;
  TSelectMultipleIndividuFrame* SelectMultipleIndividuFrame1;
  QPushButton* ButtonCloseIndividus;
  QProgressBar* jauge;
  QPushButton* OKB;
  QPushButton* AnnulerB;
  QPushButton* FermerB;

  TRemiseOrdreCollective& Run() { return *run_; }
  DatasetListBox& Individus() { return *individus_; }
  // The debug mode keeps the dialog open after a run.
  static bool& ModeDebug();

  // Creates the orders: refused without the add right of domain 2.
  void OKBClick();
  void NbJoursChange();
  void MontantRemiseChange();
  void JourClick(int jour);

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  void chargerDivisions();
  std::unique_ptr<DatasetListBox> individus_;
  std::unique_ptr<TRemiseOrdreCollective> run_;
};
