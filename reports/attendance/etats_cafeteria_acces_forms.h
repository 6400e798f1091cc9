#pragma once
// The cafeteria and common-room report forms ("Statistiques", "Liste
// détail", "Bilan détail", the admission fees, the cafeteria prestations'
// tariffs) and the access, presence and meal report forms ("Temps de
// présences", "Accès division", "Retards", "Consommations restauration",
// "Prestation <PRESENCE>", "Passages autorisés"). Their statements, rows and
// texts are the rules of etats_cafeteria.h and etats_acces.h; the menu sets
// `Service` or `Mode` before showing them.
#include "foundation/data/zyl_client_dataset.h"
#include "platform/data/client_dataset.h"
#include "reports/attendance/etats_acces.h"
#include "reports/attendance/etats_cafeteria.h"
#include "reports/attendance/etats_passages_forms.h"
#include "reports/framework/model_base_etat_form.h"
#include <QtCore/QMap>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TCDMMonnaie;
class TSelectIndivFrame;
class TZylDateBetweenPanel;
class TZylDatasetCheckListBox;
class TZylRadioGroup;
class TZylTimeBetweenPanel;
class TZyldateEdit;
class DatasetListBox;
class TSelectMultipleIndividuFrame;

// ============================================================ cafeteria

// "Statistiques cafétéria": per individual the receipts, the consumption,
// the days, the before-tax consumption and the balance at the period's end.
class TFEtatPassagesCafeteriaStatistiques : public TFEtatPassagesListes {
  Q_OBJECT
  Q_PROPERTY(int Service READ GetService WRITE SetService)
public:
  explicit TFEtatPassagesCafeteriaStatistiques(QWidget* parent = nullptr);
  ~TFEtatPassagesCafeteriaStatistiques() override;
  int GetService() const { return service_; }
  void SetService(int service);
  TZylDateBetweenPanel* DatePanel;
  TZylClientDataSet DataSDS;
  bool ModeTVA = false;
  QList<EtatsCafeteria::TotalTVA> TotauxTVA;
  // The wallet's current balance (tests replace it).
  std::function<Money(int individu, int service)> SoldeCourant;
  // The day of the run (tests replace it).
  std::function<QDate()> Aujourdhui = [] { return QDate::currentDate(); };
  void FormShow() override;
  // The individuals read and their figures computed once each.
  void Charger();
  void VisualiserClick() override;

private:
  EtatsCafeteria::FiguresIndividu figures(int individu);
  int service_ = 5;
  QMap<int, EtatsCafeteria::FiguresIndividu> figures_;
  TZylClientDataSet calcul_;
  std::unique_ptr<TCDMMonnaie> monnaie_;
};

// "Liste détail": the articles bought, per till.
class TFEtatPassagesCafeteriaListeDetail_Lecteur : public TFEtatPassagesListes {
  Q_OBJECT
  Q_PROPERTY(int Service READ GetService WRITE SetService)
public:
  explicit TFEtatPassagesCafeteriaListeDetail_Lecteur(QWidget* parent = nullptr);
  ~TFEtatPassagesCafeteriaListeDetail_Lecteur() override;
  int GetService() const { return service_; }
  virtual void SetService(int service);
  TZylDatasetCheckListBox* ListBox5;  // the tills
  QComboBox* ComboRepas;
  TZylDateBetweenPanel* DatePanel;
  TZylTimeBetweenPanel* TimePanel;
  TSelectIndivFrame* SelectIndiv;
  QCheckBox* CheckDetail;  // "Consommations détaillées"
  TZylClientDataSet datasds;
  bool ModeTVA = false;
  void FormShow() override;
  EtatsCafeteria::ChoixDetail Choix() const;
  void VisualiserClick() override;

protected:
  // "Sélections\r\n" and the criteria texts.
  QString Selections(bool lecteurs, bool detail) const;
  int service_ = 5;
};

