#pragma once
// "Ordre de recettes Restauration validé": the meal-ticket revenue order of
// a period, computed per individual (banking/ordre_recettes_valider.h),
// previewed, and validated when printed from the preview (the question,
// then ORT::Valider under the lock). Its page "Valider" (TORTFrame) holds
// the number, the parent order chosen in the picker of validated orders
// (TArchiveORTValiderEtatForm) and the link to it.
#include "banking/ordre_recettes_valider.h"
#include "foundation/data/zyl_client_dataset.h"
#include "reports/framework/archive_etat_form.h"
#include "reports/framework/modele_etat_form.h"
#include <QtWidgets/QFrame>
#include <memory>
#include <optional>

class DatasetListBox;
class PreparedReport;
class QCheckBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QGroupBox;
class QTabWidget;
class QTimer;
class TFEtatRecettesOrdreRecettesValider;
class TFrameListBox_Division;
class TSelectMultipleIndividuFrame;
class TZylDatasetCheckListBox;
class TZylDateBetweenPanel;
class TZylRadioGroup;

// The page "Valider": the reserved number, the parent and the validation box.
class TORTFrame : public QFrame {
  Q_OBJECT
public:
  TORTFrame(TFEtatRecettesOrdreRecettesValider& form, QWidget* parent = nullptr);

  QLabel* LabelNumero = nullptr;
  QCheckBox* CheckBoxDoValidORT = nullptr;  // "Valider l'ordre de recettes"
  QFrame* PanelParent = nullptr;
  QPushButton* ButtonShowArchive = nullptr;  // "Sélectionner un état d'origine"
  QGroupBox* RadioGroupParent = nullptr;
  QRadioButton* RadioLie = nullptr;      // "Lié à l'état d'origine"
  QRadioButton* RadioNouvel = nullptr;   // "Nouvel état d'origine"
  QPlainTextEdit* Memo = nullptr;

  // The ORT list is read (the designation kept) and a number reserved.
  void ChargerORT(const QString& designation);
  void CalculerNumORT();
  int GetNumORT() const { return numero_; }
  int GetNumParent() const { return parent_ ? parent_->numero : 0; }
  const std::optional<ORT::Parent>& Parent() const { return parent_; }
  bool EstLieParent() const;
  void SelectionnerParent(int numero);
  void BloquerSelection(bool lie);
  void SetValidationDemandee(bool demandee) { validationDemandee_ = demandee; }
  bool ValidationDemandee() const { return validationDemandee_; }
  bool ValidationActive() const;
  const QString& Designation() const { return designation_; }

  void ButtonShowArchiveClick();
  void RadioGroupParentClick();
  void CheckBoxDoValidORTMouseUp();

private:
  void afficherNumero();
  TFEtatRecettesOrdreRecettesValider& form_;
  QString designation_;
  int numero_ = 0;
  std::optional<ORT::Parent> parent_;
  bool pret_ = false;
  bool validationDemandee_ = true;
};

class TFEtatRecettesOrdreRecettesValider : public TFModelEtat {
  Q_OBJECT
  Q_PROPERTY(int Service READ GetService WRITE SetService)
public:
  explicit TFEtatRecettesOrdreRecettesValider(QWidget* parent = nullptr);
  ~TFEtatRecettesOrdreRecettesValider() override;

  int GetService() const { return service_; }
  void SetService(int service) { service_ = service; }

