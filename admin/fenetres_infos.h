#pragma once
// Small windows of the main menu: the family's running programs and their
// stop (TStopVRKv2Form, registered as "TFStopProgrammes"), the log viewer
// "Log" (TFLogger, not modal), the program grid "Infos programmes"
// (TInfosProgForm) and the about box "A propos" (TAboutBox).
#include "admin/infos_programmes.h"
#include "admin/programmes_famille.h"
#include "foundation/ui/form_modale.h"
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QWidget;
#include "foundation/data/logger.h"

// TFStopProgrammes, TFLogger, TAboutBox in the window-class registry.
void EnregistrerFenetresInfosProgrammes();

// ------------------------------------------------------------ programs
class TStopVRKv2Form : public TFormModale {
  Q_OBJECT
public:
  explicit TStopVRKv2Form(QWidget* parent = nullptr);
  ~TStopVRKv2Form() override;

  QLabel* LabelMsg;
  QListWidget* ListBoxProcesses;
  QWidget* PanelButtons;
  QPushButton* ButtonStopSelected;
  QPushButton* Buttoncancel;
  TVRKProcessNames Exclu = prog_client;

  // Fills the list (every entry ticked); false when it is empty.
  bool Remplir(bool cocher = true);
  void ArreterClick();
  // Nothing shown (0 returned) when no program of the family runs.
  int exec() override;

  // Shows the form when programs other than `exclu` run; says whether they did.
  static bool ShowProgrammesEnCours(TVRKProcessNames exclu, const QString& message);
  // The wait before the list is read again (2 s); tests shorten it.
  static std::function<void(int ms)>& Attente();
};

// The default of the windows' waits: `ms` milliseconds with the screen
// painted meanwhile, clicks and keys held until the end.
void AttendreSansSaisie(int ms);

// ------------------------------------------------------------ log viewer
class TFLogger : public QWidget {
  Q_OBJECT
public:
  explicit TFLogger(QWidget* parent = nullptr);
  ~TFLogger() override;

  QPlainTextEdit* Memo;
  QLineEdit* EditFichier;
  QPushButton* ButtonAjouter;
  QPushButton* ButtonEcraser;
  QPushButton* ButtonFermer;

  void Attacher(TLogger* logger);
  TLogger* Logger() const { return logger_.data(); }
  // "Objet log non créé !" without a logger; else the window, owned by
  // `owner`, attached and shown (not modal). Returns it.
  static TFLogger* AfficherLog(QWidget* owner, TLogger* logger);

private:
  QPointer<TLogger> logger_;
};

// ------------------------------------------------------------ program grid
class TInfosProgForm : public TFormModale {
  Q_OBJECT
public:
  explicit TInfosProgForm(QWidget* parent = nullptr);
  ~TInfosProgForm() override;

  QTableWidget* Grid;
  QPushButton* ButtonFermer;
  TInfosProgrammes& Infos() { return infos_; }
  // A click in a cell: "non Controlé" switches.
  void CelluleCliquee(int ligne, int colonne);
  void TitreClique(int colonne);
  void done(int r) override;

  static constexpr int ColonneControle = 4;

private:
  void remplir();
  TInfosProgrammes infos_;
};

// ------------------------------------------------------------ about box
class TAboutBox : public TFormModale {
  Q_OBJECT
public:
  explicit TAboutBox(QWidget* parent = nullptr);
  ~TAboutBox() override;

  QLabel* ProductName;
  QLabel* Version;
  QLabel* LabelBase;
  QLineEdit* EditVersionBase;
  QLineEdit* EditDateBase;
  QList<QLabel*> Liens;
  QPushButton* ButtonTelemaintenance;
  QPushButton* ButtonInfos;
  QPushButton* OKButton;

  // The links' addresses (web site, update page, mails, remote-support download).
  static QStringList Adresses();

protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;
};
