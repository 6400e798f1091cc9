#pragma once
// "Création de passages": one manual restaurant passage for each selected
// individual. "Ajouter des repas": the missing meals of a day, printed and
// added on request. The rules are TPassagesMultiples'.
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/form_modale.h"
#include "terminals/passages/jeux_decision.h"
#include "reports/framework/modele_etat_form.h"
#include "terminals/passages/passages_multiples.h"
#include <functional>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TFrameListBox_Division;
class TFrameSelectIndivListBoxEtabDivisionRegime;
class TZylDatasetCheckListBox;

// Without datasets the forms take datasets of their own on the program's
// connection and the shared balances engine.
class TFormPassagesManuels_MultiIndividus : public TFormModale {
  Q_OBJECT
public:
  explicit TFormPassagesManuels_MultiIndividus(QWidget* parent = nullptr, TPassagesMultiples regles = {});
  ~TFormPassagesManuels_MultiIndividus() override;

  TFrameSelectIndivListBoxEtabDivisionRegime* FrameSelection;
  QComboBox* ComboPrestation;
  QDateEdit* editDate;
  QLineEdit* editHeure;
  QCheckBox* CheckBoxNotAlreadyPasser;
  QPushButton *BtnEnregistrer, *BtnFermer;
  QListWidget *ListeEnregistres, *ListeRefuses;

  void EnregistrerClick();
  // The result window (TFRichEditInfo by default).
  std::function<void(const QStringList& lignes)> AfficherResultat;

private:
  TPassagesMultiples regles_;
  std::unique_ptr<TJeuxDecision> passages_;
};

class TFormAjouterPassages : public TFModelEtat {
  Q_OBJECT
public:
  explicit TFormAjouterPassages(QWidget* parent = nullptr, TPassagesMultiples regles = {});
  ~TFormAjouterPassages() override;

  QTabWidget* PageControl;
  TZylDatasetCheckListBox *ListBox1, *ListBox3, *ListBox4;  // établissements, régimes, statuts
  TFrameListBox_Division* FrameDivisions;
  QDateEdit* ZyldateEdit;
  QComboBox* ZylComboBoxJour;
  QComboBox* ComboBoxRepas;
  QButtonGroup* RadioGroup;
  QPushButton *BtnVisualiser, *BtnAjouter, *BtnAfficherResultat;
  QCheckBox *CheckBoxEnregistres, *CheckBoxNonEnregistres;
  QPlainTextEdit *MemoEnregistres, *MemoRefuses;
  QLabel *LabelEnregistres, *LabelRefuses;
  TZylClientDataSet Liste;

  // The lists' WHERE text (" 1 = 1 ..."), the sort's columns and caption.
  QString GetRequestWhere() const;
  QString Ordre() const;
  QString Tri() const;
  QString Selections() const;
  // Opens the list and shows the report ("Visualiser").
  void VisualiserClick() override;
  void AjouterClick();
  void AfficherResultatClick();
  int Repas() const;

  // The templates folder (empty: the workstation's).
  QString DossierEtats;
  // The report's display (RunReport by default) and the result window.
  std::function<void(Report& etat)> MontrerEtat;
  std::function<void(const QStringList& lignes)> AfficherResultat;
  TPassagesMultiples::Lignes Resultat;

private:
  void remplir();
  TPassagesMultiples regles_;
  std::unique_ptr<TJeuxDecision> passages_;
};
