#pragma once
// "Enregistrement cartes": binds the physical text of proximity cards, read
// on a serial reader or typed by a keyboard reader, to badge numbers; the
// CSV import of pairs; the reader's settings; the BADGE2 mode (rules:
// TCartesBadges, TLectureCarte).
#include "foundation/ui/form_modale.h"
#include "terminals/badges/enregistrement_cartes.h"
#include "terminals/badges/lecteur_serie_cartes.h"
#include <functional>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QWidget;

class TEnregistrementBadge_NumFormOld : public TFormModale {
  Q_OBJECT
public:
  explicit TEnregistrementBadge_NumFormOld(QWidget* parent = nullptr,
                                           TLecteurSerieCartes::OuvreurPort ouvrirPort = {});
  ~TEnregistrementBadge_NumFormOld() override;

  // Binds a card to the individual's badge (the individual's file): the
  // badge number saved when the dialog closes with OK, else 0.
  static int EnregistrerCarteIndividu(int individu, int badge);
  // The same on a dialog already made (a test's).
  void PreparerIndividu(int individu, int badge);

  // The serial reader's chunk.
  void Recevoir(const QString& morceau);
  // The card text looked up: the combo and EditNewbadge show its badge.
  void RechercherCarte(const QString& carte);
  void EnregistrerClick();
  void SupprimerClick();
  void ImporterFichier(const QString& fichier);
  void ConnecterLecteur();
  void ViderEdits();
  TCartesBadges& Cartes() { return cartes_; }
  bool ModeIndividu() const { return modeIndividu_; }
  int BadgeEnregistre() const { return badgeEnregistre_; }

  // The dialogs the dialog asks (replaced by tests).
  std::function<bool()> DemanderMotPasseMemorise;
  std::function<bool()> VerifierZylPassword;
  std::function<void(const QString& titre, const QString& libelle, const QString& valeur)> AfficherValeur;
  std::function<QString()> ChoisirFichier;

  QTabWidget* PageControl = nullptr;
  QWidget* TabLire = nullptr;
  QWidget* TabImport = nullptr;
  QWidget* TabConfig = nullptr;
  QWidget* TabBadge2 = nullptr;
  QLineEdit* EditCarteNum = nullptr;
  QLineEdit* EditBadgeRecorded = nullptr;
  QLineEdit* EditBadgeLuShort = nullptr;
  QLineEdit* EditNewbadge = nullptr;
  QLineEdit* EditCurrentCarte = nullptr;
  QComboBox* RxDBLookupCombo1 = nullptr;
  QPushButton* ButtonEnregistrer = nullptr;
  QPushButton* ButtonSupprimer = nullptr;
  QPushButton* ButtonChercherCarte = nullptr;
  QPushButton* ButtonChercherCourante = nullptr;
  QPushButton* ButtonFiche = nullptr;
  QPushButton* ButtonLireBadge = nullptr;
  QPushButton* ButtonLireBadge2 = nullptr;
  QPushButton* ButtonLireBadge3 = nullptr;
  QLabel* LabelEtat = nullptr;
  QLineEdit* EditSeparateur = nullptr;
  QCheckBox* CheckBoxFirstIsBadgePhysique = nullptr;
  QPushButton* ButtonImporter = nullptr;
  QPlainTextEdit* MemoLog = nullptr;
  QSpinBox* editPortCom = nullptr;
  QSpinBox* EditBadgeLength = nullptr;
  QSpinBox* SpinEditBaud = nullptr;
  QCheckBox* CheckBoxDisplaybadgeShort = nullptr;
  QGroupBox* RadioGroupUSB = nullptr;
  QButtonGroup* BoutonsUSB = nullptr;
  QCheckBox* CheckBoxConnectAuto = nullptr;
  QPushButton* ButtonConnecter = nullptr;
  QPushButton* ButtonAideLecteurs = nullptr;
  QPlainTextEdit* MemoAide = nullptr;
  QCheckBox* CheckBoxBadge2 = nullptr;
  QPushButton* ButtonBadge2 = nullptr;
  QPushButton* ButtonMettreEnService = nullptr;
  QPushButton* ButtonAideBadge2 = nullptr;
  QPlainTextEdit* MemoBadge2 = nullptr;
  QPushButton* ButtonFermer = nullptr;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

private:
  // The constructor's steps: the four pages, the buttons' row, then the wiring.
  QWidget* ongletLire();
  QWidget* ongletImport();
  QWidget* ongletConfig();
  QWidget* ongletBadge2();
  void construireBoutons();
  void brancher();
  void lireReglages();
  void ecrireReglages();
  void remplirCombo();
  void selectionnerBadge(int badge);
  void comboChoisi(int index);
  void toucheCarte(QKeyEvent* touche);
  void valeurF3F4(QLineEdit* edit, bool hexa);
  void pageChangee(int index);
  void basculerBadge2();
  void mettreEnService();
  void allerFiche();
  void majModeBadge2();

  // The card read's rows: the short badge's label shows with its field.
  QFormLayout* carteLue_ = nullptr;
  TCartesBadges cartes_;
  TLectureCarte lecture_;
  TLecteurSerieCartes lecteur_;
  bool modeIndividu_ = false;
  int badgeEnregistre_ = 0;
  int page_ = 0;
  bool changementPage_ = false;
  bool remplissage_ = false;
};