// "Bilan détail": the articles summed per division, regime, meal and till.
class TFEtatPassagesCafeteriaBilanDetail_Lecteur : public TFEtatPassagesCafeteriaListeDetail_Lecteur {
  Q_OBJECT
public:
  explicit TFEtatPassagesCafeteriaBilanDetail_Lecteur(QWidget* parent = nullptr);
  void VisualiserClick() override;
};

// The admission fees ("Forfait d'admission", Mode forfaitAdmission).
class TFEtatPassagesCafeteriaListeDetail : public TFEtatPassagesCafeteriaListeDetail_Lecteur {
  Q_OBJECT
  Q_PROPERTY(QString Mode READ GetMode WRITE SetMode)
public:
  explicit TFEtatPassagesCafeteriaListeDetail(QWidget* parent = nullptr);
  QString GetMode() const { return mode_; }
  void SetMode(const QString& mode);
  void SetService(int service) override;
  void VisualiserClick() override;

private:
  QString mode_ = QStringLiteral("forfaitAdmission");
};

// "Prestations cafétéria": the tariffs of the cafeteria prestations.
class TFEtatPrestationCafeteria : public TModelBaseEtatForm {
  Q_OBJECT
public:
  explicit TFEtatPrestationCafeteria(QWidget* parent = nullptr);
  // Tests look at the report instead of the preview.
  std::function<void(Report&)> MontrerEtat;

protected:
  void Executer(Report& etat) override;
};

// ============================================================ access, presence and meals

// "Temps de présences".
class TFEtatPassageAccesTemps : public TFEtatPassagesListes {
  Q_OBJECT
public:
  explicit TFEtatPassageAccesTemps(QWidget* parent = nullptr);
  TZylRadioGroup* PrestationRadiogroup;
  QLabel* LabelNote;
  TSelectIndivFrame* SelectIndivFrame;
  TZylDateBetweenPanel* DatePanel;
  TZylTimeBetweenPanel* TimePanel;
  QCheckBox* CheckDetail;  // "Données détaillées"
  // The individual chosen on the page "Individu" (tests set it).
  std::function<int()> IndividuChoisi;
  EtatsAcces::ChoixTemps Choix() const;
  // Leaving the page "Individu" while an individual is chosen is refused.
  bool PageControl1Changing(int nouvelle);
  void VisualiserClick() override;

private:
  int pageIndividu_ = -1;
  int pageCourante_ = 0;
};

// "Accès division".
class TFEtatPassageRestaurationAccesDivision : public TModelBaseEtatForm {
  Q_OBJECT
public:
  explicit TFEtatPassageRestaurationAccesDivision(QWidget* parent = nullptr);
  QComboBox* ComboRepas;
  TZyldateEdit* DateEdit;
  QCheckBox* CheckSansAcces;  // "Afficher divisions sans accès"
  ClientDataSet CDS;
  void GetWhere(QString& where) override;
  // The lines of the chosen day (raises "Hors horaire prestation").
  void Charger();
  // Without a restaurant prestation for the meal that day, says so and
  // prints nothing.
  void Visualiser() override;
};

// "Retards" (Mode retards: RETARD_TICKET).
class TFEtatGeneralRetard : public TFEtatPassagesListes {
  Q_OBJECT
  Q_PROPERTY(QString Mode READ GetMode WRITE SetMode)
public:
  explicit TFEtatGeneralRetard(QWidget* parent = nullptr);
  ~TFEtatGeneralRetard() override;
  QString GetMode() const { return mode_; }
  void SetMode(const QString& mode) { mode_ = mode; }
  TZylDateBetweenPanel* EditPeriode;
  TZylRadioGroup* RadioGroupCumul;
  QLineEdit* EditNRetard;
  TSelectMultipleIndividuFrame* SelectMultipleIndividuFrame1;
  std::unique_ptr<DatasetListBox> Individus;
  void RadioGroupCumulClick();
  EtatsAcces::ChoixRetards Choix() const;
  void VisualiserClick() override;

private:
  QString mode_ = QStringLiteral("retards");
};