  QTabWidget* PageControl1 = nullptr;
  TZylDatasetCheckListBox* ListBox1 = nullptr;  // INDIVIDU.ETABLISSEMENT
  TFrameListBox_Division* FrameListBox_Division1 = nullptr;
  TZylDatasetCheckListBox* ListBox3 = nullptr;  // INDIVIDU.REGIME
  TZylDatasetCheckListBox* ListBox4 = nullptr;  // INDIVIDU.STATUT
  TZylDatasetCheckListBox* ListBox5 = nullptr;  // the readers (page "Lecteurs")
  QWidget* PageLecteurs = nullptr;
  TSelectMultipleIndividuFrame* SelectMultipleIndividuFrame1 = nullptr;
  QWidget* PageValider = nullptr;
  TORTFrame* ORTFrame1 = nullptr;
  TZylDateBetweenPanel* DateBetweenPanel = nullptr;
  QCheckBox* CheckBoxBourses = nullptr;     // "Prise en compte des bourses et aides"
  QCheckBox* CheckBoxConsoOnly = nullptr;   // "Afficher uniquement les consommations"
  QFrame* PanelOptionsAides = nullptr;
  QCheckBox* CheckBoxSepareResa = nullptr;  // "Séparer consommé réservation et restauration"
  QCheckBox* checkbox_detailAides = nullptr;  // "Détails des aides"
  QCheckBox* CheckBoxDetailLigne = nullptr;   // "Détail pour chaque individu"
  TZylRadioGroup* RadioGroupTri = nullptr;
  QPushButton* ButtonEtabTest = nullptr;  // "ID Etablissement de test (0= pas de test)"
  QPushButton* Visualiser = nullptr;

  // State read at creation.
  bool AvecLecteurs = false;
  bool CafetLiee = false;
  bool QuotientFamilial = false;
  int EtabTest = 0;
  // The order computed and not validated yet.
  bool OrdrePendant = false;
  ORT::Ordre Ordre;
  // The report's rows.
  TZylClientDataSet Donnees;
  // The day and time the parent's period is worked out from (tests set it).
  std::function<QDateTime()> Horloge = [] { return QDateTime::currentDateTime(); };
  // Statements run by the last computation, and individuals computed.
  quint64 RequetesCalcul = 0;
  int IndividusCalcules = 0;

  void FormShow() override;
  void VisualiserClick() override;
  QString GetRequestWhere() const;
  // The individuals computed: the picked ones, else the lists' selection.
  QList<int> Individus();
  // The individuals picked on the page "Individus".
  DatasetListBox& IndividusChoisis() { return *individus_; }
  void CalculerORT();
  void AfficherEtat();
  void ValiderImpression(const PreparedReport& prepared);
  void TimerPrintNoValiderTimer();
  void FinApercu();
  void SupprimerORT();
  void AjusterOptionsAides();
  void AppliquerEtabTest();
  void ButtonEtabTestClick();
  void CheckBoxBoursesClick();
  void CheckBoxConsoOnlyClick();
  void checkbox_detailAidesClick();
  bool SepareConsoResa() const;
  bool DetailAides() const;
  // The lists that filter, as stored with the order.
  QList<int> IdsFiltrants(const TZylDatasetCheckListBox& liste) const;
  QList<int> DivisionsFiltrantes() const;

  static const QString Question;
  static const QString MessageAnnule;
  static const QString MessageRefus;
  static const QString QuestionNonValide;
  static const QStringList ChoixNonValide;
  static const QString TitreNonValide;
  static const QString MessageBaseEtats;

  QTimer* TimerPrintNoValider = nullptr;
  // The choice of the last refusal (tests read it).
  int DernierChoix = -1;

private:
  void remplirListes();
  int service_ = 1;
  std::unique_ptr<DatasetListBox> individus_;
  TZylClientDataSet lecteurs_, divisions_;
  bool optionsAides_ = false;
};

// "Ordres de recettes validés": the copies of validated orders whose order
// still exists; the chosen copy's NUM is the parent. The deletions need the
// receipts' right to delete (checked first), ask the administrator password
// once per window and take the order with them.
class TArchiveORTValiderEtatForm : public TArchiveEtatForm {
  Q_OBJECT
public:
  explicit TArchiveORTValiderEtatForm(QWidget* parent = nullptr);

  QLabel* LabelSelection = nullptr;
  QMenu* MenuContextuel = nullptr;

  void Lister(const QString& designation);
  void ButtondeleteSelectedClick();
  void ButtonDeleteAllClick();

  static const QString MessageSuppression;

protected:
  QString GetArchiveWhere() override;
  void showEvent(QShowEvent* event) override;

private:
  bool supprimer(const QList<std::pair<int, int>>& copies);
  bool motPasse_ = false;
};

// The template, relative to the templates folder, for the modes.
QString CheminModeleORT(bool detailAides, bool separeResa);

void EnregistrerFenetresOrdreRecettes();
