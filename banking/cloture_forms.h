#pragma once
// The closing dialogs: "Clôture" (TFClotureT, the quarter) and "Clôture
// annuelle" (TFClotureAnnu, the school year). Each owns its engine on the
// program's connection with the shared balances engine; the questions, the
// backups and what follows the run are DeroulementCloture's
// (deroulement_cloture.h); the run starts from a 100 ms timer so that the
// window is drawn first.
//
//   TFClotureT f;  f.exec();   // the application ends after a closing
//   TFClotureAnnu a;  if (a.exec() == QDialog::Accepted) …   // the year is closed
#include "banking/deroulement_cloture.h"
#include "foundation/ui/form_modale.h"
#include <functional>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimer;
class QWidget;
class TCloture;
class TClotureAnnuelle;
class TClotureTrimestrielle;
class TZyldateEdit;

// What both dialogs share: the engine, the flow, the labels, the gauge and
// the buttons, and the workstation's side of the flow.
class TFClotureDialogue : public TFormModale, public IMoteurCloture, public ICoteCloture {
  Q_OBJECT
public:
  ~TFClotureDialogue() override;

  QPushButton* Valider = nullptr;
  QPushButton* Annuler = nullptr;
  QProgressBar* Gauge1 = nullptr;
  QLabel* LabelMsg = nullptr;
  QTimer* TimerExecute = nullptr;

  TCloture& Moteur() const { return *moteur_; }
  DeroulementCloture& Deroulement() { return *deroulement_; }
  // The engine's progress: a fraction other than 0 shows the gauge at its
  // hundredths, a text goes to LabelMsg.
  void AfficherProgression(double fraction, const QString& texte);
  void ValiderClick();
  void TimerExecuteTimer();

  // How the application ends (tests record it).
  std::function<void()> Quitter;

  // --- IMoteurCloture
  bool BoursesToutesTraitees() override;
  void MontrerBoursesNonPayees() override;
  void Sauvegarder(bool annuelle) override;
  void Execute() override;
  QStringList Infos() const override;
  void EnregistrerInfos() override;
  // --- ICoteCloture
  bool ServeurLocal() override;
  bool CopierBase(const QString& destination) override;
  QString DossierCloture() override;
  QStringList AutresConnexions() override;
  bool SousDebogueur() override;
  bool QuotientFamilialMois() override;
  int Annee() override { return annee_; }
  int Trimestre() override { return trimestre_; }
  bool DoitRelancer() override;
  void Relancer() override;
  void ResetActionRelance() override;
  void QuitterApplication() override;
  void Message(const QString& texte) override;
  void Sablier(bool actif) override;
  void Boutons(bool annuler, bool valider) override;
  void Armer() override;
  void AfficherInfos(const QStringList& lignes) override;
  void Terminer(bool accepte) override;

protected:
  TFClotureDialogue(DeroulementCloture::Genre genre, QWidget* parent);
  // The engine is made by the dialog, with the dialog as owner.
  void installerMoteur(std::unique_ptr<TCloture> moteur);
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  virtual void avantArmer() {}
  virtual void rafraichir() = 0;
  int aide_ = 0;
  int annee_ = 0, trimestre_ = 0;

private:
  DeroulementCloture::Genre genre_;
  std::unique_ptr<TCloture> moteur_;
  std::unique_ptr<DeroulementCloture> deroulement_;
  bool sablier_ = false;
  bool affiche_ = false;
};

class TFClotureT : public TFClotureDialogue {
  Q_OBJECT
public:
  explicit TFClotureT(QWidget* parent = nullptr);
  ~TFClotureT() override;

  QGroupBox* GroupBox1;
  QLabel* SkinLabel1;

  static const QString TexteAvertissement;

protected:
  void rafraichir() override;
};

class TFClotureAnnu : public TFClotureDialogue {
  Q_OBJECT
public:
  explicit TFClotureAnnu(QWidget* parent = nullptr);
  ~TFClotureAnnu() override;

  QWidget* Panel1;
  QCheckBox* CBDateDeletePassages;
  TZyldateEdit* EditDateDeletePassages;
  QCheckBox* CBDateDeleteMouvements;
  TZyldateEdit* EditDateDeleteMouvements;
  QCheckBox* CBDivisionTempo;
  QCheckBox* CheckBoxTempoEleves;
  QCheckBox* CheckBoxTempoCommensaux;
  QCheckBox* CBDeleteRegimeEleve;
  QCheckBox* CBDeleteSuplAcces;
  QCheckBox* CBDeleteLimitAcces;
  QCheckBox* CBKeepSoldeAntEleveForfait;
  QCheckBox* CBResetBourses;
  QGroupBox* RGDeleteEleves;
  QRadioButton* RGDeleteElevesItems[3];
  QCheckBox* CBdeleteCommensaux;
  QCheckBox* CheckBoxCopierCalendrier;
  QCheckBox* CheckBoxProduitSolder;
  TZyldateEdit* EditDateProduitSolder;

  int RGDeleteElevesIndex() const;
  void CBDivisionTempoClick();
  // Each control to its engine option.
  void TransmettreOptions(TClotureAnnuelle& moteur);
  TClotureAnnuelle& MoteurAnnuel() const;

protected:
  void avantArmer() override;
  void rafraichir() override;
};

// Registers both dialogs under their class names.
void EnregistrerFenetresCloture();
