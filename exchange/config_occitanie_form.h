#pragma once
// The Occitanie youth-card import's settings dialog ("Configuration", with
// its frame TFrameConfig) and the test window of the file fetch ("FTP carte
// jeune Occitanie").
#include "exchange/config_occitanie.h"
#include "foundation/ui/form_modale.h"
#include <QtWidgets/QFrame>
#include <functional>

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class TDBEdit;
class TZylComboBox;
class TZylDBCheckBox;

class TFrameConfig : public QFrame {
  Q_OBJECT
public:
  explicit TFrameConfig(TDMConfig& config, QWidget* parent = nullptr);
  ~TFrameConfig() override;

  // Stores the row and the mode; the FTP group is shown afterwards only in
  // debug mode (INI General/debug).
  void EnregistrerClick();
  int ModeChoisi() const;

  QGroupBox* GroupParametres;
  TDBEdit* EditHeureImport;
  TZylDBCheckBox* CheckCreerIndividus;
  TZylDBCheckBox* CheckMajIndivStatut;
  TZylDBCheckBox* CheckDebug;
  QGroupBox* RadioGroupMode;
  QButtonGroup* BoutonsMode;
  QGroupBox* GroupFTP;
  TDBEdit* EditHost;
  TDBEdit* EditUser;
  TDBEdit* EditPass;
  TZylComboBox* ComboEtablissement;
  QPushButton* ButtonEnregistrer;

private:
  TDMConfig& config_;
};

class TFormConfig : public TFormModale {
  Q_OBJECT
public:
  explicit TFormConfig(TDMConfig& config, QWidget* parent = nullptr);
  TFrameConfig* FrameConfig;
  QPushButton* ButtonFermer;
};

class TCarteJeuneOccitanieFTPForm : public TFormModale {
  Q_OBJECT
public:
  explicit TCarteJeuneOccitanieFTPForm(TDMConfig& config, QWidget* parent = nullptr);

  void GetFilesClick();
  TypeRecuperation TypeChoisi() const;

  // What is done with a file received after the message (by default it is
  // opened with its associated program).
  std::function<void(const QString& chemin)> OuvrirFichierRecu;

  QLineEdit* EditNumEtab;
  QGroupBox* RadioGroupType;
  QButtonGroup* BoutonsType;
  QPushButton* ButtonGetFiles;
  QPushButton* ButtonOuvrirDossier;
  QPlainTextEdit* MemoLog;
  QPushButton* ButtonFermer;

private:
  TDMConfig& config_;
};
