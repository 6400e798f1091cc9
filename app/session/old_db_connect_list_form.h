#pragma once
// TOldDbConnectListForm: "Connection base de données ", the window in which
// the user picks a database other than the configured one (a closed
// period, a file, a restored archive, a database of another server, one
// consulted before, a backup). Shown modally by the start-up; after OK the
// caller reads CheminChoisi, ConnectionChoisie and Visualisation.
// What it does beyond its controls is DbChooser's (db_chooser.h).
#include "app/session/db_chooser.h"
#include "foundation/ui/form_modale.h"
#include <functional>
#include <memory>
#include <optional>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QToolButton;
class TVarnokeCSv2Ini;
class TZylClientDataSet;
class TZyldbGrid;

// A file name with a button that opens the file dialog.
class TFilenameEdit : public QWidget {
  Q_OBJECT
public:
  explicit TFilenameEdit(QWidget* parent = nullptr);
  QString text() const;
  void setText(const QString& text);

  QString Filter;      // the dialog's filter, Qt form
  QString DefaultExt;  // without the dot
  QLineEdit* Edit;
  QToolButton* Bouton;
};

// What "Restaurer" runs: the archive restored into `fichier` by the restore
// window (in the chooser's mode); the restored database as a connection
// names it, nothing when the window was not validated. The restore
// window's subsystem installs it with its windows (EnregistrerFenetresAdmin);
// none installed, the button restores nothing.
using RestaurationChooser = std::function<std::optional<QString>(const QString& fichier)>;
// Returns the previous one.
RestaurationChooser SetRestaurationChooser(RestaurationChooser restauration);

class TOldDbConnectListForm : public TFormModale {
  Q_OBJECT
public:
  explicit TOldDbConnectListForm(TVarnokeCSv2Ini& ini, QWidget* parent = nullptr);
  ~TOldDbConnectListForm() override;

  // The page shown (DbChooser::Page); the start-up opens PageLocale directly.
  void OuvrirPage(int page);
  int PageCourante() const;

  // Results after OK.
  const QString& CheminChoisi() const { return chemin_; }
  const QString& ConnectionChoisie() const { return connection_; }
  // 0: reports only; 1: everything, read-only.
  int Visualisation() const;

  void validerClick();
  void ButtonRestoreClick();
  void RadioGroupVisuClick(int index);

  DbChooser& Chooser() { return chooser_; }

  QStackedWidget* Notebook;
  QList<QPushButton*> BoutonsMenu;  // tags 1 to 6
  QListWidget* ListBoxlabelServeur;
  QListWidget* ListBoxFilesServeur;
  QListWidget* ListBoxlabel;
  QListWidget* ListBoxFiles;
  TFilenameEdit* FilenameEditDataGDB;
  TFilenameEdit* FilenameEditGDB;
  QPushButton* ButtonRestore;
  QLineEdit* EditDbConnectDistant;
  QListWidget* ListBoxConsulted;
  TZylClientDataSet* CDSBaseSaved;
  TZyldbGrid* GridBaseSaved;
  QGroupBox* RadioGroupVisu;
  QPushButton* valider;
  QPushButton* annuler;
  QPushButton* Retour;

  void done(int result) override;

private:
  void remplirListes();
  void validerChemin(const QString& chemin);

  DbChooser chooser_;
  QButtonGroup* groupeVisu_;
  QString chemin_;
  QString connection_;
  QString cheminRestaure_;
};
