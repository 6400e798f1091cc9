#pragma once
// The "Informations" report forms (one check list of a reference table, a
// sort, a template: reports/informations/etats_informations.h describes
// each), the generic list of individuals TFormModelEtatIndividus, and the
// "Ticket boisson" and "Suspensions" lists.
#include "foundation/data/zyl_client_dataset.h"
#include "reports/framework/modele_etat_form.h"
#include "reports/framework/onglets_individus.h"
#include "reports/informations/etats_informations.h"
#include <functional>

class QCheckBox;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class TFrameSelectIndivListBoxEtabDivisionRegime;
class TZylCheckListBox;
class TZylCheckListBoxTreeView;
class TZylDateBetweenPanel;
class TZylDatasetCheckListBox;
class TZylRadioGroup;

// ------------------------------------------------ the information reports

class TFEtatInformations : public TFModelEtat {
  Q_OBJECT
public:
  TFEtatInformations(const TEtatInformation& etat, QWidget* parent);
  ~TFEtatInformations() override;

  const TEtatInformation& Etat() const { return etat_; }
  QTabWidget* PageControl = nullptr;
  TZylCheckListBoxTreeView* ListBox1 = nullptr;
  QTreeWidget* ListeFinale = nullptr;
  TZylRadioGroup* RadioGroup = nullptr;  // none for a report without sorts
  QPushButton* Visualiser = nullptr;
  TZylClientDataSet dataSDS;
  // Tests look at the report instead of the preview.
  std::function<void(Report&)> MontrerEtat;

  void FormShow() override;
  // The list's condition behind the report's joiner; empty when the list
  // filters nothing.
  virtual QString GetRequestWhere() const;
  // The statement run by "Visualiser".
  virtual QString Requete() const;
  void VisualiserClick() override;
  // "Tout sélectionner" (true) and "Ne rien sélectionner".
  void CheckListSelectAll(bool coche);

protected:
  // A page of the page control with its list and its two buttons.
  QWidget* PageListe(TZylCheckListBoxTreeView* liste, const QString& titre);
  // The texts of "Selections" after "Sélections\r\n".
  virtual QString Criteres() const;
  virtual void RemplirListes();
  void Montrer(Report& etat);

private:
  const TEtatInformation& etat_;
};

class TFEtatInformationsDivision : public TFEtatInformations {
  Q_OBJECT
public:
  explicit TFEtatInformationsDivision(QWidget* parent = nullptr);
  TZylCheckListBoxTreeView* ListBox2 = nullptr;  // the divisions (ListBox1: the establishments)
  QString GetRequestWhere() const override;
  QString Requete() const override;

protected:
  QString Criteres() const override;
  void RemplirListes() override;
};

class TFEtatInformationsAides : public TFEtatInformations {
  Q_OBJECT
public:
  explicit TFEtatInformationsAides(QWidget* parent = nullptr);
};
class TFEtatInformationsAutresBourses : public TFEtatInformations {
  Q_OBJECT
public:
  explicit TFEtatInformationsAutresBourses(QWidget* parent = nullptr);
};
class TFEtatInformationsFrais : public TFEtatInformations {
  Q_OBJECT
public:
  explicit TFEtatInformationsFrais(QWidget* parent = nullptr);
};
class TFEtatInformationsComptes : public TFEtatInformations {
  Q_OBJECT
public:
  explicit TFEtatInformationsComptes(QWidget* parent = nullptr);
};
class TFEtatInformationsReglementsOrganismes : public TFEtatInformations {
  Q_OBJECT
public:
  explicit TFEtatInformationsReglementsOrganismes(QWidget* parent = nullptr);
};
class TFEtatInformationsReglementsDomiciliations : public TFEtatInformations {
  Q_OBJECT
public:
  explicit TFEtatInformationsReglementsDomiciliations(QWidget* parent = nullptr);
};
class TFEtatInformationsReglementsModes : public TFEtatInformations {
  Q_OBJECT
public:
  explicit TFEtatInformationsReglementsModes(QWidget* parent = nullptr);
};
class TFEtatInformationsEtablissements : public TFEtatInformations {
  Q_OBJECT
public:
  explicit TFEtatInformationsEtablissements(QWidget* parent = nullptr);
};
class TFEtatInformationsPrestations : public TFEtatInformations {
  Q_OBJECT
public:
  explicit TFEtatInformationsPrestations(QWidget* parent = nullptr);
};
class TFEtatInformationsRegimes : public TFEtatInformations {
  Q_OBJECT
public:
  explicit TFEtatInformationsRegimes(QWidget* parent = nullptr);
};

// ------------------------------------------------ the generic list of individuals

class TFormModelEtatIndividus : public TFModelEtat {
  Q_OBJECT
public:
  TFormModelEtatIndividus(QWidget* owner, const QString& condition, const QString& modele, const QString& sql,
                          const QString& caption);
  ~TFormModelEtatIndividus() override;

  // The form made, shown modally and freed.
  static void AfficherEtat(const QString& caption, const QString& sql, const QString& condition, const QString& modele);
  // The same on GetSQLIndividus(extraFields).
  static void AfficherEtatChamps(const QString& caption, const QString& extraFields, const QString& condition,
                                 const QString& modele);
  static QString GetSQLIndividus(const QString& extraFields) { return EtatsInformations::GetSQLIndividus(extraFields); }
  // Tests see the form before it is shown modally.
  static std::function<void(TFormModelEtatIndividus&)> AvantAffichage;

  TFrameSelectIndivListBoxEtabDivisionRegime* FrameSelectIndiv = nullptr;
  TZylRadioGroup* RadioGroup = nullptr;
  QPushButton* Visualiser = nullptr;
  TZylClientDataSet dataSDS;
  std::function<void(Report&)> MontrerEtat;

  QString GetWhere() const;
  void VisualiserClick() override;
  // The template's file; empty when there is none (the rows then go to the
  // "Résultat" window).
  QString FichierModele() const;

protected:
  bool event(QEvent* e) override;

private:
  QString condition_, modele_, sql_;
};

// ------------------------------------------------ "Ticket boisson"

class TFEtatPassageBoisson : public TFModelEtat {
  Q_OBJECT
public:
  explicit TFEtatPassageBoisson(QWidget* parent = nullptr);
  ~TFEtatPassageBoisson() override;

  TFrameSelectIndivListBoxEtabDivisionRegime* frameSelect = nullptr;
  TZylDateBetweenPanel* dateEdit = nullptr;
  QCheckBox* CheckBoxCumul = nullptr;
  TZylRadioGroup* RadioGroup = nullptr;
  QPushButton* Visualiser = nullptr;
  TZylClientDataSet dataSDS;
  std::function<void(Report&)> MontrerEtat;

  void CheckBoxCumulClick();
  QString Requete() const;
  void VisualiserClick() override;
};

// ------------------------------------------------ "Suspensions"

class TFEtatGeneralSuspensions : public TFModelEtat {
  Q_OBJECT
public:
  explicit TFEtatGeneralSuspensions(QWidget* parent = nullptr);
  ~TFEtatGeneralSuspensions() override;

  TOngletsIndividus Onglets;
  TZylDatasetCheckListBox* ListBox5 = nullptr;
  TZylDateBetweenPanel* DatePanel = nullptr;
  TZylRadioGroup* RadioGroup = nullptr;
  QPushButton* Visualiser = nullptr;
  TZylClientDataSet dataSDS;
  std::function<void(Report&)> MontrerEtat;

  void FormShow() override;
  QString GetRequestWhere() const;
  void VisualiserClick() override;
};

// The forms above in the window-class registry.
void EnregistrerFenetresInformations();
