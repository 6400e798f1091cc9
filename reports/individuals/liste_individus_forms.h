#pragma once
// "Liste générale" (TFEtatGeneralIndividus) and its variants set by the menu
// entry's Mode: "login", "rum", "supprimesRestaurables",
// "deductionExcedent", "badgesTempo". Statements in liste_individus.h.
#include "foundation/data/zyl_client_dataset.h"
#include "reports/framework/modele_etat_form.h"
#include "reports/framework/onglets_individus.h"
#include "reports/individuals/liste_individus.h"
#include <functional>

class QCheckBox;
class QGroupBox;
class QPushButton;
class QWidget;
class ResultTable;
class TZylDateBetweenPanel;
class TZylDatasetCheckListBox;
class TZylRadioGroup;

class TFEtatGeneralIndividus : public TFModelEtat {
  Q_OBJECT
  Q_PROPERTY(bool DateBetweenEnabled READ DateBetweenEnabled WRITE SetDateBetweenEnabled)
  Q_PROPERTY(QString Mode READ Mode WRITE SetMode)
public:
  explicit TFEtatGeneralIndividus(QWidget* parent = nullptr);
  ~TFEtatGeneralIndividus() override;

  // The biometric terminals' users: in use, and refreshed before the form
  // shows. The program sets them (the terminals' module).
  static std::function<bool()> MorphoActif;
  static std::function<void()> RafraichirMorpho;
  // The result window of the two badge buttons (tests replace it).
  static std::function<void(const ResultTable&, const QString& caption)> AfficherResultat;

  bool Supprimes = false, AvecLogin = false, AvecRUM = false, ExcedentBourse = false;
  bool AvecHandKey = false, AvecMorpho = false;
  bool DateBetweenEnabled() const { return dateBetweenEnabled_; }
  void SetDateBetweenEnabled(bool on) { dateBetweenEnabled_ = on; }
  QString Mode() const { return mode_; }
  void SetMode(const QString& mode);

  TOngletsIndividus Onglets;
  QWidget *TabSheetTranches, *TabSheetGroupe;
  TZylDatasetCheckListBox *ListBoxTranches, *ListBoxGroupe;
  QGroupBox* GroupBoxPeriode;
  TZylDateBetweenPanel* DateBetweenPanel;
  QWidget* PanelOptions;
  QCheckBox *CheckBoxListeDetaillee, *CheckBoxSautDePage, *CheckBoxDisplayGroupe;
  QWidget* PanelEmpreinte;
  QCheckBox *CheckBoxWithHand, *CheckBoxWithoutHand;
  QWidget* PanelLogin;
  QCheckBox *CheckBoxAvecLogin, *CheckBoxSansLogin;
  QCheckBox* CheckBoxPreleves;
  QPushButton *Buttonbadgetempo, *ButtonTableBadge;
  TZylRadioGroup* RadioGroup;
  QPushButton* Visualiser;
  TZylClientDataSet dataSDS;
  std::function<void(Report&)> MontrerEtat;

  void SetFichesSupprimees();
  void SetLogins();
  void SetRUM();

  void FormShow() override;
  QString GetRequestWhere() const;
  // What the variant and the options make of the statement.
  ListeIndividus::TVariante Variante() const;
  void VisualiserClick() override;
  void CheckBoxWithHandClick();
  void CheckBoxWithoutHandClick();
  void CheckBoxDisplayGroupeClick();
  void ButtonbadgetempoClick() { AfficherBadgeTempo(); }
  void ButtonTableBadgeClick() { AfficherTableBadge(); }
  void AfficherBadgeTempo();
  void AfficherTableBadge();

private:
  bool tranches() const;
  void remplirTris();
  QString conditionEchelon();
  bool dateBetweenEnabled_ = false;
  QString mode_;
};

void EnregistrerFenetresListeIndividus();
