#pragma once
// "Gestion des comptes": the hand correction of an individual's wallets,
// page by page (restaurant ticket and flat rate, products, cafeteria,
// photocopier), each wallet shown as it stands and as retyped. Opened
// modally behind the accounts' access code, whose login it records.
#include "finance/modif_porte_monnaies.h"
#include <QtWidgets/QDialog>
#include <array>
#include <functional>
#include <memory>

class DataSet;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TCalculSoldes;
class TCDMMonnaie;
class TFramePM;
class TNavFrame;

class TFModifPorteMonnaies : public QDialog {
  Q_OBJECT
  Q_PROPERTY(QString Login READ GetLogin WRITE SetLogin)
public:
  // The modules and the individual list default to the program's.
  explicit TFModifPorteMonnaies(QWidget* parent = nullptr, TCalculSoldes* calcul = nullptr,
                                TCDMMonnaie* monnaie = nullptr, DataSet* individus = nullptr);
  ~TFModifPorteMonnaies() override;

  QString GetLogin() const { return modele_->Login; }
  void SetLogin(const QString& login) { modele_->Login = login; }
  TModifPorteMonnaies& Modele() { return *modele_; }

  TNavFrame* NavFrame1;
  QLineEdit *EditBadge, *EditNomPrenom;
  QCheckBox* CheckBoxTCourant;
  QLabel* LabelPeriode;
  QPushButton* ButtonRefresh;
  QTabWidget* PageControl1;
  TFramePM *FramePMTicket, *FrameNewPMTicket, *FramePMForfait, *FrameNewPMForfait, *FramePMFrais, *FrameNewPMFrais,
      *FramePMCafet, *FrameNewPMCafet, *FramePMPhoto, *FrameNewPMPhoto;

  void FormShow();
  void AfficherIndividu();
  void ChargerPorteMonnaies();
  void SetEdition(bool edition);
  bool Edition() const { return edition_; }
  void NavFrame1ModifierClick();
  void NavFrame1AnnulerClick();
  void NavFrame1ValiderClick();
  void NavFrame1RechercheClick();
  void CheckBoxTCourantClick();
  void ButtonRefreshClick();

  // The quarter and year dialog (the "Exercice" one by default); true on OK.
  static void SetSaisiePeriode(std::function<bool(int& annee, int& trimestre)> saisie);

protected:
  void showEvent(QShowEvent* event) override;

private:
  TFramePM* panneau(PagePM page, bool nouveau) const;
  void afficherPanneaux();
  void saisie(PagePM page, ChampPM champ, const QString& texte);
  void repasQuitte(PagePM page, const QString& texte);
  void verifierRepas();
  void verifierMontants();

  std::unique_ptr<TModifPorteMonnaies> modele_;
  DataSet* individus_;
  std::function<void(DataSet&)> ancienAfterScroll_;
  bool edition_ = false;
  bool montre_ = false;
};

// Registers the window class under "TFModifPorteMonnaies".
void EnregistrerModifPorteMonnaies();
