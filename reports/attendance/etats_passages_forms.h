#pragma once
// The passage report forms on the report forms' base: "Passages" (the
// passage list), "Retards" (late tickets), "Refus", "Limite consommation",
// "Repas gratuits", "Calendrier des passages" and "Présences badges
// jetables". Their statements and rows are the rules of etats_passages.h;
// the menu sets `Service` or `ReportType` before showing them.
#include "foundation/data/zyl_client_dataset.h"
#include "platform/data/client_dataset.h"
#include "reports/attendance/etats_passages.h"
#include "reports/framework/modele_etat_form.h"
#include <QtWidgets/QDialog>

class DatasetListBox;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TFrameListBox_Division;
class TSelectMultipleIndividuFrame;
class TZylCheckListBox;
class TZylDateBetweenPanel;
class TZylDatasetCheckListBox;
class TZylRadioGroup;
class TZylTimeBetweenPanel;
class TZyldateEdit;

// The readers' "Ajouter/Supprimer": the existing readers on the left, the
// chosen ones on the right, in their order.
class TDialogueLecteurs : public QDialog {
  Q_OBJECT
public:
  TDialogueLecteurs(const QList<EtatsPassages::Lecteur>& existants, const QList<EtatsPassages::Lecteur>& choisis,
                    QWidget* parent = nullptr);
  QList<EtatsPassages::Lecteur> Choisis() const;
  QListWidget *ListeExistants, *ListeChoisis;
  QPushButton *BoutonAjouter, *BoutonRetirer, *BoutonTout, *BoutonRien, *BoutonOK;

private:
  void deplacer(QListWidget* de, QListWidget* vers, bool tout);
};

// "Passages".
class TFEtatPassages : public TFModelEtat {
  Q_OBJECT
  Q_PROPERTY(int Service READ GetService WRITE SetService)
public:
  explicit TFEtatPassages(QWidget* parent = nullptr);
  ~TFEtatPassages() override;
  int GetService() const { return service_; }
  // The form's service: the caption, and the readers taken into account.
  void SetService(int service);

  QTabWidget* PageControl;
  QWidget *TabSheetDivers, *TabSheet1, *TabSheet2, *TabSheet3, *TabSheet4;
  TZylCheckListBox *CheckListBox1, *CheckListBox2, *CheckListBox3, *CheckListBox4;
  QComboBox *DBLService, *DBLPrestation, *ComboRepas, *ComboES;
  TZylTimeBetweenPanel* TimePanel;
  TZylDateBetweenPanel* DatePanel;
  QListWidget* ListBoxLecteurs;
  QPushButton* BoutonLecteurs;
  QCheckBox *CheckBox1, *CheckBox2, *RefusBox, *PMBox, *badgesjetablesbox;
  TZylRadioGroup* RadioGroup1;
  QPushButton* Button7;
  QTreeWidget* ListeFinale;
  // The readers taken into account.
  QList<EtatsPassages::Lecteur> Lecteurs;
  // The last run's statement and labels.
  EtatsPassages::RequetePassages Derniere;
  // The dialog of the readers (tests replace it).
  std::function<std::optional<QList<EtatsPassages::Lecteur>>(const QList<EtatsPassages::Lecteur>& existants,
                                                              const QList<EtatsPassages::Lecteur>& choisis)>
      ChoisirLecteurs;

  void FormShow() override;
  void FormDestroy() override;
  void VisualiserClick() override;
  // The state of the controls, as the rules take it.
  EtatsPassages::ChoixPassages Choix() const;
  // The statement and the parameter record of a run, without preview.
  void Preparer();
  void DBLServiceClick();
  void InitTreeView();
  void LecteursClick();
  // Each time typed reads as a time (RecupHeures); otherwise "Format de date
  // incorrecte" and the edit takes the focus.
  bool HeuresValides();

private:
  void remplirListe(TZylCheckListBox* liste, TZylClientDataSet& ds);
  void majNoeud(const QString& caption, TZylCheckListBox* liste);
  void chargerLecteurs(int service);
  // The service list's filter taken off, the readers' list given back its text.
  void restaurerListes();
  QList<EtatsPassages::Lecteur> lecteursDuService_;
  int service_ = 0;
  QString texteLecteursInitial_;
};

