#pragma once
// TSaveRestoreForm: the re-indexing dialog "Réindexation VarnokeCSv2". It
// rebuilds the database through the full cycle of TsaveRestore
// (validation, backup, dated copy, restore in place), refused while anyone
// else is attached, the program's own connections included. The box
// "Réparer la base si la validation trouve des erreurs" lets the
// validation repair what it finds.
//
// The main menu's "Réindexation de la base" calls Reindexer: the program
// disconnects, waits (10 s) for the server to let the attachments go,
// shows the dialog, then connects again. The tools window creates it
// through the window-class registry ("TSaveRestoreForm") and shows it
// modally after its own disconnection and wait (20 s).
#include "foundation/ui/form_modale.h"
#include <functional>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

class TSaveRestoreForm : public TFormModale {
  Q_OBJECT
public:
  explicit TSaveRestoreForm(QWidget* parent = nullptr);
  ~TSaveRestoreForm() override;

  QPushButton* OKBtn;
  QPushButton* CancelBtn;
  QPlainTextEdit* Memo1;
  QCheckBox* CheckBoxReparer;

  // "Exécuter": raises what the cycle raised (after adding it to the memo).
  void Executer();

  // The menu's run: progress window, `deconnecter`, the wait, the dialog,
  // then `reconnecter` ("Impossible de se reconnecter à la base de
  // données" when it fails).
  static void Reindexer(const std::function<void()>& deconnecter, const std::function<void()>& reconnecter = {});
  // The wait before the dialog, in seconds (the menu 10, the tools 20);
  // tests set the factor to 0.
  static int& FacteurAttente();
  static void Attendre(int secondes);
};

// Registers the backup, restore and re-indexing windows under their class
// names ("TFSauvegarde", "TFRestauration", "TSaveRestoreForm").
void EnregistrerFenetresSauvegarde();
