#pragma once
// "Responsables" (and "Responsables bourses"), "Fiches prélevées", the
// refunds and the transfers: report forms on the individuals' pages, their
// statements in reports/finance/listes_finances.h.
#include "foundation/data/zyl_client_dataset.h"
#include "platform/data/client_dataset.h"
#include "reports/finance/listes_finances.h"
#include "reports/framework/modele_etat_form.h"
#include "reports/framework/onglets_individus.h"
#include <functional>
#include <memory>

class QCheckBox;
class QPushButton;
class TCalculSoldes;
class TZylCheckListBox;
class TZylDateBetweenPanel;
class TZylDatasetCheckListBox;
class TZylRadioGroup;

class TFEtatGeneralResponsables : public TFModelEtat {
  Q_OBJECT
  // 1: the scholarship guardians ("Responsables bourses"); set by the menu.
  Q_PROPERTY(int ReportType READ ReportType WRITE SetReportType)
public:
  explicit TFEtatGeneralResponsables(QWidget* parent = nullptr);
  ~TFEtatGeneralResponsables() override;

  int ReportType() const { return reportType_; }
  void SetReportType(int type);

  TOngletsIndividus Onglets;
  TZylDatasetCheckListBox *ListBoxModes, *ListBoxOrganismes, *ListBoxDomiciliations, *ListBoxTranches = nullptr;
  QCheckBox *CheckBoxFiltreFinance, *CheckBoxDonneesFinancieres, *CheckBoxDonneesCiviles, *CheckBoxOnlyPreleve,
      *CheckBoxResponsable_prelev, *CheckBoxDisplayRIB_ifIBAN;
  TZylRadioGroup* RadioGroup;
  QPushButton* Visualiser;
  TZylClientDataSet Source;
  ClientDataSet DataSDS;  // the rows printed (those "Hide" keeps)
  std::function<void(Report&)> MontrerEtat;

  void FormShow() override;
  bool AvecResponsablePrelevement() const;
  ListesFinances::OptionsResponsables Options() const;
  QString GetRequestWhere() const;
  void VisualiserClick() override;

private:
  int reportType_ = 0;
  std::unique_ptr<TCalculSoldes> soldes_;
};

class TFEtatGeneralPrelevements : public TFModelEtat {
  Q_OBJECT
public:
  explicit TFEtatGeneralPrelevements(QWidget* parent = nullptr);
  ~TFEtatGeneralPrelevements() override;

  TOngletsIndividus Onglets;
  TZylDatasetCheckListBox* CheckListBoxServices;
  TZylCheckListBox* CheckListBoxForfait;
  TZylCheckListBox* CheckListBoxTicket;
  QCheckBox* CheckBoxFichesDebitrices;
  TZylRadioGroup* RadioGroup;
  QPushButton* Visualiser;
  TZylClientDataSet Source;
  ClientDataSet DataSDS;  // the rows with "solde" and "service_prelev"
  std::function<void(Report&)> MontrerEtat;

  void FormShow() override;
  // The two type lists are shown while the restaurant is ticked.
  void CheckListBoxServicesClick();
  ListesFinances::TypesPrelevement Types() const;
  QString GetRequestWhere() const;
  void VisualiserClick() override;

private:
  bool responsablePrelev_ = false;
  std::unique_ptr<TCalculSoldes> soldes_;
};

// The refunds (FINANCES type 3) and the transfers (type 4): the individuals'
// pages, the period, the users' logins when they are in use.
class TFEtatFinancesListe : public TFModelEtat {
  Q_OBJECT
public:
  ~TFEtatFinancesListe() override;
  TOngletsIndividus Onglets;
  TZylDateBetweenPanel* DatePanel;
  TZylRadioGroup* RadioGroup;
  QPushButton* Visualiser;
  TZylClientDataSet DataSDS;
  std::function<void(Report&)> MontrerEtat;

  void FormShow() override;
  // The lists', the period's and the logins' conditions, each with " and ".
  QString Conditions() const;
  virtual QString Requete() const = 0;
  void VisualiserClick() override;

protected:
  TFEtatFinancesListe(QWidget* parent, const char* nom, const QString& caption, const QString& modele,
                      const QList<std::pair<QString, QString>>& tris);
  // The lists a form adds after the individuals' pages (the refunds' modes,
  // organisations and domiciliations): filled at showing, their conditions
  // and their criteria texts after the individuals'.
  QList<TZylDatasetCheckListBox*> listesEnPlus_;
  virtual void RemplirListesEnPlus() {}
  QString modele_;
};

class TFEtatFinancesRemboursements : public TFEtatFinancesListe {
  Q_OBJECT
public:
  explicit TFEtatFinancesRemboursements(QWidget* parent = nullptr);
  TZylDatasetCheckListBox* ListBoxModes;           // FINANCES.MODE
  TZylDatasetCheckListBox* ListBoxOrganismes;      // FINANCES.ORGANISME
  TZylDatasetCheckListBox* ListBoxDomiciliations;  // FINANCES.COMPENSATION
  QPushButton* MettreAjourLesRIB;  // hidden
  QString Requete() const override;
  // The bank details without their dots (ListesFinances::RIBupdate on each column).
  void MettreAjourLesRIBClick();

protected:
  void RemplirListesEnPlus() override;
};

class TFEtatFinancesVirements : public TFEtatFinancesListe {
  Q_OBJECT
public:
  explicit TFEtatFinancesVirements(QWidget* parent = nullptr);
  QString Requete() const override;
};

void EnregistrerFenetresListesFinances();