// The selection pages the smaller forms share: establishments, divisions,
// regimes and statuses of the individual.
class TFEtatPassagesListes : public TFModelEtat {
  Q_OBJECT
public:
  explicit TFEtatPassagesListes(QWidget* parent = nullptr);
  QTabWidget* PageControl;
  TZylDatasetCheckListBox *ListBox1, *ListBox3, *ListBox4;
  TFrameListBox_Division* listbox2;
  TZylRadioGroup* RadioGroup;
  QPushButton* Visualiser;
  QWidget* Divers;  // the form's own controls, above the sorts
  // The lists' conditions, in page order.
  QStringList ConditionsListes() const;
  QStringList LibellesListes() const;
  void FormShow() override;
  void CheckListSelectAll(int tag);
  void CheckListUnSelectAll(int tag);

protected:
  void ajouterTris(const QList<EtatsPassages::Tri>& tris);
  TZylClientDataSet Data;
};

// "Retards".
class TFEtatGeneralTicketRetard : public TFEtatPassagesListes {
  Q_OBJECT
public:
  explicit TFEtatGeneralTicketRetard(QWidget* parent = nullptr);
  ~TFEtatGeneralTicketRetard() override;
  TZylDateBetweenPanel* DateBetweenPanel;
  QCheckBox* CheckBoxCumul;
  TSelectMultipleIndividuFrame* SelectMultipleIndividuFrame1;
  std::unique_ptr<DatasetListBox> Individus;
  EtatsPassages::ChoixTicketRetard Choix() const;
  void CheckBoxCumulClick();
  void VisualiserClick() override;
};

// "Refus".
class TFEtatPassagesRefus : public TFEtatPassagesListes {
  Q_OBJECT
  Q_PROPERTY(int Service READ GetService WRITE SetService)
public:
  explicit TFEtatPassagesRefus(QWidget* parent = nullptr);
  int GetService() const { return service_; }
  void SetService(int service);
  QComboBox* ComboRepas;
  QLabel* LabelRepas;
  TZylDateBetweenPanel* DatePanel;
  EtatsPassages::Requete RequeteCourante() const;
  void VisualiserClick() override;

private:
  int service_ = 1;
};

// "Limite consommation".
class TFEtatPassageRestaurationLimiteConso : public TFEtatPassagesListes {
  Q_OBJECT
public:
  explicit TFEtatPassageRestaurationLimiteConso(QWidget* parent = nullptr);
  TZylRadioGroup* RadioSituation;
  ClientDataSet Lignes;
  // The rows of the current selection, filtered and sorted.
  int Charger();
  void VisualiserClick() override;
};

// "Repas gratuits".
class TFEtatPassageRestaurationRepasGratuit : public TFEtatPassagesListes {
  Q_OBJECT
public:
  explicit TFEtatPassageRestaurationRepasGratuit(QWidget* parent = nullptr);
  TZyldateEdit* Jour;
  void FormShow() override;
  void VisualiserClick() override;
};

// "Calendrier des passages".
class TFEtatPassagesRestaurationCalendrier : public TFEtatPassagesListes {
  Q_OBJECT
public:
  explicit TFEtatPassagesRestaurationCalendrier(QWidget* parent = nullptr);
  QComboBox* ComboMois;
  QSpinBox* EditAnnee;
  void FormShow() override;
  void VisualiserClick() override;
};

// "Présences badges jetables".
class TFEtatBadgesJetablesPassages : public TFModelEtat {
  Q_OBJECT
  Q_PROPERTY(int ReportType READ GetReportType WRITE SetReportType)
public:
  explicit TFEtatBadgesJetablesPassages(QWidget* parent = nullptr);
  int GetReportType() const { return reportType_; }
  void SetReportType(int type);
  TZylDateBetweenPanel* DatePanel;
  TZylTimeBetweenPanel* TimePanel;
  QComboBox* ComboRepas;
  TZylRadioGroup* RadioGroup;
  QPushButton* Visualiser;
  TZylClientDataSet Data;
  EtatsPassages::Requete RequeteCourante() const;
  void FormShow() override;
  void VisualiserClick() override;

private:
  int reportType_ = 0;
};

// The templates, relative to the templates folder.
namespace ModelesPassages {
inline const QString Presences = QStringLiteral("PresenceResto\\presences");
inline const QString TicketRetard = QStringLiteral("general\\TicketRetard");
inline const QString Refus = QStringLiteral("Passages\\Refus");
inline const QString LimiteConso = QStringLiteral("Passages\\Restauration\\LimiteConso");
inline const QString RepasGratuit = QStringLiteral("Passages\\Restauration\\RepasGratuit");
inline const QString Calendrier = QStringLiteral("Passages\\Restauration\\Calendrier");
inline const QString BadgesJetables = QStringLiteral("BadgesJetables\\Passages");
}  // namespace ModelesPassages

// Puts the passage report forms in the window-class registry.
void EnregistrerFenetresEtatsPassages();
