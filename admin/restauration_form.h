#pragma once
// TFRestauration: the restore window (caption "Restauration"). It puts a
// backup of the backup window back in place of the main database, or
// restores one into another database file (the database chooser's
// destination, HorsConnexion). The runs are TRestaurationBase's; the window
// asks the confirmation, shows the progress and the log
// ("Restauration.log" in the install folder).
//
// Callers create it through CreerRestauration() (tests replace the factory
// with SetRestaurationFactory) or the window-class registry; the tools
// window sets the property ModeSimple before showing it.
#include "admin/restauration.h"
#include "admin/sauvegarde.h"
#include "foundation/ui/form_modale.h"
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class TLogger;

class TFRestauration : public TFormModale, public IRestauration {
  Q_OBJECT
  Q_PROPERTY(bool ModeSimple READ ModeSimple WRITE SetModeSimple)
public:
  explicit TFRestauration(QWidget* parent = nullptr);
  ~TFRestauration() override;

  int ShowModal() override;
  QString BaseRestauree() const override;

  bool ModeSimple() const { return simple_ || force_; }
  // Set by the tools window: the simple mode for the form's life.
  void SetModeSimple(bool value) { force_ = value; }

  QComboBox* ComboBoxPath;
  QCheckBox* CheckBoxRestoreAll;
  QPushButton* Valider;
  QPushButton* Annuler;
  QLabel* LabelFileTo;
  QPlainTextEdit* MemoLog;
  QWidget* PanelWait;
  QWidget* IdentP;
  QTimer* TimerClose;
  // The pickers (tests answer them).
  DialoguesFichiers Dialogues;
  // The restored file (as the server sees it).
  QString FichierRestaure;

  // OK: the confirmation, then the restore; the modal result it closes with.
  int ValiderClick();

protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

private:
  void majVisibilite();
  void log(const QString& texte);
  bool simple_ = false;
  bool force_ = false;
  bool montre_ = false;
  TLogger* logger_ = nullptr;
};

using RestaurationFactory = std::function<std::unique_ptr<IRestauration>()>;

// A new restore window, made by the installed factory (TFRestauration by default).
std::unique_ptr<IRestauration> CreerRestauration();
// Installs `factory` (an empty one restores the default); returns the previous one.
RestaurationFactory SetRestaurationFactory(RestaurationFactory factory);