// "Consommations restauration".
class TFEtatPassageRestaurationConsomme : public TFEtatPassagesListes {
  Q_OBJECT
  Q_PROPERTY(int Service READ GetService WRITE SetService)
public:
  explicit TFEtatPassageRestaurationConsomme(QWidget* parent = nullptr);
  int GetService() const { return service_; }
  void SetService(int service) { service_ = service; }
  TZylDatasetCheckListBox* ListBoxLecteurs;
  QComboBox* ComboRepas;
  TZylDateBetweenPanel* DatePanel;
  TSelectIndivFrame* SelectIndiv;
  QCheckBox* CheckDetail;  // "Données détaillées"
  int GetIndividuSelectionne() override;
  void FormShow() override;
  EtatsAcces::ChoixConsomme Choix();
  void VisualiserClick() override;

private:
  int service_ = 1;
};

// "Prestation <PRESENCE>".
class TEtatPrestationPresenceForm : public TFEtatPassagesListes {
  Q_OBJECT
public:
  explicit TEtatPrestationPresenceForm(QWidget* parent = nullptr);
  TZylRadioGroup* RadioPresence;  // "Elèves présents", "Elèves non présents"
  QCheckBox* CheckTous;           // "Afficher tous les passages pour un jour"
  TZylDateBetweenPanel* DatePanel;
  TZylTimeBetweenPanel* TimePanel;
  TSelectIndivFrame* SelectIndiv;
  ClientDataSet dataSDS;
  // The rows of the period.
  void Charger();
  void VisualiserClick() override;
};

// "Passages autorisés" (service 1) and "Accès autorisés" (service 3).
class TFEtatPassagesRestaurationPassagesAutorises : public TFEtatPassagesListes {
  Q_OBJECT
  Q_PROPERTY(int Service READ GetService WRITE SetService)
public:
  explicit TFEtatPassagesRestaurationPassagesAutorises(QWidget* parent = nullptr);
  int GetService() const { return service_; }
  void SetService(int service) { service_ = service; }
  QLabel* LabelChoix;
  QComboBox* ComboRepas;
  QComboBox* ComboPrestation;
  // The NOTA message (tests replace it).
  std::function<void(const QString&)> Informer;
  void FormShow() override;
  EtatsAcces::ChoixAutorises Choix() const;
  void VisualiserClick() override;

private:
  int service_ = 1;
};

// The templates, relative to the templates folder.
namespace ModelesCafeteriaAcces {
inline const QString Statistiques = QStringLiteral("Passages\\Cafeteria\\Statistiques");
inline const QString StatistiquesTVA = QStringLiteral("Passages\\Cafeteria\\StatistiquesTVA");
inline const QString ListeDetail = QStringLiteral("Passages\\Cafeteria\\ListeDetail");
inline const QString ListeDetailTVA = QStringLiteral("Passages\\Cafeteria\\ListeDetailTVA");
inline const QString BilanDetail = QStringLiteral("Passages\\Cafeteria\\BilanDetail");
inline const QString PrestationCafet = QStringLiteral("Informations\\PrestationCafet");
inline const QString TempsPresences = QStringLiteral("Passages\\TempsPresences2");
inline const QString AccesDivision = QStringLiteral("Passages\\Restauration\\accesDivision");
inline const QString Consomme = QStringLiteral("Passages\\Restauration\\consomme");
inline const QString PrestationPresence = QStringLiteral("Passages\\PrestationPresence\\PrestationPresence");
inline const QString PassagesAutorises = QStringLiteral("Passages\\Restauration\\PassagesAutorises");
}  // namespace ModelesCafeteriaAcces

// Puts these report forms in the window-class registry.
void EnregistrerFenetresEtatsCafeteriaAcces();
