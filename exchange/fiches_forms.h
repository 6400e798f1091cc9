#pragma once
// The records window (TFormExportationFiche) in its seven modes — record
// export, SIECLE export, records import, guardians' mails, logins and
// passwords, vehicle registrations and aids imports — and the guardians'
// portal accounts window (TVRKWEBResponsableForm). The rules are those of
// exchange/fiches.h and exchange/responsables_web.h.
#include "exchange/fiches.h"
#include "exchange/responsables_web.h"
#include "foundation/ui/form_modale.h"
#include "foundation/ui/modele_form_modal.h"
#include <QtCore/QStringList>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QToolButton;
class QMenu;
class TFrameSelectIndivListBoxEtabDivisionRegime;
class TSendMail;

class TFormExportationFiche : public TFormModale {
  Q_OBJECT
  Q_PROPERTY(QString Mode READ Mode WRITE SetMode)
  Q_PROPERTY(QString Fichier READ Fichier WRITE SetFichier)
public:
  explicit TFormExportationFiche(QWidget* parent = nullptr);
  ~TFormExportationFiche() override;

  // "export", "siecle", "import", "mailResponsables", "loginPass",
  // "immatriculations", "aidesIndividus".
  QString Mode() const { return mode_; }
  void SetMode(const QString& mode);
  QString Fichier() const;
  void SetFichier(const QString& fichier);

  QTabWidget* Pages;
  QWidget* PageExport;
  QWidget* PageImport;
  // Export page.
  QLineEdit* EditFichierExport;
  QGroupBox* GroupChamps;
  QListWidget* ListeDisponibles;
  QListWidget* ListeChoisis;
  QPushButton *Button3, *Button4, *Button5;
  QLabel* LabelExemple;
  QLabel* LabelSiecle;
  TFrameSelectIndivListBoxEtabDivisionRegime* FrameSelection;
  QCheckBox* CheckBadgeLu;
  QPushButton* ButtonExport;
  // Import page.
  QLineEdit* EditFichierImport;
  QLabel* LabelFormat;
  QGroupBox* GroupRubriques;
  QCheckBox *CheckRegime, *CheckDivision, *CheckBadge, *CheckGroupe, *CheckStatut, *CheckSameEtab;
  QLabel* LabelNota;
  QCheckBox* CheckModifierMails;
  QCheckBox* CheckModifierLogins;
  QCheckBox* CheckLoginSeules;
  QLabel* LabelLogin;
  QLabel* LabelAides;
  QComboBox* ComboAides;
  QPlainTextEdit* MemoLog;
  QPushButton* ButtonImport;
  QPushButton* ButtonResultat;
  QPushButton* ButtonResultatImport;

  void ButtonExportClick();
  void Button3Click();
  void Button4Click();
  void Button5Click();
  void ButtonImportClick();
  void AfficherResultat();
  void done(int result) override;

  // The question asked at the end of an export (yes: open); the tests answer it.
  static std::function<bool(const QString& question, bool ouiPreselectionne)> Question;
  // Opens a file or folder with the shell.
  static std::function<void(const QString& chemin)> Ouvrir;
  // Shows the log in the result window.
  static std::function<void(const QStringList& log)> MontrerResultat;

private:
  QStringList choisis() const;
  QString mode_;
  std::unique_ptr<Fiches::TImportDonneesIndividus> donnees_;
  QStringList dernierLog_;  // the last run's log, what "Afficher résultat" shows
};

class TVRKWEBResponsableForm : public TModeleFormModal {
  Q_OBJECT
public:
  explicit TVRKWEBResponsableForm(QWidget* parent = nullptr);
  ~TVRKWEBResponsableForm() override;

  QLineEdit* EditSearch;
  QTableWidget* GridResp;
  QTableWidget* GridEleves;
  QPushButton* ButtonAddResp;
  QPushButton* ButtondeleteResponsable;
  QPushButton* ButtonGeneratePassword;
  QPushButton* ButtonMail;
  QPushButton* ButtonAddEleve;
  QPushButton* ButtonDeleteEleve;
  QToolButton* ButtonInsertAllresponsableWEB;
  QMenu* MenuInsertAll;
  QPushButton* ButtonFermer;

  void CDSRespAfterScroll();
  void EditSearchChange(const QString& texte);
  void ButtonAddRespClick();
  void ButtondeleteResponsableClick();
  void ButtonGeneratePasswordClick();
  void ButtonMailClick();
  void ButtonAddEleveClick();
  void ButtonDeleteEleveClick();
  void ButtonInsertAllresponsableWEBClick();
  // FormCloseQuery: the typed changes saved; an error shown, the window closes all the same.
  void done(int result) override;

  // The account of the current row (nullopt: none).
  std::optional<TResponsablesWeb::Compte> CompteCourant() const;
  void Recharger(int idCourant = 0);
  void Enregistrer();
  TResponsablesWeb& Service() { return web_; }
  // The mail module the login mails go through (made on first use).
  std::function<TSendMail&()> Mail;

private:
  void remplirLigne(int ligne, const TResponsablesWeb::Compte& c);
  TResponsablesWeb web_;
  std::unique_ptr<TSendMail> mail_;
  bool triDescendant_ = true;
  bool chargement_ = false;
  // The last Enregistrer refused a login another account holds.
  bool loginRefuse_ = false;
};

// Registers the two windows (called by EnregistrerFenetresEchanges).
void EnregistrerFenetresFiches();
