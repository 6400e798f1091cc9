#pragma once
// TFormImportPhotos ("Importer les photos"): the bulk import of a folder of
// photos; TImportPhotos does the work, this window collects its settings,
// shows its log and its result.
#include "foundation/ui/form_modale.h"
#include "individuals/photos/import_photos.h"

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TZylEdit;

class TFormImportPhotos : public TFormModale {
  Q_OBJECT
public:
  // Raises "Impossible de se connecter à la base des photos" without the
  // photo database: the window does not open.
  explicit TFormImportPhotos(QWidget* parent = nullptr);

  // Creates the window without owner, shows it modally and frees it.
  static void Executer();

  QGroupBox* RadioGroupType = nullptr;
  QRadioButton* RadioMatricule = nullptr;
  QRadioButton* RadioNomPrenom = nullptr;
  QSpinBox* SpinTaille = nullptr;
  QGroupBox* GroupSeparateur = nullptr;
  TZylEdit* EditSeparateur = nullptr;
  QPushButton* BtnExecuter = nullptr;
  QPlainTextEdit* MemoLog = nullptr;
  QProgressBar* ProgressBar = nullptr;
  QPushButton* BtnRevoir = nullptr;

  // "Executer".
  void ExecuterClick();
  void RevoirResultat();
  const TImportPhotos& Import() const { return import_; }

private:
  void journal(const QStringList& lignes);

  TImportPhotos import_;
};
