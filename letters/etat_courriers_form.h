#pragma once
// TFEtatCourrier2 "Courriers": runs a letter model over a selection of
// individuals (establishments, divisions, regimes, statuses, picked
// individuals, creation date), printed, written as PDF files or mailed to
// the guardians, optionally previewed, and archived when the workstation
// keeps letters. The run itself is TTraitementCourriers.
#include "letters/traitement_courriers.h"
#include "reports/framework/modele_etat_form.h"
#include <memory>

class DatasetListBox;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class TFrameListBox_Division;
class TSelectMultipleIndividuFrame;
class TZylDateBetweenPanel;
class TZylRadioGroup;

class TFEtatCourrier2 : public TFModelEtat {
  Q_OBJECT
public:
  explicit TFEtatCourrier2(QWidget* parent = nullptr);
  ~TFEtatCourrier2() override;

  QComboBox* ComboModele = nullptr;  // "Modèle de lettre à imprimer :"
  QTabWidget* PageControl = nullptr;
  TZylDatasetCheckListBox *ListBox1 = nullptr, *ListBox3 = nullptr, *ListBox4 = nullptr;
  TFrameListBox_Division* ListBox2 = nullptr;
  std::unique_ptr<DatasetListBox> Individus;
  TSelectMultipleIndividuFrame* SelectMultipleIndividuFrame1 = nullptr;
  QCheckBox* CheckBoxDateCreate = nullptr;
  TZylDateBetweenPanel* DateBetweenPanel = nullptr;
  QGroupBox* GroupBoxPdf = nullptr;
  QLineEdit* EditPdfDirectory = nullptr;
  QPushButton* ButtonOpenDir = nullptr;
  QCheckBox* CheckBoxMailPdf = nullptr;
  QPushButton* ButtonMailConfig = nullptr;
  TZylRadioGroup* RadioGroupTri = nullptr;
  TZylRadioGroup* RadioGroupMail = nullptr;  // 0 "Envoyer les courriers par mail", 1 "Imprimer les courriers"
  QCheckBox* CheckBoxSansMail = nullptr;     // "Imprimer les courriers de ceux qui n'ont pas de mail"
  QCheckBox* CheckBoxVisualiser = nullptr;   // "Visualiser avant l'impression ou envoi"
  QPushButton* ImprimerB = nullptr;          // "Executer"
  QLabel* LabelCompteur = nullptr;
  QPlainTextEdit* MemoMail = nullptr;        // the mail results, in debug mode
  // "Filtres Choisis :": the establishments, regimes and statuses ticked,
  // one node per list that restricts the selection.
  QTreeWidget* TreeFiltres = nullptr;

  TTraitementCourriers Traitement;

  // The model chosen in the combo (0: none).
  int LettreChoisie() const;
  QString GetWhere();
  void ImprimerBClick();
  void BoutonVisualiserClick();
  void PageControl1Change(int index);
  void RadioGroupMailClick();
  void ButtonMailConfigClick();
  void ArchiveEtat_Frame1ButtonShowArchiveClick();
  void FormShow() override;
  void FormDestroy() override;
  // The folder of the PDF files: "pdfDirectory" of the workstation, else
  // "courriers_varnoke" in the documents folder (made).
  static QString DossierPdfInitial();
  static const QString MessageOngletsIndividus;

protected:
  void FormCreate() override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  void remplirModeles();
  int pagePrecedente_ = 0;
  QString nomImprimante_;
};
