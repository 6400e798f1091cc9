#pragma once
// TFImportGep ("Importation GEP"): the window of the GEP import. The user
// chooses the export (a ".dbf" of its folder or a ".zip"), the
// establishment, the filters, the first badge and what may change on the
// individuals that exist; "OK" runs TImportGep (database copy, files, one
// transaction) and closes the window once the run went past the copy and
// the files.
#include "exchange/import_gep.h"
#include "foundation/ui/form_modale.h"
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class SqlConnection;

// A "Oui"/"Non" switch of "Modification des rubriques".
class TOuiNonGep : public QWidget {
  Q_OBJECT
public:
  TOuiNonGep(const QString& nom, QWidget* parent);
  bool Oui() const;
  void SetOui(bool oui);
  QRadioButton* BoutonOui;
  QRadioButton* BoutonNon;
};

class TFImportGep : public TFormModale {
  Q_OBJECT
public:
  // `cheminInstallation`: by default the workstation's install path. The
  // folders that cannot be made raise (the menu shows the message).
  explicit TFImportGep(QWidget* parent = nullptr, SqlConnection* connexion = nullptr,
                       const QString& cheminInstallation = QString());
  ~TFImportGep() override;

  TImportGep& Import() { return *import_; }
  static QString FiltreFichier() { return QStringLiteral("Fichier GEP|*.dbf;*.zip"); }

  void FormShow();
  void ListeEtablissementClick();
  // False (its message shown, the focus given back) for an empty number;
  // raises for a text that is not a number.
  bool NoBadgeExit();
  // The code's rule: a small letter typed becomes its capital.
  static QString CodeEtablissementKeyPress(const QString& touche);
  bool ControlerSaisie();
  // The file typed or chosen; a name without its folder is read in the
  // installation folder, the run's current folder.
  QString FichierGep() const;
  void OKBtnClick();
  OptionsImportGep Options() const;
  // Whether the last "OK" closed the window.
  bool Ferme() const { return ferme_; }

  QLineEdit* FilenameEditGEP;
  QPushButton* BoutonParcourir;
  QComboBox* ListeEtablissement;
  QLineEdit* CodeEtablissement;
  QComboBox* TypeEtablissement;
  QLineEdit* EditDivision;
  QComboBox* ID_CATSELECT;
  QLineEdit* NoBadge;
  QCheckBox* ID_EXTBADGE;
  TOuiNonGep* DivisionRG;
  TOuiNonGep* RegimeRG;
  TOuiNonGep* boursesRG;
  TOuiNonGep* RpRG;
  TOuiNonGep* CcRG;
  TOuiNonGep* CfRG;
  QProgressBar* Jauge;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;

protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* objet, QEvent* event) override;

private:
  SqlConnection* connexion_ = nullptr;
  QString cheminInstallation_;
  std::unique_ptr<TImportGep> import_;
  std::vector<EtablissementGep> etablissements_;
  bool montre_ = false;
  bool ferme_ = false;
  bool enCours_ = false;
};
